// The footer's output summary: one line that tells where and how the batch writes its images,
// fitted to the width of its button and fitted once more after the layout has settled.
#include "dialog/orvex_layout.h"

#include "core/orx_text.h"
#include "i18n/orvex_i18n.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace orvex_layout {

QString DialogLayoutMixin::output_summary_text(const orvex_host::OutputSettings& out) {
  QString path = QString::fromStdString(orx::py_strip(out.path));
  if (path.isEmpty()) path = orvex_i18n::tq("output_summary_none");
  return orvex_host::fill(orvex_i18n::tq("output_summary"),
                          {{"path", path},
                           {"fmt", QString::fromStdString(out.format).toUpper()},
                           {"sub", out.subfolder ? orvex_i18n::tq("output_summary_sub") : QString()}});
}

void DialogLayoutMixin::_update_output_summary() {
  auto& v = layout_view();
  auto* button = v.opt<QPushButton>("btn_output_summary");
  if (!button) return;
  QString full;
  try {
    full = output_summary_text(v.output_settings());
  } catch (const std::exception&) {
    return;  // the page is not readable: the last text stays
  }
  const int avail = std::max(button->width() - OUTPUT_SUMMARY_RESERVE, OUTPUT_SUMMARY_FLOOR);
  button->setText(button->fontMetrics().elidedText(full, Qt::ElideMiddle, avail));
  button->setToolTip(full + QLatin1Char('\n') + orvex_i18n::tq("tt_output_summary"));
  button->setAccessibleName(full);
  _output_summary_w = button->width();
  if (_output_summary_wait) return;
  _output_summary_wait = true;
  QTimer::singleShot(OUTPUT_SUMMARY_SETTLE_MS, &layout_dialog(), [this]() noexcept {
    orvex_qt::contain("Output summary: ", [this] { _output_summary_settle(); });
  });
}

void DialogLayoutMixin::_output_summary_settle() {
  _output_summary_wait = false;
  auto* button = layout_view().opt<QPushButton>("btn_output_summary");
  if (!button) return;  // gone, for example while the dialog closes
  if (!_output_summary_w || button->width() != *_output_summary_w) _update_output_summary();
}

void DialogLayoutMixin::_on_format_picked(int /*index*/) { _update_output_summary(); }

}  // namespace orvex_layout
