// The camera list preview of the stand-in application: the main dialog's panels as the layout
// builders make them (header, camera list pane, detail panel), filled with the open scene's
// cameras. A look at the panels before the whole camera manager stands.
#pragma once

class QWidget;

namespace standin {
class Scene;
}

namespace orx_app {

// Whether this build holds the layout and the scene-camera services the preview needs.
bool camera_list_preview_available();

// A new top-level window: the panels over the scene's cameras, the first camera selected.
// Null when the services are not built.
QWidget* make_camera_list_preview(standin::Scene& scene);

}  // namespace orx_app
