// The camera list preview of the stand-in application: the main dialog's panels as the layout
// builders make them, with the camera list and thumbnail controllers running over the open
// scene, until the main dialog takes their place.
#pragma once

class QMenu;

namespace orx_app {

// Adds "Camera list (preview)" to the Plug-ins menu (disabled when this build lacks the layout
// host). With `--camera-list` among the program's arguments it opens at start;
// `--camera-list-shot=FILE` opens it, writes a PNG of it once the thumbnails are in (at most
// 30 s later) and quits; `--camera-list-lang=vi|en` builds it in that language.
void add_camera_list_preview(QMenu* plugins);

}  // namespace orx_app
