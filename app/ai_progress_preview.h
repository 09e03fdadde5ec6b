// The AI progress preview of the stand-in application: the render progress block of the AI
// prompt panel in each of its situations, driven once a second by a scripted AI hub, in
// Vietnamese and in English; and the demo scene's render before and after a colour
// adjustment with a generated 3D LUT. A look at both without the main dialog.
#pragma once

class QWidget;

namespace standin {
class Scene;
}

namespace orx_app {

// Whether this build holds the AI progress block and the colour adjustment engine.
bool ai_progress_preview_available();

// A new top-level window with the preview; null when the parts are not built.
QWidget* make_ai_progress_preview(standin::Scene& scene);

}  // namespace orx_app
