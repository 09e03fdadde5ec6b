// The session's one render queue, handed back to a dialog opened again, and the queue's
// notices. Notices are plain text: the hub shows them without rich-text reading.
#include "ai_services/orvex_aiqueue_hub.h"

#include "ai_services/orvex_flow.h"
#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"

#include <algorithm>

namespace orvex_aiqueue_hub {
namespace {

// One per host process; it outlives every dialog and hub.
struct Session {
  std::shared_ptr<RenderQueue> queue;
  std::string key;
};
Session& SESSION_() {
  static Session s;
  return s;
}

HubDriver* driver_of(RenderQueue& q) { return dynamic_cast<HubDriver*>(q.driver.get()); }

std::string text_form(const Json& v) {
  if (v.is_null()) return "";
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

}  // namespace

std::shared_ptr<RenderQueue> make_queue(QueueHub* hub) {
  orvex_aiqueue::QueueOptions o;
  o.rest = orvex_aiqueue::REST_S;
  o.overlap = true;
  return std::make_shared<RenderQueue>(std::make_shared<HubDriver>(hub), std::move(o));
}

std::shared_ptr<RenderQueue> session_queue(QueueHub* hub) {
  Session& s = SESSION_();
  const std::string key = hub ? hub->flow_key() : "";
  if (!s.queue || s.key != key) {
    s.queue = make_queue(hub);  // a queue of another project is dropped
    s.key = key;
    return s.queue;
  }
  if (HubDriver* d = driver_of(*s.queue)) d->bind(hub);
  return s.queue;
}

std::shared_ptr<RenderQueue> adopt(QueueHub* hub) {
  Session& s = SESSION_();
  const std::string key = hub ? hub->flow_key() : "";
  if (!s.queue || s.key != key || s.queue->items.empty() || s.queue->finished()) return nullptr;
  RenderQueue& q = *s.queue;
  if (HubDriver* d = driver_of(q)) d->bind(hub);
  // The closed dialog's prompt jobs are gone: their cameras go back in line.
  for (const auto& item : q.items) {
    if (item->state == orvex_aiqueue::WRITING) {
      item->state = orvex_aiqueue::WAITING;
      item->at = 0.0;
    }
  }
  if (!q.waiting().empty() && !q.paused) q.pause("reopened");
  return s.queue;
}

void reset_session_for_tests() { SESSION_() = Session{}; }

std::string fill(std::string_view text, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '{') {
      const std::size_t close = text.find('}', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view name = text.substr(i + 1, close - i - 1);
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
        if (it != fields.end()) {
          out += it->second;
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

std::string why_words(const std::string& why) {
  const std::string key = "hub_q_why_" + why;
  if (orvex_i18n::TRANSLATIONS().contains(key)) return orvex_i18n::t(key);
  if (!why.empty()) return why;
  return orvex_i18n::t("hub_q_why_unknown");
}

std::string refusal_code(QueueHub& hub, const std::string& cam_id) {
  try {
    const std::string job = hub.flow_job_of(cam_id);
    if (job.empty()) return "";
    const auto [state, data] = orvex_flow::job_status(job);
    const std::string code = state == "error" ? text_form(orx::get(data, "detail")) : "";
    return code.rfind("PUBLIC_ERROR_", 0) == 0 ? code : "";
  } catch (const std::exception& e) {
    orvex_aiqueue::_quiet("refusal_code", e);
    return "";
  }
}

std::pair<std::string, bool> error_notice(QueueHub& hub, const RenderQueue& queue, const QueueItem& item) {
  const std::string& why = item.why;
  if (why == "stopped") {
    if (std::optional<std::string> words = hub.flow_stop_words(Json{{"cam", item.cam}})) return {*words, false};
  }
  const std::string words = why_words(why);
  if (orvex_aiqueue::stops_all(why)) {
    std::string text =
        fill(orvex_i18n::t("hub_q_stopped"), {{"why", words}, {"n", std::to_string(queue.in_line().size())}});
    if (why == "blocked") {
      const std::string code = refusal_code(hub, item.cam);
      const std::string code_text = code.empty() ? "" : fill(orvex_i18n::t("hub_q_code"), {{"code", code}});
      text += " " + fill(orvex_i18n::t("hub_q_stopped_flow"), {{"code", code_text}});
    }
    return {text, true};
  }
  return {fill(orvex_i18n::t("hub_q_error"), {{"cam", hub.name_of(item.cam)}, {"why", words}}), false};
}

std::string added_notice(QueueHub& hub, const RenderQueue& queue, const std::vector<std::string>& cam_ids, int n) {
  if (!queue.paused || n == 0) return "";
  const std::string what = n == 1 && cam_ids.size() == 1
                               ? hub.name_of(cam_ids[0])
                               : fill(orvex_i18n::t("hub_q_n_views"), {{"n", std::to_string(n)}});
  return fill(orvex_i18n::t("hub_q_added_paused"), {{"what", what}});
}

std::vector<Json> refs_unread(const Json& data) {
  std::vector<Json> out;
  const Json refs = data.is_object() ? orx::get(data, "refs") : Json(nullptr);
  if (!refs.is_array()) return out;
  for (const Json& r : refs) {
    if (!r.is_object()) continue;
    const Json scope = orx::get(r, "scope", "project");
    if (scope != Json("project")) continue;
    if (orx::is_blank(text_form(orx::get(r, "text"))) && orx::is_blank(text_form(orx::get(r, "text_vi"))))
      out.push_back(r);
  }
  return out;
}

std::string refs_note(QueueHub& hub) {
  try {
    const std::size_t n = hub.has_project() ? refs_unread(hub.data()).size() : 0;
    if (n == 0) return "";
    return fill(orvex_i18n::t("hub_q_refs_unread"), {{"n", std::to_string(n)}});
  } catch (const std::exception& e) {
    orvex_aiqueue::_quiet("refs_note", e);
    return "";
  }
}

}  // namespace orvex_aiqueue_hub
