// What the plug-in takes from the operating system, behind small functions: the
// environment, the temporary folder, the path of the running script or program, the
// console, and atomic file replacement. Linux implementations; tests may swap the console.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orx::platform {

// Environment variable, or nullopt when unset.
std::optional<std::string> env(const char* name);

// The user's temporary folder ($TMPDIR, else /tmp), without a trailing separator.
std::string temp_dir();

// The process's first argument as the host would report it (the running script or program).
std::string script_path();
void set_script_path_for_tests(std::optional<std::string> path);

// Console (standard output). A sink receives one line without its line break; the default
// sink writes it to stdout and never throws. Tests install their own (which may throw).
using ConsoleSink = std::function<void(std::string_view line)>;
void console_line(std::string_view line);
ConsoleSink set_console_sink(ConsoleSink sink);  // returns the previous one; empty restores the default

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so readers see the old or the new content, never a part. A replaced file keeps
// its permissions. Throws orx::OSError.
void atomic_write(const std::string& path, std::string_view bytes);

// Appends `bytes` to `path` (created when missing). Throws orx::OSError.
void append_bytes(const std::string& path, std::string_view bytes);

}  // namespace orx::platform
