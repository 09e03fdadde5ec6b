// The detail panel: its frame (the recipe preview banner, the scrolling detail column and the
// hidden settings column of the three-column layout) and the detail header with the camera's
// name, meta, recipe and note lines, the large preview and the action strip beside it.
#include "dialog/orvex_layout_p.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace orvex_layout {

using namespace detail_;
using orvex_data::px;
using orvex_data::qss;
using namespace orvex_widgets;

namespace {

// A scroll area of a detail column: resizable, frameless, never sideways, its vertical bar
// always there (and quiet while there is nothing to scroll).
QScrollArea* detail_scroll(const QString& name) {
  auto* area = new QScrollArea;
  area->setObjectName(name);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return area;
}

// The content widget of a detail column with its vertical layout (no margins, no spacing).
QVBoxLayout* detail_content(QScrollArea* area, const QString& name) {
  auto* content = new QWidget;
  content->setObjectName(name);
  content->setStyleSheet(qss("QWidget#" + name + " { background:" + C("bg_main") + "; }"));
  content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* lay = column(content);
  area->setWidget(content);
  return lay;
}

}  // namespace

void DialogLayoutMixin::_build_right_panel(QBoxLayout* body_layout) {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();

  auto panel = std::make_unique<QWidget>();
  put(view, "details_panel", panel.get());
  auto* panel_lay = column(panel.get());

  auto* banner = put(view, "lbl_preview_state", new QLabel);
  panel_lay->addWidget(banner);
  banner->setObjectName(QStringLiteral("OrxPreviewBanner"));
  banner->setWordWrap(true);
  banner->setStyleSheet(qss("QLabel#OrxPreviewBanner { background:#4a3d22; color:#ffe0b2; padding:5px " +
                            QString::number(orvex_data::DETAIL_PAD) + "px; font-size:" + F("s") + "; }"));
  banner->setTextFormat(Qt::RichText);
  banner->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // Any link ends the preview; its target is not looked at.
  QObject::connect(banner, &QLabel::linkActivated, &dlg,
                   guarded<>("preview banner link", [this] { _on_preview_restore_clicked(); }));
  banner->hide();

  auto* row = put(view, "detail_row", new QHBoxLayout);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  panel_lay->addLayout(row, 1);

  auto* prop_scroll = put(view, "prop_scroll", detail_scroll(QStringLiteral("RightScrollArea")));
  row->addWidget(prop_scroll, 1);
  _quiet_scrollbar(prop_scroll);
  prop_scroll->setStyleSheet(
      qss(QStringLiteral("#RightScrollArea, #RightScrollArea > QWidget { background: transparent; }")));
  auto* prop = put(view, "prop_layout", detail_content(prop_scroll, QStringLiteral("RightScrollContent")));

  // Built in another order than placed (the tabs after the sections they switch, the banner
  // last): each container joins the column as soon as it is built, at its place, so that the
  // first tab selection never shows a widget without a parent as a window of its own.
  _build_detail_header(prop);
  _build_camera_settings_panel();
  prop->addWidget(_take_unplaced("w_indiv"));
  _build_recipe_panel();
  prop->addWidget(_take_unplaced("w_recipe"));
  _build_detail_tabs();
  prop->insertWidget(1, _take_unplaced("w_detail_tabs"));
  _build_shift_fix_banner();
  prop->insertWidget(1, _take_unplaced("w_shift_fix_box"));
  _build_note_panel();
  prop->addWidget(_take_unplaced("w_note"), 1);
  prop->addStretch(1);

  auto* handle = put(view, "_settings_divider", new ColumnHandle);
  row->addWidget(handle);
  handle->setToolTip(tr("tt_column_handle"));
  QObject::connect(handle, &ColumnHandle::dragged, &dlg,
                   guarded<int>("settings handle drag", [this](int dx) { _on_settings_handle_dragged(dx); }));
  QObject::connect(handle, &ColumnHandle::released, &dlg,
                   guarded<>("settings handle release", [this] { _on_column_handle_released(); }));
  QObject::connect(handle, &ColumnHandle::resetRequested, &dlg,
                   guarded<>("settings handle reset", [this] { _on_settings_handle_reset(); }));

  auto* settings_scroll = put(view, "cam_settings_scroll", detail_scroll(QStringLiteral("CamSettingsScrollArea")));
  row->addWidget(settings_scroll);
  _quiet_scrollbar(settings_scroll);
  settings_scroll->setStyleSheet(
      qss(QStringLiteral("#CamSettingsScrollArea, #CamSettingsScrollArea > QWidget { background: transparent; }")));
  auto* settings = put(view, "cam_settings_layout", detail_content(settings_scroll, QStringLiteral("CamSettingsContent")));
  settings->addStretch(1);

  handle->hide();
  settings_scroll->hide();
  _three_columns = false;
  _strip_side3 = false;
  body_layout->addWidget(panel.release(), 1);
}

void DialogLayoutMixin::_build_detail_header(QVBoxLayout* prop_layout) {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();
  const int pad = px(orvex_data::DETAIL_PAD);

  auto header = std::make_unique<QWidget>();
  auto* lay = new QVBoxLayout(header.get());
  lay->setContentsMargins(pad, px(9), pad, px(10));
  lay->setSpacing(px(2));

  auto* name_row = row_of(nullptr, px(6));
  lay->addLayout(name_row);
  auto* name = put(view, "lbl_selected_cam_name", new ElidedLabel_(QString()));
  name->setStyleSheet(qss("color:" + C("text") + "; font-size:" + F("l") + "; font-weight:bold; background:transparent;"));
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  name_row->addWidget(name, 1);
  auto* badge = put(view, "lbl_active_tag", new QToolButton);
  name_row->addWidget(badge, 0, Qt::AlignVCenter);
  badge->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  badge->setIcon(action_icon(QStringLiteral("view"), C("on_primary"), 11));
  badge->setIconSize(QSize(11, 11));
  badge->setFocusPolicy(Qt::NoFocus);
  badge->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  badge->setStyleSheet(qss("QToolButton { color:" + C("on_primary") + "; background:" + C("primary") +
                           "; border:none; border-radius:" + orvex_data::RADIUS_MICRO +
                           "; padding:1px 5px; font-size:7pt; font-weight:bold; }"));
  badge->hide();

  const QString line = "; font-size:" + F("s") + "; background:transparent;";
  auto* meta = put(view, "lbl_selected_cam_meta", new ElidedLabel_(QString()));
  meta->setStyleSheet(qss("color:" + C("text_muted") + line));
  meta->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lay->addWidget(meta);

  auto* recipe = put(view, "lbl_recipe_summary", new LinkLine(QString()));
  recipe->setObjectName(QStringLiteral("OrxRecipeLine"));
  recipe->setFocusPolicy(Qt::NoFocus);
  recipe->setToolTip(tr("tt_recipe_line"));
  QObject::connect(recipe, &LinkLine::clicked, &dlg,
                   guarded<>("recipe line", [this] { show_detail_tab(DETAIL_TAB_RECIPE); }));
  recipe->setStyleSheet(qss("color:" + C("primary_light") + line));
  recipe->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lay->addWidget(recipe);

  auto* note = put(view, "lbl_note_line", new NoteLine);
  note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QObject::connect(note, &NoteLine::clicked, &dlg, guarded<>("note line", [this] { _on_note_line_clicked(); }));
  note->hide();
  lay->addWidget(note);
  lay->addSpacing(px(6));

  // The preview and the strip buttons sit in layouts that have no widget yet: the header keeps
  // them until the preview row joins its layout.
  std::vector<std::unique_ptr<QWidget>> loose;
  auto row = std::make_unique<QBoxLayout>(QBoxLayout::LeftToRight);
  put(view, "preview_row", row.get());
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(px(8));
  row->addStretch(0);
  loose.push_back(std::make_unique<HeroPreviewBox>());
  auto* preview = put(view, "preview", static_cast<HeroPreviewBox*>(loose.back().get()));
  view.preview = preview;  // the big preview the thumbnail controller drives
  QObject::connect(preview, &HeroPreviewBox::clicked, &dlg,
                   guarded<>("preview click", [this] { _on_zoom_preview_clicked(); }));
  QObject::connect(preview, &HeroPreviewBox::sizeApplied, &dlg,
                   guarded<>("preview size", [this] { _reflow_strip_fit(); }));
  row->addWidget(preview, 0, Qt::AlignTop);

  auto actions = std::make_unique<QBoxLayout>(QBoxLayout::TopToBottom);
  put(view, "preview_actions", actions.get());
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(px(4));

  auto strip = [&](const char* attr, const char* icon, const char* text_key, bool primary, bool enabled,
                   std::function<void()> handler) {
    loose.emplace_back(_make_strip_button(QString::fromLatin1(icon), tr(text_key), primary));
    auto* b = put(view, attr, static_cast<QToolButton*>(loose.back().get()));
    b->setEnabled(enabled);
    QObject::connect(b, &QToolButton::clicked, &dlg, guarded<>(attr, std::move(handler)));
  };
  strip("btn_view_camera", "view", "btn_view_camera", true, false, [this] { _on_view_selected_clicked(); });
  strip("btn_update_preview", "thumb", "btn_update_preview", false, false,
        [this] { _on_update_selected_thumbnail_clicked(); });
  strip("btn_test_render", "test_render", "btn_test_render", false, false, [this] { _on_test_render_clicked(); });
  view.ui.erase("btn_goto_ai");
  if (ai_prompt_enabled())
    strip("btn_goto_ai", "ai_render", "btn_goto_ai", false, false, [this] { _on_goto_ai_clicked(); });
  strip("btn_zoom_preview", "zoom", "btn_zoom_preview", false, false, [this] { _on_zoom_preview_clicked(); });
  // Connected only now that the zoom button exists.
  QObject::connect(preview, &HeroPreviewBox::imageChanged, &dlg,
                   guarded<bool>("preview image", [this](bool has) { _on_preview_image_changed(has); }));
  strip("btn_toggle_preview", "image", "btn_hide_preview", false, true, [this] { _on_toggle_preview_clicked(); });

  actions->addStretch(1);
  for (QToolButton* b : _strip_buttons()) actions->addWidget(b);
  actions->addStretch(1);
  row->addLayout(actions.release());
  row->addStretch(1);

  _build_view_bar(lay);
  lay->addLayout(row.release());
  for (auto& w : loose) (void)w.release();  // the header owns them now
  _preview_visible = true;
  _build_edit_mode(lay);
  prop_layout->addWidget(header.release());
}

void DialogLayoutMixin::_on_preview_image_changed(bool has_image) {
  if (auto* zoom = layout_view().opt<QWidget>("btn_zoom_preview")) zoom->setEnabled(has_image || layout_center_board_on());
}

}  // namespace orvex_layout
