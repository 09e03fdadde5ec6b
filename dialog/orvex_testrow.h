// The test-render row of the footer: the button that draft-renders, one after another, every
// ticked camera without an up-to-date render image, and the merged button that stands in for
// quick export and test render in narrow windows.
//
// The row keeps no state of its own: every function takes the main dialog (`host`) and keeps
// the run record `_test_row`, the renderer baseline `_test_row_renderer` and the snapshot
// `_test_row_old` on it. Renders run synchronously and the host keeps delivering the dialog's
// events meanwhile (except under V-Ray), so a press of the button re-enters `run` during a
// render, and the dialog may even be destroyed inside one: the run holds the dialog by
// QPointer and checks it after every render. GUI thread only.
#pragma once

#include "core/orx_json.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPushButton;

namespace orvex_host {
class LegacyWidgetView;
}

namespace orvex_testrow {

using orx::Json;
using Handle = std::int64_t;
// The main dialog: its view (the footer parts also need its layout; the runs its controllers).
using Host = orvex_host::LegacyWidgetView;

// ---- Constants ----------------------------------------------------------------------------------

// Seconds per camera: the default cap of a learnt average and the first guess of every
// renderer family without its own entry in FIRST_S.
inline constexpr double CAP_S = 90.0;
// First guess per camera before any test render was measured, by renderer family.
inline constexpr std::array<std::pair<std::string_view, double>, 1> FIRST_S{{{"vray", 135.0}}};
// Upper bound of the learnt per-camera average of `estimate`.
inline constexpr double LEARN_CAP_S = 240.0;

// ---- What the AI prompt panel offers the row ----------------------------------------------------
// A panel that has these parts derives from them; one without them is left out of the checks.

class RenderSourceOf {
 public:
  virtual ~RenderSourceOf() = default;
  // (path, kind) of the render image that stands for the camera; ("", "") for none.
  virtual std::pair<std::string, std::string> render_source_of(const Json& cam) = 0;
};

class RenderResultNote {
 public:
  virtual ~RenderResultNote() = default;
  // The outcome word of a camera's test render ("" when it went well).
  virtual void note_render_result(std::optional<Handle> handle, const std::string& reason) = 0;
};

// ---- Estimates ----------------------------------------------------------------------------------

// Whole minutes for `n` test renders (a number; a fraction is cut, nothing counts as 0): 0 when
// `n` <= 0, else at least 1. The per-camera time is the mean of the values of `seconds` that
// read as numbers > 0, at most `cap`; without such a value it is `first`.
long long minutes(const Json& n, const Json& seconds = Json::array(), double cap = CAP_S, double first = CAP_S);
// The ticked cameras (a record without `checked` counts as ticked) without a render, in order;
// `has_render` is asked for ticked cameras only.
std::vector<Json> pick(const std::vector<Json>& cams, const std::function<bool(const Json&)>& has_render);
// (button text, tooltip) for `n` cameras taking about `mins` minutes of `ticked` ticked ones.
std::pair<QString, QString> words(long long n, long long mins, long long ticked, bool guessed = false);
// True when the camera already has an up-to-date render image.
bool has_render(Host& host, const Json& cam);
// The `seconds` of the test renders measured under the current renderer, as stored.
Json session_seconds(Host& host);
// True when `seconds` holds a value that reads as a number greater than 0.
bool measured(const Json& seconds);
// The first guess in seconds per camera for a renderer family (any letter case).
double first_seconds(std::string_view renderer);
// The current renderer family ("corona", "vray", "standard"); empty when it cannot be told.
std::string _renderer();
// (whole minutes for `n` cameras, whether they are a first guess).
std::pair<long long, bool> estimate(Host& host, long long n);

// ---- Plan and render checks ---------------------------------------------------------------------

// (cameras to render, number of ticked cameras).
std::pair<std::vector<Json>, long long> plan(Host& host);
// True while a test-all run is on.
bool running(Host& host);
// True while the dialog is too busy for the row (batch lock, recovery lock, list loading).
bool _locked(Host& host);
// Why the camera's noted test render is unusable: "blank", "black", or empty.
std::string image_problem(Host& host, const Json& cam);
// "blank" or "black" when a sky may help after this test render, else empty.
std::string sky_helps(Host& host, const Json& cam, bool result);
// After a draft render for an AI draw: true when a sky was offered and added.
bool draft_sky(Host& host, const Json& cam, bool result);
// Tells the AI prompt panel the outcome of the camera's test render.
void tell_ai(Host& host, const Json& cam);

// ---- Footer buttons -----------------------------------------------------------------------------

// The test-all button ("OrxTestAllButton", role "cta"), disabled until the first sync.
QPushButton* footer_button(Host& host);
// The merged button ("OrxFooterMoreButton", hidden) with its menu of quick export and test
// render.
QPushButton* merged_button(Host& host);
// Shows the merged button and hides test-all and quick export (merged true), or the reverse;
// true when that changed which buttons show. False when a footer button is missing.
bool set_merged(Host& host, bool merged);
// Redraws both buttons from the row's state: Esc only, Running, Locked or Idle.
void sync(Host& host);
// The tooltips of both buttons; an icon-only button's tooltip leads with its text.
void retip(Host& host);
// True when the renderer changed since the last check: the measured renders are then set
// aside and the row redrawn (unless a run is on).
bool renderer_check(Host& host);

// ---- The run and the follow-ups -----------------------------------------------------------------

// Test-renders `cams` (none: the plan's cameras) one after another; the number of cameras with
// a usable image. A call while a run is on only stops it. `then` receives the run's record
// after a run that was not stopped.
long long run(Host& host, const std::optional<std::vector<Json>>& cams = std::nullopt,
              const std::function<void(const Json& row)>& then = {});
// Asks a running row to stop; false when none runs.
bool stop(Host& host);
// The status text of a finished run.
QString summary(const Json& row);
// The follow-ups of one single test render: the AI tab told, the row redrawn, and outside a
// run a sky offered once; what the repeated render returned when a sky was added.
std::optional<Json> after_test_render(Host& host, const Json& cam, const Json& result);

// Module load: the render watcher, after it took a host render as a test render, brings the
// row up to date (`sync` on the dialog it reports to) and checks images with the AI frame
// check.
void load();

namespace testing {
// Replaces the image check (`orvex_aiframe::unusable`); empty restores it.
void set_unusable(std::function<std::string(const std::string& path)> check);
}  // namespace testing

}  // namespace orvex_testrow
