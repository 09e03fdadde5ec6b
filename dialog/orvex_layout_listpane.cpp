// The camera list pane: the create row, the search field, the filter chips, the list bar, the
// scrolling camera list with its empty state, and the camera type selector for new cameras.
#include "dialog/orvex_layout_p.h"

#include "dialog/orvex_newcam.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace orvex_layout {

using namespace detail_;
using orvex_data::px;
using orvex_data::qss;
using namespace orvex_widgets;

namespace {

// The tri-state batch check box: a 14px rounded square without a tick image.
QString batch_box_sheet() {
  const QString in = QStringLiteral("\n            ");
  return in + "QCheckBox { spacing:0px; background:transparent; }" + in +
         "QCheckBox::indicator { width: 14px; height: 14px; border-radius: " + orvex_data::RADIUS_MICRO +
         "; border: 1px solid #858585; background: " + C("bg_dark") + "; }" + in +
         "QCheckBox::indicator:checked { background: " + C("primary") + "; border-color: " + C("primary") +
         "; image: url(none); }" + in + "QCheckBox::indicator:indeterminate { background: " + C("bg_hover") +
         "; border-color: " + C("primary") + "; image: url(none); }" + in + "QCheckBox:focus { border:1px solid " +
         C("primary_light") + "; border-radius:" + orvex_data::RADIUS_MICRO + "; }" + QStringLiteral("\n        ");
}

// The flat batch menu button: small left-aligned text with a hover background and focus ring.
QString batch_menu_sheet() {
  return "QPushButton#OrxBatchMenu { background:transparent; color:" + C("text") +
         "; border:1px solid transparent; border-radius:" + orvex_data::RADIUS_MICRO +
         "; text-align:left; font-size:" + F("s") + "; } QPushButton#OrxBatchMenu:hover { background:" +
         C("bg_hover") + "; } QPushButton#OrxBatchMenu:focus { border:1px solid " + C("primary_light") +
         "; } QPushButton#OrxBatchMenu:disabled { color:" + C("text_disabled") + "; }";
}

// A filter chip: a checkable pill without bold reserve, made like the others of the row.
PillButton_* make_chip() {
  auto* chip = new PillButton_;
  chip->pill_padding = 6;
  chip->reserve_bold = false;
  chip->setObjectName(QStringLiteral("OrxFilterChip"));
  chip->setCheckable(true);
  chip->setAutoDefault(false);
  chip->setCursor(Qt::PointingHandCursor);
  return chip;
}

}  // namespace

void DialogLayoutMixin::_build_left_panel(QBoxLayout* body_layout) {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();
  const int edge = px(LIST_EDGE_PAD);

  // Pane.
  auto pane = std::make_unique<QFrame>();
  put(view, "list_widget", pane.get());
  pane->setObjectName(QStringLiteral("OrxListPane"));
  pane->setStyleSheet(qss("QFrame#OrxListPane { background:" + C("pane_list") + "; border:none; }"));
  pane->setFixedWidth(px(orvex_data::LIST_PANE_W));
  auto* lay = new QVBoxLayout(pane.get());
  lay->setContentsMargins(px(10), px(8), 0, px(8));
  lay->setSpacing(px(6));

  // Create row.
  auto* create_row_widget = put(view, "_create_row_widget", new QWidget);
  create_row_widget->setObjectName(QStringLiteral("OrxCreateRow"));
  lay->addWidget(create_row_widget);
  auto* create_row = put(view, "_create_row", new QHBoxLayout(create_row_widget));
  create_row->setContentsMargins(0, 0, edge, 0);
  create_row->setSpacing(px(6));
  auto* split = row_of(nullptr);
  create_row->addLayout(split);

  auto* add = put(view, "add_btn", new ResponsivePushButton);
  split->addWidget(add);
  add->setObjectName(QStringLiteral("OrxAddButton"));
  add->setIcon(action_icon(QStringLiteral("add"), C("on_primary"), 14));
  add->setStyleSheet(qss(
      QStringLiteral("QPushButton#OrxAddButton { border-top-right-radius:0px; border-bottom-right-radius:0px; }")));
  _apply_button_role(add, "icon", QStringLiteral("0px 8px"));
  QObject::connect(add, &QPushButton::clicked, &dlg, guarded<>("add button", [this] { _on_add_camera_clicked(); }));

  auto* add_type = put(view, "btn_add_type", new QPushButton);
  split->addWidget(add_type);
  add_type->setObjectName(QStringLiteral("OrxAddTypeButton"));
  add_type->setIcon(action_icon(QStringLiteral("expand"), C("on_primary"), 13));
  add_type->setStyleSheet(qss("QPushButton#OrxAddTypeButton { border-top-left-radius:0px; "
                              "border-bottom-left-radius:0px; border-left:1px solid " +
                              C("primary_dark") + "; }"));
  _apply_button_role(add_type, "icon", QStringLiteral("0px 2px"));
  add_type->setFixedWidth(px(24));
  QObject::connect(add_type, &QPushButton::clicked, &dlg, guarded<>("type button", [this] { _show_add_type_menu(); }));

  auto* revirazo = put(view, "btn_revirazo", new ResponsivePushButton(tr("sc_title")));
  create_row->addWidget(revirazo);
  revirazo->set_min_icon_only();
  revirazo->setObjectName(QStringLiteral("OrxRevirAzoButton"));
  revirazo->setIcon(action_icon(QStringLiteral("revirazo"), C("primary"), 14));
  revirazo->setProperty("class", QStringLiteral("secondary"));
  _apply_button_role(revirazo, "control", QStringLiteral("0px 10px"));
  revirazo->setCursor(Qt::PointingHandCursor);
  revirazo->setToolTip(tr("tt_revirazo"));
  QObject::connect(revirazo, &QPushButton::clicked, &dlg,
                   guarded<>("smart camera button", [this] { _on_revirazo_clicked(); }));
  create_row->addStretch(1);

  // Search.
  auto* search_row = new QHBoxLayout;
  search_row->setContentsMargins(0, 0, edge, 0);
  lay->addLayout(search_row);
  auto* search = put(view, "txt_camera_search", new QLineEdit);
  search_row->addWidget(search);
  search->setPlaceholderText(tr("search_camera_placeholder"));
  auto* icon_action = put(view, "_search_icon_action",
                          new QAction(action_icon(QStringLiteral("search"), C("text_muted"), 14), QString(), search));
  search->addAction(icon_action, QLineEdit::LeadingPosition);
  auto* clear_action = put(view, "_search_clear_action",
                           new QAction(action_icon(QStringLiteral("close"), C("text_muted"), 14), QString(), search));
  search->addAction(clear_action, QLineEdit::TrailingPosition);
  clear_action->setToolTip(tr("tt_search_clear"));
  clear_action->setVisible(false);
  QObject::connect(clear_action, &QAction::triggered, search, &QLineEdit::clear);
  // The clear icon follows the text before the search sees it: connected first.
  QObject::connect(search, &QLineEdit::textChanged, &dlg,
                   guarded<const QString&>("search clear icon", [clear = QPointer<QAction>(clear_action)](
                                                                  const QString& text) {
                     if (clear) clear->setVisible(!text.isEmpty());
                   }));
  search->setStyleSheet(qss("font-size:" + F("s") + ";"));
  _apply_input_role(search);
  QObject::connect(search, &QLineEdit::textChanged, &dlg,
                   guarded<const QString&>("search", [this](const QString& text) { _on_camera_search_changed(text); }));
  search->hide();

  // Filter chips.
  auto* chip_row = put(view, "_filter_row_widget", new WrapRow_);
  auto* flow = new FlowLayout(chip_row, 0, 3, false);
  flow->setContentsMargins(0, 0, edge, 0);
  _filter_buttons.clear();
  for (const char* key : {"all", "batch", "recipe"}) {
    PillButton_* chip = make_chip();
    flow->addWidget(chip);
    // Each chip asks for its own key, bound now.
    QObject::connect(chip, &QPushButton::clicked, &dlg,
                     guarded<>("filter chip", [this, mode = std::string(key)] { _set_list_filter(mode); }));
    _filter_buttons.set(key, chip);
    put(view, std::string("btn_filter_") + key, chip);
  }
  PillButton_* redo = put(view, "btn_filter_redo", make_chip());
  flow->addWidget(redo);
  QObject::connect(redo, &QPushButton::clicked, &dlg, guarded<>("redo chip", [this] {
                     _set_list_filter(layout_view()._list_filter == "redo" ? "all" : "redo");
                   }));
  redo->hide();
  PillButton_* group = put(view, "btn_group_filter", make_chip());
  flow->addWidget(group);
  QObject::connect(group, &QPushButton::clicked, &dlg,
                   guarded<>("group chip", [this] { _show_group_filter_menu(); }));
  put(view, "_group_row_widget", group);
  group->hide();
  lay->addWidget(chip_row);
  chip_row->installEventFilter(&dlg);
  auto* row_timer = put(view, "_filter_row_timer", new QTimer(&dlg));
  row_timer->setSingleShot(true);
  QObject::connect(row_timer, &QTimer::timeout, &dlg, guarded<>("chip row timer", [this] { _reflow_filter_row(); }));

  // List bar.
  auto* bar = put(view, "_list_bar_widget", new QWidget);
  bar->setObjectName(QStringLiteral("OrxListBar"));
  lay->addWidget(bar);
  auto* bar_row = new QHBoxLayout(bar);
  bar_row->setContentsMargins(px(LIST_BOX_X), 0, edge, 0);
  bar_row->setSpacing(px(3));

  auto* all = put(view, "chk_batch_all", new QCheckBox);
  bar_row->addWidget(all);
  all->setObjectName(QStringLiteral("OrxBatchAll"));
  all->setTristate(true);
  all->setCursor(Qt::PointingHandCursor);
  all->setStyleSheet(qss(batch_box_sheet()));
  all->setFixedSize(px(20), px(20));
  QObject::connect(all, &QCheckBox::clicked, &dlg, guarded<>("batch box", [this] { _on_batch_all_clicked(); }));

  auto* batch_menu = put(view, "btn_batch_select", new QPushButton);
  bar_row->addWidget(batch_menu);
  batch_menu->setObjectName(QStringLiteral("OrxBatchMenu"));
  batch_menu->setAutoDefault(false);
  batch_menu->setCursor(Qt::PointingHandCursor);
  batch_menu->setStyleSheet(qss(batch_menu_sheet()));
  _apply_button_role(batch_menu, "icon", QStringLiteral("0px 4px"));
  QObject::connect(batch_menu, &QPushButton::clicked, &dlg,
                   guarded<>("batch menu", [this] { _show_batch_selection_menu(); }));
  bar_row->addStretch(1);

  auto* live = put(view, "btn_live", new ResponsivePushButton(tr("btn_live")));
  bar_row->addWidget(live);
  live->setObjectName(QStringLiteral("OrxFilterChip"));
  live->setProperty("orxDensityHPadding", 6);
  live->setCheckable(true);
  live->setChecked(true);
  live->setAutoDefault(false);
  live->setCursor(Qt::PointingHandCursor);
  live->setToolTip(tr("tt_live"));
  _sync_live_icon(true);
  QObject::connect(live, &QPushButton::toggled, &dlg,
                   guarded<bool>("live icon", [this](bool checked) { _sync_live_icon(checked); }));
  QObject::connect(live, &QPushButton::clicked, &dlg,
                   guarded<bool>("live button", [this](bool checked) { _on_live_clicked(checked); }));

  auto* thumbs = put(view, "btn_thumbs", new VectorIconButton(QStringLiteral("thumb")));
  thumbs->setCheckable(true);
  auto* refresh = put(view, "btn_refresh", new VectorIconButton(QStringLiteral("refresh")));
  auto* list = put(view, "btn_list", new VectorIconButton(QStringLiteral("list")));
  list->setCheckable(true);
  list->setChecked(true);
  auto* grid = put(view, "btn_grid", new VectorIconButton(QStringLiteral("grid")));
  grid->setCheckable(true);
  auto* more = put(view, "btn_list_more", new VectorIconButton(QStringLiteral("more")));
  more->setObjectName(QStringLiteral("OrxListMore"));
  more->setCheckable(true);
  bar_row->addSpacing(px(3));
  bar_row->addWidget(list);
  bar_row->addWidget(grid);
  bar_row->addSpacing(px(3));
  bar_row->addWidget(more);
  bar_row->addWidget(thumbs);
  bar_row->addWidget(refresh);
  for (VectorIconButton* b : {thumbs, refresh, list, grid, more}) _apply_square_role(b, "icon");
  QObject::connect(thumbs, &QPushButton::clicked, &dlg, guarded<>("thumbnails button", [this] { _on_thumbs_clicked(); }));
  QObject::connect(refresh, &QPushButton::clicked, &dlg, guarded<>("refresh button", [this] { refresh_cameras(); }));
  QObject::connect(list, &QPushButton::clicked, &dlg, guarded<>("list button", [this] { set_view_mode("list"); }));
  QObject::connect(grid, &QPushButton::clicked, &dlg, guarded<>("grid button", [this] { set_view_mode("grid"); }));
  QObject::connect(more, &QPushButton::clicked, &dlg, guarded<>("list menu button", [this] { _show_list_more_menu(); }));
  auto* view_group = put(view, "view_btn_group", new QButtonGroup(&dlg));
  view_group->addButton(list);
  view_group->addButton(grid);
  thumbs->hide();
  refresh->hide();
  _style_filter_chips();
  bar->installEventFilter(&dlg);

  // Camera list.
  auto* area = put(view, "scroll_area", new QScrollArea);
  area->setObjectName(QStringLiteral("LeftScrollArea"));
  lay->addWidget(area, 1);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setStyleSheet(qss(QStringLiteral("#LeftScrollArea, #LeftScrollArea > QWidget { background: transparent; }")));
  auto* content = put(view, "scroll_content", new QWidget);
  content->setObjectName(QStringLiteral("LeftScrollContent"));
  content->setStyleSheet(qss("QWidget#LeftScrollContent { background:" + C("pane_list") + "; }"));
  area->setWidget(content);
  QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, &dlg,
                   guarded<int>("list scroll", [this](int value) { _on_scroll_changed(value); }));

  // Empty state.
  auto empty = std::make_unique<QFrame>();
  put(view, "empty_state", empty.get());
  empty->setObjectName(QStringLiteral("OrxEmptyState"));
  empty->setStyleSheet(qss(QStringLiteral("QFrame#OrxEmptyState { background:transparent; border:none; }")));
  auto* empty_lay = new QVBoxLayout(empty.get());
  empty_lay->setContentsMargins(px(6), px(18), px(6), px(12));
  empty_lay->setSpacing(px(8));
  auto* title = put(view, "lbl_empty_title", new QLabel);
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(qss("color:" + C("text") + "; font-size:" + F("s") +
                           "; font-weight:bold; letter-spacing:1px; background:transparent;"));
  empty_lay->addWidget(title);
  auto* desc = put(view, "lbl_empty_desc", new QLabel);
  desc->setAlignment(Qt::AlignCenter);
  desc->setWordWrap(true);
  desc->setStyleSheet(qss("color:" + C("text_muted") + "; font-size:" + F("s") + "; background:transparent;"));
  empty_lay->addWidget(desc);
  auto* buttons = new QHBoxLayout;
  empty_lay->addLayout(buttons);
  empty_lay->addStretch(1);
  buttons->setContentsMargins(0, px(2), 0, 0);
  buttons->setSpacing(0);
  buttons->addStretch(1);
  auto* action = put(view, "btn_empty_action", new QPushButton);
  buttons->addWidget(action);
  action->setObjectName(QStringLiteral("OrxEmptyAction"));
  action->setProperty("class", QStringLiteral("primary"));
  action->setStyleSheet(qss(QStringLiteral("QPushButton#OrxEmptyAction[orxSplit=\"true\"] { "
                                           "border-top-right-radius:0px; border-bottom-right-radius:0px; }")));
  _apply_button_role(action, "cta", QStringLiteral("0px 14px"));
  QObject::connect(action, &QPushButton::clicked, &dlg,
                   guarded<>("empty state button", [this] { _on_empty_action_clicked(); }));
  auto* empty_type = put(view, "btn_empty_type", new QPushButton);
  buttons->addWidget(empty_type);
  buttons->addStretch(1);
  empty_type->setObjectName(QStringLiteral("OrxEmptyTypeButton"));
  empty_type->setProperty("class", QStringLiteral("primary"));
  empty_type->setIcon(action_icon(QStringLiteral("expand"), C("on_primary"), 13));
  empty_type->setStyleSheet(qss("QPushButton#OrxEmptyTypeButton { border-top-left-radius:0px; "
                                "border-bottom-left-radius:0px; border-left:1px solid " +
                                C("primary_dark") + "; }"));
  _apply_button_role(empty_type, "cta", QStringLiteral("0px 4px"));
  empty_type->setFixedWidth(px(26));
  // The menu opens below the wide button beside it.
  QObject::connect(empty_type, &QPushButton::clicked, &dlg, guarded<>("empty type button", [this] {
                     _show_add_type_menu(layout_view().opt<QWidget>("btn_empty_action"));
                   }));
  auto* empty_scroll = put(view, "empty_scroll", new FollowScrollArea(empty.get()));
  // Hidden once it sits in its scroll area (which shows what it takes), and the area with it.
  empty.release()->hide();
  empty_scroll->setObjectName(QStringLiteral("OrxEmptyScroll"));
  empty_scroll->setStyleSheet(
      qss(QStringLiteral("#OrxEmptyScroll, #OrxEmptyScroll > QWidget { background: transparent; }")));
  lay->addWidget(empty_scroll, 1);

  // Dialog hooks.
  area->viewport()->installEventFilter(&dlg);
  area->installEventFilter(&dlg);
  area->viewport()->setMouseTracking(true);
  auto* filter_timer = put(view, "_filter_timer", new QTimer(&dlg));
  filter_timer->setSingleShot(true);
  QObject::connect(filter_timer, &QTimer::timeout, &dlg, guarded<>("list refresh timer", [this] { refresh_cameras(); }));

  // Camera type for new cameras: kept here until the preferences page places it.
  auto types = std::make_unique<PillGroup>(_camera_type_short_items(), 1);
  put(view, "add_type_combo", types.get());
  types->apply_density(layout_density_profile());
  QObject::connect(types.get(), &PillGroup::currentIndexChanged, &dlg,
                   guarded<>("camera type", [this] { _update_add_button_text(); }));
  QObject::connect(types.get(), &PillGroup::currentIndexChanged, &dlg, guarded<>("camera type", [this] {
                     orvex_newcam::on_type_changed(layout_view());
                   }));
  _keep_unplaced("add_type_combo", std::move(types));

  body_layout->addWidget(pane.release());
}

}  // namespace orvex_layout
