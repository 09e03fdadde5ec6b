// The update controller over scripted updater jobs: its state and the two panel texts, check
// and download starts, results taken in on the tick, and the warnings it defers or shows once.
#include "controllers_batch_fixture.h"

#include "updater/orvex_updater.h"

#include <QDesktopServices>
#include <QUrl>

namespace batch_test {
namespace {

using orvex_updater::Job;

// Takes the addresses the dialog would open in the browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QString> urls;
  Q_INVOKABLE void open(const QUrl& url) { urls.push_back(url.toString()); }
};

class Update : public BatchRun {
 protected:
  void SetUp() override {
    BatchRun::SetUp();
    up.installed_version = [this] { return installed; };
    up.install_root = [this] { return root_dir; };
    up.staged_version = [this] { return staged; };
    up.stuck_staged = [this] {
      std::string out = stuck;
      stuck.clear();  // at most once per run of the host
      return out;
    };
    up.start_job = [this](const std::string& kind) {
      auto job = std::make_shared<Job>(kind, [] { return Json::object(); });
      jobs.push_back(job);
      return job;
    };
    up.download_page = [] { return std::string("https://example.test/camera/"); };
    set_updater_services_for_tests(up);
  }
  void TearDown() override {
    set_updater_services_for_tests({});
    BatchRun::TearDown();
  }
  // Finishes the last started job with `result` (the worker's writes, then `done`).
  void finish(Json result) {
    jobs.back()->result = std::move(result);
    jobs.back()->done.store(true, std::memory_order_release);
  }
  std::string panel() { return d->opt<QLabel>("lbl_upd_state")->text().toStdString(); }

  UpdaterServices up;
  std::string installed = "1.4.0", root_dir = "/opt/orvex", staged, stuck;
  std::vector<std::shared_ptr<Job>> jobs;
  UpdateController ctl{nullptr};
};

TEST(UpdateDescribe, StateAndNotesTexts) {
  orvex_i18n::set_lang("en");
  struct Case {
    Json info;
    const char* line;
    const char* notes;
  } cases[] = {
      {{{"installed", false}, {"current", "1.0"}, {"busy", true}}, "1.0 · running from source (DEV), no automatic updates",
       ""},
      {{{"installed", true}, {"busy", true}, {"job", "download"}}, "Downloading the update…", ""},
      {{{"installed", true}, {"busy", true}}, "Checking for updates…", ""},
      {{{"installed", true}, {"state", "staged"}, {"latest", "2.0"}},
       "2.0 downloaded · installs when 3ds Max starts again", ""},
      {{{"installed", true}, {"state", "available"}, {"latest", "2.0"}, {"full_install", true}, {"notes_en", "N"}},
       "Version 2.0 needs the full installer from velmar.vn", "N"},
      {{{"installed", true}, {"state", "available"}, {"latest", "2.0"}, {"current", "1.0"}, {"notes", "vi"}},
       "Version 2.0 is available (you have 1.0)", ""},
      {{{"installed", true}, {"state", "latest"}, {"current", "1.0"}, {"notes_en", "N"}}, "1.0 · up to date", ""},
      {{{"installed", true}, {"state", "error"}, {"error", "offline"}},
       "Could not reach the update server. Check the connection and try again.", ""},
      {{{"installed", true}, {"state", "error"}, {"error", "weird"}},
       "Could not read the update information. Try again later.", ""},
      {{{"installed", true}, {"state", "idle"}, {"current", "1.0"}}, "1.0", ""},
  };
  for (const auto& c : cases) {
    const auto [line, notes] = UpdateController::describe(c.info);
    EXPECT_EQ(line.toStdString(), c.line) << c.info.dump();
    EXPECT_EQ(notes.toStdString(), c.notes) << c.info.dump();
  }
  EXPECT_NE(UpdateController::describe({{"state", "error"}, {"error", "signature"}}).first.indexOf("verified"), -1);
}

TEST_F(Update, CheckFindsAnUpdateAndDownloadStagesIt) {
  auto* auto_check = d->opt<QAbstractButton>("chk_update_auto");
  auto_check->setChecked(false);
  EXPECT_FALSE(ctl.start_check(*d));  // automatic checks off
  EXPECT_TRUE(ctl.handle_check(*d));
  EXPECT_EQ(panel(), "Checking for updates…");
  EXPECT_FALSE(ctl.handle_check(*d));  // one job at a time
  EXPECT_FALSE(ctl.poll(*d));          // not done yet
  finish({{"ok", true}, {"state", "available"}, {"latest", "2.0"}, {"notes_en", "Fixes"}});
  EXPECT_TRUE(ctl.poll(*d));
  EXPECT_EQ(ctl._info, (Json{{"state", "available"}, {"latest", "2.0"}, {"notes_en", "Fixes"}}));
  EXPECT_EQ(panel(), "Version 2.0 is available (you have 1.4.0)");
  EXPECT_EQ(d->opt<QLabel>("lbl_upd_notes")->text(), "Fixes");

  EXPECT_TRUE(ctl.handle_download(*d));
  EXPECT_EQ(jobs.back()->name, "download");
  EXPECT_EQ(panel(), "Downloading the update…");
  staged = "2.0";
  finish({{"ok", true}, {"state", "staged"}, {"latest", "2.0"}});
  EXPECT_TRUE(ctl.poll(*d));
  EXPECT_EQ(panel(), "2.0 downloaded · installs when 3ds Max starts again");
  auto_check->setChecked(true);
  EXPECT_FALSE(ctl.start_check(*d));  // skipped while an update waits for the restart
  EXPECT_TRUE(ctl.handle_check(*d));  // a manual check still runs
  finish({{"ok", true}, {"state", "available"}, {"latest", "2.1"}});
  ctl.poll(*d);
  EXPECT_EQ(ctl.state()["state"], "available");  // newer than the staged one
}

TEST_F(Update, FailedChecksAndDownloads) {
  d->opt<QAbstractButton>("chk_update_auto")->setChecked(true);
  ctl.start_check(*d);
  finish({{"ok", false}, {"error", "offline"}});
  ctl.poll(*d);
  EXPECT_EQ(panel(), "1.4.0");  // an automatic check fails quietly
  ctl.handle_check(*d);
  finish({{"ok", false}, {"error", "signature"}});
  ctl.poll(*d);
  EXPECT_NE(panel().find("could not be verified"), std::string::npos);

  auto answers = answer_modals();
  ctl._info = {{"state", "available"}, {"latest", "2.0"}};
  EXPECT_TRUE(ctl.handle_download(*d));
  finish({{"ok", false}});
  d->_batch_ui_locked = true;
  EXPECT_TRUE(ctl.poll(*d));
  EXPECT_EQ(ctl._deferred_error, "download");
  EXPECT_FALSE(ctl.poll(*d));
  EXPECT_TRUE(modals.empty());  // waits for the batch
  d->_batch_ui_locked = false;
  ctl.poll(*d);
  ctl.poll(*d);
  EXPECT_EQ(modals, (std::vector<std::string>{
                        "Updates | The update could not be downloaded (code: download). Your current version was not "
                        "changed."}));
}

TEST_F(Update, FullInstallerAndDevelopmentCopy) {
  auto answers = answer_modals();
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("https", &catcher, "open");
  ctl._info = {{"state", "available"}, {"latest", "2.0"}, {"full_install", true}};
  EXPECT_FALSE(ctl.handle_download(*d));
  ctl._info["full_url"] = "https://example.test/full.exe";
  EXPECT_FALSE(ctl.handle_download(*d));
  QDesktopServices::unsetUrlHandler("https");
  EXPECT_EQ(catcher.urls, (std::vector<QString>{"https://example.test/camera/", "https://example.test/full.exe"}));
  EXPECT_TRUE(jobs.empty());
  root_dir.clear();
  ctl._info = {{"state", "available"}, {"latest", "2.0"}};
  EXPECT_FALSE(ctl.handle_download(*d));
  EXPECT_TRUE(jobs.empty());
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0], "Updates | 1.4.0 · running from source (DEV), no automatic updates");
}

TEST_F(Update, StuckUpdateWarnsOnce) {
  auto answers = answer_modals();
  stuck = "2.0";
  EXPECT_TRUE(ctl.warn_stuck_update(*d));
  EXPECT_FALSE(ctl.warn_stuck_update(*d));
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_NE(modals[0].find("Version 2.0 is ready but could not be installed"), std::string::npos);
  EXPECT_NE(modals[0].find("You are still running 1.4.0."), std::string::npos);
}

TEST_F(Update, IdleStateShowsTheInstalledVersion) {
  const Json info = ctl.refresh(*d);
  EXPECT_EQ(info["state"], "idle");
  EXPECT_EQ(info["busy"], false);
  EXPECT_EQ(panel(), "1.4.0");
}

}  // namespace
}  // namespace batch_test

#include "controllers_update_test.moc"
