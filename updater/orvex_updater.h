// The plug-in updater: finds out whether a newer version is published on this
// installation's update channel, accepts it only through a signed manifest, downloads the
// package with size and SHA-256 checks and stages it in the install root's pending folder
// for the next start of the host. Installing a staged update is not done here.
//
// Trust: the manifest's signature (checked by the native helper's public keys), then the
// package's size and digest named by that manifest, then the package's members. The update
// server, its hosts and port, the trusted roots and the keys are fixed by the build; only
// test code can replace them (see `testing::Seams`), never the environment or a setting.
//
// Threads: the check and the download run only as jobs (`start_job`) on their own threads;
// the updater state behind `state()` takes a lock. The bridge package installer reuses
// `channel`, `_get`, `fetch_file`, `_drop`, `allowed`, `newer`, `_vparts`, `_signed_manifest`
// and the constants.
#pragma once

#include "core/orx_error.h"
#include "core/orx_json.h"
#include "platform/orx_registry.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace orx::platform::unpack {
class Archive;
}

namespace orvex_updater {

// ---- Settings -----------------------------------------------------------------------------

inline constexpr std::string_view PRODUCT = "camera";
// The update server (build settings ORVEX_UPDATE_HOST and ORVEX_DOWNLOAD_PAGE): "https://"
// and the host name, no path; HOSTS holds that same host, the only one packages come from.
extern const std::string_view BASE;
extern const std::array<std::string_view, 1> HOSTS;
extern const std::string_view DOWNLOAD_PAGE;
inline constexpr int TIMEOUT_S = 15;
inline constexpr int DOWNLOAD_TIMEOUT_S = 300;
inline constexpr long long MAX_BYTES = 83886080;  // 80 MiB
inline constexpr std::size_t CHUNK = 262144;      // 256 KiB
inline constexpr std::array<std::string_view, 3> SKIP_ROOT = {"install.ms", "mzp.run", "orvex.mcr"};

// Members every update package holds, per operating-system profile. The Windows plug-in
// ships the native helper and the main module as two libraries. The Linux plug-in is one
// shared library (`liborvex.so`, the native helper linked in), so its package names that one
// library where the Windows package names the two:
//   launcher.ms, orx_boot.ms, version.txt, modules/liborvex.so, icons/lucide/camera.svg
inline constexpr std::array<std::string_view, 6> REQUIRED_WINDOWS = {
    "launcher.ms", "orx_boot.ms", "version.txt", "modules/_vlm_orx_core.pyd", "modules/orvex_main.pyd",
    "icons/lucide/camera.svg"};
inline constexpr std::array<std::string_view, 5> REQUIRED_POSIX = {
    "launcher.ms", "orx_boot.ms", "version.txt", "modules/liborvex.so", "icons/lucide/camera.svg"};
inline constexpr std::span<const std::string_view> REQUIRED = REQUIRED_POSIX;
inline constexpr std::string_view BOOT_SCRIPT = "orx_boot.ms";  // `orx_boot`, as it ships

inline constexpr std::string_view PENDING = "_pending_update";
inline constexpr std::string_view SIG_PURPOSE = "plugin";
inline constexpr std::string_view TEST_CHANNEL_ENV = "ORX_OTA_CHANNEL";
inline constexpr std::string_view TEST_CHANNEL = "test";
inline constexpr std::string_view REG_KEY = "Software\\Velmar\\Orvex";
inline constexpr std::string_view REG_CHANNEL_VALUE = "ota_channel";

// ---- Errors -------------------------------------------------------------------------------

// A manifest failed its strict reading or its signature check; what() is the short reason
// ("duplicate_key", "float", "unsigned", "sig_format", "core", "signature"). An invalid-value
// error, so a handler of orx::ValueError catches it too.
class SignatureError : public orx::ValueError {
 public:
  using orx::ValueError::ValueError;
  const char* type_name() const noexcept override { return "SignatureError"; }
};

// `_WriteError`: downloaded data could not be written to the local file. Not an
// invalid-value error and not an operating-system error.
class WriteError_ : public orx::Error {
 public:
  using orx::Error::Error;
  const char* type_name() const noexcept override { return "_WriteError"; }
};

// ---- State --------------------------------------------------------------------------------

// The download target a check accepted.
struct UpdateTarget {
  std::string version, url, sha256;
  long long size = 0;
  bool operator==(const UpdateTarget&) const = default;
};

// `_STATE`: one per loaded module, shared by the UI thread and the job threads; every read
// and write of it takes one lock. An unset optional is an absent entry (reads as false).
struct State {
  std::string app, host;
  std::optional<UpdateTarget> manifest;
  std::optional<bool> stuck_checked, test_override;
};
State state();  // a copy
void set_manifest(std::optional<UpdateTarget> target);
void reset_state_for_tests();

// Stores the plug-in's and the host's version: the value's text form when it counts as true,
// else the empty text (null, false, 0, "" all give "").
void configure(const orx::Json& app_version = "", const orx::Json& host_version = "");

// ---- Signed manifests ---------------------------------------------------------------------

// The native helper as the updater uses it: the signature check and its RELEASE flag
// (absent reads as 1).
using VerifyFn = std::function<bool(std::string_view purpose, std::string_view kid,
                                    std::span<const std::byte> msg, std::span<const std::byte> sig)>;
struct Core {
  VerifyFn ota_verify;
  std::optional<long long> RELEASE;
};
// The helper, or none when it is not available. Never throws.
std::optional<Core> _core();

// Reads `body` strictly and verifies its signature for `purpose`. Returns the manifest with
// members in text order (`schema`, `key_id` and `sig` still present). Throws SignatureError
// with its reason, orx::ValueError "manifest is not an object", or the reader's own
// orx::ValueError for a body that is not UTF-8 or not one JSON value. No side effects.
// Whole numbers beyond 64 bits are signed with their exact digits; in the returned record
// they are carried as the nearest double.
orx::Json _signed_manifest(std::string_view body, std::string_view purpose = SIG_PURPOSE);

// Members of one object in text order -> the object; SignatureError "duplicate_key" when a
// key repeats.
orx::Json _no_duplicates(std::vector<std::pair<std::string, orx::Json>> pairs);
// Always throws SignatureError "float".
[[noreturn]] void _no_float(std::string_view text);
// The canonical byte form of a manifest value (the bytes that are signed). Throws
// orx::ValueError for a number that is not whole.
std::string _canonical(const orx::Json& obj);
// The 64 signature bytes when `text` is exactly the standard padded Base64 of 64 bytes.
std::optional<std::string> _decode_sig(const orx::Json& text);

// Reads `body` by the strict manifest rules (no signature check) and returns the canonical
// form of the whole value; the errors are those of `_signed_manifest`'s reading. For the
// corpus tests and the fuzz driver.
std::string _strict_canonical(std::string_view body);
inline constexpr int MAX_DEPTH_ = 256;  // nesting deeper than this is refused

// ---- Install root, versions, stuck updates ------------------------------------------------

std::string install_root();
std::string _read_version(const std::string& folder);
std::string installed_version();
std::string staged_version();
bool _macro_reported();
std::string stuck_staged();

// ---- Channel, version order, address policy -----------------------------------------------

std::string _registry_channel();
void _note(std::string_view msg);
bool _test_channel();
std::string channel();                          // may select the test channel
std::string channel(std::string_view version);  // never the test channel
std::string manifest_url();
std::string manifest_url(std::string_view ch);
std::vector<long long> _vparts(std::string_view version);
bool newer(std::string_view a, std::string_view b);
bool allowed(std::string_view url);
// The update server in effect: BASE and HOSTS, or what test code put in their place.
std::string base();
std::vector<std::string> hosts();

// ---- Transport ----------------------------------------------------------------------------

using Headers = std::vector<std::pair<std::string, std::string>>;
// `_request`: the two request headers, in order.
Headers _request();

struct GetResult {
  long status = 0;
  std::string body;
};
struct StreamResult {
  long status = 0;
  long long received = 0;
  std::string digest;  // lower-case hex SHA-256; empty when the transfer failed
};
using ByteSink = std::function<void(std::string_view chunk)>;

// Throws orx::ValueError "response larger than %d bytes".
GetResult _get(const std::string& url, double timeout, long long limit);
// Throws orx::ValueError "response larger than %d bytes" (the crossing chunk is neither
// hashed nor written) and WriteError_ when `out` fails.
StreamResult _stream(const std::string& url, double timeout, long long limit, const ByteSink& out);

using ProgressFn = std::function<void(long long done, std::optional<long long> total)>;

// `_Progress`: stands between the stream and the file when a progress callback is given.
class Progress_ {
 public:
  Progress_(ByteSink out, ProgressFn progress, std::optional<long long> total);
  void write(std::string_view chunk);  // a failing callback is swallowed
  long long done = 0;

 private:
  ByteSink out_;
  ProgressFn progress_;
  std::optional<long long> total_;
};

// `FetchResult`: {"ok": true} or {"ok": false, "error": "offline"|"download"|"write"|"sha256",
// "detail": text}. `size` 0 or none: no size given. Never throws for network, size, digest
// or file errors.
orx::Json fetch_file(const std::string& url, const std::string& dest, std::optional<long long> size,
                     const std::string& sha256, double timeout, long long limit = MAX_BYTES,
                     const ProgressFn& progress = {});
void _drop(const std::string& path);

// ---- Check, package, staging --------------------------------------------------------------

orx::Json check();
long long _host_number();
orx::Json download();
orx::Json _stage(const std::string& root, const std::string& blob, const std::string& version);

struct Member {
  std::size_t index = 0;  // the entry's place in the archive
  std::string name;       // the stored name with every "\" as "/"
};
// The kept members of an open archive (`_members`); throws orx::ValueError "unsafe path in
// package: %r", "unexpected path in package: %r" or "package lacks %s".
std::vector<Member> _members(const orx::platform::unpack::Archive& archive);
// The same rules over the stored names, in archive order.
std::vector<Member> _members_of(const std::vector<std::string>& stored_names);
// Actually unpacked bytes a package may reach (4 x MAX_BYTES).
inline constexpr long long MAX_UNPACKED_ = 4 * MAX_BYTES;

// ---- Jobs ---------------------------------------------------------------------------------

// An update job. `done` turns true once, after `result` is final; read `result` only after
// `done.load(std::memory_order_acquire)` gave true.
class Job {
 public:
  using Fn = std::function<orx::Json()>;
  Job(std::string name, Fn fn);
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  const std::string name;
  std::atomic<bool> done{false};
  orx::Json result;  // UpdateJobResult; null until done

  // Starts the job's thread, which holds the job until `_run` returns.
  void start(std::shared_ptr<Job> self);

 private:
  void _run();
  Fn fn_;
};

// "check" or "download"; any other name throws orx::KeyError and starts nothing.
std::shared_ptr<Job> start_job(std::string_view name);

// Library unload: asks running transfers to stop and waits for the live jobs, at most
// `wait`. True when none is left running.
bool shutdown_jobs(std::chrono::milliseconds wait);
// Live (started, not finished) jobs.
std::size_t live_jobs();

namespace detail_ {
void set_stuck_checked();
void set_test_override(bool on);
void request_stop();
}  // namespace detail_

// ---- Test seams ---------------------------------------------------------------------------

namespace testing {

// What test code may put in place of the build's trust and the platform. Unset fields keep
// the production value. No environment variable or setting reaches these.
struct Seams {
  std::optional<std::string> base;                // e.g. "https://localhost:44321"
  std::optional<std::vector<std::string>> hosts;  // e.g. {"localhost"}
  std::optional<long> port;                       // the one port `allowed` accepts besides none
  std::optional<std::string> ca_file;             // trusted roots instead of the system's
  std::optional<std::function<std::optional<Core>()>> core;  // the native helper, or none
  std::optional<std::string> module_path;
  std::shared_ptr<const orx::platform::Registry> registry;
  std::function<std::optional<std::string>(const char* name)> env;
  std::optional<long long> unpack_limit;  // in place of MAX_UNPACKED_, to test the limit cheaply
};

// Installs `seams` for its lifetime and puts back what was there before.
class Override {
 public:
  explicit Override(Seams seams);
  ~Override();
  Override(const Override&) = delete;
  Override& operator=(const Override&) = delete;

 private:
  std::shared_ptr<const Seams> previous_;
};

// What is in place now (never null).
std::shared_ptr<const Seams> current();
// Set by shutdown_jobs: running transfers end. clear_stop() lets tests go on afterwards.
const std::atomic<bool>& stop_requested();
void clear_stop();

}  // namespace testing

}  // namespace orvex_updater
