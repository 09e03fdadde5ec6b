// Small fakes of the AI parts the centre column reaches through its links (the hub, the prompt
// panel, the set board and its window, the comments box, the edit mode), and a host-less main
// dialog with them plugged in. Each fake records what the centre asked of it.
#pragma once

#include "main_fixture.h"

#include "dialog/orvex_center_links.h"
#include "foundation/orvex_log.h"
#include "testsupport/test_files.h"

#include <QImage>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace main_test {

using orvex_center_links::CenterHub;
using orx::Json;

class FakeHub : public CenterHub {
 public:
  std::string folder() const override { return folder_; }
  const Json& data() const override { return data_; }
  bool has_project() const override { return project; }
  std::optional<Json> camera_of(const std::string& cam_id) override {
    for (const auto& [h, id] : ids)
      if (id == cam_id) return Json{{"handle", h}};
    return std::nullopt;
  }
  std::string id_of(Handle handle) override {
    auto it = ids.find(handle);
    return it == ids.end() ? std::string() : it->second;
  }
  std::optional<Json> _pick_camera(const std::string& cam_id) override {
    if (log) log->push_back("pick " + cam_id);
    return camera_of(cam_id);
  }
  void select_version(long long) override {}
  std::optional<orvex_center_links::CardState> card_state(const std::string&, const Json&) override { return std::nullopt; }
  bool is_sample(const std::string& cam_id) override { return cam_id.rfind("sample", 0) == 0; }
  Json set_all() override {
    if (fail_sets) throw orx::RuntimeError("sets unreadable\nsecond line");
    return sets;
  }
  Json set_codes() override { return Json::object(); }
  std::pair<std::string, Json> set_role(const std::string&) override { return {"", Json::object()}; }
  std::string edit_mask_path(const std::string& cam_id, long long v) override {
    if (fail_mask) throw orx::RuntimeError("mask unreadable");
    auto it = masks.find(cam_id + "/" + std::to_string(v));
    return it == masks.end() ? std::string() : it->second;
  }

  std::string folder_;
  Json data_ = Json::object();
  bool project = true, fail_sets = false, fail_mask = false;
  std::map<Handle, std::string> ids;
  Json sets = Json::array();
  std::map<std::string, std::string> masks;
  std::vector<std::string>* log = nullptr;  // where picks are recorded
};

class FakePrompt : public orvex_center_links::CenterPrompt {
 public:
  std::optional<Handle> _handle() override { return shows; }
  void show_camera(const std::optional<Json>& cam) override { calls.push_back("show " + (cam ? cam->dump() : "none")); }
  std::string append_extra(const std::string& text) override {
    calls.push_back("append " + text);
    return "added";
  }
  void set_focus_set(const std::string& sid) override { calls.push_back("focus " + sid); }
  std::optional<Handle> shows;
  std::vector<std::string>& calls;
  explicit FakePrompt(std::vector<std::string>& log) : calls(log) {}
};

// Everything the fakes were asked, in order, across all of them.
struct Record {
  std::vector<std::string> calls;
  void add(std::string s) { calls.push_back(std::move(s)); }
  long count(const std::string& prefix) const {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
};

class FakeBoard : public orvex_center_links::SetBoard {
 public:
  FakeBoard(Record& r, QWidget* parent) : SetBoard(parent), rec(r) {}
  void sync(CenterHub* hub, const std::string& sel) override { rec.add(std::string("board sync ") + (hub ? "hub " : "none ") + sel); }
  void set_away(bool on) override { rec.add(on ? "board away" : "board back"); }
  void retranslate() override {}
  Record& rec;
};

class FakeWindow : public orvex_center_links::SetBoardWindow {
 public:
  FakeWindow(Record& r, QWidget* parent) : SetBoardWindow(parent), rec(r) { setWindowFlag(Qt::Window); }
  void sync(CenterHub* hub, const std::string& sel) override { rec.add(std::string("window sync ") + (hub ? "hub " : "none ") + sel); }
  void fit_screen() override { rec.add("window fit"); }
  void retranslate() override {}
  Record& rec;

 protected:
  void closeEvent(QCloseEvent* e) override {
    SetBoardWindow::closeEvent(e);
    Q_EMIT closed();
  }
};

class FakeComments : public orvex_center_links::CommentsBox {
 public:
  FakeComments(Record& r, std::function<std::string(const std::string&)> send_fn) : rec(r), send(std::move(send_fn)) {}
  void set_target(CenterHub* hub, const std::string& cam_id, long long v) override {
    rec.add("comments target " + cam_id + " " + std::to_string(v));
  }
  void flush() override { rec.add("comments flush"); }
  void focus_fixes() override { rec.add("comments focus"); }
  void retranslate() override {}
  void set_edit(std::function<bool(const std::string&)> fn) override { edit = std::move(fn); }
  Record& rec;
  std::function<std::string(const std::string&)> send;
  std::function<bool(const std::string&)> edit;
};

inline std::string log_text() {
  std::ifstream in(orvex_log::get_log_file(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A host-less main dialog with the fake AI parts registered before it is built.
class CentreFakesTest : public MainDialogTest {
 protected:
  void SetUp() override {
    hub.folder_ = dir.path();
    hub.ids = {{1001, "c1"}, {1002, "c2"}};
    hub.log = &rec.calls;
    orvex_center_links::provide_parts(parts());
    MainDialogTest::SetUp();
    log_from = log_text().size();
  }
  void TearDown() override {
    MainDialogTest::TearDown();
    orvex_center_links::provide_parts({});
    orvex_center_links::provide(orvex_center_links::CenterLinks{});
  }
  // The parts the test plugs in; a test may change them before SetUp.
  virtual orvex_center_links::CenterParts parts() {
    orvex_center_links::CenterParts p;
    p.make_board = [this](orvex_host::LegacyWidgetView& host, bool big) {
      rec.add(big ? "make big board" : "make board");
      return new FakeBoard(rec, host.dialog_widget());
    };
    p.make_board_window = [this](orvex_host::LegacyWidgetView& host) {
      rec.add("make window");
      return new FakeWindow(rec, host.dialog_widget());
    };
    p.make_comments = [this](std::function<std::string(const std::string&)> send) {
      rec.add("make comments");
      comments = new FakeComments(rec, std::move(send));
      return comments.data();
    };
    p.card_set_drop = [this](orvex_host::LegacyWidgetView&, const Json& cam, const std::string& sid) {
      if (fail_drop) throw orx::RuntimeError("drop refused");
      rec.add("drop " + cam.value("name", std::string()) + " on " + sid);
    };
    return p;
  }
  // The fake hub (and prompt panel) as the dialog's.
  void plug_hub() {
    orvex_center_links::provide(orvex_center_links::CenterLinks{
        .hub = [this](QObject&) -> CenterHub* { return &hub; },
        .prompt = [this](QObject&) -> orvex_center_links::CenterPrompt* { return no_prompt ? nullptr : &prompt; },
    });
    if (!d->ai_hub) d->ai_hub = new QObject(d.get());
    if (!d->ai_prompt) d->ai_prompt = new PromptObject(d.get());
  }
  // A stand-in for the prompt panel object; the links give its interface.
  class PromptObject : public orvex_layout::AiPromptPanelLink {
   public:
    using AiPromptPanelLink::AiPromptPanelLink;
    orvex_widgets::CollapsibleSection* build_section() override { return nullptr; }
  };
  // Versions of an AI camera, each with an image file; `current` anchors the camera's current one.
  void give_versions(const std::string& id, const std::vector<long long>& numbers, long long current = 0) {
    Json list = Json::array();
    std::filesystem::create_directories(dir.path("cameras/" + id));
    for (long long v : numbers) {
      const std::string file = "v" + std::to_string(v) + ".png";
      list.push_back({{"v", v}, {"file", file}});
      QImage image(40, 30, QImage::Format_RGB32);
      image.fill(Qt::darkCyan);
      image.save(QString::fromStdString(dir.path("cameras/" + id + "/" + file)));
    }
    hub.data_["cameras"][id] = {{"folder", id}, {"versions", list}};
    if (current) hub.data_["cameras"][id]["anchor"] = current;
  }
  void centre_on(std::optional<Handle> handle) {
    d->_note_handle_set = true;
    d->_note_handle = handle;
  }
  std::vector<std::string> new_log_lines() const {
    const std::string text = log_text();
    std::vector<std::string> lines;
    std::istringstream in(text.size() > log_from ? text.substr(log_from) : std::string());
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  Record rec;
  FakeHub hub;
  FakePrompt prompt{rec.calls};
  QPointer<FakeComments> comments;
  bool fail_drop = false, no_prompt = false;
  orx_test::TempDir dir;
  std::size_t log_from = 0;
};

}  // namespace main_test
