// Modules the main dialog reaches by name only when an operation needs them: the image-set
// menu of a camera card and the smart-camera dialog. They live in folders above the dialog's,
// so the dialog cannot call them directly; each registers its entry here when it loads. Until
// then a lookup answers "not available" (an empty entry) and the caller takes its own fallback.
#pragma once

#include "core/orx_json.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QDialog;
class QMenu;

namespace orvex_host {
class LegacyWidgetView;
}

namespace orx::providers {

using View = orvex_host::LegacyWidgetView;

// The image-set section of a camera card's context menu: each entry it added with what it does.
using MenuActions = std::vector<std::pair<QPointer<QAction>, std::function<void()>>>;
struct AiSetUi {
  std::function<MenuActions(View& host, QMenu& menu, const orx::Json& cam)> camera_menu;
};

// The smart-camera dialog.
struct RevirazoUi {
  std::function<QDialog*(View& host)> open_for_host;
};

// Registration, by the module that provides the entry (a repeated registration replaces the
// earlier one; an empty entry withdraws it).
void provide(AiSetUi entry);
void provide(RevirazoUi entry);

// The registered entry, or null while its module is not available.
const AiSetUi* aiset_ui();
const RevirazoUi* revirazo_ui();

}  // namespace orx::providers
