// The responsive buttons of the main dialog: the header's version label, the create row of the
// camera list, the footer's action buttons and the output-folder row of the settings window
// each drop to their compact form when their row runs short of room.
#include "dialog/orvex_layout_frame_p.h"
#include "dialog/orvex_layout_p.h"

// The test-render row's module arrives with the footer; until then the dialog has no test-row
// buttons and the steps that call it are skipped.
#if __has_include("dialog/orvex_testrow.h")
#include "dialog/orvex_testrow.h"
#define ORX_HAS_TESTROW 1
#endif

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace orvex_layout {

namespace D = orvex_data;
using orvex_widgets::ResponsivePushButton;

namespace {

// Room kept for the elided scene name beside the header's version label.
void fit_version_label(DialogLayoutMixin& self, LegacyWidgetView& v, int width) {
  auto* version = v.opt<QLabel>("lbl_app_version");
  auto* bar = v.opt<QWidget>("header_bar");
  if (!version || !bar || !bar->layout()) return;
  QLayout* row = bar->layout();
  const QMargins m = row->contentsMargins();
  int used = m.left() + m.right() + row->spacing() * (row->count() - 1);
  QWidget* scene = v.opt<QWidget>("lbl_scene_name");
  for (int i = 0; i < row->count(); ++i) {
    QWidget* w = row->itemAt(i)->widget();
    if (!w || w == version || w == scene || w->isHidden()) continue;
    used += std::max(w->minimumSizeHint().width(), w->minimumWidth());
  }
  const int need = version->sizeHint().width() + D::px(DialogLayoutMixin::HEADER_SCENE_MIN_W);
  version->setVisible(!self._responsive_state("version", need, width - used));
}

int icon_only_w(const ResponsivePushButton* b) { return D::px(b->ICON_ONLY_MIN_W); }

}  // namespace

void DialogLayoutMixin::_reflow_responsive_buttons() {
  LegacyWidgetView& v = layout_view();
  auto* capture = v.opt<ResponsivePushButton>("capture_btn");
  if (!capture || !v.opt<QWidget>("btn_toggle_preview")) return;
  const int W = layout_dialog().width();
  const bool narrow = W < D::px(D::NARROW_LAYOUT_MAX_W);

  fit_version_label(*this, v, W);

  // Create row: the smart-camera button gives way before the add button.
  {
    const int list_w = narrow ? W : (_list_w_dev && *_list_w_dev ? *_list_w_dev : D::px(D::LIST_PANE_W));
    const int avail = list_w - D::px(20);
    auto* row = v.opt<QBoxLayout>("_create_row");
    const int gap = row ? row->spacing() : 0;
    auto* type = v.opt<QWidget>("btn_add_type");
    const int type_w = type && !type->isHidden() ? type->width() : 0;
    auto* add = v.opt<ResponsivePushButton>("add_btn");
    const int add_w = add && !add->isHidden() ? add->full_width_hint() : 0;
    int smart_w = 0;
    if (auto* smart = v.opt<ResponsivePushButton>("btn_revirazo")) {
      const int full = smart->full_width_hint();
      const bool compact = _responsive_state("revirazo", add_w + type_w + gap + full, avail);
      smart->set_icon_only(compact);
      smart_w = gap + (compact ? icon_only_w(smart) : full);
    }
    if (add) add->set_icon_only(_responsive_state("create", add->full_width_hint() + type_w + smart_w, avail));
  }

  if (auto* timer = v.opt<QTimer>("_filter_row_timer")) timer->start(0);
  _reflow_strip_fit();

  // Footer: the image-set button gives way first, then quick export, then test-all.
  {
    auto* cta = v.opt<QBoxLayout>("cta_layout");
    const int gap = cta ? cta->spacing() : 0;
    const int info = narrow ? 0 : D::px(FOOTER_INFO_MIN_W + 10);
    auto* render = v.req<QPushButton>("render_btn");
    const int render_w = render->sizeHint().width();
    int fixed = capture->full_width_hint() + gap + render_w;
    auto* test_all = v.opt<ResponsivePushButton>("btn_test_all");
    auto* more = v.opt<ResponsivePushButton>("btn_footer_more");
#ifdef ORX_HAS_TESTROW
    const bool both = test_all && more;
#else
    const bool both = false;
#endif
    const bool merged = both && narrow;
#ifdef ORX_HAS_TESTROW
    if (both) {
      orvex_testrow::set_merged(v, merged);
      if (merged) fixed = more->full_width_hint() + gap + render_w;
      else fixed += test_all->full_width_hint() + gap;
    }
#endif
    const int avail = W - D::px(20);
    int hub_w = 0;
    if (auto* hub = v.opt<ResponsivePushButton>("btn_set_draw_all")) {
      auto* sep = v.opt<QWidget>("footer_hub_sep");
      const int sep_w = sep ? sep->width() + gap : 0;
      const int full = hub->full_width_hint();
      const bool compact = _responsive_state("footer_hub", info + full + gap + sep_w + fixed, avail);
      if (hub->set_icon_only(compact) && v.opt<ResponsivePushButton>("btn_set_draw_all") == hub) sync_set_footer();
      hub_w = (compact ? icon_only_w(hub) : full) + gap + sep_w;
    }
    const int need = info + hub_w + fixed;
    capture->set_icon_only(_responsive_state("footer", need, avail));
    if (merged) {
      more->set_icon_only(_responsive_state("footer_more", need, avail));
    } else if (test_all) {
      const int export_w = capture->is_icon_only() ? icon_only_w(capture) : capture->full_width_hint();
      test_all->set_icon_only(_responsive_state(
          "footer_test", info + hub_w + export_w + gap + test_all->full_width_hint() + gap + render_w, avail));
    }
#ifdef ORX_HAS_TESTROW
    if (both) orvex_testrow::retip(v);
#endif
  }

  // Output-folder row of the settings window, while it shows.
  auto* settings = v.opt<QWidget>("settings_dialog");
  if (settings && settings->isVisible()) {
    auto* path = v.opt<QWidget>("txt_out_path");
    auto* browse = v.opt<ResponsivePushButton>("btn_browse_out");
    auto* open = v.opt<QWidget>("btn_open_out");
    if (path && browse && open) {
      const int avail = path->width() + D::px(4) + browse->width() + D::px(4) + open->width();
      const int need = D::px(OUTPUT_PATH_MIN_W + 4) + browse->full_width_hint() + D::px(4) + open->width();
      browse->set_icon_only(_responsive_state("browse", need, avail));
    }
    _pin_settings_content_height();
  }
}

}  // namespace orvex_layout
