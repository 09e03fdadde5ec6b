#include "app/camera_list_preview.h"

#if __has_include("dialog/testsupport/layout_host.h") && __has_include("scene/orvex_thumbnail.h")
#define ORX_APP_HAS_LAYOUT_HOST 1
#include "core/orx_json.h"
#include "dialog/testsupport/layout_host.h"
#include "scene/orvex_camera.h"
#include "scene/orvex_thumbnail.h"
#include "widgets/orvex_widgets.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <optional>
#endif

namespace orx_app {

#ifndef ORX_APP_HAS_LAYOUT_HOST

bool camera_list_preview_available() { return false; }
QWidget* make_camera_list_preview(standin::Scene&) { return nullptr; }

#else

namespace {

using orx::Json;

// The preview window keeps its thumbnail folder for as long as it lives.
class Preview : public dialog_test::LayoutHost {
 public:
  Preview() { setAttribute(Qt::WA_DeleteOnClose); }
  QTemporaryDir folder;
};

}  // namespace

bool camera_list_preview_available() { return true; }

QWidget* make_camera_list_preview(standin::Scene&) {
  auto* dlg = new Preview;
  dlg->setWindowTitle(QStringLiteral("Orvex camera list (preview)"));
  dlg->rebuild_card_area(dlg->_view_mode);
  const Json listed = orvex_camera::get_scene_cameras();
  std::optional<orvex_host::Handle> first;
  QString first_thumb;
  for (const Json& cam : listed) {
    const std::optional<long long> handle = orx::py_int(orx::get(cam, "handle"));
    if (!handle) continue;
    const QString thumb = QString::fromStdString(
        orvex_thumbnail::capture_camera_thumbnail(*handle, dlg->folder.path().toStdString(), 800));
    dlg->_all_cameras.push_back(cam);
    dlg->add_camera_card(cam, thumb, dlg->_view_mode);
    if (!first) {
      first = *handle;
      first_thumb = thumb;
      if (auto* name = dlg->opt<orvex_widgets::ElidedLabel_>("lbl_selected_cam_name"))
        name->setText(QString::fromStdString(orx::text_of(orx::get(cam, "name"))));
    }
  }
  dlg->add_list_stretch(dlg->_view_mode);
  dlg->update_search_visibility(int(dlg->_all_cameras.size()));
  if (first) {
    dlg->_selected_cam_handle = first;
    if (auto* preview = dlg->opt<orvex_widgets::HeroPreviewBox>("preview")) preview->set_item(first_thumb);
    dlg->set_camera_actions_enabled(true);
  }
  dlg->resize(980, 720);
  return dlg;
}

#endif

}  // namespace orx_app
