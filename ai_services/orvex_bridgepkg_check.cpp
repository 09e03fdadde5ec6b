// The signed bridge manifest: fetched from the update server, verified, judged field by
// field and kept for the download when it passes.
#include "ai_services/orvex_bridgepkg.h"

#include "ai_services/orvex_flow.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "updater/orvex_updater.h"

#include <algorithm>
#include <mutex>

namespace orvex_bridgepkg {
namespace {

struct Kept {
  std::mutex mu;
  Json manifest = nullptr;
};
Kept& kept() {
  static auto* k = new Kept;
  return *k;
}
void keep(Json m) {
  std::lock_guard lock(kept().mu);
  kept().manifest = std::move(m);
}

std::string text_or_empty(const Json& v) { return v.is_null() ? "" : v.is_string() ? v.get<std::string>() : orx::text_of(v); }

bool whole_in(const Json& v, long long hi) {
  return v.is_number_integer() && !v.is_boolean() && v.get<long long>() > 0 && v.get<long long>() <= hi &&
         !(v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi));
}

Json fail(const std::string& error, const std::string& key, const Json& value) {
  Json r = Json::object();
  r["ok"] = false;
  r["error"] = error;
  r[key] = value;
  return r;
}

}  // namespace

Json accepted_manifest() {
  std::lock_guard lock(kept().mu);
  return kept().manifest;
}

Json check() {
  const std::string ch = channel();
  const auto got = orvex_updater::_get(manifest_url(ch), TIMEOUT_S, MANIFEST_MAX);
  if (got.status == 404) {
    Json r = Json::object();
    r["ok"] = true;
    r["state"] = "none";
    return r;
  }
  if (got.status != 200)
    return fail(got.status == 0 ? "offline" : "check", "detail", "HTTP " + std::to_string(got.status));
  try {
    const Json m = orvex_updater::_signed_manifest(got.body, SIG_PURPOSE);
    if (orx::get(m, "kind") != Json(KIND) || orx::get(m, "product") != Json(PRODUCT) ||
        orx::get(m, "channel") != Json(ch))
      throw orx::ValueError("not this channel's bridge manifest");
    const std::string version = text_or_empty(orx::get(m, "version"));
    if (!orvex_flow::bridge_version_text(version)) throw orx::ValueError("bad version");
    const Json protocol = orx::get(m, "protocol");
    const auto& known = orvex_flow::BRIDGE_PROTOCOLS;
    if (!protocol.is_number_integer() || protocol.is_boolean() ||
        std::find(known.begin(), known.end(), protocol.get<long long>()) == known.end()) {
      keep(nullptr);
      return fail("protocol", "version", version);
    }
    const std::string url = text_or_empty(orx::get(m, "url"));
    if (!orvex_updater::allowed(url)) throw orx::ValueError("untrusted download url");
    const std::string sha = orx::py_lower(text_or_empty(orx::get(m, "sha256")));
    if (sha.size() != 64 || sha.find_first_not_of("0123456789abcdef") != std::string::npos)
      throw orx::ValueError("bad sha256");
    const Json size = orx::get(m, "size"), unpacked = orx::get(m, "unpacked");
    if (!whole_in(size, MAX_BYTES) || !whole_in(unpacked, MAX_UNPACKED)) throw orx::ValueError("bad size");

    Json rec = Json::object();
    rec["version"] = version;
    rec["url"] = url;
    rec["sha256"] = sha;
    rec["size"] = size;
    rec["unpacked"] = unpacked;
    rec["protocol"] = protocol;
    rec["channel"] = ch;
    keep(rec);
    const auto cur = installed();
    const std::string have = cur ? (*cur)["version"].get<std::string>() : "";
    Json r = Json::object();
    r["ok"] = true;
    r["state"] = !cur || orvex_updater::newer(version, have) ? "available" : "latest";
    r["version"] = version;
    r["size"] = size;
    r["installed"] = have;
    return r;
  } catch (const orvex_updater::SignatureError& e) {
    orvex_log::_err(std::string("Bridge manifest signature rejected: ") + e.what());
    keep(nullptr);
    return fail("signature", "detail", orx::cp_left(e.what(), 40));
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Bridge manifest rejected: ") + e.what());
    keep(nullptr);
    return fail("check", "detail", orx::cp_left(e.what(), 200));
  }
}

}  // namespace orvex_bridgepkg
