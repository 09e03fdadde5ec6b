// Engine names and the checks of an installed bridge: where installs live, when a bridge
// folder is complete, and which bridge the runner should start.
#include "ai_services/orvex_flow.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/_vlm_orx_core.h"
#include "foundation/orvex_log.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace orvex_flow {
namespace {

using orx::platform::OsProfile;

std::mutex& release_mu() {
  static auto* m = new std::mutex;
  return *m;
}
std::optional<int>& release_override() {
  static auto* r = new std::optional<int>;
  return *r;
}
int release_flag() {
  std::lock_guard lock(release_mu());
  return release_override().value_or(vlm_orx_core_::RELEASE);
}


std::string interpreter_of(const std::string& folder) {
  if (orx::platform::os_profile() == OsProfile::windows) return join_path_(join_path_(folder, "python"), "python.exe");
  return join_path_(join_path_(join_path_(folder, "python"), "bin"), "python3");
}

}  // namespace

bool bridge_version_text(std::string_view text) {
  // Python's \d is any Unicode decimal digit; so is PCRE's with Unicode properties.
  static const QRegularExpression kVersion(QRegularExpression::anchoredPattern(QString::fromLatin1(BRIDGE_VERSION_RE_)),
                                           QRegularExpression::UseUnicodePropertiesOption);
  return kVersion.match(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).hasMatch();
}

const std::vector<std::string>& BRIDGE_REQUIRED(orx::platform::OsProfile profile) {
  // The bridge ships its own interpreter; on Linux it is a POSIX Python layout.
  static const std::vector<std::string> kWindows{"python/python.exe", "python/pythonw.exe", "app/main.py",
                                                 "app/VERSION", "BRIDGE.json"};
  static const std::vector<std::string> kPosix{"python/bin/python3", "app/main.py", "app/VERSION", "BRIDGE.json"};
  return profile == OsProfile::windows ? kWindows : kPosix;
}

std::string render_engine() { return RENDER_ENGINE; }
std::string engine() { return BRIDGE_ENGINE; }

std::string _engine(const Json& which) {
  const std::string w = text_form_(which);
  for (const char* e : ENGINES)
    if (w == e) return w;
  return BRIDGE_ENGINE;
}

std::string bridge_root() {
  std::string flow = normpath_(root());
  const char sep = orx::platform::path_sep();
  auto cut = flow.find_last_of(sep == '/' ? "/" : "\\/");
  std::string parent = cut == std::string::npos ? "" : cut == 0 ? flow.substr(0, 1) : flow.substr(0, cut);
  if (!parent.empty() && parent.back() == ':') parent += sep;  // a drive root keeps its separator
  return parent.empty() ? std::string("bridge") : join_path_(parent, "bridge");
}

std::optional<Json> bridge_complete(const std::string& folder, const std::string& version) {
  for (const auto& rel : BRIDGE_REQUIRED()) {
    std::string p = folder;
    std::size_t i = 0;
    while (i <= rel.size()) {
      std::size_t j = rel.find('/', i);
      if (j == std::string::npos) j = rel.size();
      p = join_path_(p, std::string_view(rel).substr(i, j - i));
      i = j + 1;
    }
    if (!is_file_(p)) return std::nullopt;
  }
  const Json info = _read_json(join_path_(folder, "BRIDGE.json"), Json::object());
  std::string app_version;
  try {
    auto [bytes, size] = read_tail_(join_path_(join_path_(folder, "app"), "VERSION"), READ_JSON_MAX_);
    if (!orx::is_valid_utf8(bytes)) throw orx::ValueError("app/VERSION is not UTF-8 text");
    app_version = orx::py_strip(bytes);
  } catch (const std::exception& e) {
    _quiet("bridge_complete", e, true);
    return std::nullopt;
  }
  if (!info.is_object()) return std::nullopt;
  const Json v = orx::get(info, "version");
  if (!v.is_string() || v.get<std::string>() != version) return std::nullopt;
  if (app_version != version) return std::nullopt;
  const Json proto = orx::get(info, "protocol");
  if (!proto.is_number()) return std::nullopt;  // missing, text, true and false all fail
  const bool known = std::any_of(BRIDGE_PROTOCOLS.begin(), BRIDGE_PROTOCOLS.end(),
                                 [&](int p) { return proto.get<double>() == static_cast<double>(p); });
  if (!known) return std::nullopt;
  Json rec = Json::object();
  rec["version"] = version;
  rec["dir"] = folder;
  rec["app"] = join_path_(folder, "app");
  rec["python"] = interpreter_of(folder);
  rec["protocol"] = proto;
  return rec;
}

std::optional<Json> installed_bridge() {
  const std::string broot = bridge_root();
  const Json cur = _read_json(join_path_(broot, BRIDGE_CURRENT), Json::object());
  const std::string version = cur.is_object() ? text_form_(orx::get(cur, "version")) : "";
  if (!bridge_version_text(version)) return std::nullopt;
  return bridge_complete(join_path_(broot, version), version);
}

std::optional<std::pair<std::string, std::string>> bridge_setup() {
  // A hand-placed host_cmd.json may name any interpreter; only a development build obeys it.
  if (release_flag() == 0) {
    const Json cmd = _read_json(_path("host_cmd.json"), nullptr);
    if (cmd.is_object()) {
      const std::string dir = text_form_(orx::get(cmd, "bridge_dir"));
      const std::string py = text_form_(orx::get(cmd, "bridge_python"));
      if (!dir.empty() && !py.empty() && is_file_(py) && is_file_(join_path_(dir, "main.py"))) {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true)) orvex_log::_info("flow: bridge started as host_cmd.json names it: " + dir);
        return std::make_pair(dir, py);
      }
    }
  }
  auto inst = installed_bridge();
  if (!inst) return std::nullopt;
  return std::make_pair((*inst)["app"].get<std::string>(), (*inst)["python"].get<std::string>());
}

bool available(const Json& which) {
  const std::string w = which.is_null() ? "" : (which.is_string() ? which.get<std::string>() : orx::text_of(which));
  for (const char* r : RETIRED_ENGINES)
    if (w == r) return false;
  return bridge_setup().has_value();
}

void set_release_for_tests(std::optional<int> release) {
  std::lock_guard lock(release_mu());
  release_override() = release;
}

}  // namespace orvex_flow
