// The scene token: the name of the open scene that a snapshot carries, so that it is never
// put back into another scene.
#include "foundation/orvex_log.h"
#include "scene/orvex_core_scene.h"
#include "scene/orvex_recipe_p.h"

namespace orvex_recipe {

SceneToken _scene_token() {
  orvex_core::load();
  try {
    if (orvex_core::_thumbnail_scene_watch_active())
      return std::pair<std::string, Json>{"epoch", orvex_core::_thumbnail_scene_watch_epoch()};
    const std::optional<std::string> identity = orvex_core::_thumbnail_scene_identity();
    if (!identity || identity->empty()) return std::nullopt;
    return std::pair<std::string, Json>{"path", *identity};
  } catch (const std::exception& e) {
    orvex_log::_err("Preview scene identity unavailable: " + detail::failure_text(e));
    return std::nullopt;
  }
}

}  // namespace orvex_recipe
