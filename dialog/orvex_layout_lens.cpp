// The lens panel: the chosen camera's focal length with its preset pills and field of view,
// the exposure of a physical camera, and the depth-of-field and clipping switches. Each build
// reads the camera once; every committed change is written through the camera editor.
#include "dialog/orvex_layout_frame_p.h"
#include "dialog/orvex_layout_p.h"

#include "core/orx_json.h"
#include "core/orx_numbers.h"
#include "scene/orvex_core_scene.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace orvex_layout {

namespace D = orvex_data;
using detail_::C;
using detail_::F;
using detail_::tr;
using orx::Json;

namespace {

// What one build's controls share; replaced by the next build.
struct LensPanel {
  std::optional<Handle> handle;  // the camera this panel was built for
  QString cclass;
  bool physical = false;
  double focal = 35.0, fstop = 8.0;
  long long iso = 100;
  QPointer<QDoubleSpinBox> focal_spin;
  QPointer<QLabel> fov_label;
  QPointer<orvex_widgets::PillGroup> presets;
};

double number(const Json& rec, const char* key, double fallback) {
  return orx::py_float(orx::get(rec, key, fallback)).value_or(fallback);
}

bool flag(const Json& rec, const char* key, bool fallback) { return orx::truthy(orx::get(rec, key, fallback)); }

QLabel* small_label(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet(D::qss("color:" + C("text_muted") + "; font-size:" + F("s") + "; background:transparent;"));
  return label;
}

QString g_format(const char* format, double value) { return QString::asprintf(format, value); }

// A layout without margins and with `spacing` design pixels between its items.
template <class Layout>
Layout* tight(Layout* layout, int spacing) {
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(D::px(spacing));
  return layout;
}

}  // namespace

void DialogLayoutMixin::_build_dynamic_panel(std::optional<Handle> handle) {
  LegacyWidgetView& v = layout_view();
  auto* body = v.req<QVBoxLayout>("dynamic_layout");
  v.clear_layout(body);
  layout_view()._dynamic_focus_controls.clear();

  const Json rec = handle ? orvex_core::get_camera_advanced_settings(*handle) : Json::object();
  auto ctx = std::make_shared<LensPanel>();
  ctx->handle = handle;
  const Json cls = orx::get(rec, "class", "");
  ctx->cclass = cls.is_null() ? QString() : QString::fromStdString(orx::text_of(cls));
  ctx->physical = ctx->cclass == "Physical" || ctx->cclass == "VRayPhysicalCamera" || ctx->cclass == "CoronaCam";
  ctx->focal = number(rec, "focal_length", 35.0);
  ctx->fstop = number(rec, "fstop", 8.0);
  ctx->iso = static_cast<long long>(std::nearbyint(number(rec, "iso", 100.0)));

  // A control of this panel may still commit after another camera was chosen (a focused field
  // commits its typed text when the next build hides it): such a change belongs to the camera
  // the panel was built for, which is no longer the one being edited, so it is dropped.
  auto live = [this, ctx] { return layout_view()._selected_cam_handle == ctx->handle; };
  auto write = [this, live](const char* key, const Json& value) {
    if (live()) layout_set_lens(key, value);
  };
  auto refresh_summary = [this, ctx] {
    QStringList parts{g_format("%g mm", orx::py_round(ctx->focal, 1))};
    if (ctx->physical) {
      parts << g_format("f/%g", orx::py_round(ctx->fstop, 1));
      parts << QStringLiteral("ISO %1").arg(ctx->iso);
    }
    if (auto* sec = layout_view().opt<orvex_widgets::CollapsibleSection>("sec_dynamic"))
      sec->set_summary(parts.join(QStringLiteral(" \u00b7 ")));
  };
  auto sync_focal = [this, ctx, refresh_summary](double value) {
    ctx->focal = value;
    const QString deg = _fov_text(Json(value));
    if (ctx->fov_label) ctx->fov_label->setText(deg.isEmpty() ? QString() : orvex_host::fill(tr("fov_fmt"), {{"deg", deg}}));
    int index = -1;
    for (std::size_t i = 0; i < _FOCAL_PRESETS.size(); ++i)
      if (std::fabs(value - _FOCAL_PRESETS[i]) < 0.05) {
        index = static_cast<int>(i);
        break;
      }
    if (ctx->presets) {
      const QSignalBlocker quiet(ctx->presets.data());  // marking a pill neither writes nor moves the spin
      ctx->presets->setCurrentIndex(index);
    }
    if (auto* meta = layout_view().opt<QLabel>("lbl_selected_cam_meta"))
      meta->setText(_camera_meta_line(Json{{"class", ctx->cclass.toStdString()}, {"focal_length", orx::py_round(value, 1)}}));
    refresh_summary();
  };

  // One spin box writing `key` on every committed change.
  auto make_spin = [this, write](const char* key, double val, double lo, double hi, double step, bool is_int,
                                 const QString& prefix, const QString& suffix, double width,
                                 const QString& label) -> QAbstractSpinBox* {
    QAbstractSpinBox* spin = nullptr;
    if (is_int) {
      auto* s = new QSpinBox;
      s->setRange(static_cast<int>(lo), static_cast<int>(hi));
      s->setSingleStep(static_cast<int>(step));
      s->setValue(static_cast<int>(std::nearbyint(val)));
      s->setPrefix(prefix);
      s->setSuffix(suffix);
      spin = s;
    } else {
      auto* s = new QDoubleSpinBox;
      s->setDecimals(1);
      s->setRange(lo, hi);
      s->setSingleStep(step);
      s->setValue(val);
      s->setPrefix(prefix);
      s->setSuffix(suffix);
      spin = s;
    }
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _apply_input_role(spin);
    _fit_spin_width(spin, width);
    layout_view()._dynamic_focus_controls.emplace_back(spin, label);
    spin->setKeyboardTracking(false);  // typed values commit on Enter or when the focus leaves
    // Connected first, so the write runs before the panel's own updates.
    if (auto* s = qobject_cast<QSpinBox*>(spin))
      QObject::connect(s, &QSpinBox::valueChanged, s, orvex_qt::qslot([write, key](int value) noexcept {
                         orvex_qt::contain("Lens change failed: ", [&] { write(key, Json(value)); });
                       }));
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(spin))
      QObject::connect(d, &QDoubleSpinBox::valueChanged, d, orvex_qt::qslot([write, key](double value) noexcept {
                         orvex_qt::contain("Lens change failed: ", [&] { write(key, Json(value)); });
                       }));
    return spin;
  };

  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(D::px(8));
  grid->setVerticalSpacing(D::px(7));
  grid->setColumnMinimumWidth(0, D::px(D::SECTION_LABEL_W));
  grid->setColumnStretch(1, 1);
  body->addLayout(grid);

  // Row 0: focal length, field of view, presets.
  {
    grid->addWidget(_row_label(tr("lbl_focal_length")), 0, 0, Qt::AlignTop);
    auto* content = new QWidget;
    auto* col = tight(new QVBoxLayout(content), 5);
    auto* line = tight(new QHBoxLayout, 5);
    auto* spin = static_cast<QDoubleSpinBox*>(make_spin("focal_length", ctx->focal, 5.0, 1000.0, 1.0, false, {},
                                                        QStringLiteral(" mm"), 72, tr("lbl_focal_length")));
    ctx->focal_spin = spin;
    line->addWidget(spin);
    auto* fov = new QLabel;
    fov->setStyleSheet(
        D::qss("color:" + C("text") + "; font-size:" + F("s") + "; font-weight:bold; background:transparent;"));
    ctx->fov_label = fov;
    line->addWidget(fov);
    line->addStretch(1);
    col->addLayout(line);
    QStringList items;
    for (int mm : _FOCAL_PRESETS) items << QString::number(mm);
    auto* presets = new orvex_widgets::PillGroup(items, -1, nullptr, true);
    presets->apply_density(layout_density_profile());
    const auto pills = presets->buttons();
    for (std::size_t i = 0; i < pills.size() && i < _FOCAL_PRESETS.size(); ++i) {
      const QString tip = orvex_host::fill(tr("tt_focal_preset"), {{"mm", QString::number(_FOCAL_PRESETS[i])}});
      presets->setItemToolTip(static_cast<int>(i), tip);
      layout_view()._dynamic_focus_controls.emplace_back(pills[i], tip);
    }
    ctx->presets = presets;
    col->addWidget(presets);
    grid->addWidget(content, 0, 1);
    QObject::connect(spin, &QDoubleSpinBox::valueChanged, spin,
                     orvex_qt::qslot([sync_focal, live](double value) noexcept {
                       orvex_qt::contain("Lens change failed: ", [&] {
                         if (live()) sync_focal(value);
                       });
                     }));
    QObject::connect(presets, &orvex_widgets::PillGroup::currentIndexChanged, presets,
                     orvex_qt::qslot([ctx](int idx) noexcept {
                       orvex_qt::contain("Lens change failed: ", [&] {
                         if (idx >= 0 && idx < static_cast<int>(_FOCAL_PRESETS.size()) && ctx->focal_spin)
                           ctx->focal_spin->setValue(_FOCAL_PRESETS[static_cast<std::size_t>(idx)]);
                       });
                     }));
    sync_focal(ctx->focal);
  }

  // Row 1: exposure of a physical camera, else a note.
  if (ctx->physical) {
    grid->addWidget(_row_label(tr("lbl_exposure")), 1, 0, Qt::AlignTop);
    auto* content = new QWidget;
    auto* flow = new orvex_widgets::FlowLayout(content, 0, 6, false);
    QSizePolicy policy = content->sizePolicy();
    policy.setHeightForWidth(true);
    content->setSizePolicy(policy);
    const QString fstop_label = tr(ctx->cclass == "CoronaCam" ? "lbl_f_stop" : "lbl_f_number");
    const QString iso_label =
        tr(ctx->cclass == "Physical" || ctx->cclass == "CoronaCam" ? "lbl_iso" : "lbl_film_speed");
    const QString shutter_label = tr("lbl_shutter");
    auto item = [&](QAbstractSpinBox* spin, const QString& text) {
      auto* w = new QWidget;
      auto* row = tight(new QHBoxLayout(w), 4);
      QLabel* label = small_label(text);
      label->setBuddy(spin);
      row->addWidget(label);
      row->addWidget(spin);
      flow->addWidget(w);
    };
    auto* fstop = static_cast<QDoubleSpinBox*>(
        make_spin("fstop", ctx->fstop, 0.5, 64.0, 0.1, false, {}, {}, 52, fstop_label));
    item(fstop, fstop_label);
    auto* iso = static_cast<QSpinBox*>(
        make_spin("iso", static_cast<double>(ctx->iso), 10, 128000, 100, true, {}, {}, 62, iso_label));
    item(iso, iso_label);
    QAbstractSpinBox* shutter = make_spin("shutter", number(rec, "shutter", 50.0), 1, 8000, 10, true,
                                          QStringLiteral("1/"), QStringLiteral(" s"), 70, shutter_label);
    item(shutter, shutter_label);
    grid->addWidget(content, 1, 1);
    QObject::connect(fstop, &QDoubleSpinBox::valueChanged, fstop,
                     orvex_qt::qslot([ctx, live, refresh_summary](double value) noexcept {
                       if (!live()) return;
                       ctx->fstop = value;
                       orvex_qt::contain("Lens change failed: ", refresh_summary);
                     }));
    QObject::connect(iso, &QSpinBox::valueChanged, iso,
                     orvex_qt::qslot([ctx, live, refresh_summary](int value) noexcept {
                       if (!live()) return;
                       ctx->iso = value;
                       orvex_qt::contain("Lens change failed: ", refresh_summary);
                     }));
  } else {
    QLabel* note = small_label(tr("dyn_standard_cam"));
    note->setWordWrap(true);
    grid->addWidget(note, 1, 1);
  }

  // Row 2: depth of field and clipping.
  {
    grid->addWidget(_row_label(tr("lbl_dof_clip")), 2, 0, Qt::AlignTop);
    auto* content = new QWidget;
    auto* col = tight(new QVBoxLayout(content), 5);
    auto* switches = tight(new QHBoxLayout, 6);
    const bool dof_supported = flag(rec, "dofSupported", true);
    auto* dof = new orvex_widgets::ToggleSwitch(flag(rec, "dofEnable", false));
    dof->apply_density(layout_density_profile());
    layout_view()._dynamic_focus_controls.emplace_back(dof, tr("opt_dof"));
    QLabel* dof_label = small_label(tr("opt_dof"));
    dof_label->setBuddy(dof);
    switches->addWidget(dof);
    switches->addWidget(dof_label);
    switches->addSpacing(dof_supported ? D::px(10) : 0);
    dof->setVisible(dof_supported);
    dof_label->setVisible(dof_supported);
    const bool clip_on = flag(rec, "clipOn", false);
    auto* clip = new orvex_widgets::ToggleSwitch(clip_on);
    clip->apply_density(layout_density_profile());
    layout_view()._dynamic_focus_controls.emplace_back(clip, tr("opt_clip"));
    QLabel* clip_label = small_label(tr("opt_clip"));
    clip_label->setBuddy(clip);
    switches->addWidget(clip);
    switches->addWidget(clip_label);
    switches->addStretch(1);
    col->addLayout(switches);

    auto* clip_line = new QWidget;
    auto* row = tight(new QHBoxLayout(clip_line), 5);
    QLabel* near_label = small_label(tr("lbl_clip_near"));
    QAbstractSpinBox* near_spin = make_spin("nearClip", number(rec, "nearClip", 0.0), 0.0, 999999.0, 1.0, false, {},
                                            {}, 64, tr("lbl_clip_near"));
    near_label->setBuddy(near_spin);
    QLabel* far_label = small_label(tr("lbl_clip_far"));
    QAbstractSpinBox* far_spin = make_spin("farClip", number(rec, "farClip", 1000.0), 0.0, 999999.0, 1.0, false,
                                           {}, {}, 72, tr("lbl_clip_far"));
    far_label->setBuddy(far_spin);
    row->addWidget(near_label);
    row->addWidget(near_spin);
    row->addSpacing(D::px(6));
    row->addWidget(far_label);
    row->addWidget(far_spin);
    row->addStretch(1);
    near_spin->setEnabled(clip_on);
    far_spin->setEnabled(clip_on);
    clip_line->setVisible(clip_on);
    col->addWidget(clip_line);
    grid->addWidget(content, 2, 1);

    QObject::connect(dof, &QCheckBox::toggled, dof, orvex_qt::qslot([write](bool on) noexcept {
                       orvex_qt::contain("Lens change failed: ", [&] { write("dofEnable", Json(on)); });
                     }));
    QObject::connect(clip, &QCheckBox::toggled, clip,
                     orvex_qt::qslot([write, live, near_spin, far_spin, clip_line](bool on) noexcept {
                       orvex_qt::contain("Lens change failed: ", [&] {
                         write("clipOn", Json(on));
                         if (!live()) return;
                         near_spin->setEnabled(on);
                         far_spin->setEnabled(on);
                         clip_line->setVisible(on);
                       });
                     }));
  }

  refresh_summary();
  _look_has_target = flag(rec, "has_target", true);
  _sync_look_buttons();
  _sync_two_point_button(QString::fromStdString(handle ? orvex_core::two_point_state(*handle) : std::string()));
  _watch_two_point();
  orvex_widgets::sync_dialog_accessibility(v, [](std::string_view key) { return orvex_i18n::t(key); });
}

}  // namespace orvex_layout
