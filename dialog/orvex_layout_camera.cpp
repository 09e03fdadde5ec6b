// The selected camera's own settings: the frame section (ratio, size, resolution presets,
// guide, safe frame), the lens section the lens panel fills, and the alignment section.
#include "dialog/orvex_layout_p.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace orvex_layout {

using namespace detail_;
using orvex_data::px;
using orvex_data::qss;
using namespace orvex_widgets;

namespace {

QString fill_axis(const QString& text, const QString& axis) {
  return orvex_host::fill(text, {{"axis", axis}});
}

}  // namespace

void DialogLayoutMixin::_build_camera_settings_panel() {
  LegacyWidgetView& view = layout_view();
  QDialog& dlg = layout_dialog();
  const std::string density = layout_density_profile();
  const QString muted = qss("color:" + C("text_muted") + "; font-size:" + F("s") + "; background:transparent;");

  auto indiv = std::make_unique<QWidget>();
  put(view, "w_indiv", indiv.get());
  auto* lay = column(indiv.get());

  // Frame section.
  auto* frame = put(view, "sec_frame", new CollapsibleSection(tr("sec_frame"), true));
  lay->addWidget(frame);
  QGridLayout* grid = _section_grid(*frame);

  auto* aspect = put(view, "lbl_aspect", _row_label(tr("lbl_ratio")));
  grid->addWidget(aspect, 0, 0, Qt::AlignTop);
  QStringList ratio_names;
  for (const auto& row : _RATIOS) ratio_names << QString::fromUtf8(row.label.data(), int(row.label.size()));
  ratio_names << tr("ratio_custom");
  auto* ratio = put(view, "ratio_combo", new PillGroup(ratio_names));
  grid->addWidget(ratio, 0, 1);
  ratio->apply_density(density);
  QObject::connect(ratio, &PillGroup::currentIndexChanged, &dlg,
                   guarded<int>("ratio pills", [this](int index) { _on_ratio_changed(index); }));

  auto* res_label = put(view, "lbl_resolution", _row_label(tr("lbl_resolution")));
  grid->addWidget(res_label, 1, 0, Qt::AlignTop);
  auto* res_box = new QWidget;
  grid->addWidget(res_box, 1, 1);
  auto* res_lay = column(res_box, px(5));
  auto* size_row = row_of(nullptr, px(4));
  res_lay->addLayout(size_row);

  auto spin = [&](const char* name, int value, void (DialogLayoutMixin::*handler)(int)) {
    auto* s = put(view, name, new QSpinBox);
    size_row->addWidget(s);
    s->setRange(1, 32768);
    s->setValue(value);
    _apply_input_role(s);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _fit_spin_width(s, 62);
    QObject::connect(s, &QSpinBox::valueChanged, &dlg,
                     guarded<int>(name, [this, handler](int v) { (this->*handler)(v); }));
    return s;
  };
  spin("w_spin", 1920, &DialogLayoutMixin::_on_w_changed);
  auto* times = new QLabel(QStringLiteral("\u00d7"));
  size_row->addWidget(times);
  times->setStyleSheet(qss("color:" + C("text_muted") + "; background:transparent;"));
  spin("h_spin", 1080, &DialogLayoutMixin::_on_h_changed);

  auto* lock = put(view, "btn_lock", new VectorIconButton(QStringLiteral("ratio_lock")));
  size_row->addWidget(lock);
  _apply_square_role(lock, "icon");
  lock->setCheckable(true);
  lock->setChecked(true);
  QObject::connect(lock, &QPushButton::toggled, &dlg, guarded<>("ratio lock", [this] { _on_lock_toggled(); }));
  view._locked_ratio = 16.0 / 9.0;
  auto* unit = new QLabel(QStringLiteral("px"));
  size_row->addWidget(unit);
  unit->setStyleSheet(muted);
  size_row->addStretch(1);

  QStringList presets;
  for (const auto& row : _RES_PRESETS) presets << QString::fromUtf8(row.label.data(), int(row.label.size()));
  auto* res = put(view, "res_presets", new PillGroup(presets, -1, nullptr, true));
  res_lay->addWidget(res);
  res->apply_density(density);
  QObject::connect(res, &PillGroup::currentIndexChanged, &dlg,
                   guarded<int>("resolution presets", [this](int index) { _on_res_preset_changed(index); }));

  auto* guide_label = put(view, "lbl_guide", _row_label(tr("lbl_guide_row")));
  grid->addWidget(guide_label, 2, 0, Qt::AlignTop);
  auto* guide_box = new QWidget;
  grid->addWidget(guide_box, 2, 1);
  auto* guide_lay = column(guide_box, px(5));
  auto* guide = put(view, "guide_combo", new PillGroup(_guide_items()));
  guide_lay->addWidget(guide);
  guide->apply_density(density);
  QObject::connect(guide, &PillGroup::currentIndexChanged, &dlg,
                   guarded<int>("guide pills", [this](int index) { _on_guide_changed(index); }));
  auto* safe = put(view, "sf_btn", new PillToggle(tr("btn_safe_frame"), density));
  guide_lay->addWidget(safe, 0, Qt::AlignLeft);
  safe->setToolTip(tr("tt_sf"));
  QObject::connect(safe, &QPushButton::clicked, &dlg,
                   guarded<bool>("safe frame", [this](bool checked) { _on_safe_frame_clicked(checked); }));

  // Lens section: the lens panel fills its body for each selected camera.
  auto* lens = put(view, "sec_dynamic", new CollapsibleSection(tr("sec_lens"), true));
  put(view, "dynamic_layout", lens->body_layout());
  lay->addWidget(lens);

  // Alignment section.
  auto* align = put(view, "sec_align", new CollapsibleSection(tr("sec_align"), false));
  lay->addWidget(align);
  grid = _section_grid(*align);
  // The labels, buttons and hints are kept here until their row boxes take them.
  std::vector<std::unique_ptr<QWidget>> loose;
  auto keep = [&](const char* name, auto* widget) {
    loose.emplace_back(widget);
    return put(view, name, widget);
  };
  QLabel* lbl_align = keep("lbl_align", _row_label(tr("lbl_align_persp")));
  QLabel* lbl_front = keep("lbl_align_front", _row_label(tr("lbl_align_front")));
  auto button = [&](const char* name, const QString& text) { return keep(name, new QPushButton(text)); };
  QPushButton* level = button("btn_align_level", tr("align_level_btn"));
  QPushButton* look_x = button("btn_look_x", fill_axis(tr("look_axis_btn"), QStringLiteral("X")));
  QPushButton* look_y = button("btn_look_y", fill_axis(tr("look_axis_btn"), QStringLiteral("Y")));
  _align_buttons = {level, look_x, look_y};
  for (int index = 1; index <= 3; ++index) {
    QPushButton* b = _align_buttons[std::size_t(index - 1)];
    b->setProperty("class", QStringLiteral("secondary"));
    _apply_button_role(b, "control", QStringLiteral("0px 10px"));
    // Each button sends its own action index; the click's checked flag is not passed on.
    QObject::connect(b, &QPushButton::clicked, &dlg,
                     guarded<>("alignment button", [this, index] { _on_align_combo_changed(index); }));
  }
  level->setCheckable(true);
  _two_point_state.clear();
  _look_has_target = true;
  QLabel* hint_level = keep("lbl_align_hint", new QLabel(tr("hint_align_persp")));
  QLabel* hint_look = keep("lbl_look_hint", new QLabel(tr("hint_align_front")));
  struct Row {
    QLabel* label;
    std::vector<QPushButton*> buttons;
    QLabel* hint;
  };
  const std::array<Row, 2> rows{{{lbl_align, {level}, hint_level}, {lbl_front, {look_x, look_y}, hint_look}}};
  for (int row = 0; row < 2; ++row) {
    auto* box = new QWidget;
    grid->addWidget(box, row, 1);
    auto* box_lay = column(box, px(4));
    auto* buttons = row_of(nullptr, px(4));
    box_lay->addLayout(buttons);
    const Row& r = rows[std::size_t(row)];
    for (QPushButton* b : r.buttons) buttons->addWidget(b);
    buttons->addStretch(1);
    r.hint->setWordWrap(true);
    r.hint->setStyleSheet(muted);
    box_lay->addWidget(r.hint);
    grid->addWidget(r.label, row, 0, Qt::AlignTop);
  }
  for (auto& w : loose) (void)w.release();  // in their row boxes now
  align->set_summary(tr("sum_align"));
  _sync_look_buttons();
  _keep_unplaced("w_indiv", std::move(indiv));
}

}  // namespace orvex_layout
