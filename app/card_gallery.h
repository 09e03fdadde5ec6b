// The card gallery of the stand-in application: the open scene's cameras as the plug-in's
// camera cards, listed (group headers, badges that move onto a row of their own in a narrow
// list) and as a grid of tiles, once in Vietnamese and once in English. A look at the cards
// without the main dialog.
#pragma once

class QWidget;

namespace standin {
class Scene;
}

namespace orx_app {

// Whether this build holds the scene-camera services the gallery lists the cameras with.
bool card_gallery_available();

// A new top-level window showing the scene's cameras as cards; thumbnails are rendered from
// each camera by the stand-in's rasteriser. Null when the services are not built.
QWidget* make_card_gallery(standin::Scene& scene);

}  // namespace orx_app
