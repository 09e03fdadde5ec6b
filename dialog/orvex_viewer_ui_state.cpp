// The centre column's state and its wiring: the view bar made with the detail header, the
// camera record lookup every centre feature uses, the view bar's offer of the image-set board
// and the File menu of the AI images.
#include "dialog/orvex_viewer_ui_p.h"

#include "dialog/orvex_main.h"
#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets.h"

#include <QVBoxLayout>

namespace orvex_viewer_ui {

using orvex_i18n::tq;

orvex_main::OrvexDialog& CenterViewMixin::self() { return static_cast<orvex_main::OrvexDialog&>(*this); }

void CenterViewMixin::_build_view_bar(QVBoxLayout* layout) {
  auto& dlg = self();
  _center_pref = QStringLiteral("viewport");
  _center_ai_v.clear();
  _center_seen_render.clear();
  _center_seen_ai.clear();
  _center_last.reset();
  _center_busy = false;

  auto* bar = new ViewBar;
  view_bar = bar;
  QObject::connect(bar, &ViewBar::kindChosen, &dlg, detail_::slot("view not chosen", [this](const QString& kind) {
                     center_choose(kind);
                   }));
  QObject::connect(bar, &ViewBar::stepAi, &dlg,
                   detail_::slot("version not stepped", [this](int step) { center_step_ai(step); }));
  QObject::connect(bar, &ViewBar::fileMenuAsked, &dlg, [this]() noexcept { _on_file_menu(); });
  layout->addWidget(bar);
  // The accessibility pass finds the bar's controls by these names.
  dlg.ui["view_bar"] = bar;
  for (const QString& kind : VIEW_KINDS) dlg.ui["view_bar.buttons." + kind.toStdString()] = bar->buttons.at(kind);
  dlg.ui["view_bar.btn_prev"] = bar->btn_prev;
  dlg.ui["view_bar.btn_next"] = bar->btn_next;
  dlg.ui["view_bar.btn_set"] = bar->btn_set;
  dlg.ui["view_bar.btn_file"] = bar->btn_file;

  orvex_widgets::HeroPreviewBox* preview = dlg.preview;
  if (preview == nullptr) return;
  QObject::connect(preview, &orvex_widgets::HeroPreviewBox::layersChanged, &dlg,
                   detail_::slot("render not followed", [this](const QString& layer) { _center_layers_changed(layer); }));
  QObject::connect(preview, &orvex_widgets::HeroPreviewBox::recaptureRequested, &dlg,
                   detail_::slot("viewport not recaptured", [this] { _center_recapture(); }));
  preview->set_mode(QStringLiteral("viewport"));
}

orx::Json* CenterViewMixin::_camera_payload(std::optional<Handle> handle) {
  auto& dlg = self();
  if (!handle) return nullptr;  // a record without a handle is no camera's
  {
    if (auto* card = dlg._camera_cards.find(*handle); card && *card) {
      orx::Json& payload = (*card)->_payload;
      if (payload.is_object() && !payload.empty()) return &payload;
    }
  }
  for (orx::Json& cam : dlg._all_cameras)
    if (orvex_host::handle_of(cam) == handle) return &cam;
  return nullptr;
}

SetItem CenterViewMixin::_center_set_item() {
  try {
    orvex_center_links::CenterHub* hub = orvex_center_links::hub_of(self().ai_hub.data());
    if (hub == nullptr) return {};
    if (!hub->has_project()) return {true, false, tq("tt_view_set_none")};
    return {true, true, tq("tt_view_set")};
  } catch (...) {
    return {};  // a hub that cannot answer offers no board
  }
}

void CenterViewMixin::_on_file_menu() {
  auto& dlg = self();
  const QPointer<QDialog> alive(&dlg);
  try {
    const orvex_center_links::CenterLinks* links = orvex_center_links::center_links();
    if (links == nullptr || !links->file_menu) throw orx::RuntimeError("the AI image management is not available");
    if (view_bar.isNull()) throw orx::RuntimeError("the view bar is not built");
    links->file_menu(dlg, *view_bar->btn_file);
  } catch (const std::exception& e) {
    if (alive) orvex_log::_err("File menu of the AI images failed: " + orx::one_line_report(e));
    return;
  } catch (...) {
    if (alive) orvex_log::_err("File menu of the AI images failed: unknown failure");
    return;
  }
  if (alive) center_sync();
}

}  // namespace orvex_viewer_ui
