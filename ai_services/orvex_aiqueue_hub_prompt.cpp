// The prompt start of one camera for the render queue: which image the prompt is written from
// (the newest render, a draft render made now, or a clean viewport capture), whether it can
// be used, and the text AI job started on the prompt panel.
#include "ai_services/orvex_aiqueue_hub.h"

#include "ai_project/orvex_aiframe.h"
#include "ai_services/orvex_ai.h"
#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"

#include <QPointer>

namespace orvex_aiqueue_hub {
namespace {

std::string text_at(const Json& record, const char* key) {
  const Json v = orx::get(record, key);
  if (!orx::truthy(v)) return "";
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

// The dialog's reason for a test render that gave no image; "failed" when it gives none.
std::string draft_note(QueuePanel* panel) {
  QueueDialog* host = panel->host();
  const std::string reason = host ? host->test_render_reason() : "";
  return reason.empty() ? "failed" : reason;
}

}  // namespace

std::string _unusable(const std::string& path) {
  try {
    return orvex_aiframe::unusable(path);
  } catch (const std::exception& e) {
    orvex_log::_err("AI queue: render not checked: " + orx::one_line_report(e));
    return "";
  }
}

std::string start_prompt_for(QueuePanel* ai_panel, const std::optional<Json>& cam) {
  if (!ai_panel || !cam || !orx::truthy(*cam)) return "not_project";
  if (ai_panel->job_running()) return "busy";
  const Json handle = orx::get(*cam, "handle");
  if (const std::optional<Json> shown = ai_panel->shown_camera(); shown && orx::truthy(*shown)) {
    if (orx::same_value(orx::get(*shown, "handle"), handle)) {
      if (!ai_panel->generate_for_draw()) ai_panel->_on_generate();
      return ai_panel->job_running() ? "" : "not_started";
    }
  }
  const PromptServices& svc = prompt_services();
  const std::string cam_id = ai_panel->_cam_id(handle);
  if (cam_id.empty()) return "not_project";
  if (ai_panel->_scene_busy()) return "busy";

  const std::string provider = svc.current_provider();
  std::string key = svc.load_key(provider);
  bool local = false;
  if (key.empty() || !svc.consent_given(provider)) {
    if (!svc.confirm_local(ai_panel)) return "no_key";
    key.clear();
    local = true;
  }

  Json app_data = orx::get(*cam, "_appdata");
  if (!orx::truthy(app_data)) app_data = Json::object();
  Json rec = orvex_ai::camera_ai_record(app_data);
  if (!rec.is_object()) rec = Json::object();
  QueueHub* hub = ai_panel->_hub();

  const std::string own_source = text_at(rec, "source");
  auto [source, option] = !own_source.empty() ? orvex_ai::normalize_choice(own_source, text_at(rec, "option"))
                          : draft_wanted()    ? orvex_ai::normalize_choice("render", "")
                                              : orvex_ai::normalize_choice("viewport", "");
  std::string path;
  if (source == "render") {
    path = _render_path(hub, cam_id);
    std::string note;
    std::set<std::string>* once = hub ? hub->_viewport_once() : nullptr;
    if (path.empty() && once && once->count(cam_id)) {
      once->erase(cam_id);  // a declined draft: the viewport, this once
    } else {
      const std::optional<std::string> gone = path.empty() ? ai_panel->render_gone(*cam) : std::nullopt;
      if (gone && !gone->empty()) {
        note = *gone;
      } else if (path.empty() && own_source.empty() && draft_wanted()) {
        // The render blocks and paints events: the dialog, and its panel, may close meanwhile.
        const QPointer<QObject> panel_alive(ai_panel->panel_object());
        const auto draft = [&] {
          std::string made = _draft_render(ai_panel, *cam, hub, cam_id);
          if (!panel_alive) throw orx::RuntimeError("AI prompt panel gone");
          return made;
        };
        path = draft();
        if (path.empty()) note = draft_note(ai_panel);
        if (note != "stopped" && svc.draft_sky(ai_panel->host(), *cam, !path.empty())) {
          path = draft();  // once more with the sky; no third try
          note = path.empty() ? draft_note(ai_panel) : "";
        }
      } else if (!path.empty()) {
        note = _unusable(path);
      }
      if (note.empty() && path.empty() && own_source == "render") note = "gone";
    }
    if (!note.empty() || path.empty()) {
      std::tie(source, option) = orvex_ai::normalize_choice("viewport", "");
      path.clear();
      if (!note.empty()) ai_panel->note_source_fell(handle, note);
    }
  }
  if (source == "viewport") {
    path = svc.image_path_for(text_at(*cam, "name"));
    const std::optional<long long> h = orx::py_int(handle);
    if (!h || !svc.capture_viewport(*h, path)) return "capture";
  }

  try {
    if (orvex_aiframe::is_blank(path)) return BLANK_SOURCE;
  } catch (const std::exception& e) {
    orvex_log::_err("AI queue: source image not checked: " + orx::one_line_report(e));
  }
  const auto [b64, width, height] = svc.image_jpeg_b64(path);
  if (b64.empty()) return "bad_image";
  const std::string ratio = orvex_ai::aspect_ratio(width, height);
  const std::string lang = orvex_ai::normalize_lang(orvex_i18n::get_lang());

  const std::string project = ai_panel->_project_context(handle, "");
  const std::string room = ai_panel->_project_context(handle, "prompt_room");
  const std::string light = ai_panel->_project_light(handle, source, option);

  const bool render = source == "render";
  ai_panel->set_job_ctx(Json{{"handle", handle},
                             {"source", source},
                             {"option", option},
                             {"ratio", ratio},
                             {"extra", ""},
                             {"image", path},
                             {"provider", provider},
                             {"lang", lang},
                             {"schema", orvex_ai::RECORD_SCHEMA},
                             {"cam_id", cam_id},
                             {"b64", b64},
                             {"render_file", render ? ai_panel->render_file_name(path) : ""},
                             {"render_sig", render ? orvex_ai::render_sig(path) : ""}});

  if (local) {
    ai_panel->set_job(orvex_ai::start_local_job(lang));
  } else {
    orvex_ai::DescribeRequest req;
    req.key = key;
    req.jpeg_b64 = b64;
    req.source = source;
    req.option = option;
    req.ratio = ratio;
    req.provider = provider;
    if (provider == "claude") req.models = orvex_ai::claude_chain(svc.current_claude_model());
    req.lang = lang;
    req.project = project;
    req.room = room;
    req.light = light;
    ai_panel->set_job(svc.start_job(req));
  }
  ai_panel->start_poll_timer();
  ai_panel->set_job_t0(orx::platform::wall_now());
  orvex_log::_dbg("AI queue: prompt started for camera " + orx::text_of(handle) + " (" + source + "/" + option + ")");
  return "";
}

}  // namespace orvex_aiqueue_hub
