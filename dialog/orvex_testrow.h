// The test-render row of the footer: the test-all button and the merged button that stands in
// for quick export and test render in narrow windows.
//
// INTERIM: these are placeholders with the shapes the footer and its reflow rely on (object
// names, roles, the merged button's two menu entries, `set_merged` as it will stay). Running
// the test renders, the words of `sync`, the tooltips of `retip` and the renderer check are
// not built yet: those calls are recorded in `interim_calls()` and change nothing.
#pragma once

#include <QString>

#include <string>
#include <vector>

class QPushButton;

namespace orvex_host {
class LegacyWidgetView;
}

namespace orvex_testrow {

// The main dialog: its view, which is also its layout (orx::TypeError otherwise).
using Host = orvex_host::LegacyWidgetView;

// The test-all button ("OrxTestAllButton", role "cta"), disabled until the first sync.
QPushButton* footer_button(Host& host);
// The merged button ("OrxFooterMoreButton", hidden) with its menu of quick export and test
// render.
QPushButton* merged_button(Host& host);
// Shows the merged button and hides test-all and quick export (merged true), or the reverse;
// true when that changed which buttons show. False when either footer button is missing.
bool set_merged(Host& host, bool merged);
void sync(Host& host);
void retip(Host& host);
// False: the renderer baseline is not kept yet.
bool renderer_check(Host& host);
// Starts a test render of the ticked cameras.
void run(Host& host);

// The calls the placeholders recorded ("sync", "retip", "renderer_check", "run"), oldest first.
std::vector<std::string>& interim_calls();

}  // namespace orvex_testrow
