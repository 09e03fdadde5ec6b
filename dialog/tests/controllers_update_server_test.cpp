// The update controller against the real updater and the loopback update server: a signed
// manifest found by a check, its package downloaded, checked and staged, and a manifest whose
// signature does not match shown as one that could not be verified, with nothing staged.
#include "controllers_batch_fixture.h"

#include "dialog/orvex_main.h"
#include "updater/orvex_updater.h"
#include "testsupport/test_files.h"
#include "updater/tests/support/update_server.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>

namespace batch_test {
namespace {

namespace U = orvex_updater;

class UpdateOverServer : public BatchRun {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<upd_test::UpdateServer>(); }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    BatchRun::SetUp();
    U::reset_state_for_tests();
    auto s = server->seams();
    s.module_path = install.module;
    seams.emplace(std::move(s));
    UpdateController::configure("1.4.2", "27000");
  }
  void TearDown() override {
    U::testing::clear_stop();
    seams.reset();
    U::reset_state_for_tests();
    BatchRun::TearDown();
  }

  // Publishes version 1.5.0 signed with the test key; `tamper` flips one bit of the signature.
  void publish(bool tamper = false) {
    const std::string zip = upd_test::make_zip(upd_test::full_package("1.5.0"));
    server->on("/pkg.zip", {.body = zip});
    Json m = Json::object();
    m["product"] = "camera";
    m["channel"] = "stable";
    m["version"] = "1.5.0";
    m["url"] = server->origin() + "/pkg.zip";
    m["sha256"] = upd_test::sha256_hex(zip);
    m["size"] = static_cast<long long>(zip.size());
    m["min_max_version"] = 0;
    m["requires_full_install"] = false;
    m["date"] = "2026-12-01";
    m["notes_en"] = "Faster thumbnails";
    Json signed_m = upd_test::signed_(m, upd_test::keys().one);
    if (tamper) {
      QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(signed_m["sig"].get<std::string>()));
      raw[10] = static_cast<char>(raw[10] ^ 0x01);
      signed_m["sig"] = raw.toBase64().toStdString();
    }
    server->on("/camera/stable/version.json", {.body = orx::dumps(signed_m)});
  }
  // Polls as the dialog's tick does until the running job's result is taken in.
  bool poll_until_taken() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
      if (ctl.poll(*d)) return true;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
  }
  std::string panel() { return d->opt<QLabel>("lbl_upd_state")->text().toStdString(); }

  static inline std::unique_ptr<upd_test::UpdateServer> server;
  orx_test::TempDir dir{"orx-dlg-upd"};
  upd_test::InstallRoot install{dir.path("root")};
  std::optional<U::testing::Override> seams;
  UpdateController ctl{nullptr};
};

TEST_F(UpdateOverServer, ACheckFindsTheSignedUpdateAndTheDownloadStagesIt) {
  publish();
  EXPECT_EQ(ctl.refresh(*d)["state"], "idle");
  ASSERT_TRUE(ctl.handle_check(*d));
  EXPECT_EQ(panel(), "Checking for updates…");
  ASSERT_TRUE(poll_until_taken());
  EXPECT_EQ(panel(), "Version 1.5.0 is available (you have 1.4.2)");
  EXPECT_EQ(d->opt<QLabel>("lbl_upd_notes")->text(), "Faster thumbnails");

  ASSERT_TRUE(ctl.handle_download(*d));
  EXPECT_EQ(panel(), "Downloading the update…");
  ASSERT_TRUE(poll_until_taken());
  EXPECT_EQ(panel(), "1.5.0 downloaded · installs when 3ds Max starts again");
  EXPECT_EQ(U::staged_version(), "1.5.0");
}

TEST_F(UpdateOverServer, AManifestWithAWrongSignatureIsNotOfferedAndNothingIsStaged) {
  publish(/*tamper=*/true);
  ASSERT_TRUE(ctl.handle_check(*d));
  ASSERT_TRUE(poll_until_taken());
  EXPECT_NE(panel().find("could not be verified"), std::string::npos) << panel();
  EXPECT_NE(ctl.state()["state"], "available");
  EXPECT_EQ(U::staged_version(), "");
}

// The host unloading the plug-in: a download in the middle of a slow transfer is stopped and
// waited for, so no update thread outlives the plug-in's code.
TEST_F(UpdateOverServer, ShuttingThePluginDownStopsARunningDownload) {
  publish();
  ASSERT_TRUE(ctl.handle_check(*d));
  ASSERT_TRUE(poll_until_taken());
  const std::string body(400, 'z');
  server->on("/pkg.zip", {.body = body, .drip = std::chrono::milliseconds(100), .drip_bytes = 4});
  ASSERT_TRUE(ctl.handle_download(*d));
  EXPECT_EQ(U::live_jobs(), 1u);
  orvex_main::shutdown_plugin();
  EXPECT_EQ(U::live_jobs(), 0u);
}

}  // namespace
}  // namespace batch_test
