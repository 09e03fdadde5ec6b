// Batch rendering: the marked cameras of the scene rendered one after another into a planned
// set of files, each with its own recipe, and single-camera draft test renders.
//
// This header holds the module's tables and state, the stop of a run in progress, the output
// plan and file names, and the default render size.
//
// The batch state is owned here and shared by reference: the core facade names this table,
// so a reader holding the reference always sees the current state. Loading the module (on the
// first use of any of its operations) does no host work; it loads the core facade and clears
// the run state once.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_batch {

using orx::Json;

// ---- Tables -------------------------------------------------------------------------------
// Allowed output formats, lower case without the dot.
extern const std::set<std::string, std::less<>> BATCH_FORMATS_;
// The 22 device names Windows reserves for file names (CON, PRN, AUX, NUL, COM1-9, LPT1-9).
extern const std::set<std::string, std::less<>> WINDOWS_RESERVED_;
inline constexpr int TEST_LONG_EDGE = 1280;
inline constexpr int TEST_CAP_SECONDS = 90;
inline constexpr double ESC_HOLD_SECONDS = 0.5;
inline constexpr int VK_ESCAPE = 27;
// Renderer family -> host commands that stop its render, in the order they are tried.
extern const std::map<std::string, std::vector<std::string>, std::less<>> TEST_STOP_COMMANDS;

// ---- Batch state ----------------------------------------------------------------------------
struct BatchState {
  bool running = false;  // a batch render or a test render is in progress
  bool cancel = false;   // the run was asked to stop; read between cameras

  BatchState() = default;
  BatchState(const BatchState&) = delete;
  BatchState& operator=(const BatchState&) = delete;
};

// The stop request of the current run and the synthetic Esc key. Atomic: the key's release
// may come from the hold timer's thread while the UI thread releases it too.
struct TestStop {
  std::atomic<bool> asked{false};
  std::atomic<bool> esc_sent{false};
  std::atomic<bool> esc_down{false};
};

// `_BATCH_STATE`: one table per process, never replaced.
BatchState& BATCH_STATE_();
// `_TEST_STOP`.
TestStop& TEST_STOP_();

bool batch_is_running();
// Asks the run to stop at its next check; the render in progress goes on.
void batch_cancel();
// Running and cancel off in place; the stop request is left alone.
void reset_batch_state();

// Stops the run in progress as far as it can: "" (nothing running), "flag" (only the flags
// were set), "again" (Esc was already sent for this run), the renderer family whose stop
// command was accepted ("corona"), or "esc" (the Esc key was pressed). Never raises.
std::string test_render_stop();

// One synthetic Esc key event (press when `down`); true when sent.
bool _esc_key(bool down);
// Releases the synthetic Esc key if it is down; exactly one release per press.
void _esc_release();
// Presses Esc when the host's own window is in front and schedules the release after
// ESC_HOLD_SECONDS (a daemon thread and a Qt single-shot timer; the first one releases).
bool _esc_tap();
// Tells the viewport's Esc watch that a run starts or ends; on end first releases the key.
void _esc_run(bool on);

// ---- Output plan and file names --------------------------------------------------------------
// A camera name made into a safe Windows file stem.
std::string _sanitize_filename(const Json& name);
// The allowed extension for a format value, or "" when it is not allowed.
std::string _normalize_batch_format(const Json& out_format);

// Longest file name, in UTF-8 bytes, the file systems the plug-in writes to accept.
inline constexpr std::size_t MAX_FILE_NAME_BYTES = 255;

using PlanKey = std::optional<std::int64_t>;  // camera handle; none for a record without one
struct OutputPlan {
  std::map<PlanKey, std::string> plan;  // handle -> output file path
  Json renames = Json::array();         // OutputRename {camera, from, to}
};
// One unique output path per camera (compared in normal form, without regard to case). Paths
// are joined with the separator of the system's path rules. Stems are shortened so that the
// longest suffixed form still fits MAX_FILE_NAME_BYTES; a shortened stem is reported as a
// rename.
OutputPlan _build_batch_output_plan(const Json& cams, const std::string& out_path, const std::string& fmt,
                                    bool use_subfolder);
// OutputConflict {camera, path} for each marked camera whose planned path already exists.
// Errors of the camera listing and the disk check reach the caller.
Json batch_output_conflicts(const Json& out_path, const Json& out_format, bool use_subfolder,
                            const Json& cameras = nullptr);
// The size fitted into `long_edge` (never enlarged), both sides even and at least 2.
std::pair<long long, long long> _fit_long_edge(double width, double height, double long_edge);

// ---- Default resolution ----------------------------------------------------------------------
// Stores the user's default size ([w, h] of positive whole numbers, else null); returns it.
Json set_batch_default_resolution(const Json& size = nullptr);
// The given size, else the stored default; the Render Setup size when that is not valid.
std::pair<long long, long long> resolve_default_resolution(const Json& fallback_resolution = nullptr);
// At most `limit` non-empty names joined by ", ", followed by "..." when more remain.
std::string _names_preview(const Json& names, std::size_t limit = 3);
// DefaultResolutionNote {count, names, width, height, source} for the marked cameras without a
// size of their own, or null when there are none.
Json default_resolution_note(const Json& fallback_resolution = nullptr, const Json& cameras = nullptr);

// ---- Preflight ----------------------------------------------------------------------------------
// PreflightIssue {camera, type, detail, severity, code} records for the marked cameras and the
// output plan; empty without the host. The output checks run only when both are given.
Json batch_preflight(const Json& out_path = nullptr, const Json& out_format = nullptr, bool use_subfolder = false);

// ---- Batch render run -------------------------------------------------------------------------
// Called after each camera with (processed, cameras of the run, camera name); errors ignored.
using ProgressFn = std::function<void(long long processed, long long count, const std::string& camera)>;

// Renders every camera marked for the batch into the planned files, each with its recipe, and
// puts the scene back. Returns the `BatchResult`; never raises for an expected problem.
Json batch_render_v2(const Json& out_path, const Json& out_format, bool use_subfolder, ProgressFn progress_cb = {});
// One camera at a reduced long edge into `out_file`; a `BatchResult` with seconds, quality
// and quality_notes.
Json test_render(std::int64_t handle, const std::string& out_file, long long long_edge = TEST_LONG_EDGE,
                 double cap_seconds = TEST_CAP_SECONDS);
// Whether the V-Ray LightMix render element is present and active. Never raises.
bool _vray_lightmix_element(const orvex_runtime::HostValue& rem);

// Loads the module (and the core facade) unless it is loaded.
void load();

}  // namespace orvex_batch
