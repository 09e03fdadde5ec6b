// Locks, synced writes, renames that refuse to replace, and the injectable clock.
#include "platform/orx_platform_clock.h"
#include "platform/orx_platform_fileops.h"

#include "core/orx_error.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace {

namespace pf = orx::platform;

TEST(FileOps, ALockExcludesAnotherHolderUntilReleasedAndItsFileStays) {
  orx_test::TempDir dir;
  const std::string path = dir.path(".lock");
  pf::FileLock a, b;
  EXPECT_EQ(a.try_lock(path), 0);
  EXPECT_EQ(b.try_lock(path), EWOULDBLOCK);
  a.release();
  EXPECT_EQ(b.try_lock(path), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(pf::FileLock().try_lock(dir.path("no/such/.lock")), ENOENT);
}

TEST(FileOps, WritesRenamesAndInjectedFaults) {
  orx_test::TempDir dir;
  const std::string a = dir.path("a"), b = dir.path("b");
  pf::write_new_synced(a, "one");
  EXPECT_THROW(pf::write_new_synced(a, "again"), orx::OSError);  // never over an existing file
  EXPECT_EQ(orx_test::read_all(a), "one");
  orx_test::write_all(b, "old");
  try {
    pf::rename_noreplace(a, b);
    FAIL() << "replaced";
  } catch (const orx::OSError& e) {
    EXPECT_EQ(e.error_number(), EEXIST);
    EXPECT_EQ(std::string(e.what()).rfind("[Errno 17] File exists: '", 0), 0u) << e.what();
  }
  EXPECT_EQ(orx_test::read_all(b), "old");
  pf::rename_replace(a, b);
  EXPECT_EQ(orx_test::read_all(b), "one");
  EXPECT_NO_THROW(pf::fsync_folder(dir.path()));

  for (const pf::FileOp step : {pf::FileOp::create, pf::FileOp::write, pf::FileOp::fsync}) {
    pf::set_file_faults_for_tests([&](pf::FileOp op, const std::string&) { return op == step ? ENOSPC : 0; });
    EXPECT_THROW(pf::write_new_synced(dir.path("c"), "x"), orx::OSError);
    EXPECT_FALSE(std::filesystem::exists(dir.path("c")));  // no partial file left
  }
  pf::set_file_faults_for_tests([](pf::FileOp op, const std::string&) { return op == pf::FileOp::lock ? EACCES : 0; });
  EXPECT_EQ(pf::FileLock().try_lock(dir.path(".l")), EACCES);
  pf::set_file_faults_for_tests({});
}

TEST(FileOps, DeadlinesFollowTheMonotonicClockAndSleepsCanBeInjected) {
  double now = 10;
  pf::set_monotonic_clock_for_tests([&] { return now; });
  pf::set_sleep_for_tests([&](double s) { now += s; });
  pf::set_wall_clock_for_tests([] { return 0.0; });  // a wall-clock jump moves nothing
  const pf::Deadline d(3.0);
  EXPECT_FALSE(d.passed());
  pf::sleep_seconds(3.0);
  EXPECT_FALSE(d.passed());
  pf::sleep_seconds(0.01);
  EXPECT_TRUE(d.passed());
  pf::set_wall_clock_for_tests({});
  pf::set_sleep_for_tests({});
  pf::set_monotonic_clock_for_tests({});
}

}  // namespace
