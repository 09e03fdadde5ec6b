// The footer bar of the main dialog: on the left the output summary above the status line
// and its companions (action link, remove-sky link, slim progress bar, and with the AI hub the
// line of what the AI queue draws); on the right the call-to-action row (image-set button with
// the AI hub, quick export, the merged export-and-test button, test render, Render).
#include "dialog/orvex_layout.h"
#include "dialog/orvex_layout_p.h"

#include "dialog/orvex_sky.h"
#include "dialog/orvex_testrow.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace orvex_layout {

using detail_::C;
using detail_::F;
using orvex_data::px;
using orvex_data::qss;
using orvex_i18n::tq;

namespace {

QBoxLayout* bare(QBoxLayout* lay, int spacing) {
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(spacing);
  return lay;
}

}  // namespace

void DialogLayoutMixin::_build_footer(QVBoxLayout* main_layout) {
  auto& v = layout_view();
  QDialog& dlg = layout_dialog();
  const QString font_s = F("s");

  // 1. The bar.
  auto* bar = new QFrame;
  bar->setObjectName(QStringLiteral("OrxFooter"));
  bar->setStyleSheet(qss(QStringLiteral("QFrame#OrxFooter { background: %1; border-top: 1px solid #262626; }")
                             .arg(C("footer"))));
  v.ui["footer_bar"] = bar;
  auto* footer = new QBoxLayout(QBoxLayout::LeftToRight, bar);
  footer->setContentsMargins(px(10), px(7), px(10), px(7));
  footer->setSpacing(px(10));
  v.ui["footer_layout"] = footer;

  // 2. The info column with the output summary.
  auto* info = bare(new QVBoxLayout, px(2));
  auto* summary = new QPushButton;
  summary->setObjectName(QStringLiteral("OrxOutputSummary"));
  summary->setCursor(Qt::PointingHandCursor);
  summary->setIcon(orvex_widgets::action_icon(QStringLiteral("folder"), QStringLiteral("#ffcc80"), 13));
  summary->setIconSize(QSize(px(13), px(13)));
  summary->setStyleSheet(qss(QStringLiteral("QPushButton#OrxOutputSummary { background: transparent; border: none; "
                                   "color: %1; text-align: left; padding: 0px; min-height: 0px; "
                                   "font-size: %2; font-weight: normal; }"
                                   " QPushButton#OrxOutputSummary:hover { color: %3; text-decoration: underline; }"
                                   " QPushButton#OrxOutputSummary:focus { border: 1px solid %4; }")
                                 .arg(C("text_secondary"), font_s, C("text"), C("primary_light"))));
  // Its width comes from the layout, never from a long path.
  summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  v.ui["btn_output_summary"] = summary;
  QObject::connect(summary, &QPushButton::clicked, &dlg, [this]() noexcept {
    orvex_qt::contain("Output summary: ", [this] { _open_settings(true); });
  });
  info->addWidget(summary);
  _output_summary_hook = new ResizeHook_(summary, &dlg, [this] { _update_output_summary(); });

  // 3. The status row.
  auto* status_row = bare(new QHBoxLayout, px(8));
  auto* status = new orvex_widgets::ElidedLabel_(QString());
  status->setProperty("class", QStringLiteral("muted"));
  status->setWordWrap(false);
  status->setMinimumWidth(0);
  status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status->setStyleSheet(qss(QStringLiteral("color: %1; font-size: %2; background: transparent;")
                                .arg(C("text_disabled"), font_s)));
  v.ui["status_lbl"] = status;
  status_row->addWidget(status, 1);

  // 4. The action link after the status text.
  auto* link = new QPushButton;
  link->setObjectName(QStringLiteral("OrxStatusLink"));
  link->setCursor(Qt::PointingHandCursor);
  link->setFlat(true);
  link->setStyleSheet(qss(QStringLiteral("QPushButton#OrxStatusLink { background: transparent; border: none; padding: 0px; "
                                "min-height: 0px; color: %1; font-size: %2; text-decoration: underline; }"
                                " QPushButton#OrxStatusLink:hover { color: %3; }"
                                " QPushButton#OrxStatusLink:focus { border: 1px solid %1; }")
                              .arg(C("primary_light"), font_s, C("text"))));
  QObject::connect(link, &QPushButton::clicked, &dlg, [this]() noexcept {
    orvex_qt::contain("Status link: ", [this] { layout_view().run_status_link(); });
  });
  link->hide();
  v.ui["btn_status_link"] = link;
  status_row->addWidget(link, 0, Qt::AlignVCenter);

  // 5. The remove-sky link.
  QPushButton* sky = orvex_sky::remove_button(v);
  v.ui["btn_sky_remove"] = sky;
  status_row->addWidget(sky, 0, Qt::AlignVCenter);

  // 6. The slim progress bar: no room taken while hidden.
  auto* progress = new QProgressBar;
  progress->setFixedSize(px(120), px(6));
  progress->setTextVisible(false);
  QSizePolicy policy = progress->sizePolicy();
  policy.setRetainSizeWhenHidden(false);
  progress->setSizePolicy(policy);
  progress->setValue(0);
  progress->hide();
  v.ui["progress_bar"] = progress;
  status_row->addWidget(progress, 0, Qt::AlignVCenter);

  // 7. The left block.
  info->addLayout(status_row);
  auto* left = bare(new QVBoxLayout, px(2));
  left->addLayout(info, 1);
  footer->addLayout(left, 1);

  // 8, 9. The call-to-action row; with the AI hub its image-set parts first.
  auto* cta = bare(new QHBoxLayout, px(6));
  v.ui["cta_layout"] = cta;
  QWidget* set_button = nullptr;
  const AiLayoutLinks& ai = ai_layout_links();
  if (ai_hub_enabled()) {
    set_button = ai.footer_button ? ai.footer_button(v) : nullptr;
    if (!set_button) throw orx::RuntimeError("the image-set footer button is not available");
    v.ui["btn_set_draw_all"] = set_button;
    cta->addWidget(set_button);
    QWidget* drawing = ai.footer_line ? ai.footer_line(v) : nullptr;
    if (!drawing) throw orx::RuntimeError("the image-set footer line is not available");
    v.ui["btn_set_drawing"] = drawing;
    status_row->insertWidget(0, drawing);
    auto* sep = new QFrame;
    sep->setObjectName(QStringLiteral("OrxFooterHubSep"));
    sep->setFixedSize(px(1), px(18));
    sep->setStyleSheet(qss(QStringLiteral("QFrame#OrxFooterHubSep { background: %1; border: none; }").arg(C("border"))));
    v.ui["footer_hub_sep"] = sep;
    cta->addWidget(sep, 0, Qt::AlignVCenter);
  }

  // 10. Quick export.
  auto* capture = new orvex_widgets::ResponsivePushButton(tq("btn_batch_capture"));
  capture->setProperty("class", QStringLiteral("secondary"));
  capture->setIcon(orvex_widgets::action_icon(QStringLiteral("capture"), C("text"), 14));
  _apply_button_role(capture, "cta", QStringLiteral("0px 10px"));
  QObject::connect(capture, &QPushButton::clicked, &dlg, [this]() noexcept {
    orvex_qt::contain("Quick export: ", [this] { _on_batch_capture_clicked(); });
  });
  v.ui["capture_btn"] = capture;

  // 11. Render: no text until the batch controller gives it one; its first icon now.
  auto* render = new QPushButton;
  render->setProperty("class", QStringLiteral("primary"));
  _apply_button_role(render, "cta", QStringLiteral("0px 12px"));
  QObject::connect(render, &QPushButton::clicked, &dlg, [this]() noexcept {
    orvex_qt::contain("Render: ", [this] { _on_batch_render_clicked(); });
  });
  v.ui["render_btn"] = render;
  _on_batch_action_changed("render");

  // 12. The row in order: quick export, the merged button, test all, Render.
  cta->addWidget(capture);
  QPushButton* more = orvex_testrow::merged_button(v);
  v.ui["btn_footer_more"] = more;
  QPushButton* test_all = orvex_testrow::footer_button(v);
  v.ui["btn_test_all"] = test_all;
  cta->addWidget(more);
  cta->addWidget(test_all);
  cta->addWidget(render);

  // 13. Without the image-set button the row sits in the footer itself; with it, centred in
  // an action column above the set-reason label, with a spacer of the label's height under
  // the left block.
  if (!set_button) {
    footer->addLayout(cta);
  } else {
    auto* action = bare(new QVBoxLayout, px(2));
    action->addStretch(1);
    action->addLayout(cta);
    action->addStretch(1);
    QWidget* why = ai.footer_why ? ai.footer_why(v) : nullptr;
    if (!why) throw orx::RuntimeError("the image-set reason label is not available");
    v.ui["lbl_set_why"] = why;
    action->addWidget(why);
    footer->addLayout(action);
    auto* pad = new QWidget;
    pad->setObjectName(QStringLiteral("OrxSetFooterWhyPad"));
    pad->setFixedHeight(why->sizeHint().height());
    pad->hide();
    v.ui["w_set_why_pad"] = pad;
    left->addWidget(pad);
  }

  // 14.
  main_layout->addWidget(bar);
}

}  // namespace orvex_layout
