// The plug-in's one debug log: level lines to the console and the file, raw stamped
// file lines, and the special diagnostic lines (swallowed errors, render summaries,
// the session banner). No logging problem ever reaches a caller.
#pragma once

#include "foundation/orx_json.h"

#include <exception>
#include <string>
#include <string_view>

class QString;

namespace orvex_log {

inline constexpr long long MAX_LOG_BYTES_ = 5242880;  // _MAX_LOG_BYTES
inline constexpr const char* PLUGIN_LOG_NAME = "orvex_debug.log";
inline constexpr const char* TEST_LOG_NAME = "orvex_test_debug.log";

std::string get_log_file();
std::string get_log_folder();

// Appends `line` (possibly several lines) to the file only, stamped, after rotating when needed.
void _write_log(std::string_view line) noexcept;

// Level lines: console first, then the file. `_dbg` writes only in verbose mode.
void _err(std::string_view msg) noexcept;
void _info(std::string_view msg) noexcept;
void _dbg(std::string_view msg) noexcept;
void _err(const QString& msg) noexcept;
void _info(const QString& msg) noexcept;
void _dbg(const QString& msg) noexcept;
void _err(const char* msg) noexcept;
void _info(const char* msg) noexcept;
void _dbg(const char* msg) noexcept;
// Other values: pass orx::text_of(value).

// Reports a caught-and-ignored error at its 1st, 10th, 100th and 1000th occurrence per
// (place, error type). With `gone_ok`, missing-file errors are skipped and not counted.
void _quiet(std::string_view where, const std::exception& exc, bool gone_ok = false) noexcept;

void log_render_test(std::string_view camera, std::string_view renderer, double seconds,
                     std::string_view path, bool blank, std::string_view why = "") noexcept;
void log_render_blank(std::string_view camera, const orx::Json& stats, std::string_view kept = "") noexcept;
void log_session_banner(std::string_view tag) noexcept;

}  // namespace orvex_log
