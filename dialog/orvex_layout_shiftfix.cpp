// The lens-shift fix banner of the detail panel: a note and the buttons that convert the
// selected camera (or every camera that uses a lens shift) or keep its shift. The camera editor
// controller decides when it shows; the banner only forwards the clicks.
#include "dialog/orvex_layout_p.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace orvex_layout {

using namespace detail_;
using orvex_data::px;
using orvex_data::qss;
using namespace orvex_widgets;

void DialogLayoutMixin::_build_shift_fix_banner() {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();

  auto box = std::make_unique<QWidget>();
  put(view, "w_shift_fix_box", box.get());
  auto* box_lay = new QVBoxLayout(box.get());
  const int pad = px(orvex_data::DETAIL_PAD);
  box_lay->setContentsMargins(pad, px(8), pad, 0);
  box_lay->setSpacing(0);

  auto* frame = new QFrame;
  box_lay->addWidget(frame);
  frame->setObjectName(QStringLiteral("OrxShiftFix"));
  frame->setStyleSheet(qss("QFrame#OrxShiftFix { background:#4a3d22; border-radius:4px; }QFrame#OrxShiftFix QLabel { "
                           "color:#ffe0b2; font-size:" + F("s") + "; background:transparent; }"));
  auto* frame_lay = new QVBoxLayout(frame);
  frame_lay->setContentsMargins(px(8), px(6), px(8), px(6));
  frame_lay->setSpacing(px(6));
  auto* note = put(view, "lbl_shift_fix", new QLabel(tr("shift_fix_note")));
  note->setWordWrap(true);
  frame_lay->addWidget(note);

  auto* row = new QWidget;
  frame_lay->addWidget(row);
  auto* flow = new FlowLayout(row, 0, 6, false);
  struct Button {
    const char* name;
    QString text;
    const char* tip_key;  // null: none at build
    std::function<void()> click;
  };
  const Button table[] = {
      {"btn_shift_fix", tr("btn_shift_fix"), "tt_shift_fix", [this] { camera_editor_fix_shift_cameras(false); }},
      // 2 stands in for the count until the controller shows the banner.
      {"btn_shift_fix_all", orvex_host::fill(tr("btn_shift_fix_all"), {{"n", QStringLiteral("2")}}), nullptr,
       [this] { camera_editor_fix_shift_cameras(true); }},
      {"btn_shift_fix_ignore", tr("btn_shift_fix_ignore"), "tt_shift_fix_ignore",
       [this] { camera_editor_ignore_shift_fix(); }},
  };
  for (const Button& b : table) {
    auto* button = put(view, b.name, new QPushButton(b.text));
    flow->addWidget(button);
    button->setProperty("class", QStringLiteral("secondary"));
    _apply_button_role(button, "control", QStringLiteral("0px 10px"));
    if (b.tip_key) button->setToolTip(tr(b.tip_key));
    // The controller is looked up at click time; the click's checked flag is not passed on.
    QObject::connect(button, &QPushButton::clicked, &dlg, guarded<>(b.name, b.click));
  }
  view.req<QWidget>("btn_shift_fix_all")->hide();
  box->hide();
  _keep_unplaced("w_shift_fix_box", std::move(box));
}

void DialogLayoutMixin::retranslate_shift_fix() {
  LegacyWidgetView& view = layout_view();
  if (auto* note = view.opt<QLabel>("lbl_shift_fix")) note->setText(tr("shift_fix_note"));
  if (auto* fix = view.opt<QPushButton>("btn_shift_fix")) {
    fix->setText(tr("btn_shift_fix"));
    fix->setToolTip(tr("tt_shift_fix"));
  }
  if (auto* ignore = view.opt<QPushButton>("btn_shift_fix_ignore")) {
    ignore->setText(tr("btn_shift_fix_ignore"));
    ignore->setToolTip(tr("tt_shift_fix_ignore"));
  }
  // The controller's refresh shows the banner again, with the fix-all text in the new language.
  camera_editor_refresh_shift_fix();
}

}  // namespace orvex_layout
