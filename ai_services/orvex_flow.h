// The flow folder: where the plug-in and the bridge program trade Render AI work.
//
// Job files, event files, result images, markers and small option files live under one
// root (LOCALAPPDATA/Velmar/Orvex/flow, XDG data home on Linux). Three parties use it at
// once without locks: the Qt main thread, the bridge worker thread and the bridge program.
// That works because JSON files are only replaced whole, event files only appended, each
// file has one writer at a time, and every reader reads the disk afresh (no cache).
//
// Nothing here raises for a file that is missing or unreadable: the error goes to the
// reporter installed with `set_quiet` (tag "flow." + place; `gone_ok` when a missing file
// is an expected outcome) and the caller gets its default. A job id that becomes part of a
// path must be a plain name (`job_name_ok`): writers refuse any other id, readers treat it
// as not found, so no outside text can reach a file beside or above its folder.
#pragma once

#include "core/orx_json.h"
#include "platform/orx_platform_folders.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace orvex_flow {

using orx::Json;

// ---- Store: root, paths, JSON files, reporter, identities ---------------------------

// Reporter of swallowed file errors: tag ("flow." + place), the caught error, and whether a
// missing file is expected there. `orx::is_not_found_error` tells a missing file apart.
using Reporter = std::function<void(const std::string& tag, const std::exception& error, bool gone_ok)>;

// Largest JSON file `_read_json` reads; a larger one counts as unreadable.
inline constexpr std::int64_t READ_JSON_MAX_ = 8 * 1024 * 1024;

void set_root(const std::string& path);  // empty restores the default
std::string default_root();              // LOCALAPPDATA (or its stand-in) / Velmar / Orvex / flow
std::string root();

// `root()` joined with every part (no part: the root). Parts are appended as they stand;
// an absolute part does not replace the root.
std::string _path_of(std::initializer_list<std::string_view> parts);
template <class... P>
std::string _path(const P&... parts) {
  return _path_of({std::string_view(parts)...});
}

// Installs the reporter (empty removes it). Safe from any thread.
void set_quiet(Reporter reporter);
// Hands one swallowed error to the reporter; never throws, whatever the reporter does.
void _quiet(std::string_view where, const std::exception& error, bool gone_ok = false) noexcept;

// The parsed content of a JSON file, or `fallback` (reported as "flow._read_json", gone_ok)
// when it is missing, larger than READ_JSON_MAX_, not UTF-8 or not JSON (a byte-order mark
// counts as not JSON).
Json _read_json(const std::string& path, const Json& fallback = nullptr);
// Replaces `path` in one step with `data` in the indent-1 form (one space per level, "," at
// line ends, ": ", non-ASCII as it is, no final line break). Parent folders are made (mode
// 0700); the text is built before anything touches the disk; the temporary file has a name
// of its own and is removed on failure. Throws orx::OSError, orx::ValueError, orx::TypeError.
void _write_json(const std::string& path, const Json& data);

// The canonical key of an AI project folder: absolute, normalised, and on the windows
// profile lower-cased with backslashes. Empty for an empty folder.
std::string project_key(const std::string& folder);
// "%Y%m%d_%H%M%S" of `now` (default: the current time) in local time, "_", six hex digits.
std::string new_job_id(std::optional<double> now = std::nullopt);
// `_JOB_NAME`: one or more ASCII letters, digits or underscores and nothing else.
bool job_name_ok(std::string_view job_id) noexcept;

// ---- Engines and the installed bridge ------------------------------------------------

inline constexpr const char* BRIDGE_ENGINE = "bridge";
inline constexpr const char* RENDER_ENGINE = BRIDGE_ENGINE;
inline constexpr std::array<const char*, 1> ENGINES{"bridge"};
inline constexpr std::array<const char*, 2> RETIRED_ENGINES{"gemini", "flow"};
inline constexpr std::array<int, 1> BRIDGE_PROTOCOLS{1};
inline constexpr const char* BRIDGE_CURRENT = "current.json";

// Files a complete bridge folder holds, relative to it with "/": the bridge's own
// interpreter differs per operating system, the rest is shared.
const std::vector<std::string>& BRIDGE_REQUIRED(orx::platform::OsProfile profile);
inline const std::vector<std::string>& BRIDGE_REQUIRED() { return BRIDGE_REQUIRED(orx::platform::os_profile()); }

std::string render_engine();
std::string engine();
std::string _engine(const Json& which);  // `which` when it is one of ENGINES, else BRIDGE_ENGINE
std::string bridge_root();                // the folder "bridge" beside the flow root

// BridgeInstall records: version, dir, app, python, protocol.
std::optional<Json> bridge_complete(const std::string& folder, const std::string& version);
std::optional<Json> installed_bridge();
// (app folder, interpreter) of the bridge to start. `host_cmd.json` in the flow root names
// one by hand; it is honoured only in a development build (RELEASE 0), and its use is logged
// once per process. Otherwise the installed bridge.
std::optional<std::pair<std::string, std::string>> bridge_setup();
bool available(const Json& which = nullptr);

// Test seam: the release flag `bridge_setup` reads (nullopt: the build's own).
void set_release_for_tests(std::optional<int> release);

// ---- AI frames -------------------------------------------------------------------------

struct GeminiRatio {
  const char* name;
  double value;
};
inline constexpr std::array<GeminiRatio, 10> GEMINI_RATIOS{{
    {"1:1", 1.0},
    {"3:2", 3.0 / 2.0},
    {"2:3", 2.0 / 3.0},
    {"3:4", 3.0 / 4.0},
    {"4:3", 4.0 / 3.0},
    {"4:5", 4.0 / 5.0},
    {"5:4", 5.0 / 4.0},
    {"9:16", 9.0 / 16.0},
    {"16:9", 16.0 / 9.0},
    {"21:9", 21.0 / 9.0},
}};
inline constexpr double FRAME_TOL = 0.01;
inline constexpr const char* GREY = "grey";

// FrameSpec {ratio, box, pad[, fill]} of a source size, or nothing for sizes that are not
// positive whole numbers (fractions are truncated; texts must hold a whole number).
std::optional<Json> frame_for(const Json& width, const Json& height, const Json& which = nullptr);
Json _gemini_frame(long long w, long long h);
bool framed(const Json& frame);
// (x, y, w, h) of the source inside an image of the frame's proportions; halves go to the
// even neighbour. Throws orx::TypeError / orx::ValueError for a frame without a box of four
// numbers.
std::array<long long, 4> crop_box(const Json& frame, long long width, long long height);
double frame_ratio(const Json& frame);
double frame_share(const Json& frame);
// pads/<id>.png; the empty text for an id that is no plain name.
std::string pad_path(const std::string& job_id);

// ---- Job files -------------------------------------------------------------------------

inline constexpr long long COUNT = 2;
inline constexpr long long VARIANTS_MAX = 4;

// What `write_job` takes besides its five leading values; callers name what they pass.
struct JobArgs {
  Json ratio = "";
  Json count = COUNT;             // 0 or null: COUNT; other values through Python's int()
  std::optional<double> now = std::nullopt;  // default: the current time
  Json frame = nullptr;           // a FrameSpec; kept only when `framed`
  Json engine = nullptr;
  Json variants = nullptr;        // list of prompt texts, one per image
  Json lights = nullptr;          // list of light names, one per variant
  Json follow = nullptr;          // [AI camera id, version]
  bool own = false;
  Json edit = nullptr;            // the edit request record of an edit job
};

// Writes jobs/<id>.json and returns the record as written; nothing when the id is no plain
// name or the write failed (reported as "flow.write_job"). Throws orx::ValueError /
// orx::TypeError for a count that is no number or a framed frame that is malformed.
std::optional<Json> write_job(const std::string& job_id, const Json& project, const Json& camera,
                              const Json& prompt, const Json& images, const JobArgs& args = {});
std::optional<Json> read_job(const std::string& job_id);

// ---- Host options ----------------------------------------------------------------------

inline constexpr const char* HOST_OPTIONS = "host_options.json";
Json host_option(const std::string& name, const Json& fallback = nullptr);
// Stores one option. A file that exists but cannot be read as an object is first moved
// aside as "host_options.json.bad-<stamp>" (and logged), so no stored choice is lost.
bool set_host_option(const std::string& name, const Json& value);

// ---- Job events ------------------------------------------------------------------------

inline constexpr std::array<const char*, 2> TERMINAL{"done", "error"};
inline constexpr std::array<const char*, 4> STAGES{"queued", "attach", "making", "download"};
inline constexpr const char* RUN_LOG = "bridge_run.jsonl";
// Most bytes of an event file a reader takes, from its end (the first, partial line dropped).
inline constexpr std::int64_t EVENTS_READ_MAX_ = 8 * 1024 * 1024;

// One BridgeEventLine: the fields of `fields` (an object) in order, then `t` (local
// "%Y-%m-%d %H:%M:%S" of `now`, default the current time) and `kind`, each replacing a
// caller's field of its name where that stands; one line, ", " and ": ", non-ASCII as it
// is, ending in a line feed. Throws orx::ValueError for a value JSON cannot hold.
std::string event_line(const Json& fields, std::string_view kind, std::optional<double> now = std::nullopt);
// Appends that line to `path`, making its folder (0700) when missing. When the file does not
// end in a line feed (a line cut by a crash), the new line starts on a line of its own.
// Throws orx::OSError.
void append_event(const std::string& path, const Json& fields, std::string_view kind,
                  std::optional<double> now = std::nullopt);
// The same for events/<id>.jsonl; false (reported as "flow.append_job_event") for an id that
// is no plain name or a failed write.
bool append_job_event(const std::string& job_id, const Json& fields, std::string_view kind,
                      std::optional<double> now = std::nullopt);

// The job's events in file order: each line decoded on its own (bad bytes as U+FFFD), kept
// when it parses as an object with a non-empty text `kind`. A damaged line costs that line.
std::vector<Json> job_events(const std::string& job_id);
// The same records, shared and read-only. The hub asks several readers of every job on each
// poll: the parsed lines are kept per file and taken again while the lines they came from
// are still the file's first bytes (compared byte for byte); lines appended since are
// parsed alone. The result is always what a fresh read would give.
std::shared_ptr<const std::vector<Json>> job_events_view_(const std::string& job_id);
std::pair<std::string, Json> job_status(const std::string& job_id);
double event_time(const Json& item);
std::optional<double> sent_at(const std::string& job_id);
std::optional<double> accepted_at(const std::string& job_id);
bool job_login(const std::string& job_id);
bool job_resend(const std::string& job_id);
std::string job_host(const std::string& job_id);

// JobMarks {wait, send, images, total, end}, keys present as far as they can be measured.
Json job_marks(const std::string& job_id);

// ---- Result images, markers, held and ready jobs, bridge copies --------------------------

inline constexpr const char* IMPORTED = "imported.json";
inline constexpr const char* HELD = "region.json";
inline constexpr const char* BRIDGE_COPIES = "_bridge";

// `_PART`: two ASCII digits and ".png", nothing else (so "01.png.part", still being
// written, never counts).
bool _part_name(std::string_view name) noexcept;
std::vector<std::string> result_images(const Json& data);
std::vector<std::string> partial_images(const std::string& job_id);
std::vector<std::string> arrived_images(const std::string& job_id);
int image_index(std::string_view path) noexcept;
bool result_doubt(const Json& data);
bool is_imported(const std::string& job_id);
std::string held_path(const std::string& job_id);  // empty for an id that is no plain name
bool is_held(const std::string& job_id);
bool mark_imported(const std::string& job_id, const Json& now = nullptr);

using ReadyJob = std::pair<Json, std::vector<std::string>>;
std::vector<ReadyJob> ready_jobs(const std::string& key);
std::vector<Json> held_jobs(const std::string& key);
double _number(const Json& value) noexcept;

// (files deleted, bytes freed).
std::pair<long long, long long> drop_bridge_copies(const std::string& job_id);
// (jobs cleaned, files deleted, bytes freed); `go_on` is asked before every entry.
std::tuple<long long, long long, long long> clean_imported(const std::function<bool()>& go_on = {});

// ---- Scrubbing and the support log bundle ------------------------------------------------

std::string scrub(std::string_view text, const std::vector<std::string>& names = {});
std::string _no_path(std::string_view match);
Json _scrub_value(const Json& value, const std::vector<std::string>& names);
std::string scrub_events(std::string_view text, const std::vector<std::string>& names = {});

inline constexpr int LOGS_JOBS = 20;
inline constexpr std::int64_t LOGS_RUN_BYTES = 2097152;
inline constexpr int LOGS_DEBUG_LINES = 2000;
inline constexpr const char* LOGS_NAME = "Orvex_nhatky_%Y%m%d_%H%M%S.zip";

std::string _tail(const std::string& path, std::int64_t limit);
// (job id, path) of the newest job event files, newest first; only files whose stem is a
// plain job name.
std::vector<std::pair<std::string, std::string>> recent_event_files(int limit = LOGS_JOBS,
                                                                    const std::string& run_log = RUN_LOG);
// Writes the bundle into `target_dir` and returns its path. Throws orx::OSError when the
// folder or the archive cannot be made.
std::string collect_logs(const std::string& target_dir, const std::string& debug_log = "",
                         const std::vector<std::pair<std::string, std::string>>& info = {},
                         const std::vector<std::string>& names = {}, std::optional<double> now = std::nullopt,
                         const std::string& run_log = RUN_LOG);

// ---- Module constants not listed above, and the seven patterns ---------------------------

inline constexpr long long TYPICAL_S = 75;            // a job's length while none is recorded
inline constexpr const char* DURATIONS = "durations.json";
inline constexpr std::size_t DURATIONS_KEEP = 20;
inline constexpr long long STALE_DAYS = 7;            // imported results go after this many days
inline constexpr long long UNTAKEN_DAYS = 30;         // never-imported results go after this many

// The pattern texts as the module compiles them (all but `_CODE_FILE` case-sensitive).
// `_CODE_FILE` names the runtime's source and compiled modules (py, pyd) and the host's
// three script kinds (ms, mse, mcr).
inline constexpr const char* BRIDGE_VERSION_RE_ = "\\d+\\.\\d+\\.\\d+";
inline constexpr const char* PART_RE_ = "^[0-9]{2}\\.png$";
inline constexpr const char* CUT_RE_ = "^[0-9]{2}_orxframe\\.png$";
inline constexpr const char* JOB_NAME_RE_ = "^[A-Za-z0-9_]+$";
inline constexpr const char* CODE_FILE_RE_ = "[\\w.-]+\\.(?:pyd?|mse?|mcr)";
// `_BRIDGE_VERSION` as a whole-text match: three dot-separated decimal numbers.
bool bridge_version_text(std::string_view text);
// `_CUT`: two ASCII digits and "_orxframe.png".
bool _cut_name(std::string_view name) noexcept;
// `_CODE_FILE` over a whole file name, letter case ignored.
bool code_file_name(std::string_view name);

// ---- Job progress and durations (read by the hub on its poll) ----------------------------

struct JobProgress {
  std::string stage = "queued";       // a member of STAGES, or "done" / "error"
  std::optional<long long> percent;   // 0..100 while making, when reported
  std::string code;                   // the error code after "error"
  std::string before = "queued";      // the stage before the job ended
};
JobProgress job_progress(const std::string& job_id);
// Seconds the job has waited for the image it asked for last; nothing when not waiting.
std::optional<double> image_wait(const std::string& job_id, std::optional<double> now = std::nullopt);
// Recorded lengths (10..900 s) by job id, in file order.
std::vector<std::pair<std::string, double>> durations();
// Records a finished job's length once (10..900 s, one decimal); false when refused or the
// file could not be written. A value that is no finite number counts as unreadable.
bool record_duration(const std::string& job_id, const Json& seconds, std::optional<double> now = std::nullopt);
double typical_duration(double fallback = static_cast<double>(TYPICAL_S));
// Seconds from `written` to the job's first "done"; nothing when either is unknown.
std::optional<double> job_length(const std::string& job_id, const Json& written);

// ---- Result and pad housekeeping -----------------------------------------------------------

using ListedFile = std::pair<std::string, long long>;  // (path, size when listed)
double imported_at(const std::string& job_id);
double ended_at(const std::string& job_id);
// `now` null: the current time; another value goes through `_number`.
std::vector<ListedFile> stale_files(const Json& now = nullptr, double days = static_cast<double>(STALE_DAYS));
std::pair<long long, long long> clean_stale(const Json& now = nullptr, double days = static_cast<double>(STALE_DAYS));
std::vector<ListedFile> untaken_files(const Json& now = nullptr, double days = static_cast<double>(UNTAKEN_DAYS));
std::pair<long long, long long> clean_untaken(const Json& now = nullptr,
                                              double days = static_cast<double>(UNTAKEN_DAYS));
long long drawn_images(const std::vector<ListedFile>& files);

// A finite double of a JSON number (not a boolean); nothing for NaN, infinities, text and
// everything else, so no cast ever meets a value it cannot hold.
std::optional<double> finite_number_(const Json& value) noexcept;

// ---- Internal steps shared by the module's files ----------------------------------------

// `base` joined with `part` by the profile's separator (no doubled separator).
std::string join_path_(const std::string& base, std::string_view part);
// File tests that never throw: a regular file or a folder (links followed), or a link itself.
bool is_file_(const std::string& path) noexcept;
bool is_dir_(const std::string& path) noexcept;
bool is_link_(const std::string& path) noexcept;
// Names in a folder in listing order ("." and ".." left out). Throws orx::OSError.
std::vector<std::string> list_dir_(const std::string& path);
// Makes `path` and its missing parents with mode 0700. Throws orx::OSError.
void make_dirs_(const std::string& path);
// The last `limit` bytes of a file (all of it when smaller), with its total size. Throws
// orx::OSError.
std::pair<std::string, std::int64_t> read_tail_(const std::string& path, std::int64_t limit);
// The profile's normalised and absolute forms of a path (relative: under the current folder).
std::string normpath_(const std::string& path);
std::string abspath_(const std::string& path);
// The text form of a value where null, false, 0 and empty values all read as "".
std::string text_form_(const Json& v);
// Python's str.splitlines() on UTF-8 text: the lines without their breaks (CR LF, LF, CR,
// VT, FF, 0x1C-0x1E, U+0085, U+2028, U+2029); a break at the end starts no further line.
std::vector<std::string_view> split_lines_(std::string_view s);
// A member of a small record found by a scan in member order (no hashing, no copy); null
// when absent. The event readers walk thousands of records of a few members each.
const Json* member_(const Json& record, std::string_view key) noexcept;
// The text of a member that is a text, else an empty view.
std::string_view text_member_(const Json& record, std::string_view key) noexcept;
// An event record's `kind` (looked for last member first, where the writer puts it).
std::string_view event_kind_(const Json& record) noexcept;
// Appends the event records of LF-separated `bytes` to `out` (each line decoded on its own).
void parse_event_lines_(std::string_view bytes, std::vector<Json>& out);
// Throws orx::OSError for `err` (an errno) met at `path` during `what`.
[[noreturn]] void raise_errno_(int err, const std::string& what, const std::string& path);
// The job's output folder out/<id>; empty for an id that is no plain name.
std::string out_dir_(const std::string& job_id);

}  // namespace orvex_flow
