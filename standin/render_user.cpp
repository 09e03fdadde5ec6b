// The user's Render button and what the render watcher asks around it: Corona's render type
// and statistics, and the scripts that dump the frame window's image to a file. Also the
// V-Ray raw file a render writes beside its output.
#include "standin/classes.h"
#include "standin/script_render.h"
#include "standin/standin.h"

#include <QImage>
#include <QString>

#include <optional>
#include <utility>

namespace standin {

namespace {

// The quoted path of a dump script, as MAXScript reads the literal: "\\" is one backslash.
std::string literal_path(const std::string& quoted) {
  std::string out;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    out += quoted[i];
    if (quoted[i] == '\\' && i + 1 < quoted.size() && quoted[i + 1] == '\\') ++i;
  }
  return out;
}

void need_corona(Scene& s, const std::string& text) {
  if (!s.available(Family::Corona))
    throw HostError("-- Unknown property: \"CoronaRenderer\" in undefined (" + text + ")");
}

bool is_vray(const Scene& s) {
  const auto& r = const_cast<Scene&>(s).content().renderer;
  const ClassInfo* ci = r ? find_class(r->cls) : nullptr;
  return ci && ci->family == Family::VRay;
}

}  // namespace

RenderOutcome Host::user_render(const UserRender& r) {
  Scene& s = *scene_;
  // The Render Setup's area: what the user renders stays chosen, as in the host.
  s.content().render.render_type = r.region ? "region" : "view";
  // Corona answers "interactive" while an interactive render runs, and its own setting again
  // once it has ended.
  std::optional<std::int64_t> corona_type;
  if (r.corona_interactive) corona_type = std::exchange(s.content().corona.render_type, 3);
  struct PutBack {
    Scene& s;
    std::optional<std::int64_t> type;
    bool release_esc;
    ~PutBack() {
      if (type && s.content().corona.render_type == 3) s.content().corona.render_type = *type;
      if (release_esc) s.press_esc(false);
    }
  } put_back{s, corona_type, r.esc};
  RenderRequest req;
  req.camera = r.camera;
  // Rendering the active view of a camera viewport renders that camera.
  if (!req.camera) {
    const Viewport& vp = s.content().views.views.at(static_cast<std::size_t>(s.content().views.active - 1));
    if (vp.type == "view_camera" && s.node(vp.camera)) req.camera = vp.camera;
  }
  req.camera_in_notice = r.camera_in_notice;
  req.from_user = true;
  req.esc = r.esc;
  req.region = r.region;
  // The key goes down in the middle of the render and is held until the render has ended.
  if (r.esc) s.queue_during_next_render([&s] { s.press_esc(true); });
  if (s.content().render.save_file) req.output_file = s.content().render.output_filename;
  return s.render(req);
}

void attach_user_render(Host& host) {
  std::weak_ptr<Scene> weak = host.scene_ptr();
  ScriptDispatcher& scripts = host.scripts();

  scripts.on_text(
      "CoronaRenderer.CoronaFp.getRenderType()",
      [weak](const ScriptCall& c) -> HostValue {
        auto s = lock_session(weak);
        need_corona(*s, c.text);
        return s->content().corona.render_type;
      },
      "corona render type");
  scripts.on_regex(
      R"(^CoronaRenderer\.CoronaFp\.getStatistic (\d+)$)",
      [weak](const ScriptCall& c) -> HostValue {
        auto s = lock_session(weak);
        need_corona(*s, c.text);
        const auto& stats = s->content().corona.statistics;
        const auto it = stats.find(std::stoll(c.match[1].str()));
        return it == stats.end() ? 0.0 : it->second;
      },
      "corona statistic");

  // The frame-window dumps: the image is saved as a BMP under the script's path.
  auto dump = [weak](bool corona) {
    return [weak, corona](const ScriptCall& c) -> HostValue {
      auto s = lock_session(weak);
      if (corona) need_corona(*s, c.text);
      if (s->last_rendered_image.isNull()) return false;
      const QString path = QString::fromStdString(literal_path(c.match[1].str()));
      if (!s->last_rendered_image.save(path, "BMP")) throw HostError("-- Runtime error: cannot save " + path.toStdString());
      return true;
    };
  };
  scripts.on_regex(R"re(^\(local b = CoronaRenderer\.CoronaFp\.getVfbContent 0 true false; if b == undefined then false )re"
                   R"re(else \(b\.filename = "([^"]*)"; save b; close b; true\)\)$)re",
                   dump(true), "frame window dump");
  scripts.on_regex(R"re(^\(local b = getLastRenderedImage\(\); if b == undefined then false )re"
                   R"re(else \(b\.filename = "([^"]*)"; save b; close b; true\)\)$)re",
                   dump(false), "frame window dump");

  host.scene().output_writers.push_back([weak](const RenderRequest&, const QImage& image) {
    auto s = lock_session(weak);
    if (!is_vray(*s)) return;
    const auto& props = s->content().renderer->props;
    const HostValue* on = props.find("output_saveRawFile");
    const HostValue* name = props.find("output_rawFileName");
    if (!on || !on->is_bool() || !on->as_bool() || !name || !name->is_string() || name->as_string().empty()) return;
    const QString path = QString::fromStdString(name->as_string());
    if (!image.save(path)) image.save(path, "PNG");  // a format Qt cannot write: PNG data under that name
  });
}

}  // namespace standin
