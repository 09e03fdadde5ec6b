// The project file: reads, the lock, the read-modify-write, creating, and the file format.
#include "ai_project/tests/aiproject_test_util.h"

#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_disk.h"
#include "platform/orx_platform_fileops.h"
#include "platform/orx_platform_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <stdexcept>

namespace {

using namespace orvex_aiproject;
using aiproject_test::FileStore;
using aiproject_test::J;
using aiproject_test::log_count;
using aiproject_test::stored_project;
namespace pf = orx::platform;
namespace fs = std::filesystem;

// A fake monotonic clock advanced by the waits the store makes, so lock waits run at once.
struct FakeTime {
  double now = 1000;
  std::vector<double> sleeps;
  FakeTime() {
    pf::set_monotonic_clock_for_tests([this] { return now; });
    pf::set_sleep_for_tests([this](double s) {
      sleeps.push_back(s);
      now += s;
    });
  }
  ~FakeTime() {
    pf::set_sleep_for_tests({});
    pf::set_monotonic_clock_for_tests({});
  }
  double slept() const { return std::accumulate(sleeps.begin(), sleeps.end(), 0.0); }
};

std::vector<std::string> tmp_files(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".tmp") out.push_back(e.path().string());
  return out;
}

class ProjectStore : public ::testing::Test {
 protected:
  FileStore store;
  std::string bytes() const { return orx_test::read_all(store.file()); }
};

TEST_F(ProjectStore, ReadsUpToTheCapAndTellsMissingCorruptAndTooLarge) {
  EXPECT_EQ(read_project(store.folder()).error, "missing");
  std::string text = orx::dumps(stored_project());
  text.append(static_cast<std::size_t>(JSON_MAX_BYTES) - text.size(), ' ');
  orx_test::write_all(store.file(), text);
  EXPECT_EQ(read_project(store.folder()).error, "");
  orx_test::write_all(store.file(), text + " ");
  const int unreadable = log_count("AI project unreadable");
  EXPECT_EQ(read_project(store.folder()).error, "too_large");
  struct Case {
    std::string text;
    bool logged;
  };
  for (const Case& c : {Case{"{not json", true}, Case{"{\"schema\": 2, \"id\": \"\xff\"}", true}, Case{"[1, 2]", false},
                        Case{R"({"schema": 0, "id": "0123456789abcdef0123456789abcdef"})", false},
                        Case{R"({"id": "0123456789abcdef0123456789abcdef"})", false}}) {
    const int before = log_count("AI project unreadable");
    orx_test::write_all(store.file(), c.text);
    const ProjectResult r = read_project(store.folder());
    EXPECT_FALSE(r.record);
    EXPECT_EQ(r.error, "corrupt") << c.text;
    EXPECT_EQ(log_count("AI project unreadable") - before, c.logged ? 1 : 0) << c.text;
  }
  EXPECT_GE(log_count("AI project unreadable"), unreadable + 2);
}

TEST_F(ProjectStore, AChangeThatReturnsFalseWritesNothingAnyOtherRaisesRev) {
  store.put(stored_project());
  const std::string before = bytes();
  ProjectResult r = update_project(store.folder(), [](Json& rec) {
    rec["name"] = "changed in memory";
    return false;
  });
  ASSERT_TRUE(r.record);
  EXPECT_EQ((*r.record)["name"], "changed in memory");
  EXPECT_EQ((*r.record)["rev"], 3);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(store.writes(), 0);

  r = update_project(store.folder(), [](Json&) { return true; });
  EXPECT_EQ(r.error, "");
  EXPECT_EQ((*r.record)["rev"], 4);
  EXPECT_EQ((*read_project(store.folder()).record)["rev"], 4);
  EXPECT_EQ(bytes(), json_file_text(for_disk(*r.record)));
  EXPECT_TRUE(tmp_files(store.folder()).empty());
}

TEST_F(ProjectStore, SpacesKeepTheirOrderThroughAWrite) {
  store.put(stored_project());
  update_project(store.folder(), [](Json& rec) {
    rec["spaces"] = J(R"({"ff000000": {"name": "B"}, "aa000000": {"name": "A"}, "cc000000": {"name": "C"}})");
    return true;
  });
  const Json disk = *store.get();
  EXPECT_EQ(disk["spaces"]["ff000000"]["pos"], 0);
  EXPECT_EQ(disk["spaces"]["aa000000"]["pos"], 1);
  EXPECT_EQ(disk["spaces"]["cc000000"]["pos"], 2);
  std::vector<std::string> order;
  const Json back = *read_project(store.folder()).record;
  for (const auto& [k, v] : back["spaces"].items()) order.push_back(k);
  EXPECT_EQ(order, (std::vector<std::string>{"ff000000", "aa000000", "cc000000"}));
}

TEST_F(ProjectStore, AChangeThatThrowsLeavesTheFileAndReleasesTheLock) {
  store.put(stored_project());
  const std::string before = bytes();
  EXPECT_THROW(update_project(store.folder(), [](Json& rec) -> bool {
                 rec["name"] = "x";
                 throw std::runtime_error("boom");
               }),
               std::runtime_error);
  EXPECT_EQ(bytes(), before);
  FakeTime t;
  EXPECT_EQ(update_project(store.folder(), [](Json&) { return true; }).error, "");
  EXPECT_TRUE(t.sleeps.empty());
}

TEST_F(ProjectStore, ALiveHolderMakesItBusyAfterThreeSecondsALeftoverLockFileIsTakenAtOnce) {
  store.put(stored_project());
  const std::string lock = store.folder() + "/.project.lock";
  {
    pf::FileLock holder;
    ASSERT_EQ(holder.try_lock(lock), 0);
    FakeTime t;
    const ProjectResult r = update_project(store.folder(), [](Json&) { return true; });
    EXPECT_EQ(r.error, "busy");
    EXPECT_FALSE(r.record);
    EXPECT_NEAR(t.slept(), 3.0, 0.06);
    for (double s : t.sleeps) EXPECT_DOUBLE_EQ(s, LOCK_POLL_S);
    EXPECT_TRUE(fs::exists(lock));
    EXPECT_EQ(store.writes(), 0);
  }
  // The holder is gone; its lock file stays, whatever its age (a fresh one and an old one).
  for (const time_t age : {0L, 3600L}) {
    const time_t then = ::time(nullptr) - age;
    const utimbuf times{then, then};
    ASSERT_EQ(::utime(lock.c_str(), &times), 0);
    FakeTime t;
    EXPECT_EQ(update_project(store.folder(), [](Json&) { return true; }).error, "");
    EXPECT_TRUE(t.sleeps.empty());
    EXPECT_TRUE(fs::exists(lock));  // never unlinked
  }
  // The lock is not re-entrant.
  FakeTime t;
  std::string inner;
  update_project(store.folder(), [&](Json&) {
    inner = update_project(store.folder(), [](Json&) { return true; }).error;
    return false;
  });
  EXPECT_EQ(inner, "busy");
}

TEST_F(ProjectStore, AMissingFolderIsBusyAtOnce) {
  FakeTime t;
  EXPECT_EQ(update_project(store.folder() + "/nowhere", [](Json&) { return true; }).error, "busy");
  EXPECT_TRUE(t.sleeps.empty());
}

TEST_F(ProjectStore, ARefusedRenameIsRetriedOnTheDoublingSchedule) {
  store.put(stored_project());
  const std::string before = bytes();
  for (const int refusals : {6, 7}) {
    int seen = 0;
    pf::set_file_faults_for_tests([&](pf::FileOp op, const std::string&) {
      return op == pf::FileOp::rename && seen++ < refusals ? EACCES : 0;
    });
    FakeTime t;
    const int logged = log_count("AI project not saved");
    const ProjectResult r = update_project(store.folder(), [](Json&) { return true; });
    pf::set_file_faults_for_tests({});
    const std::vector<double> schedule{0.02, 0.04, 0.08, 0.16, 0.32, 0.64};
    ASSERT_EQ(t.sleeps.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.sleeps[i], schedule[i], 1e-9);
    EXPECT_NEAR(t.slept(), 1.26, 1e-9);
    EXPECT_TRUE(tmp_files(store.folder()).empty());
    if (refusals == 7) {
      EXPECT_EQ(r.error, "write");
      EXPECT_EQ(log_count("AI project not saved") - logged, 1);
      EXPECT_EQ((*store.get())["rev"], 4);  // the earlier round's write, untouched
    } else {
      EXPECT_EQ(r.error, "");
      EXPECT_NE(bytes(), before);
    }
  }
}

TEST_F(ProjectStore, DiskFaultsAtEveryStepLeaveTheFileByteIdentical) {
  store.put(stored_project());
  const std::string before = bytes();
  for (const pf::FileOp step : {pf::FileOp::create, pf::FileOp::write, pf::FileOp::fsync, pf::FileOp::rename})
    for (const int err : {ENOSPC, EIO, EACCES, EROFS}) {
      pf::set_file_faults_for_tests([&](pf::FileOp op, const std::string&) { return op == step ? err : 0; });
      FakeTime t;
      const ProjectResult r = update_project(store.folder(), [](Json&) { return true; });
      pf::set_file_faults_for_tests({});
      EXPECT_EQ(r.error, "write") << static_cast<int>(step) << " " << err;
      EXPECT_EQ(bytes(), before);
      EXPECT_TRUE(tmp_files(store.folder()).empty());
    }
  pf::set_free_bytes_for_tests([](const std::string&) { return MIN_FREE_BYTES - 1; });
  EXPECT_EQ(update_project(store.folder(), [](Json&) { return true; }).error, "space");
  pf::set_free_bytes_for_tests([](const std::string&) { return -1LL; });  // unknown: go ahead
  EXPECT_EQ(update_project(store.folder(), [](Json&) { return true; }).error, "");
}

TEST_F(ProjectStore, ARecordThatWouldNotBeReadBackIsRefusedBeforeWriting) {
  store.put(stored_project());
  const std::string before = bytes();
  const int logged = log_count("AI project not saved");
  const ProjectResult r = update_project(store.folder(), [](Json& rec) {
    Json versions = Json::array();
    for (int v = 1; v <= 999; ++v)
      versions.push_back(Json{{"v", v}, {"file", "v" + std::to_string(v) + ".png"}, {"prompt", std::string(3999, 'p')}});
    for (const char* cam : {"aaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbb", "cccccccccccccccc"})
      rec["cameras"][cam] = Json{{"name", cam}, {"versions", versions}};
    return true;
  });
  EXPECT_EQ(r.error, "too_large");
  EXPECT_FALSE(r.record);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(log_count("AI project not saved") - logged, 1);
  EXPECT_EQ((*read_project(store.folder()).record)["rev"], 3);
}

TEST_F(ProjectStore, AProjectOfANewerVersionReadsButIsNeverWritten) {
  store.put(stored_project(Json{{"schema", 3}, {"made_later", 1}}));
  const std::string before = bytes();
  const ProjectResult read = read_project(store.folder());
  ASSERT_TRUE(read.record);
  EXPECT_EQ((*read.record)["schema"], 2);
  bool called = false;
  const ProjectResult r = update_project(store.folder(), [&](Json&) { return called = true; });
  EXPECT_EQ(r.error, "newer");
  EXPECT_FALSE(r.record);
  EXPECT_FALSE(called);
  EXPECT_EQ(bytes(), before);
}

TEST_F(ProjectStore, FilesAreWrittenAsPythonWritesThem) {
  for (const char* name : {"golden_project.json", "golden_registry.json"}) {
    const std::string golden = orx_test::read_all(orx_test::source_path(std::string("ai_project/tests/data/") + name));
    EXPECT_EQ(json_file_text(orx::loads(golden)), golden) << name;
  }
}

class Create : public ProjectStore {
 protected:
  Create() {
    pf::set_env_for_tests([this](const std::string& n) -> std::optional<std::string> {
      if (n == "LOCALAPPDATA") return home.path();
      return std::nullopt;
    });
  }
  ~Create() override { pf::set_env_for_tests({}); }
  orx_test::TempDir home{"home"};
};

TEST_F(Create, MakesRevOneRegistersAndNeverOverwrites) {
  const std::string folder = store.folder() + "/Villa_AI";
  const ProjectResult r = create_project(folder, "  Villa   Đà Lạt ");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ((*r.record)["rev"], 1);
  EXPECT_EQ((*r.record)["name"], "Villa Đà Lạt");
  const std::string id = (*r.record)["id"].get<std::string>();
  EXPECT_EQ(registry_get(id), folder);
  EXPECT_EQ((*read_project(folder).record)["id"], id);

  const std::string before = orx_test::read_all(folder + "/project.json");
  const ProjectResult again = create_project(folder, "Other");
  EXPECT_EQ(again.error, "exists");
  EXPECT_EQ((*again.record)["id"], id);
  orx_test::write_all(folder + "/project.json", "{broken");
  EXPECT_EQ(create_project(folder, "Other").error, "corrupt");
  EXPECT_EQ(orx_test::read_all(folder + "/project.json"), "{broken");
  (void)before;

  EXPECT_EQ(create_project("//server/share/P_AI", "x").error, "network");
  EXPECT_FALSE(fs::exists("//server/share/P_AI"));
}

TEST_F(Create, ACreatorLosingTheRaceGetsTheWinnersProject) {
  const std::string folder = store.folder() + "/Race_AI";
  std::string winner;
  pf::set_file_faults_for_tests([&](pf::FileOp op, const std::string& path) {
    if (op == pf::FileOp::rename && path.ends_with("/project.json") && winner.empty()) {
      // Another process publishes its project between our check and our rename.
      Json other = stored_project();
      winner = other["id"].get<std::string>();
      orx_test::write_all(path, orx::dumps(other));
    }
    return 0;
  });
  const ProjectResult r = create_project(folder, "Mine");
  pf::set_file_faults_for_tests({});
  EXPECT_EQ(r.error, "exists");
  ASSERT_TRUE(r.record);
  EXPECT_EQ((*r.record)["id"], winner);
  EXPECT_TRUE(tmp_files(folder).empty());
}

TEST(AiProjectPaths, DefaultFolderAndRelativeFolder) {
  EXPECT_EQ(default_folder(""), "");
  EXPECT_EQ(default_folder("/jobs/Villa.max"), "/jobs/Villa_AI");
  EXPECT_EQ(default_folder("/jobs/con.max"), "/jobs/project_AI");
  EXPECT_EQ(default_folder("/jobs/a.b.max"), "/jobs/a.b_AI");
  EXPECT_EQ(rel_for("/jobs/Villa.max", "/jobs/AI/Villa"), "AI\\Villa");
  EXPECT_EQ(rel_for("/jobs/Villa.max", "/jobs"), "");
  EXPECT_EQ(rel_for("/jobs/Villa.max", "/other/AI"), "");
  EXPECT_EQ(rel_for("/jobs/Villa.max", "/jobs/" + std::string(121, 'a')), "");
  EXPECT_EQ(rel_for("", "/jobs/AI"), "");
  pf::set_os_profile_for_tests(pf::OsProfile::windows);
  EXPECT_EQ(default_folder("D:\\Jobs\\Villa.max"), "D:\\Jobs\\Villa_AI");
  EXPECT_EQ(rel_for("D:\\Jobs\\Villa.max", "D:\\Jobs\\AI\\Villa"), "ai\\villa");
  pf::set_os_profile_for_tests(std::nullopt);
}

}  // namespace
