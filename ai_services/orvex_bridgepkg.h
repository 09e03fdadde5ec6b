// The bridge package installer's read side: where installed bridge packages live, which
// channel and manifest address apply, which installed version is in use, and whether the
// WebView2 runtime that the bridge's Google sign-in window needs is present.
#pragma once

#include "core/orx_json.h"
#include "platform/orx_platform_move.h"
#include "platform/orx_registry.h"
#include "updater/orvex_updater.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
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

// ---- The package job and the update offer ----

inline constexpr const char* AUTO_OPTION = "bridge_auto";
inline constexpr double AGAIN_GAP_S = 600;
inline constexpr int SIZE_HINT_MB = 30;
inline constexpr std::array<std::pair<const char*, const char*>, 5> ERROR_KEYS{{
    {"offline", "set_bridge_err_offline"},
    {"none", "set_bridge_err_none"},
    {"protocol", "set_bridge_err_protocol"},
    {"write", "set_bridge_err_write"},
    {"in_use", "set_bridge_err_in_use"},
}};

// One background run of a check, and possibly a download and install. The job's thread is
// the only writer of its fields; `done` is written last (release), so a reader that sees it
// true (acquire) also sees the final `result()` and update offer.
class Job {
 public:
  explicit Job(bool download = true, bool force = false);
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  std::atomic<bool> download;  // a check-only job turns it true when it goes on to download
  const bool force;            // reinstall even the latest version (never for a check-only job)
  const bool auto_;            // a check-only job's auto-update switch, read at construction
  std::atomic<bool> done{false};
  std::atomic<long long> done_bytes{0}, total_bytes{0};  // for display only
  // Null while the job runs; read only after `done` gave true.
  const Json& result() const noexcept;

  void _progress(long long done_so_far, std::optional<long long> total);
  void _run() noexcept;
  // Starts the thread (counted among the updater's live jobs); `self` is this job.
  void start(const std::shared_ptr<Job>& self);

 private:
  Json result_;
};

// The running job, else a new started one (the arguments do not apply to a running job).
std::shared_ptr<Job> start_job(bool download = true, bool force = false);
// The running or last job, or null.
std::shared_ptr<Job> current_job();
// {"version", "size"} of the newer package the last check-only job found, or null.
Json update_offer();
// The once-per-run check: a started (or the running) check job, or null when it was made
// already or no complete bridge is installed yet.
std::shared_ptr<Job> check_update_once();
// After a bridge error: a started check job, or null within AGAIN_GAP_S of the last one, while
// a job runs, or without an installed bridge. `clock` gives wall-clock seconds.
std::shared_ptr<Job> check_update_again(const std::function<double()>& clock = {});
// The auto-update switch of the host options (on unless stored as false).
bool auto_update();
bool set_auto_update(bool on);
// The translation key of a job result's error word.
std::string error_key(const Json& result);
// Tests start from a fresh module state (no job, no offer, nothing checked).
void reset_jobs_for_tests();

// Tests put a registry of their own in place (null: the platform's).
void set_registry_for_tests(std::shared_ptr<const orx::platform::Registry> registry);

}  // namespace orvex_bridgepkg
