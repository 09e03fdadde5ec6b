// The header bar with the onboarding bar under it, and the body row that holds the camera
// list pane, its column handle and the detail panel.
#include "dialog/orvex_layout_p.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace orvex_layout {

using namespace detail_;
using orvex_data::px;
using orvex_data::qss;
using namespace orvex_widgets;

void DialogLayoutMixin::_build_header(QVBoxLayout* main_layout) {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();

  auto bar = std::make_unique<QFrame>();
  put(view, "header_bar", bar.get());
  bar->setObjectName(QStringLiteral("OrxHeader"));
  bar->setStyleSheet(
      qss("QFrame#OrxHeader { background:" + C("pane_list") + "; border-bottom:1px solid " + C("bg_dark") + "; }"));
  auto* row = new QHBoxLayout(bar.get());
  row->setContentsMargins(px(10), px(6), px(10), px(6));
  row->setSpacing(px(8));

  auto* logo = new QLabel;
  logo->setObjectName(QStringLiteral("OrxLogo"));
  logo->setAlignment(Qt::AlignCenter);
  logo->setFixedSize(px(22), px(22));
  row->addWidget(logo);
  const QIcon icon = app_icon();
  if (!icon.isNull()) {
    logo->setPixmap(icon.pixmap(px(22), px(22)));
    logo->setStyleSheet(qss(QStringLiteral("QLabel#OrxLogo { background:transparent; }")));
    dlg.setWindowIcon(icon);
  } else {
    logo->setText(QStringLiteral("OX"));
    logo->setStyleSheet(qss("QLabel#OrxLogo { background:" + C("primary") + "; color:" + C("on_primary") +
                            "; border-radius:6px; font-size:7pt; font-weight:900; }"));
  }

  auto* name = put(view, "lbl_app_name", new QLabel(QStringLiteral("Orvex")));
  name->setStyleSheet(qss("color:" + C("text") + "; font-size:" + F("l") + "; font-weight:bold; background:transparent;"));
  row->addWidget(name);

  const QString muted = qss("color:" + C("text_muted") + "; font-size:" + F("s") + "; background:transparent;");
  auto* version = put(view, "lbl_app_version", new NoMinWidthLabel_(QString()));
  version->setObjectName(QStringLiteral("OrxAppVersion"));
  version->setStyleSheet(muted);
  row->addWidget(version);

  auto* scene = put(view, "lbl_scene_name", new ElidedLabel_(QString()));
  scene->setStyleSheet(muted);
  scene->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(scene, 1);

  auto* settings = put(view, "btn_settings", new VectorIconButton(QStringLiteral("gear")));
  row->addWidget(settings);
  _apply_square_role(settings, "icon");
  settings->setCursor(Qt::PointingHandCursor);
  settings->setToolTip(tr("tt_settings"));
  QObject::connect(settings, &QPushButton::clicked, &dlg, guarded<>("settings button", [this] { _open_settings(); }));

  auto* lang = put(view, "lang_combo", new LanguageSwitch);
  row->addWidget(lang);
  lang->setToolTip(tr("tt_language"));
  lang->setAccessibleName(tr("tt_language"));
  lang->addItem(QStringLiteral("VI"), QStringLiteral("vi"));
  lang->addItem(QStringLiteral("EN"), QStringLiteral("en"));
  lang->apply_density(layout_density_profile());
  {
    const QSignalBlocker quiet(lang);
    lang->setCurrentIndex(orvex_i18n::get_lang() == "en" ? 1 : 0);
  }
  QObject::connect(lang, &LanguageSwitch::currentIndexChanged, &dlg,
                   guarded<int>("language switch", [this](int index) { _on_language_changed(index); }));

  main_layout->addWidget(bar.release());

  auto onboarding = std::make_unique<HeightFitFrame>();
  put(view, "onboarding_bar", onboarding.get());
  onboarding->setObjectName(QStringLiteral("OnboardingBar"));
  onboarding->setStyleSheet(qss("#OnboardingBar { background:" + C("primary_tint") + "; border:none; }"));
  auto* tip_row = new QHBoxLayout(onboarding.get());
  tip_row->setContentsMargins(px(10), px(3), px(6), px(3));
  tip_row->setSpacing(px(6));

  auto* tip = put(view, "lbl_onboarding", new QLabel);
  tip->setWordWrap(true);
  tip->setStyleSheet(qss("color:#d7efec; font-size:" + F("s") + "; background:transparent;"));
  tip_row->addWidget(tip, 1);

  auto* close = put(view, "btn_onboarding_close", new QPushButton);
  close->setIcon(action_icon(QStringLiteral("close"), QStringLiteral("#d7efec"), 14));
  close->setIconSize(QSize(px(14), px(14)));
  close->setToolTip(tr("tt_onboarding_close"));
  close->setStyleSheet(qss("QPushButton { background:transparent; border:1px solid transparent; padding:0px; " +
                           orvex_data::qss_inner_height(orvex_data::HIT_TARGET_MIN) + " color:#d7efec; font-size:" +
                           F("l") + "; }QPushButton:hover, QPushButton:focus { color:" + C("text") +
                           "; background:" + C("bg_hover") + "; border:1px solid " + C("primary_light") +
                           "; border-radius:" + orvex_data::RADIUS_MICRO + "; }"));
  close->setFixedSize(px(orvex_data::HIT_TARGET_MIN), px(orvex_data::HIT_TARGET_MIN));
  QObject::connect(close, &QPushButton::clicked, &dlg, guarded<>("onboarding close", [this] { _dismiss_onboarding(); }));
  tip_row->addWidget(close);

  onboarding->hide();
  main_layout->addWidget(onboarding.release());
}

void DialogLayoutMixin::_build_body(QVBoxLayout* main_layout) {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();

  auto body = std::make_unique<QWidget>();
  put(view, "body_widget", body.get());
  auto* row = put(view, "body_layout", new QBoxLayout(QBoxLayout::LeftToRight, body.get()));
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _narrow_layout = false;

  _build_left_panel(row);

  auto divider = std::make_unique<ColumnHandle>();
  put(view, "_column_divider", divider.get());
  divider->setToolTip(tr("tt_column_handle"));
  QObject::connect(divider.get(), &ColumnHandle::dragged, &dlg,
                   guarded<int>("list handle drag", [this](int dx) { _on_list_handle_dragged(dx); }));
  QObject::connect(divider.get(), &ColumnHandle::released, &dlg,
                   guarded<>("list handle release", [this] { _on_column_handle_released(); }));
  QObject::connect(divider.get(), &ColumnHandle::resetRequested, &dlg,
                   guarded<>("list handle reset", [this] { _on_list_handle_reset(); }));
  row->addWidget(divider.release());

  _build_right_panel(row);
  main_layout->addWidget(body.release(), 1);
}

}  // namespace orvex_layout
