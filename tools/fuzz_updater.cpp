// A small randomized driver for the updater's input gates, run for a number of seconds each:
//
//   fuzz_updater reader|members|allowed|all SECONDS [SEED] [CORPUS.json]
//
// reader   mutated manifests through the strict reader: every accepted text gives ASCII
//          canonical bytes that read back to themselves; every refusal is an invalid-value
//          error (a SignatureError or the reader's own).
// members  random archive name lists: a kept name, joined to the scratch folder and made
//          canonical, stays inside it and holds no control character and no dot part.
// allowed  random addresses: an accepted one has scheme https, the one trusted host (as the
//          request's own parser splits it), no user information and no port but 443.
// Built with the project, never run by the tests; run it in a sanitizer build folder.
#include "updater/orvex_updater.h"

#include "platform/orx_platform_net.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace U = orvex_updater;

namespace {

std::mt19937_64 rng;

std::size_t pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0; }

[[noreturn]] void property_failed(const char* target, const std::string& input, const std::string& why) {
  std::fprintf(stderr, "%s: property failed: %s\ninput (%zu bytes):", target, why.c_str(), input.size());
  for (unsigned char c : input) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::exit(1);
}

std::string mutate(std::string s, const std::vector<std::string>& pool) {
  static const std::vector<std::string> tokens = {"{", "}", "[", "]", ",", ":", "\"", "\\", "\\u", "\\ud800",
                                                  "\\udc00", "1.5", "-0", "e9", "NaN", "-Infinity", "true",
                                                  "null", " ", "\xef\xbb\xbf", "\xc3", "\xff", "\x01", "\"sig\"",
                                                  "\"schema\":2", "99999999999999999999999"};
  const int rounds = 1 + static_cast<int>(pick(4));
  for (int r = 0; r < rounds; ++r) {
    switch (pick(6)) {
      case 0:
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
        break;
      case 1:
        s.insert(pick(s.size() + 1), tokens[pick(tokens.size())]);
        break;
      case 2:
        if (!s.empty()) s.erase(pick(s.size()), 1 + pick(4));
        break;
      case 3: {
        const std::string& other = pool[pick(pool.size())];
        if (!other.empty()) s.insert(pick(s.size() + 1), other.substr(pick(other.size())));
        break;
      }
      case 4:
        s = std::string(pick(400), "[{"[pick(2)]) + s;
        break;
      default:
        if (!s.empty()) s.resize(pick(s.size()));
    }
  }
  return s;
}

std::vector<std::string> reader_seeds(const char* corpus) {
  std::vector<std::string> seeds = {R"({"schema":2,"key_id":"camera-ota-1","sig":"AA==","a":[1,{"b":null}]})",
                                    R"({"k":"\u00e9\ud83d\ude00","n":-0})", "[]", "{}"};
  if (!corpus) return seeds;
  std::ifstream in(corpus, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    for (const auto& c : orx::loads(ss.str())) seeds.push_back(c[0].get<std::string>());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corpus not read: %s\n", e.what());
  }
  return seeds;
}

void reader_once(const std::vector<std::string>& seeds) {
  const std::string input = mutate(seeds[pick(seeds.size())], seeds);
  std::string canonical;
  try {
    canonical = U::_strict_canonical(input);
  } catch (const orx::ValueError&) {
    return;
  } catch (const std::exception& e) {
    property_failed("reader", input, std::string("unexpected error kind: ") + e.what());
  }
  for (unsigned char c : canonical)
    if (c < 0x20 || c > 0x7E) property_failed("reader", input, "canonical form is not printable ASCII");
  try {
    if (U::_strict_canonical(canonical) != canonical) property_failed("reader", input, "canonical form moves");
  } catch (const std::exception& e) {
    property_failed("reader", input, std::string("canonical form does not read: ") + e.what());
  }
  try {
    U::_signed_manifest(input);
  } catch (const orx::ValueError&) {
  } catch (const orx::ArgumentError&) {
  }
}

void members_once() {
  static const std::vector<std::string> parts = {"a", "b", "", ".", "..", "_x", "modules", "c:", "x\\..", "\\",
                                                 "é", "\x01", "\x7f", " ", "...", "a.b", "install.ms", "_pending_update"};
  std::vector<std::string> names(U::REQUIRED.begin(), U::REQUIRED.end());
  const std::size_t n = pick(6);
  for (std::size_t i = 0; i < n; ++i) {
    std::string name = pick(4) == 0 ? "/" : "";
    const std::size_t k = 1 + pick(4);
    for (std::size_t j = 0; j < k; ++j) name += (j ? "/" : "") + parts[pick(parts.size())];
    if (pick(5) == 0) name += "/";
    names.insert(names.begin() + static_cast<long>(pick(names.size() + 1)), name);
  }
  std::string joined;
  for (const auto& s : names) joined += s + '\n';
  std::vector<U::Member> kept;
  try {
    kept = U::_members_of(names);
  } catch (const orx::ValueError& e) {
    const std::string what = e.what();
    if (!what.starts_with("unsafe path in package: ") && !what.starts_with("unexpected path in package: ") &&
        !what.starts_with("package lacks "))
      property_failed("members", joined, "unexpected refusal text: " + what);
    return;
  }
  const std::filesystem::path scratch = "/scratch/_pending_update.tmp";
  for (const U::Member& m : kept) {
    const std::string inside = (scratch / m.name).lexically_normal().generic_string();
    if (!inside.starts_with(scratch.generic_string() + "/"))
      property_failed("members", joined, "kept name leaves the scratch folder: " + m.name);
    for (const auto& part : std::filesystem::path(m.name))
      if (part == ".." || part == ".") property_failed("members", joined, "kept name with a dot part: " + m.name);
    for (unsigned char c : m.name)
      if (c < 0x20 || c == 0x7F) property_failed("members", joined, "kept name with a control character");
    if (m.name.starts_with("_")) property_failed("members", joined, "kept name starting with _");
  }
}

void allowed_once() {
  static const std::vector<std::string> schemes = {"https", "HTTPS", "http", "ftp", "", "https:", "hxxps"};
  static const std::vector<std::string> users = {"", "", "u@", ":p@", "u:p@", "a\\@", "%40@", "@"};
  static const std::vector<std::string> hosts = {
      std::string(U::HOSTS[0]), "UPDATE.VELMAR.COM", "evil.com", "cdn." + std::string(U::HOSTS[0]),
      std::string(U::HOSTS[0]) + ".evil.com", "127.0.0.1", "[::1]", "", std::string(U::HOSTS[0]) + "\\@evil.com",
      "evil.com\\@" + std::string(U::HOSTS[0]), std::string(U::HOSTS[0]) + "%2eevil.com"};
  static const std::vector<std::string> ports = {"", "", ":443", ":0443", ":8443", ":", ":99999", ":-1", ":443x"};
  static const std::vector<std::string> tails = {"", "/", "/p.zip?x=1", "#@evil.com/", "?@evil.com", "/a b", "/\x01"};
  std::string url = schemes[pick(schemes.size())] + "://" + users[pick(users.size())] + hosts[pick(hosts.size())] +
                    ports[pick(ports.size())] + tails[pick(tails.size())];
  if (pick(8) == 0 && !url.empty()) url[pick(url.size())] = static_cast<char>(pick(128));
  if (!U::allowed(url)) return;
  const auto parts = orx::platform::split_url(url);
  if (!parts) property_failed("allowed", url, "accepted but not splittable");
  std::string host = parts->host;
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string scheme = parts->scheme;
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "https" || host != U::HOSTS[0] || !parts->user.empty() || !parts->password.empty() ||
      (parts->port && *parts->port != 443))
    property_failed("allowed", url, "accepted an address the policy refuses");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_updater reader|members|allowed|all SECONDS [SEED] [CORPUS.json]\n");
    return 2;
  }
  const std::string target = argv[1];
  const double seconds = std::atof(argv[2]);
  rng.seed(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : std::random_device{}());
  const auto seeds = reader_seeds(argc > 4 ? argv[4] : nullptr);
  // The signature check answers true for any message: what is read, not who signed it.
  U::testing::Seams seams;
  seams.core = [] {
    U::Core c;
    c.ota_verify = [](auto, auto, auto, auto) { return true; };
    return std::optional<U::Core>(c);
  };
  U::testing::Override use(seams);

  const std::vector<std::string> targets =
      target == "all" ? std::vector<std::string>{"reader", "members", "allowed"} : std::vector<std::string>{target};
  for (const std::string& t : targets) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
      for (int i = 0; i < 64; ++i, ++runs) {
        if (t == "reader") reader_once(seeds);
        else if (t == "members") members_once();
        else if (t == "allowed") allowed_once();
        else {
          std::fprintf(stderr, "unknown target %s\n", t.c_str());
          return 2;
        }
      }
    }
    std::printf("%s: %lld runs in %.0f s, no property failed\n", t.c_str(), runs, seconds);
  }
  return 0;
}
