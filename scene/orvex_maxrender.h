// The render watcher: renders the user starts in the host, judged and (when they match a
// camera's view and shape) taken over as that camera's test render.
//
// While the main dialog is open the watcher follows the host's render events: at the start it
// notes the camera, size, kind and renderer limits; at each frame Esc and Corona's interactive
// mode; after the end (on the Qt event loop, FINISH_MS later) it judges the render: take the
// frame window's image at once, offer it on the status line, or leave it. Everything runs on
// the host's main thread.
//
// The watcher lives below the dialog: it reaches the dialog through `WatchHost` (the members
// it calls), holds it weakly, and reaches the test-render row and the AI image check through
// call-time seams that their own modules fill in when they load.
#pragma once

#include "core/orx_json.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QObject;

namespace orvex_maxrender {

using orx::Json;

// ---- Tables ----------------------------------------------------------------------------------
inline constexpr const char* CALLBACK_ID = "orxMaxRender";
// The host render events watched, registered in this order.
inline constexpr std::array<const char*, 4> EVENTS{"preRender", "preRenderFrame", "postRenderFrame", "postRender"};
inline constexpr const char* BY_MAX = "max";  // maker of a test render taken from the host's Render
inline constexpr double ASPECT_TOLERANCE = 0.01;
inline constexpr double TM_AXIS_TOLERANCE = 0.001;
inline constexpr double TM_PLACE_TOLERANCE = 0.0001;
inline constexpr int CORONA_INTERACTIVE = 3;
inline constexpr int CORONA_STAT_PASSES = 0;  // statistic: passes done
inline constexpr int CORONA_STAT_MS = 5;      // statistic: elapsed milliseconds
inline constexpr int PNG_QUALITY = 80;
inline constexpr int CHECK_WIDTH = 480;  // widest image the blank check looks at
inline constexpr int FINISH_MS = 150;    // postRender -> finish, and between finish retries
inline constexpr int ESC_WAITS = 60;     // further looks while Esc is held

// A host query and what a failure of it reads as.
struct NumberQuery {
  const char* code;
  double fallback;
};
// Asked at each frame end of a Corona render: CORONA_INTERACTIVE means interactive.
inline constexpr NumberQuery CORONA_RENDER_TYPE{"CoronaRenderer.CoronaFp.getRenderType()", 0.0};
// Corona's statistic query; the statistic number replaces %d.
inline constexpr const char* CORONA_STATISTIC = "CoronaRenderer.CoronaFp.getStatistic %d";

// Every failure text is logged on one line: each line break becomes " | ".
inline constexpr std::pair<std::string_view, std::string_view> FAILURE_FOLD{"\n", " | "};
std::string _one_line(std::string_view text);
// An exception as the watcher logs it: its kind and message on one line.
std::string _trace(const std::exception& e);

// A transform's 12 numbers: the axis rows are the first AXIS_NUMBERS, the position the rest.
inline constexpr std::size_t AXIS_NUMBERS = 9;
// A test render's path less its ".png": the base of its work files.
inline constexpr std::size_t EXTENSION_CHARS = 4;
std::string _work_base(const std::string& path);

// Fixed lookups on a run record: the render's seconds (0 when absent) and camera name ("" when
// absent or empty).
double _secs_of(const Json& run);
std::string _name_of_run(const Json& run);

// The verdicts, in the order their rules are tried; the first rule that holds gives the answer.
struct VerdictRule {
  const char* verdict;  // "skip", "take" or "invite"
  const char* why;
  bool (*holds)(const Json& run);
};
extern const std::array<VerdictRule, 12> VERDICTS;

// ---- Judgement (pure) ------------------------------------------------------------------------
// A Corona render ended by itself: its pass limit or its time limit was reached.
bool corona_ended(const Json& pass_limit, const Json& time_limit_ms, const Json& passes, const Json& elapsed_ms);
// The aspect ratios of `size` and `frame` ([w, h]) agree within the relative tolerance.
bool same_shape(const Json& size, const Json& frame, double tolerance = ASPECT_TOLERANCE);
// Two 12-number transforms describe the same placement (axes absolute, position relative).
bool same_transform(const Json& a, const Json& b);

// The verdict on a finished render's run record: ("take", ""), ("invite", why) or ("skip", why).
std::pair<std::string, std::string> decide(const Json& run);
// Why the last watched render refuses a take for camera `handle`: "", "no_camera" or "other".
std::string grab_refusal(const Json& last, const Json& handle);

// ---- The dialog, as the watcher sees it ------------------------------------------------------
class WatchHost;

// The dialog's thumbnail controller: where test renders go and how one is recorded.
class TestRenderRecorder {
 public:
  virtual ~TestRenderRecorder() = default;
  // The absolute "test_render" folder under the dialog's thumbnail cache root; not created.
  virtual std::string _test_render_folder(WatchHost& host) = 0;
  // Records a finished test render of the camera and shows it.
  virtual void note_test_render(WatchHost& host, std::int64_t handle, const std::string& path, double seconds,
                                const std::string& by) = 0;
};

// The dialog's camera list controller.
class RecipeLister {
 public:
  virtual ~RecipeLister() = default;
  // The camera record's data record turns on any override (or is flagged missing).
  virtual bool has_recipe(const Json& camera) = 0;
};

// The dialog's AI prompt panel.
class RenderSourcePanel {
 public:
  virtual ~RenderSourcePanel() = default;
  virtual void refresh_render_source() = 0;
};

class WatchHost {
 public:
  virtual ~WatchHost() = default;
  // The dialog object whose life bounds the watcher's reports.
  virtual QObject* watch_object() = 0;
  // Shows a status text (and hides the status link).
  virtual void show_status(const std::string& text) = 0;
  // Puts a link with `text` on the status line that runs `action`; false when it cannot.
  virtual bool show_status_link(const std::string& text, std::function<void()> action) = 0;
  // `_esc_render`: a render run of the plug-in is in progress; none when never set.
  virtual std::optional<bool> esc_render() = 0;
  // `_camera_cards`: the listed cameras' records (`_payload`) by handle; empty when none.
  virtual std::map<std::int64_t, Json> camera_cards() = 0;
  // `thumbnail_controller`, `camera_list_controller`, `ai_prompt`: null when missing.
  virtual TestRenderRecorder* thumbnail_controller() = 0;
  virtual RecipeLister* camera_list_controller() = 0;
  virtual RenderSourcePanel* ai_prompt() = 0;
};

// ---- Watcher state ---------------------------------------------------------------------------
// `_W`: made when the module loads, never replaced. A run record is shared by `run`, `last` and
// `invite`.
struct WatchState {
  QPointer<QObject> host_object;  // weak: the watcher never keeps the dialog alive
  WatchHost* host_view = nullptr;  // valid only while `host_object` lives
  bool on = false;                 // the host callbacks are registered
  long long seq = 0;               // renders seen since load; never reset
  std::shared_ptr<Json> run, last, invite;
};
WatchState& W_();

// Runs `fn` once on the Qt event loop after `delay_ms`. Tests put a recorder in its place.
using Scheduler = std::function<void(int delay_ms, std::function<void()> fn)>;
Scheduler& SCHEDULER_();
// `orvex_testrow.sync`, set when that module loads; empty: nothing to bring up to date.
std::function<void(WatchHost&)>& TESTROW_SYNC_();
// `orvex_aiframe.is_blank`, set when that module loads; the default tells an image of one
// colour (an unreadable file is not blank).
std::function<bool(const std::string& path)>& AIFRAME_IS_BLANK_();
bool _one_colour(const std::string& path);

// ---- Start and stop --------------------------------------------------------------------------
// Attaches the watcher to the dialog; true when all four handlers were registered.
bool start(WatchHost* host);
// Detaches it and forgets the dialog and the renders (not `seq`); false when removal failed.
bool stop();

// ---- Render events ---------------------------------------------------------------------------
void _on_pre() noexcept;
void _on_frame_start() noexcept;
void _on_frame() noexcept;
void _on_post() noexcept;
void _later(long long seq, int tries);
void _finish(long long seq, int tries = 0) noexcept;
void _log(const std::string& line);

WatchHost* _host();
std::string _renderer();
bool _esc_down();
// (width, height) of the camera's own frame, else `size`, else (0, 0).
std::pair<long long, long long> _frame_of(const Json& handle, const Json& size);
Json _view(const Json& handle);
double _corona_number(const std::string& code, double fallback = 0.0);

// ---- Taking a host render ----------------------------------------------------------------------
bool take(WatchHost* host, std::int64_t handle, double seconds = 0, bool shape_checked = true,
          const std::string& name = "");
// Saves the frame window's image as a BMP at `bmp_path`; true when a non-empty file was written.
bool read_frame_window(const std::string& bmp_path);
bool use_invite(WatchHost* host);
void _use_invite_now();
bool grab_for(WatchHost* host, const Json& handle);
std::string _name_of(WatchHost* host, std::int64_t handle);
void _after_take(WatchHost* host);

}  // namespace orvex_maxrender
