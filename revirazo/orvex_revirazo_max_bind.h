// Binds the lens-shift operations of the smart-camera host service to the camera editor, whose
// folder lies below this one and cannot name them itself. Whoever composes the plug-in (the
// dialog's entry, the stand-in application, tests) calls it once before the dialog is used.
#pragma once

#include "dialog/orvex_controllers.h"
#include "dialog/orvex_newcam.h"
#include "revirazo/orvex_revirazo_max.h"

namespace orvex_revirazo_max {

inline void bind_shift_service() {
  orvex_controllers::set_shift_service(orvex_controllers::ShiftService{
      [] {
        const std::vector<Key> keys = shift_fix_candidates();
        return std::vector<orvex_controllers::Handle>(keys.begin(), keys.end());
      },
      [](const orvex_runtime::HostValue& node) { return shift_fix_wanted(node); },
      [](const std::vector<orvex_runtime::HostValue>& nodes) { return fix_shift_many(nodes); },
      [](const orvex_runtime::HostValue& node) { return ignore_shift_fix(node); },
  });
}

// ---- New-camera default type ----
// The add-camera flow's default type follows the renderer's camera class.
inline void bind_default_camera_class() {
  orvex_newcam::set_default_camera_class_source([] { return default_camera_class(); });
}

}  // namespace orvex_revirazo_max
