// The hub driver of the render queue: every answer read afresh from the hub it is bound to.
#include "ai_services/orvex_aiqueue_hub.h"

#include "ai_services/orvex_ai.h"
#include "core/orx_error.h"
#include "foundation/orvex_log.h"

#include <mutex>

namespace orvex_aiqueue_hub {
namespace {

struct PromptStartSlot {
  std::mutex mu;
  PromptStart fn;
};
PromptStartSlot& prompt_start_slot() {
  static PromptStartSlot s;
  return s;
}

std::string default_prompt_start(QueuePanel* panel, const std::optional<Json>& camera) {
  return start_prompt_for(panel, camera);
}

// The failure's kind and message on one line, for error lines.
std::string one_line(const std::exception& e) {
  return orx::one_line_report(e);
}

std::string text_of_member(const Json& table, const std::string& key) {
  if (!table.is_object()) return "";
  const Json v = orx::get(table, key);
  if (v.is_null()) return "";
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

}  // namespace

std::optional<bool> QueueHub::prompt_old(const std::string&) { return std::nullopt; }
std::optional<bool> QueueHub::rewrite_pending(const std::string&) { return std::nullopt; }
std::optional<std::string> QueueHub::ai_gate() { return std::nullopt; }
std::optional<std::string> QueueHub::send_edit(const std::string&, const Json&) { return std::nullopt; }
std::optional<Json> QueueHub::set_follow_of(const std::string&) { return std::nullopt; }
void QueueHub::set_sent(const std::string&) {}
std::optional<std::string> QueueHub::flow_stop_words(const Json&) { return std::nullopt; }

void set_prompt_start(PromptStart start) {
  PromptStartSlot& s = prompt_start_slot();
  std::lock_guard lock(s.mu);
  s.fn = std::move(start);
}

HubDriver::HubDriver(QueueHub* hub) { bind(hub); }

void HubDriver::bind(QueueHub* hub) {
  hub_ = hub;
  anchor_ = hub ? hub->hub_object() : nullptr;
}

QueueHub* HubDriver::hub_or_null() const { return hub_ && anchor_ ? hub_ : nullptr; }

QueueHub& HubDriver::hub() const {
  QueueHub* h = hub_or_null();
  if (!h) throw orx::RuntimeError("AI hub gone");
  return *h;
}

QueuePanel* HubDriver::_ai() const {
  QueueHub& h = hub();
  try {
    return h.queue_panel();
  } catch (const std::exception& e) {
    orvex_aiqueue::_quiet("_ai", e);
    return nullptr;
  }
}

bool HubDriver::exists(const std::string& cam) {
  QueueHub& h = hub();
  if (!h.has_project()) return false;
  const Json cams = orx::get(h.data(), "cameras");
  if (!cams.is_object() || !cams.contains(cam)) return false;
  return h.camera_of(cam).has_value();
}

bool HubDriver::has_prompt(const std::string& cam) {
  QueueHub& h = hub();
  if (h.prompt_old(cam).value_or(false)) return false;
  if (h.rewrite_pending(cam).value_or(false)) return false;
  Json rec = h.prompt_record(cam);
  if (!rec.is_object()) rec = Json::object();
  if (orvex_ai::is_local(rec) && !orx::truthy(orx::get(rec, "edited"))) {
    const std::optional<std::string> gate = h.ai_gate();
    if (gate && gate->empty()) return false;  // the text AI can write a real prompt
  }
  const Json text = orx::get(rec, "text");
  return orx::truthy(text) && !h.flow_images(cam).empty();
}

std::string HubDriver::start_prompt(const std::string& cam) {
  QueueHub& h = hub();
  try {
    PromptStart fn;
    {
      PromptStartSlot& s = prompt_start_slot();
      std::lock_guard lock(s.mu);
      fn = s.fn;
    }
    QueuePanel* panel = _ai();
    const std::optional<Json> camera = h.camera_of(cam);
    return fn ? fn(panel, camera) : default_prompt_start(panel, camera);
  } catch (const std::exception& e) {
    orvex_log::_err("AI queue: prompt not started: " + one_line(e));
    return "server";
  }
}

std::string HubDriver::prompt_state(const std::string& cam) {
  QueuePanel* ai = _ai();
  if (ai && ai->job_running()) {
    const Json ctx = ai->job_ctx();
    if (ctx.is_object() && orx::get(ctx, "cam_id") == Json(cam)) return "writing";
  }
  if (has_prompt(cam)) return "ready";
  const std::optional<std::string> word = ai ? ai->last_error_word() : std::nullopt;
  return "error:" + (word && !word->empty() ? *word : std::string("server"));
}

bool HubDriver::send(const std::string& cam) {
  QueueHub& h = hub();
  try {
    const std::optional<Json> follow = h.set_follow_of(cam);
    const std::string r = h.send_to_flow(cam, follow && !follow->is_null() ? follow : std::nullopt);
    if (follow && !follow->is_null() && !r.empty()) h.set_sent(cam);
    return !r.empty();
  } catch (const std::exception& e) {
    orvex_log::_err("AI queue: not sent: " + one_line(e));
    return false;
  }
}

std::optional<bool> HubDriver::send_edit(const std::string& cam, const Json& edit) {
  QueueHub& h = hub();
  try {
    const std::optional<std::string> r = h.send_edit(cam, edit);
    return r && !r->empty();
  } catch (const std::exception& e) {
    orvex_log::_err("AI queue: edit not sent: " + one_line(e));
    return false;
  }
}

std::optional<std::string> HubDriver::refusal(const std::string& cam) { return text_of_member(hub().send_refused(), cam); }

std::vector<std::string> HubDriver::flow_state(const std::string& cam) {
  QueueHub& h = hub();
  std::vector<std::string> st;
  try {
    st = h.flow_state(cam);
  } catch (const std::exception& e) {
    orvex_aiqueue::_quiet("flow_state", e);
    return {"error", "server"};
  }
  if (st.empty() || st[0] != "error") return st;
  std::string why = text_of_member(h.flow_reasons(), cam);
  if (why.empty()) why = st.size() >= 2 ? st[1] : "server";
  return {"error", why};
}

}  // namespace orvex_aiqueue_hub
