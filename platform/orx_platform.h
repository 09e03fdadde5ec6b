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

// The user's temporary folder, without a trailing separator: $TMPDIR (else $TEMP, else $TMP)
// when set, as the user chose it. Otherwise a folder of this user's own inside the shared
// /tmp (see `private_folder_in`), so that fixed file names such as the log's can be neither
// taken over nor planted by another user of the machine; when another user holds that name,
// the same kind of folder inside the user's cache folder.
std::string temp_dir();

// `parent`/orvex-<uid>: made with mode 0700 when missing, its mode narrowed to 0700 when it
// is this user's folder with a wider one. No value when the name is held by something else
// (another user's folder, a symbolic link, a file) or the folder cannot be made.
std::optional<std::string> private_folder_in(const std::string& parent);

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
