// The layout module's frame: the feature switches, the three small layout classes, the AI
// links and the mixin's keeping of widgets that no layout has taken yet.
#include "dialog/orvex_layout.h"

#include "foundation/orvex_modules.h"
#include "ui_base/orvex_qt.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace orvex_layout {

// ---- Feature switches -----------------------------------------------------------------------

namespace {
struct FeatureFlags {
  std::optional<bool> ai_prompt;
  std::optional<bool> ai_hub;
};
FeatureFlags& flags() {
  static FeatureFlags f;
  return f;
}
}  // namespace

bool ai_prompt_enabled() { return flags().ai_prompt.value_or(orvex_modules::FEATURE_AI_PROMPT); }

bool ai_hub_enabled() {
  if (!ai_prompt_enabled()) return false;
  return flags().ai_hub.value_or(orvex_modules::FEATURE_AI_HUB);
}

void testing::set_features(std::optional<bool> ai_prompt, std::optional<bool> ai_hub) {
  flags() = {ai_prompt, ai_hub};
}

// ---- Small layout classes -------------------------------------------------------------------

QSize NoMinWidthLabel_::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize WrapRow_::sizeHint() const {
  QSize hint = HeightFitFrame::sizeHint();
  const QLayout* lay = layout();
  if (lay != nullptr && width() > 0 && lay->hasHeightForWidth()) hint.setHeight(lay->heightForWidth(width()));
  return hint;
}

ResizeHook_::ResizeHook_(QWidget* widget, QObject* owner, std::function<void()> call)
    : QObject(widget), _call(std::move(call)), owner_(owner) {
  widget->installEventFilter(this);
}

bool ResizeHook_::eventFilter(QObject* obj, QEvent* event) noexcept {
  if (event->type() != QEvent::Resize || owner_.isNull() || !_call) return false;
  orvex_qt::contain("Resize hook failed: ", [&] { _call(); });
  return false;
}

// ---- AI links -------------------------------------------------------------------------------

AiLinks& ai_links() {
  static AiLinks links;
  return links;
}

// ---- Keeping of unplaced widgets ------------------------------------------------------------

DialogLayoutMixin::~DialogLayoutMixin() = default;

QWidget* DialogLayoutMixin::_take_unplaced(std::string_view name) {
  auto it = unplaced_.find(name);
  if (it == unplaced_.end()) return nullptr;
  QWidget* w = it->second.release();
  unplaced_.erase(it);
  return w;
}

QWidget* DialogLayoutMixin::_keep_unplaced(std::string_view name, std::unique_ptr<QWidget> widget) {
  QWidget* w = widget.get();
  unplaced_[std::string(name)] = std::move(widget);
  return w;
}

void DialogLayoutMixin::_remove_dialog_filters() {
  QDialog& dlg = layout_dialog();
  const LegacyWidgetView& view = layout_view();
  for (const char* name : {"_filter_row_widget", "_list_bar_widget", "scroll_area"})
    if (QObject* w = view.member(name)) w->removeEventFilter(&dlg);
  if (auto* area = view.opt<QAbstractScrollArea>("scroll_area"))
    if (QWidget* port = area->viewport()) port->removeEventFilter(&dlg);
  for (ResizeHook_* hook : dlg.findChildren<ResizeHook_*>())
    if (hook->owner() == &dlg) hook->_call = nullptr;
}

}  // namespace orvex_layout
