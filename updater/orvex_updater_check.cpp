// The update check: the channel's manifest, its signature, every field a download relies
// on, and the download target it leaves for `download`.
#include "updater/orvex_updater.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"

#include <cmath>

namespace orvex_updater {
namespace {

std::string text_field(const orx::Json& m, const char* key) {
  const orx::Json v = orx::get(m, key);
  if (v.is_null()) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

// A whole number, or a text holding one; missing or empty counts 0. Anything else is a
// rejection that names the value.
long long whole_field(const orx::Json& m, const char* key) {
  const orx::Json v = orx::get(m, key);
  if (!orx::truthy(v)) return 0;
  if (v.is_number_integer() || v.is_string()) {
    if (const auto n = orx::py_int(v)) return *n;
  }
  throw orx::ValueError("invalid literal for int() with base 10: " + orx::py_repr(orx::text_of(v)));
}

orx::Json failed(std::string_view error, const std::string& detail) {
  orx::Json r = orx::Json::object();
  r["ok"] = false;
  r["error"] = std::string(error);
  r["detail"] = detail;
  return r;
}

orx::Json latest(const std::string& version) {
  orx::Json r = orx::Json::object();
  r["ok"] = true;
  r["state"] = "latest";
  r["latest"] = version;
  return r;
}

bool is_hex64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

long long _host_number() {
  const auto v = orx::py_float(orx::Json(state().host));
  if (!v || !std::isfinite(*v)) return 0;
  return static_cast<long long>(std::trunc(*v));
}

orx::Json check() {
  const std::string installed = installed_version();
  const std::string ch = channel();
  const GetResult got = _get(manifest_url(ch), TIMEOUT_S, 262144);
  if (got.status == 404) return latest(installed);
  if (got.status != 200)
    return failed(got.status == 0 ? "offline" : "check", "HTTP " + std::to_string(got.status));

  try {
    orx::Json manifest;
    try {
      manifest = _signed_manifest(got.body);
    } catch (const SignatureError& e) {
      orvex_log::_err("Update manifest signature rejected: " + std::string(e.what()));
      set_manifest(std::nullopt);
      return failed("signature", orx::cp_left(e.what(), 40));
    }
    if (orx::get(manifest, "product") != orx::Json(std::string(PRODUCT)))
      throw orx::ValueError("not a Orvex manifest");
    if (orx::get(manifest, "channel") != orx::Json(ch)) throw orx::ValueError("manifest for another channel");
    const orx::Json v = orx::get(manifest, "version");
    if (!orx::truthy(v)) throw orx::ValueError("manifest without version");
    const std::string version = v.is_string() ? v.get<std::string>() : orx::text_of(v);
    if (!newer(version, installed)) {
      set_manifest(std::nullopt);
      return latest(version);
    }
    const std::string url = text_field(manifest, "url");
    const std::string sha = orx::py_lower(text_field(manifest, "sha256"));
    if (!allowed(url)) throw orx::ValueError("untrusted download url");
    if (!is_hex64(sha)) throw orx::ValueError("bad sha256");
    const long long size = whole_field(manifest, "size");
    const long long minimum = whole_field(manifest, "min_max_version");
    bool full = orx::truthy(orx::get(manifest, "requires_full_install"));
    if (!full && minimum > 0) {
      const long long host = _host_number();
      full = host > 0 && host < minimum;
    }
    set_manifest(UpdateTarget{version, url, sha, size});

    const std::string notes = text_field(manifest, "notes");
    std::string notes_en = text_field(manifest, "notes_en");
    if (notes_en.empty()) notes_en = notes;
    const std::string full_url = text_field(manifest, "full_url");
    orx::Json r = orx::Json::object();
    r["ok"] = true;
    r["state"] = "available";
    r["latest"] = version;
    r["date"] = text_field(manifest, "date");
    r["size"] = size;
    r["notes"] = notes;
    r["notes_en"] = notes_en;
    r["full_install"] = full;
    r["full_url"] = allowed(full_url) ? full_url : std::string(DOWNLOAD_PAGE);
    const std::string staged = staged_version();
    if (!staged.empty() && !newer(version, staged)) r["state"] = "staged";
    orvex_log::_dbg("Update available: " + version + " (installed " + installed + ", channel " + ch + ")");
    return r;
  } catch (const std::exception& e) {
    orvex_log::_err("Update manifest rejected: " + std::string(e.what()));
    return failed("check", orx::cp_left(e.what(), 200));
  }
}

}  // namespace orvex_updater
