// The plug-in's one debug log: level lines to the console and the file, raw stamped
// file lines, and the special diagnostic lines (swallowed errors, render summaries,
// the session banner). No logging problem ever reaches a caller.
//
// The file is chosen once, when the module loads: a non-blank ORX_LOG names it, otherwise
// it lies in the user's temporary folder. Every line break is written as CR LF; a file
// larger than MAX_LOG_BYTES_ is renamed to path + ".1" before the next write. Calls may
// come from any thread: one lock covers the rotation check and the append.
// Tests choose the file anew by changing ORX_LOG and calling orx::loader::reset_for_tests().
#pragma once

#include "core/orx_json.h"

#include <exception>
#include <string>
#include <string_view>

class QString;

namespace orvex_log {

inline constexpr long long MAX_LOG_BYTES_ = 5242880;  // _MAX_LOG_BYTES: larger files rotate
inline constexpr const char* PLUGIN_LOG_NAME = "orvex_debug.log";
inline constexpr const char* TEST_LOG_NAME = "orvex_test_debug.log";

// Runs the module's load step (chooses the log file) unless it already ran.
void load();

std::string get_log_file();
// Folder part of the log file; empty for a bare file name; "/" for a file in the root.
std::string get_log_folder();

// Appends `line` (possibly several lines) to the file only, stamped, after rotating when needed.
void _write_log(std::string_view line) noexcept;

// Level lines: console first, then the file. `_dbg` writes only while
// orvex_log::DEBUG_VERBOSE is on. A failing console line never stops the file line.
void _err(std::string_view msg) noexcept;
void _info(std::string_view msg) noexcept;
void _dbg(std::string_view msg) noexcept;
void _err(const std::string& msg) noexcept;
void _info(const std::string& msg) noexcept;
void _dbg(const std::string& msg) noexcept;
void _err(const char* msg) noexcept;
void _info(const char* msg) noexcept;
void _dbg(const char* msg) noexcept;
void _err(const QString& msg) noexcept;
void _info(const QString& msg) noexcept;
void _dbg(const QString& msg) noexcept;
// Any other value: its text form (orx::text_of).
void _err(const orx::Json& msg) noexcept;
void _info(const orx::Json& msg) noexcept;
void _dbg(const orx::Json& msg) noexcept;

// Reports a caught-and-ignored error at its 1st, 10th, 100th and 1000th occurrence per
// (place, error type name), to the file only, naming the type and never the message.
// With `gone_ok`, missing-file errors are skipped and not counted.
void _quiet(std::string_view where, const std::exception& exc, bool gone_ok = false) noexcept;

// One summary line per test render (console and file). `seconds` 0 stands for "not known".
void log_render_test(std::string_view camera, std::string_view renderer, double seconds,
                     std::string_view path, bool blank, std::string_view why = "") noexcept;
// One line per test render found blank; `stats` is an exposure-measures record.
void log_render_blank(std::string_view camera, const orx::Json& stats, std::string_view kept = "") noexcept;
// A separator block with `tag` and the local date and time, file only.
void log_session_banner(std::string_view tag) noexcept;

// ---- Internal steps, exposed for tests ----------------------------------------------

enum class Normcase { posix, windows };

// A run of the host's scripting runtime by a test script: `argv0` (the first argument,
// possibly relative to `cwd`) ends with ".py" and either lies under a folder named
// "test_harness" or is named test_*, probe_*, check_* or audit_*. Windows normcase folds
// letter case and separators first.
bool _running_tests(std::string_view argv0, std::string_view cwd, Normcase nc);
bool _running_tests();  // this process

// The log path: `orx_log` without surrounding blanks when anything is left (verbatim),
// else `temp_dir` joined with the test or the plug-in log name.
std::string _pick_log_file(std::string_view orx_log, std::string_view temp_dir, bool running_tests);
std::string _pick_log_file();  // from the environment, the platform and this process

// Each piece of `line` (split at line feeds) holding a non-blank character gets
// `stamp` + " " in front; pieces are joined with line feeds again.
std::string _stamped(std::string_view line, std::string_view stamp);
std::string _stamped(std::string_view line);  // with the local time "%m-%d %H:%M:%S"

}  // namespace orvex_log
