// The bridge package installer's read side: where installed bridge packages live, which
// channel and manifest address apply, which installed version is in use, and whether the
// WebView2 runtime that the bridge's Google sign-in window needs is present.
#pragma once

#include "core/orx_json.h"
#include "platform/orx_platform_move.h"
#include "platform/orx_registry.h"
#include "updater/orvex_updater.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex_bridgepkg {

using orx::Json;

inline constexpr const char* PRODUCT = "camera";
inline constexpr const char* KIND = "bridge-runtime";
inline constexpr const char* SIG_PURPOSE = "runtime";
inline constexpr double TIMEOUT_S = 15;
inline constexpr long long MANIFEST_MAX = 65536;
inline constexpr long long MAX_BYTES = 157286400;     // 150 MiB of zip
inline constexpr long long MAX_UNPACKED = 419430400;  // 400 MiB unpacked
inline constexpr const char* WEBVIEW2_KEY = "Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr const char* WEBVIEW2_URL = "https://developer.microsoft.com/microsoft-edge/webview2/";

// The folder of installed packages: what set_root stored, else the flow's bridge_root().
// An empty path selects the default again.
void set_root(const std::string& path);
std::string root();
// TEST_CHANNEL when the updater is on it, else "stable" (the bridge has no beta channel).
std::string channel();
// BASE/camera/bridge/<ch or channel()>/bridge.json
std::string manifest_url(const std::string& ch = "");
// The JSON object in the file; an empty record for anything else.
Json _read_json(const std::string& path);
// The complete installed bridge that the pointer file names, or nothing.
std::optional<Json> installed();
// The WebView2 runtime's version from the three registry places, "" when none.
std::string webview2_version();
// True off Windows; on Windows, whether the WebView2 runtime is present.
bool sign_in_ok();

// Fetches and checks the signed manifest of channel(): {"ok": true, "state": "none"} for a
// 404; {"ok": true, "state": "available"|"latest", "version", "size", "installed"} when
// accepted (kept for the download); else {"ok": false, "error": "offline"|"check"|
// "signature"|"protocol", "detail" or "version"}. A refused manifest drops the kept one; an
// unanswered check keeps it. A body over MANIFEST_MAX throws.
Json check();
// The manifest the last check accepted ("version", "url", "sha256", "size", "unpacked",
// "protocol", "channel"), or null.
Json accepted_manifest();

inline constexpr int KEEP = 2;  // bridge versions kept, the current one included
inline constexpr const char* PART = "download.part";
inline constexpr double DOWNLOAD_TIMEOUT_S = 900;

// ---- Download and install ----

using ProgressFn = orvex_updater::ProgressFn;
using Member = orvex_updater::Member;  // (archive index, name with "/" separators)

// Downloads and installs the package the last check accepted. {"ok": true, "version"} once
// that version is the one in use; else {"ok": false, "error": "none" (no accepted manifest),
// "write" (root folder), the download's own word ("offline", "download", "sha256", "write"),
// "in_use" (a forced reinstall of a copy a bridge runs from) or "package", "detail"}.
// `progress(bytes written, zip size)` follows the download; what it throws is ignored.
Json download(const ProgressFn& progress = {}, bool force = false);
// Installs the downloaded zip `part` described by the accepted manifest `m` into `base`.
Json _install(const std::string& base, const std::string& part, const Json& m, bool force = false);
// The members that may be unpacked, in archive order (folder entries skipped); throws
// orx::ValueError "unsafe path in package: %r", "unsafe member in package: %r" (a link or
// device), "duplicate member in package: %r", "package larger than its manifest says" (the
// recorded sizes above `limit`) or "package lacks [...]".
std::vector<Member> _members(const orx::platform::unpack::Archive& archive, long long limit);
// Writes `value` as the JSON file `path` through a unique temporary file, synced and renamed
// over it; throws orx::OSError.
void _write_json(const std::string& path, const Json& value);

// Removes surplus older version folders (and ".old" leftovers) of root(): the current one
// and the newest others up to `keep` stay, and so does any folder a running program lives
// in. Returns the removed versions, newest first.
std::vector<std::string> prune(int keep = KEEP);
// Removes a folder with everything in it; a failure is a debug line, never an error.
void _drop_folder(const std::string& path);
// Tests put their own mover in place (null: the system's).
void set_mover_for_tests(orx::platform::FileMover* mover);
// The mover in use (the test's, else the system's).
orx::platform::FileMover& mover();

// Tests put a registry of their own in place (null: the platform's).
void set_registry_for_tests(std::shared_ptr<const orx::platform::Registry> registry);

}  // namespace orvex_bridgepkg
