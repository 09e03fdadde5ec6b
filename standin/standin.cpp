#include "standin/standin.h"

#include "core/orx_loader.h"
#include "standin/guides.h"
#include "standin/hide_refs.h"
#include "standin/script_camera_create.h"
#include "standin/script_render.h"
#include "standin/script_post.h"
#include "standin/script_vfb.h"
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
  attach_user_render(*h);
  attach_post_scripts(*h);
  // ---- Corona frame buffer ----
  attach_vfb_scripts(*h);
  // The viewport guide library.
  attach_guides(*h);
  // The smart camera's scene watch, layer deletion and fault switches.
  attach_smartcam(h->runtime_, *h->scripts_);
  return h;
}

void Host::install() { orvex_runtime::host::install(orvex_runtime::interface_of(runtime_)); }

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
