// The output section of the settings window: the output folder (typed, chosen, opened), the
// image format, one subfolder per camera, and the shared resolution for cameras without their
// own. The widgets are the state; the batch reads them through the view's `output_settings`.
#include "dialog/orvex_layout.h"
#include "dialog/orvex_layout_p.h"

#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QAbstractSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvex_layout {

using detail_::C;
using detail_::F;
using orvex_data::px;
using orvex_data::qss;
using orvex_i18n::tq;
using orvex_widgets::PillGroup;

namespace {

bool writable_folder(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && info.isWritable();
}

}  // namespace

DialogLayoutMixin::OutputPathState DialogLayoutMixin::output_path_state(const QString& text, const std::function<bool(const QString&)>& writable) {
  const auto can_write = writable ? writable : writable_folder;
  const QString path = QString::fromStdString(orx::py_strip(text.toStdString()));
  if (path.isEmpty()) return {"output_state_empty", "text_muted", false};
  const QFileInfo info(path);
  if (info.isDir()) {
    if (can_write(path)) return {"output_state_valid", "primary_light", true};
    return {"output_state_readonly", "error", true};
  }
  // A file already standing at the path leaves no room for the folder.
  if (info.exists()) return {"output_state_invalid", "error", false};
  QString parent = QFileInfo(info.absoluteFilePath()).path();
  if (parent.isEmpty()) parent = QDir::currentPath();
  if (QFileInfo(parent).isDir() && can_write(parent)) return {"output_state_will_create", "warning", false};
  return {"output_state_invalid", "error", false};
}

void DialogLayoutMixin::_build_output_panel() {
  auto& v = layout_view();
  QDialog& dlg = layout_dialog();
  const QString muted = C("text_muted");
  const QString font_s = detail_::F("s");
  auto label = [&](const char* member, const char* key) {
    QLabel* l = _settings_label(tq(key));
    v.ui[member] = l;
    return l;
  };
  auto box = [](auto* lay, int spacing) {
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(px(spacing));
    return lay;
  };
  const auto [section, title, grid] = _settings_section("sec_output");
  v.ui["w_output"] = section;
  v.ui["lbl_sec_output"] = title;

  // Row 0: the folder.
  grid->addWidget(label("lbl_path", "lbl_folder"), 0, 0, Qt::AlignTop);
  auto* folder = new QWidget;
  auto* folder_col = box(new QVBoxLayout(folder), 4);
  auto* path_row = box(new QHBoxLayout, 4);
  auto* path = new QLineEdit;
  path->setPlaceholderText(tq("pl_browse"));
  path->setToolTip(tq("tt_path"));
  _apply_input_role(path);
  path->installEventFilter(&dlg);  // a double-click chooses the folder
  v.ui["txt_out_path"] = path;
  QObject::connect(path, &QLineEdit::textChanged, &dlg, [this](const QString& text) noexcept {
    orvex_qt::contain("Output path: ", [&] { _update_output_path_state(text); });
  });
  path_row->addWidget(path, 1);
  auto* browse = new orvex_widgets::ResponsivePushButton(tq("out_btn_browse"));
  browse->setToolTip(tq("tt_out_browse"));
  browse->setProperty("class", QStringLiteral("secondary"));
  browse->setIcon(orvex_widgets::action_icon(QStringLiteral("browse"), C("text"), 14));
  _apply_button_role(browse, "control", QStringLiteral("0px 8px"));
  browse->setCursor(Qt::PointingHandCursor);
  v.ui["btn_browse_out"] = browse;
  QObject::connect(browse, &QPushButton::clicked, &dlg, [this]() noexcept {
    orvex_qt::contain("Output browse: ", [this] { _on_browse_clicked(); });
  });
  path_row->addWidget(browse);
  auto* open = new orvex_widgets::VectorIconButton(QStringLiteral("folder"));
  open->setToolTip(tq("out_btn_open"));
  _apply_square_role(open, "control");
  open->setCursor(Qt::PointingHandCursor);
  open->setEnabled(false);
  v.ui["btn_open_out"] = open;
  QObject::connect(open, &QPushButton::clicked, &dlg, [this]() noexcept {
    orvex_qt::contain("Output open: ", [this] { _on_open_out_clicked(); });
  });
  path_row->addWidget(open);
  folder_col->addLayout(path_row);
  auto* state = new QLabel(tq("output_state_empty"));
  state->setWordWrap(true);
  state->setStyleSheet(qss(QStringLiteral("color:%1; font-size:%2; background:transparent;").arg(muted, font_s)));
  v.ui["lbl_output_state"] = state;
  folder_col->addWidget(state);
  grid->addWidget(folder, 0, 1);

  // Row 1: the format.
  grid->addWidget(label("lbl_format", "out_format"), 1, 0, Qt::AlignTop);
  auto* format = new PillGroup({QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("TIF"),
                                QStringLiteral("EXR"), QStringLiteral("BMP"), QStringLiteral("TGA"),
                                QStringLiteral("HDR")});
  format->apply_density(layout_density_profile());
  v.ui["cmb_format"] = format;
  QObject::connect(format, &PillGroup::currentIndexChanged, &dlg, [this](int index) noexcept {
    orvex_qt::contain("Output format: ", [&] { _on_format_picked(index); });
  });
  grid->addWidget(format, 1, 1);

  // Row 2: one subfolder per camera.
  grid->addWidget(label("lbl_subfolder", "lbl_subfolder_row"), 2, 0);
  auto* sub_row = box(new QHBoxLayout, 8);
  auto* sub = new orvex_widgets::ToggleSwitch(false);
  sub->apply_density(layout_density_profile());
  v.ui["chk_subfolder"] = sub;
  QObject::connect(sub, &QAbstractButton::toggled, &dlg, [this](bool) noexcept {
    orvex_qt::contain("Output subfolders: ", [this] { _update_output_summary(); });
  });
  sub_row->addWidget(sub);
  QLabel* sub_desc = _settings_desc(tq("opt_subfolder"));
  v.ui["lbl_subfolder_desc"] = sub_desc;
  sub_row->addWidget(sub_desc, 1);
  grid->addLayout(sub_row, 2, 1);

  // Row 3: the shared resolution.
  grid->addWidget(label("lbl_res_default", "lbl_res_default"), 3, 0, Qt::AlignTop);
  auto* res = new QWidget;
  auto* res_col = box(new QVBoxLayout(res), 5);
  auto* mode = new PillGroup({tq("res_mode_f10"), tq("res_mode_fixed")});
  mode->apply_density(layout_density_profile());
  mode->setToolTip(tq("tt_res_mode"));
  v.ui["cmb_res_mode"] = mode;
  res_col->addWidget(mode);
  auto* fixed = new QWidget;
  v.ui["w_res_fixed"] = fixed;
  auto* fixed_col = box(new QVBoxLayout(fixed), 5);
  auto* size_row = box(new QHBoxLayout, 4);
  auto spin = [&](const char* member, int value) {
    QAbstractSpinBox* s = _settings_spin(member, value);
    _fit_spin_width(s, 62);
    QObject::connect(s, &QAbstractSpinBox::editingFinished, &dlg, [this]() noexcept {
      orvex_qt::contain("Fixed resolution: ", [this] { _on_res_fixed_changed(); });
    });
    return s;
  };
  size_row->addWidget(spin("spin_res_fixed_w", 1920));
  auto* times = new QLabel(QStringLiteral("×"));
  times->setStyleSheet(qss(QStringLiteral("color:%1; background:transparent;").arg(muted)));
  size_row->addWidget(times);
  size_row->addWidget(spin("spin_res_fixed_h", 1080));
  auto* unit = new QLabel(QStringLiteral("px"));
  unit->setStyleSheet(qss(QStringLiteral("color:%1; font-size:%2; background:transparent;").arg(muted, font_s)));
  size_row->addWidget(unit);
  size_row->addStretch(1);
  fixed_col->addLayout(size_row);
  QStringList preset_labels;
  for (const auto& preset : _RES_PRESETS) preset_labels << QString::fromUtf8(preset.label.data(), static_cast<int>(preset.label.size()));
  auto* presets = new PillGroup(preset_labels, -1, nullptr, true);
  presets->apply_density(layout_density_profile());
  v.ui["res_fixed_presets"] = presets;
  fixed_col->addWidget(presets);
  res_col->addWidget(fixed);
  QLabel* res_desc = _settings_desc(tq("res_default_desc"));
  v.ui["lbl_res_default_desc"] = res_desc;
  res_col->addWidget(res_desc);
  grid->addWidget(res, 3, 1);

  // Only now, with every row in place: the mode and preset handlers, then the first sync,
  // which hides the fixed part and marks the preset of 1920 x 1080.
  QObject::connect(mode, &PillGroup::currentIndexChanged, &dlg, [this](int index) noexcept {
    orvex_qt::contain("Resolution mode: ", [&] { _on_res_mode_changed(index); });
  });
  QObject::connect(presets, &PillGroup::currentIndexChanged, &dlg, [this](int index) noexcept {
    orvex_qt::contain("Resolution preset: ", [&] { _on_res_fixed_preset(index); });
  });
  _on_res_mode_changed(mode->currentIndex());
}

}  // namespace orvex_layout
