// Several processes, and processes killed mid-write, against one project and one registry.
#include "ai_project/tests/aiproject_test_util.h"

#include "platform/orx_platform_folders.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <vector>

namespace {

using namespace orvex_aiproject;
using aiproject_test::stored_project;
namespace pf = orx::platform;

// Runs `body` in `n` child processes; their exit codes.
template <class F>
std::vector<int> in_processes(int n, F body) {
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body(i));
    pids.push_back(pid);
  }
  std::vector<int> codes;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

TEST(ProjectStoreCampaign, ConcurrentWritersNeverOverlapOrLoseAnUpdate) {
  aiproject_test::FileStore store;
  store.put(stored_project(Json{{"rev", 1}}));
  constexpr int kProcs = 8, kEach = 60;
  const std::string marker = store.folder() + "/inside";
  const std::vector<int> ok = in_processes(kProcs, [&](int) {
    int done = 0;
    for (int i = 0; i < kEach; ++i) {
      const ProjectResult r = update_project(store.folder(), [&](Json& rec) {
        // A second writer inside at the same time would find the marker.
        if (::access(marker.c_str(), F_OK) == 0) ::_exit(200);
        orx_test::write_all(marker, "x");
        rec["note"] = i;
        ::unlink(marker.c_str());
        return true;
      });
      if (r.error.empty()) ++done;
    }
    return done;
  });
  int successes = 0;
  for (int n : ok) {
    ASSERT_GE(n, 0);
    ASSERT_LE(n, kEach) << "two writers were inside at once";
    successes += n;
  }
  EXPECT_EQ((*read_project(store.folder()).record)["rev"].get<long long>() - 1, successes);
  EXPECT_GT(successes, kProcs * kEach / 2);  // a writer may starve past 3 s and answer "busy"
}

TEST(ProjectStoreCampaign, AWriterKilledAnywhereLeavesAReadableFile) {
  aiproject_test::FileStore store;
  store.put(stored_project(Json{{"rev", 1}}));
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const long long k = (*read_project(store.folder()).record)["rev"].get<long long>();
    const pid_t pid = ::fork();
    if (pid == 0) {
      update_project(store.folder(), [](Json& rec) {
        rec["cameras"]["aaaaaaaaaaaaaaaa"] = Json{{"name", std::string(20000, 'n')}};
        return true;
      });
      ::_exit(0);
    }
    ::usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const ProjectResult r = read_project(store.folder());
    ASSERT_TRUE(r.record) << round << " " << r.error;
    const long long rev = (*r.record)["rev"].get<long long>();
    ASSERT_TRUE(rev == k || rev == k + 1) << round;
  }
  // The kernel dropped every killed holder's lock: the next update goes ahead at once.
  EXPECT_EQ(update_project(store.folder(), [](Json&) { return true; }).error, "");
}

TEST(ProjectStoreCampaign, ConcurrentRegistryWritersKeepEveryId) {
  orx_test::TempDir home("home");
  const std::string base = home.path();
  pf::set_env_for_tests([&](const std::string& n) -> std::optional<std::string> {
    if (n == "LOCALAPPDATA") return base;
    return std::nullopt;
  });
  constexpr int kProcs = 8, kEach = 200;  // 1,600 ids
  auto id_of = [](int p, int i) {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016x%016x", p + 1, i + 1);
    return std::string(buf);
  };
  // A put that waited out its 3 s deadline (a loaded machine running other campaigns beside this
  // one) answers false and writes nothing; it is tried again, a few times at most. What must
  // hold is that no answered put is ever lost.
  const std::vector<int> ok = in_processes(kProcs, [&](int p) {
    int done = 0;
    for (int i = 0; i < kEach; ++i) {
      bool put = false;
      for (int attempt = 0; attempt < 5 && !put; ++attempt) put = registry_put(id_of(p, i), "/p/" + std::to_string(p));
      done += put ? 1 : 0;
    }
    return done;
  });
  for (int n : ok) EXPECT_EQ(n, kEach);
  const Json projects = _registry_read();
  int found = 0;
  for (int p = 0; p < kProcs; ++p)
    for (int i = 0; i < kEach; ++i) found += projects.contains(id_of(p, i)) ? 1 : 0;
  EXPECT_EQ(found, kProcs * kEach);
  pf::set_env_for_tests({});
}

}  // namespace
