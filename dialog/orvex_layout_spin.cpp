// Spin boxes sized to their widest text, and the recipe rows that follow their override
// switches.
#include "dialog/orvex_layout_frame_p.h"
#include "dialog/orvex_layout_p.h"

#include "ui_base/orvex_data.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>

#include <cmath>

namespace orvex_layout {

using detail_::tr;

int spin_width(int text_advance, double floor) {
  const int needed = text_advance + orvex_data::px(30);  // frame and padding
  const int least = orvex_data::px(std::trunc(floor));
  return needed > least ? needed : least;
}

// ---- The mixin's spin box and recipe row operations ---------------------------------------------

namespace {
// The text a spin box shows for its maximum, prefix and suffix included (what the box's own
// textFromValue gives, which Qt keeps protected).
QString widest_text(QAbstractSpinBox* spin) {
  QString number;
  const QLocale locale = spin->locale();
  if (auto* s = qobject_cast<QSpinBox*>(spin)) {
    number = s->displayIntegerBase() == 10 ? locale.toString(s->maximum()) : QString::number(s->maximum(), s->displayIntegerBase());
    if (!s->isGroupSeparatorShown()) number.remove(locale.groupSeparator());
    return s->prefix() + number + s->suffix();
  }
  if (auto* d = qobject_cast<QDoubleSpinBox*>(spin)) {
    number = locale.toString(d->maximum(), 'f', d->decimals());
    if (!d->isGroupSeparatorShown()) number.remove(locale.groupSeparator());
    return d->prefix() + number + d->suffix();
  }
  return spin->text();
}
}  // namespace

void DialogLayoutMixin::_fit_spin_width(QAbstractSpinBox* spin, double floor) {
  // Measured in the dialog's font, as every spin box of the dialog shares it.
  const int advance = layout_dialog().fontMetrics().horizontalAdvance(widest_text(spin));
  spin->setFixedWidth(spin_width(advance, floor));
}

void DialogLayoutMixin::_sync_recipe_rows() {
  LegacyWidgetView& v = layout_view();
  auto* env = v.opt<QAbstractButton>("env_toggle_sw");
  auto* vis = v.opt<QAbstractButton>("vis_toggle_sw");
  const bool env_on = env && env->isChecked();
  const bool vis_on = vis && vis->isChecked();
  for (const char* name : {"lbl_hdri", "w_env_opts"})
    if (auto* w = v.opt<QWidget>(name)) w->setVisible(env_on);
  if (auto* w = v.opt<QWidget>("w_vis_opts")) w->setVisible(true);
  if (auto* label = v.opt<QLabel>("lbl_env_state")) label->setText(tr(env_on ? "env_on_desc" : "env_off_desc"));
  const int count = v._vis_item_count;
  if (auto* label = v.opt<QLabel>("lbl_vis_state"))
    label->setText(vis_on ? tr("vis_on_desc").replace(QStringLiteral("{n}"), QString::number(count)) : tr("vis_off_desc"));
}

}  // namespace orvex_layout
