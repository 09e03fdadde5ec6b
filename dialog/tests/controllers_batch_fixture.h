// A dialog for the batch controller's runs: the test view dialog with the run needs recorded,
// scripted batch services, a monotonic clock the test moves, deferred steps held until the
// test runs them, and every modal window recorded (title and text) and answered.
#pragma once

#include "dialog/orvex_controllers.h"
#include "dialog/testsupport/test_view_dialog.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orx_modal.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace batch_test {

using namespace orvex_controllers;
using orx::Json;
namespace fs = std::filesystem;

class RunDialog : public dialog_test::TestViewDialog {
 public:
  using TestViewDialog::TestViewDialog;
  bool _ensure_preview_restored() override {
    events.push_back("ensure_restored");
    return restored;
  }
  void close_dialog() override { events.push_back("close"); }
  void _focus_output_section() override { events.push_back("focus_output"); }
  // A status line that fails once its text starts with `throw_on`.
  void show_status(const QString& text) override {
    if (!throw_on.isEmpty() && text.startsWith(throw_on)) throw orx::RuntimeError("status line gone");
    TestViewDialog::show_status(text);
  }
  bool restored = true;
  QString throw_on;
  std::vector<std::string> events;
};

class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    orvex_i18n::set_lang("en");
    orvex_data::set_ui_scale_for_tests(1.0);
    orx::platform::set_monotonic_clock_for_tests([this] { return mono; });
    set_scheduler_for_tests([this](int ms, Deferred fn) { deferred.push_back({ms, std::move(fn)}); });
    root = fs::temp_directory_path() / ("orx_batch_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    d = std::make_unique<RunDialog>();
    d->_all_cameras = {Json{{"handle", 1}, {"name", "Cam A"}}, Json{{"handle", 2}, {"name", "Cam B"}}};
    svc.is_running = [this] { return running; };
    svc.cancel = [this] { ++cancels; };
    svc.preflight = [this](const std::string&, const std::string&, bool) { return preflight_issues; };
    svc.render = [](const std::string&, const std::string&, bool, BatchProgress) { return Json::object(); };
    svc.capture = [](const std::string&, const std::string&, bool, BatchProgress) { return Json::object(); };
    svc.test_render = [](Handle, const std::string&) { return Json::object(); };
    svc.test_render_stop = [this] { return stop_answer; };
    svc.detect_renderer = [this] { return renderer; };
    svc.output_conflicts = [this](const std::string&, const std::string&, bool) { return conflicts; };
    svc.set_default_resolution = [this](const Json& size) {
      default_sizes.push_back(size);
      return size;
    };
    svc.default_resolution_note = [this] { return note; };
    svc.test_render_key = [](Handle h) { return std::optional<std::string>("key" + std::to_string(h)); };
    svc.esc_render_run = [this](bool on) { esc.push_back(on); };
    svc.is_blank = [this](const std::string&) { return blank; };
    svc.exposure_stats = [](const std::string&) { return Json{{"median", 0.5}}; };
    svc.exposure_watch = [] {};
    apply();
  }
  void TearDown() override {
    set_batch_services_for_tests({});
    set_scheduler_for_tests({});
    orx::platform::set_monotonic_clock_for_tests({});
    fs::remove_all(root);
  }
  void apply() { set_batch_services_for_tests(svc); }

  // Runs the deferred steps of `ms` or less that are due now, in order.
  void run_deferred(int up_to_ms) {
    auto steps = std::move(deferred);
    deferred.clear();
    for (auto& [ms, fn] : steps)
      if (ms <= up_to_ms) fn();
      else deferred.push_back({ms, std::move(fn)});
  }

  // Records each modal window as "title | text" and answers it with `reply` (a button text,
  // or empty: close it).
  std::unique_ptr<orx_modal::ScopedAnswers> answer_modals(std::vector<QString> replies = {}) {
    auto answers = std::make_unique<orx_modal::ScopedAnswers>();
    for (int i = 0; i < 8; ++i) {
      const QString reply = i < static_cast<int>(replies.size()) ? replies[i] : QString();
      answers->add([this, reply](QWidget& modal) {
        QString text;
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) text = box->text();
        if (auto* edit = modal.findChild<QPlainTextEdit*>()) text = edit->toPlainText();
        modals.push_back((modal.windowTitle() + " | " + text).toStdString());
        if (reply.isEmpty() || !orx_modal::click_button(modal, reply)) modal.close();
      });
    }
    return answers;
  }

  std::string button_text(const char* name) { return d->opt<QAbstractButton>(name)->text().toStdString(); }
  bool button_enabled(const char* name) { return d->opt<QAbstractButton>(name)->isEnabled(); }
  std::string status() { return d->opt<QLabel>("status_lbl")->text().toStdString(); }

  std::unique_ptr<RunDialog> d;
  BatchController ctl;
  BatchServices svc;
  fs::path root;
  double mono = 1000.0;
  bool running = false;
  int cancels = 0;
  bool blank = false;
  std::string stop_answer = "flag";
  std::string renderer = "standard";
  Json preflight_issues = Json::array();
  Json conflicts = Json::array();
  Json note = nullptr;
  std::vector<Json> default_sizes;
  std::vector<bool> esc;
  std::vector<std::pair<int, Deferred>> deferred;
  std::vector<std::string> modals;
};

}  // namespace batch_test
