#include "standin/standin.h"

#include "core/orx_loader.h"
#include "standin/guides.h"
#include "standin/hide_refs.h"
#include "standin/script_camera_create.h"
#include "standin/script_render.h"
#include "standin/script_post.h"
#include "standin/raster.h"
#include "standin/rays.h"
#include "standin/smartcam_host.h"

#include <optional>
#include <utility>

namespace standin {

void attach_updater_scripts(ScriptDispatcher& scripts, const std::shared_ptr<SimRuntime>& runtime);

std::shared_ptr<Host> Host::create(Options opts) {
  std::shared_ptr<Host> h(new Host());
  h->scene_ = Scene::create(std::move(opts));
  h->scripts_ = std::make_shared<ScriptDispatcher>();
  h->runtime_ = std::make_shared<SimRuntime>(h->scene_, h->scripts_);
  std::weak_ptr<ScriptDispatcher> scripts = h->scripts_;
  h->scene_->execute_text = [scripts](const std::string& text) -> HostValue {
    return lock_session(scripts)->execute(text);
  };
  // The host's own command text.
  std::weak_ptr<Scene> weak = h->scene_;
  h->scripts_->on_text(
      "max quick render",
      [weak](const ScriptCall&) -> HostValue {
        lock_session(weak)->quick_render();
        return true;
      },
      "max quick render");
  // Pictures (renders, viewport grabs, bitmaps, gw) and the ray grid.
  attach_raster(*h->scene_);
  attach_raster(*h->runtime_);
  attach_rays(*h->runtime_);
  // Script texts of the plug-in's scene services, run natively.
  attach_hide_refs(*h);
  attach_camera_create_script(*h);
  attach_updater_scripts(*h->scripts_, h->runtime_);
  attach_render_scripts(*h);
  attach_post_scripts(*h);
  // The viewport guide library.
  attach_guides(*h);
  // The smart camera's scene watch, layer deletion and fault switches.
  attach_smartcam(h->runtime_, *h->scripts_);
  return h;
}

void Host::install() { orvex_runtime::host::install(orvex_runtime::interface_of(runtime_)); }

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
    ~PutBack() {
      if (type && s.content().corona.render_type == 3) s.content().corona.render_type = *type;
    }
  } put_back{s, corona_type};
  RenderRequest req;
  req.camera = r.camera;
  req.from_user = true;
  req.esc = r.esc;
  req.region = r.region;
  if (s.content().render.save_file) req.output_file = s.content().render.output_filename;
  return s.render(req);
}

std::shared_ptr<Host> install_fresh(Options opts) {
  orvex_runtime::host::loaded_modules().clear();
  auto h = Host::create(std::move(opts));
  h->install();
  orx::loader::reset_for_tests();
  return h;
}

void uninstall_all() {
  orvex_runtime::host::loaded_modules().clear();
  orx::loader::reset_for_tests();
}

}  // namespace standin
