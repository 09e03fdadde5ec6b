// The update check, the package download and its staging, end to end over the loopback
// update server: tampered manifests, addresses, transfers and packages each end with their
// code, detail and log line, and nothing changes in the install root but the pending folder.
#include "updater/orvex_updater.h"
#include "updater/tests/support/server_suite.h"

#include "platform/orx_platform.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <filesystem>
#include <functional>

namespace U = orvex_updater;
namespace fs = std::filesystem;
using orx::Json;
using upd_test::Entry;
using upd_test::Reply;

namespace {

class Updater : public upd_test::ServerSuite {
 public:
  orx_test::TempDir dir{"orx-upd-pkg"};
  upd_test::InstallRoot install{dir.path("root")};

  void SetUp() override {
    ServerSuite::SetUp();
    U::configure("1.4.2", "27000");
    use(server->seams());
  }
  void use(U::testing::Seams s) {
    seams.reset();
    s.module_path = install.module;
    seams.emplace(std::move(s));
  }
  Json manifest(const std::string& zip) const {
    Json m = Json::object();
    m["product"] = "camera";
    m["channel"] = "stable";
    m["version"] = "1.5.0";
    m["url"] = url("/pkg.zip");
    m["sha256"] = upd_test::sha256_hex(zip);
    m["size"] = static_cast<long long>(zip.size());
    m["min_max_version"] = 0;
    m["requires_full_install"] = false;
    m["date"] = "2026-12-01";
    m["notes"] = "Sửa lỗi";
    return m;
  }
  void serve_manifest(const std::string& body) { server->on("/camera/stable/version.json", {.body = body}); }
  // The install root apart from the pending folder.
  std::map<std::string, std::string> outside_pending() const {
    auto t = upd_test::tree(install.root);
    for (auto it = t.begin(); it != t.end();)
      it = it->first.starts_with(std::string(U::PENDING) + "/") ? t.erase(it) : std::next(it);
    t.erase(std::string(U::PENDING) + "/");
    return t;
  }
};

std::string sig_of(const Json& m) { return m["sig"].get<std::string>(); }

std::string flip_sig(const Json& m) {
  QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(sig_of(m)));
  raw[10] = static_cast<char>(raw[10] ^ 0x01);
  Json x = m;
  x["sig"] = raw.toBase64().toStdString();
  return orx::dumps(x);
}

std::vector<Entry> package_with(std::vector<Entry> extra, const std::string& version = "1.5.0") {
  std::vector<Entry> e = upd_test::full_package(version);
  e.insert(e.end(), extra.begin(), extra.end());
  return e;
}

// One row of the table. `change` adjusts the manifest before it is signed (or serves a body
// of its own through `body`); `entries` is the package; `serve` may replace what the package
// address answers.
struct Row {
  const char* why;
  std::vector<Entry> entries;
  std::function<void(Json&, Updater&)> change;
  std::function<std::string(Json&)> body;   // the served manifest text, from the signed one
  std::function<void(Updater&, const std::string& zip)> serve;
  std::string check_error;                  // empty: the check finds the update "available"
  std::string want_error, want_detail;      // of the download; want_error "" means staged
  std::string want_log;                     // the error line; "" means none
};

void run(Updater& t, const Row& r) {
  SCOPED_TRACE(r.why);
  t.console.lines.clear();
  fs::remove_all(t.install.root + "/" + std::string(U::PENDING));
  t.use(Updater::server->seams());
  U::reset_state_for_tests();
  U::configure("1.4.2", "27000");
  const std::string zip = r.entries.empty() ? std::string("this is no zip archive") : upd_test::make_zip(r.entries);
  Updater::server->on("/pkg.zip", {.body = zip});
  if (r.serve) r.serve(t, zip);
  Json m = t.manifest(zip);
  if (r.change) r.change(m, t);
  Json signed_m = upd_test::signed_(m, upd_test::keys().one);
  t.serve_manifest(r.body ? r.body(signed_m) : orx::dumps(signed_m));
  const auto before = t.outside_pending();

  const Json checked = U::check();
  if (!r.check_error.empty()) {
    EXPECT_EQ(checked.value("error", "") + " / " + checked.value("detail", ""), r.check_error) << checked.dump();
  } else {
    ASSERT_EQ(checked.value("state", ""), "available") << checked.dump();
  }
  const Json got = U::download();
  EXPECT_EQ(got.value("error", ""), r.want_error) << got.dump();
  EXPECT_TRUE(got.value("detail", "").starts_with(r.want_detail)) << got.dump();
  const auto errors = t.console.errors();
  if (r.want_log.empty()) {
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  } else {
    EXPECT_EQ(errors.size(), 1u);
    if (errors.size() == 1) {
      EXPECT_TRUE(errors[0].starts_with(r.want_log)) << errors[0];
    }
  }

  EXPECT_EQ(t.outside_pending(), before);  // no scratch folder, no package file, nothing else
  const auto pending = upd_test::tree(t.install.root + "/" + std::string(U::PENDING));
  if (!r.want_error.empty()) {
    EXPECT_TRUE(pending.empty());
    return;
  }
  EXPECT_EQ(got.value("state", ""), "staged");
  std::map<std::string, std::string> want;
  for (const Entry& e : r.entries) {
    std::string lower = e.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    if (lower == "install.ms" || lower == "mzp.run" || lower == "orvex.mcr") continue;
    std::string path;
    for (const auto& part : fs::path(e.name)) {
      path += path.empty() ? part.string() : "/" + part.string();
      if (path != e.name) want[path + "/"] = "";
    }
    want[e.name] = e.bytes;
  }
  EXPECT_EQ(pending, want);
  fs::remove_all(t.install.root + "/" + std::string(U::PENDING));
}

TEST_F(Updater, TamperedUpdatesEndToEnd) {
  const auto port = std::to_string(server->port());
  const auto set = [](const char* key, Json v) { return [key, v](Json& m, Updater&) { m[key] = v; }; };
  const auto set_url = [](std::string u) { return [u](Json& m, Updater&) { m["url"] = u; }; };
  const std::vector<Row> rows = {
      {"valid", package_with({{"install.ms", "i"}, {"MZP.RUN", "r"}, {"sub/install.ms", "kept"}, {"docs/a.txt", "a"}}),
       {}, {}, {}, "", "", "", ""},
      {"valid through a redirect", package_with({}), set_url(server->origin() + "/moved"), {},
       [](Updater& t, const std::string&) { server->on("/moved", {.status = 302, .location = t.url("/pkg.zip")}); },
       "", "", "", ""},
      {"wrong key id", package_with({}), set("key_id", "camera-ota-9"), {}, {}, "signature / signature", "none", "",
       "Update manifest signature rejected: signature"},
      {"wrong purpose", package_with({}), {},
       [](Json& m) {
         m.erase("sig");
         return orx::dumps(upd_test::signed_(m, upd_test::keys().one, upd_test::RUNTIME_LABEL));
       },
       {}, "signature / signature", "none", "", "Update manifest signature rejected: signature"},
      {"flipped signature", package_with({}), {}, flip_sig, {}, "signature / signature", "none", "",
       "Update manifest signature rejected: signature"},
      {"unsigned", package_with({}), {}, [](Json& m) { m.erase("sig"); return orx::dumps(m); }, {},
       "signature / unsigned", "none", "", "Update manifest signature rejected: unsigned"},
      {"duplicate key", package_with({}), {}, [](Json& m) { return "{\"size\": 1, " + orx::dumps(m).substr(1); }, {},
       "signature / duplicate_key", "none", "", "Update manifest signature rejected: duplicate_key"},
      {"float", package_with({}), {}, [](Json& m) { return "{\"size\": 10.0, " + orx::dumps(m).substr(1); }, {},
       "signature / float", "none", "", "Update manifest signature rejected: float"},
      {"older version (replay)", package_with({}, "1.4.0"), set("version", "1.4.0"), {}, {}, " / ", "none", "", ""},
      {"other channel", package_with({}), set("channel", "beta"), {}, {}, "check / manifest for another channel",
       "none", "", "Update manifest rejected: manifest for another channel"},
      {"other product", package_with({}), set("product", "lens"), {}, {}, "check / not a Orvex manifest", "none", "",
       "Update manifest rejected: not a Orvex manifest"},
      {"http address", package_with({}), set_url("http://localhost:" + port + "/pkg.zip"), {}, {},
       "check / untrusted download url", "none", "", "Update manifest rejected: untrusted download url"},
      {"user info", package_with({}), set_url("https://u@localhost:" + port + "/pkg.zip"), {}, {},
       "check / untrusted download url", "none", "", "Update manifest rejected: untrusted download url"},
      {"other port", package_with({}), set_url("https://localhost:1/pkg.zip"), {}, {},
       "check / untrusted download url", "none", "", "Update manifest rejected: untrusted download url"},
      {"sub-domain", package_with({}), set_url("https://a.localhost:" + port + "/pkg.zip"), {}, {},
       "check / untrusted download url", "none", "", "Update manifest rejected: untrusted download url"},
      {"sha mismatch", package_with({}), set("sha256", std::string(64, 'a')), {}, {}, "", "sha256", "",
       "Update package rejected: size/SHA-256 mismatch"},
      {"size mismatch", package_with({}), [](Json& m, Updater&) { m["size"] = m["size"].get<long long>() + 1; }, {}, {},
       "", "sha256", "", "Update package rejected: size/SHA-256 mismatch"},
      {"truncated body", package_with({}), {}, {},
       [](Updater&, const std::string& zip) { server->on("/pkg.zip", {.body = zip, .cut_after = 100}); }, "",
       "offline", "HTTP 0", ""},
      {"redirect to http", package_with({}), set_url(server->origin() + "/to-http"), {},
       [port](Updater&, const std::string&) {
         server->on("/to-http", {.status = 302, .location = "http://localhost:" + port + "/pkg.zip"});
       },
       "", "offline", "HTTP 0", ""},
      {"entry ../x", package_with({{"../x", "x"}}), {}, {}, {}, "", "package", "unsafe path in package: '../x'",
       "Update staging failed: unsafe path in package: '../x'"},
      {"entry /x", package_with({{"/x", "x"}}), {}, {}, {}, "", "package", "unsafe path in package: '/x'",
       "Update staging failed: unsafe path in package: '/x'"},
      {"entry C:x", package_with({{"C:x", "x"}}), {}, {}, {}, "", "package", "unsafe path in package: 'C:x'",
       "Update staging failed: unsafe path in package: 'C:x'"},
      {"entry ..\\x", package_with({{"..\\x", "x"}}), {}, {}, {}, "", "package",
       "unsafe path in package: '..\\\\x'", "Update staging failed: unsafe path in package: '..\\\\x'"},
      // A name without the UTF-8 flag reads as CP437, whose low bytes the reader shows as symbols.
      {"entry with a control character", package_with({{"ab\x01", "x"}}), {}, {}, {}, "", "package",
       "unsafe path in package: 'ab\xe2\x98\xba'", "Update staging failed: unsafe path in package: 'ab\xe2\x98\xba'"},
      {"entry with a NUL", package_with({{std::string("ab\0c", 4), "x"}}), {}, {}, {}, "", "package",
       "unsafe path in package: 'ab\\x00c'", "Update staging failed: unsafe path in package: 'ab\\x00c'"},
      {"entry _pending_update/x", package_with({{"_pending_update/x", "x"}}), {}, {}, {}, "", "package",
       "unexpected path in package: '_pending_update/x'",
       "Update staging failed: unexpected path in package: '_pending_update/x'"},
      {"symlink entry is a plain file", package_with({{"docs/link", "/etc/passwd", true}}), {}, {}, {}, "", "", "", ""},
      {"duplicate names", package_with({{"docs/d.txt", "first"}, {"docs/d.txt", "second"}}), {}, {}, {}, "",
       "package", "not a package archive: File already exists",
       "Update staging failed: not a package archive: File already exists"},
      {"required member missing",
       [] {
         auto e = upd_test::full_package("1.5.0");
         e.erase(e.begin() + 3);
         return e;
       }(),
       {}, {}, {}, "", "package", "package lacks ['modules/liborvex.so']",
       "Update staging failed: package lacks ['modules/liborvex.so']"},
      {"version.txt disagrees", package_with({}, "1.5.1"), {}, {}, {}, "", "package",
       "package version.txt does not match the manifest",
       "Update staging failed: package version.txt does not match the manifest"},
      {"not an archive", {}, {}, {}, {}, "", "package", "not a package archive", "Update staging failed: not a package archive"},
      {"certificate of an unknown CA", package_with({}), {}, {},
       [](Updater& t, const std::string&) {
         auto s = server->seams();
         s.ca_file = server->other_ca_file();
         t.use(s);
       },
       "offline / HTTP 0", "none", "", ""},
  };
  for (const Row& r : rows) {
    run(*this, r);
  }
}

}  // namespace

namespace {

std::string members_of(const std::vector<std::string>& names) {
  try {
    std::string out;
    for (const U::Member& m : U::_members_of(names)) out += std::to_string(m.index) + ":" + m.name + " ";
    return out;
  } catch (const orx::ValueError& e) {
    return e.what();
  }
}

TEST(PackageMembers, NamesTable) {
  std::vector<std::string> base(U::REQUIRED.begin(), U::REQUIRED.end());
  const auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> v = base;
    v.insert(v.end(), extra.begin(), extra.end());
    return members_of(v);
  };
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"C:/x"}, "unsafe path in package: 'C:/x'"},
      {{"/x"}, "unsafe path in package: '/x'"},
      {{"\\x"}, "unsafe path in package: '\\\\x'"},
      {{"a/../b"}, "unsafe path in package: 'a/../b'"},
      {{"a//b"}, "unsafe path in package: 'a//b'"},
      {{"./a"}, "unsafe path in package: './a'"},
      {{"a/./b"}, "unsafe path in package: 'a/./b'"},
      {{"a/../"}, "unsafe path in package: 'a/../'"},
      {{""}, "unsafe path in package: ''"},
      {{"a/."}, "unsafe path in package: 'a/.'"},
      {{"."}, "unsafe path in package: '.'"},
      {{"a\tb"}, "unsafe path in package: 'a\\tb'"},
      {{"_x"}, "unexpected path in package: '_x'"},
      {{"_pending_update/y"}, "unexpected path in package: '_pending_update/y'"},
      {{"_pending_update\\y"}, "unexpected path in package: '_pending_update\\\\y'"},
      // The unsafe test comes first, before any entry is skipped or kept.
      {{"a/", "../x"}, "unsafe path in package: '../x'"},
      {{"_x", "../y"}, "unexpected path in package: '_x'"},
  };
  for (const auto& [extra, want] : refused) EXPECT_EQ(with(extra), want) << extra.back();

  const std::string kept = with({"a/", "a/b/", "modules/_x", "INSTALL.MS", "Mzp.Run", "orvex.mcr", "sub/install.ms",
                                 "docs\\readme.txt", "it's"});
  EXPECT_EQ(kept.substr(kept.find("modules/_x") - 2),
            "7:modules/_x 11:sub/install.ms 12:docs/readme.txt 13:it's ");

  EXPECT_EQ(members_of({"launcher.ms", "orx_boot.ms", "Version.txt", "modules/liborvex.so", "camera.svg"}),
            "package lacks ['version.txt', 'icons/lucide/camera.svg']");
  EXPECT_EQ(U::REQUIRED_WINDOWS.size(), 6u);
}

TEST_F(Updater, StagingKeepsTheRootWholeOnEveryFailure) {
  const std::string blob = dir.path("pkg.zip");
  const std::string scratch = install.root + "/_pending_update.tmp";
  const std::string pending = install.root + "/_pending_update";
  // A scratch folder left over from an interrupted staging goes first.
  std::filesystem::create_directories(scratch + "/old");
  orx_test::write_all(scratch + "/old/stale.txt", "stale");
  orx_test::write_all(blob, upd_test::make_zip(package_with({{"docs/one.txt", "1"}})));
  EXPECT_EQ(U::_stage(install.root, blob, "1.5.0").value("state", ""), "staged");
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_TRUE(fs::exists(pending + "/docs/one.txt"));
  EXPECT_FALSE(fs::exists(pending + "/old"));
  EXPECT_EQ(U::staged_version(), "1.5.0");

  // A second staging replaces the pending folder whole.
  orx_test::write_all(blob, upd_test::make_zip(package_with({{"docs/two.txt", "2"}}, "1.6.0")));
  EXPECT_EQ(U::_stage(install.root, blob, "1.6.0").value("latest", ""), "1.6.0");
  EXPECT_FALSE(fs::exists(pending + "/docs/one.txt"));
  const auto staged = upd_test::tree(pending);

  // Failures leave that pending folder as it is and no scratch folder behind.
  const auto fails = [&](const std::string& zip, const std::string& version) {
    orx_test::write_all(blob, zip);
    const Json r = U::_stage(install.root, blob, version);
    EXPECT_EQ(r.value("error", ""), "package");
    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_EQ(upd_test::tree(pending), staged);
    return r.value("detail", "");
  };
  EXPECT_EQ(fails(upd_test::make_zip(package_with({}, "1.7.0")), "1.7.1"), "package version.txt does not match the manifest");
  {
    U::testing::Seams s = server->seams();
    s.module_path = install.module;
    s.unpack_limit = 100;
    U::testing::Override small(s);
    EXPECT_EQ(fails(upd_test::make_zip(package_with({{"docs/big.bin", std::string(5000, 'b')}}, "1.7.0")), "1.7.0"),
              "package unpacks to more than 100 bytes");
  }
  std::string zip = upd_test::make_zip(package_with({{"docs/x.txt", std::string(3000, 'x')}}, "1.7.0"));
  EXPECT_TRUE(fails(zip.substr(0, zip.size() / 2), "1.7.0").starts_with("not a package archive"));
  EXPECT_EQ(U::staged_version(), "1.6.0");
}

TEST_F(Updater, DownloadNeedsATargetAndAnInstallRoot) {
  const auto before = upd_test::tree(install.root);
  EXPECT_EQ(U::download().dump(), R"({"ok":false,"error":"none"})");
  U::set_manifest(U::UpdateTarget{"1.5.0", url("/pkg.zip"), std::string(64, 'a'), 10});
  auto s = server->seams();
  s.module_path = dir.path("dev/modules/liborvex.so");
  seams.reset();
  seams.emplace(s);
  EXPECT_EQ(U::download().dump(), R"({"ok":false,"error":"dev_mode"})");
  EXPECT_EQ(upd_test::tree(install.root), before);
}

TEST_F(Updater, CheckOutcomes) {
  const std::string zip = upd_test::make_zip(package_with({}));
  const auto serve = [&](std::function<void(Json&)> change) {
    Json m = manifest(zip);
    change(m);
    serve_manifest(orx::dumps(upd_test::signed_(m, upd_test::keys().one)));
    return U::check();
  };
  const U::UpdateTarget stale{"1.4.9", url("/old.zip"), std::string(64, 'b'), 1};

  server->on("/camera/stable/version.json", {.status = 404});
  U::set_manifest(stale);
  EXPECT_EQ(U::check().dump(), R"({"ok":true,"state":"latest","latest":"1.4.2"})");
  EXPECT_EQ(U::state().manifest, stale);
  server->on("/camera/stable/version.json", {.status = 503});
  EXPECT_EQ(U::check().dump(), R"({"ok":false,"error":"check","detail":"HTTP 503"})");

  // Same or older version: "latest" with the published version, and the target is cleared;
  // the address is not looked at.
  EXPECT_EQ(serve([](Json& m) { m["version"] = "1.4.2"; m["url"] = "http://evil/"; }).dump(),
            R"({"ok":true,"state":"latest","latest":"1.4.2"})");
  EXPECT_FALSE(U::state().manifest);

  const Json full = serve([](Json& m) {
    std::string up = m["sha256"];
    for (char& c : up) c = static_cast<char>(std::toupper(c));
    m["sha256"] = up;
    m["size"] = std::to_string(m["size"].get<long long>());
    m["min_max_version"] = 28000;
    m["full_url"] = "https://evil.com/full.exe";
  });
  EXPECT_EQ(full["state"], "available");
  EXPECT_EQ(full["notes_en"], "Sửa lỗi");
  EXPECT_EQ(full["full_install"], true);  // host 27000 < 28000
  EXPECT_EQ(full["full_url"], std::string(U::DOWNLOAD_PAGE));
  EXPECT_EQ(U::state().manifest->sha256, upd_test::sha256_hex(zip));
  EXPECT_EQ(U::state().manifest->size, static_cast<long long>(zip.size()));
  std::vector<std::string> keys;
  for (const auto& [k, v] : full.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"ok", "state", "latest", "date", "size", "notes", "notes_en", "full_install",
                                            "full_url"}));

  U::configure("1.4.2", "");
  EXPECT_EQ(serve([](Json& m) { m["min_max_version"] = 28000; })["full_install"], false);  // no host number
  U::configure("1.4.2", "27000.9");
  EXPECT_EQ(U::_host_number(), 27000);
  EXPECT_EQ(serve([&](Json& m) { m["min_max_version"] = 27000; m["full_url"] = url("/full"); })["full_url"], url("/full"));

  const std::pair<std::function<void(Json&)>, std::string> rejected[] = {
      {[](Json& m) { m["sha256"] = std::string(63, 'a'); }, "bad sha256"},
      {[](Json& m) { m["sha256"] = std::string(63, 'a') + "g"; }, "bad sha256"},
      {[](Json& m) { m.erase("version"); }, "manifest without version"},
      {[](Json& m) { m["version"] = 0; }, "manifest without version"},
      {[](Json& m) { m["size"] = "12kB"; }, "invalid literal for int() with base 10: '12kB'"},
      {[](Json& m) { m["url"] = "https://cdn.localhost/p.zip"; }, "untrusted download url"},
  };
  U::set_manifest(stale);
  for (const auto& [change, text] : rejected) {
    console.lines.clear();
    const Json r = serve(change);
    EXPECT_EQ(r.value("detail", ""), text);
    EXPECT_EQ(console.errors(), std::vector<std::string>{"Update manifest rejected: " + text});
    EXPECT_EQ(U::state().manifest, stale);  // a rejection leaves the stored target
  }

  // A staged version equal to the published one: "staged".
  fs::create_directories(install.root + "/_pending_update");
  orx_test::write_all(install.root + "/_pending_update/version.txt", "1.5.0");
  EXPECT_EQ(serve([](Json&) {})["state"], "staged");
  orx_test::write_all(install.root + "/_pending_update/version.txt", "1.4.5");
  EXPECT_EQ(serve([](Json&) {})["state"], "available");
}

}  // namespace
