// The smart-camera window's run: the rules it applies without widgets (status line, keep
// button, tick-all, render sizes) and the files of its private folder of preview pictures.
#pragma once

#include "core/orx_json.h"

#include <QString>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvex_revirazo_ui {

// ---------------------------------------------------------------------------------------------
// Status line

struct StatusFacts {
  std::string phase = "idle";
  bool capturing = false;
  int ready = 0;     // items whose shot has a camera position
  int captured = 0;  // of those, the ones with a picture entry (a failed capture counts)
  QString override_text;
  bool result_ok = false;  // a plan finished and succeeded
  bool front_turn = false;
  std::optional<QString> viewing_title;  // the viewed shot's title, when one is viewed
  bool big = true;                       // the large view is shown
};
// The line to show; none while planning or after a failed plan (the label is left alone).
std::optional<QString> status_text(const StatusFacts& f);

// ---------------------------------------------------------------------------------------------
// Ticks and the keep button

struct KeepButton {
  QString text;
  bool enabled = false;
  QString tooltip;
};
KeepButton keep_button(std::size_t ticked, const std::string& phase);
// Tick-all ticks every eligible shot unless all of them are ticked already.
bool tick_all_on(const std::vector<std::string>& eligible, const std::set<std::string>& checked);

// ---------------------------------------------------------------------------------------------
// Render sizes of kept cameras

// The camera-setup width and height as whole numbers; 1920 and 1080 for a value that is
// missing, empty, zero, negative or no whole number.
std::pair<int, int> setup_size(const orx::Json& prefs);
// Width and height for a shot of `aspect` whose longer side is `side`; orx::ValueError for an
// aspect that is not a positive finite number or a size that does not fit an int.
std::pair<int, int> resolution_for(int side, double aspect);

// ---------------------------------------------------------------------------------------------
// Preview files

// `dir`/<key>_<ms % 100000>.bmp; a name that exists gets "_2", "_3", ... before the extension,
// so a capture never overwrites a picture kept for another signature.
std::string capture_path(const std::string& dir, const std::string& key, long long now_ms);
// Deletes the regular files directly in `dir`; links, folders and everything else stay, and no
// link is followed (the folder itself included). Errors are ignored entry by entry.
void clear_files(const std::string& dir) noexcept;

}  // namespace orvex_revirazo_ui
