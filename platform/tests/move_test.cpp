// No-replace moves on one file system and across one (forced), and the /proc question
// whether a program lives in a folder.
#include "platform/orx_platform_fileops.h"
#include "platform/orx_platform_move.h"

#include "core/orx_error.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace P = orx::platform;

namespace {

int errno_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const orx::OSError& e) {
    return e.error_number();
  }
  return 0;
}

class Move : public ::testing::Test {
 protected:
  orx_test::TempDir dir_{"move"};
  std::string p(const std::string& n) const { return dir_.path(n); }
  // A tree: a file (0640), a nested folder, and a link to a canary outside it.
  void tree(const std::string& root) {
    fs::create_directories(root + "/sub");
    orx_test::write_all(root + "/a.txt", "a");
    ::chmod((root + "/a.txt").c_str(), 0640);
    orx_test::write_all(root + "/sub/b.txt", "bb");
    orx_test::write_all(p("canary.txt"), "keep");
    fs::create_symlink(p("canary.txt"), root + "/sub/link");
  }
  void TearDown() override { P::set_file_faults_for_tests({}); }
};

TEST_F(Move, NeverReplacesOnOneFileSystem) {
  orx_test::write_all(p("a"), "1");
  orx_test::write_all(p("b"), "2");
  fs::create_directory(p("empty"));
  EXPECT_EQ(errno_of([&] { P::move_noreplace(p("a"), p("b")); }), EEXIST);
  EXPECT_EQ(errno_of([&] { P::move_noreplace(p("a"), p("empty")); }), EEXIST);
  EXPECT_EQ(orx_test::read_all(p("b")), "2");
  P::move_noreplace(p("a"), p("c"));
  EXPECT_EQ(orx_test::read_all(p("c")), "1");
  EXPECT_FALSE(fs::exists(p("a")));
}

TEST_F(Move, AcrossFileSystemsCopiesWithoutFollowingLinks) {
  P::set_file_faults_for_tests([](P::FileOp op, const std::string&) { return op == P::FileOp::rename ? EXDEV : 0; });
  tree(p("src"));
  P::move_noreplace(p("src"), p("dst"));
  EXPECT_FALSE(fs::exists(p("src")));
  EXPECT_EQ(orx_test::read_all(p("dst/a.txt")), "a");
  EXPECT_EQ(orx_test::read_all(p("dst/sub/b.txt")), "bb");
  EXPECT_EQ(fs::status(p("dst/a.txt")).permissions() & fs::perms::all, fs::perms(0640));
  ASSERT_TRUE(fs::is_symlink(p("dst/sub/link")));
  EXPECT_EQ(fs::read_symlink(p("dst/sub/link")), p("canary.txt"));
  EXPECT_EQ(orx_test::read_all(p("canary.txt")), "keep");

  // A target that exists, and a tree holding a FIFO: nothing moves, nothing is left behind.
  orx_test::write_all(p("one"), "1");
  EXPECT_EQ(errno_of([&] { P::move_noreplace(p("one"), p("dst")); }), EEXIST);
  ASSERT_EQ(::mkfifo(p("dst/sub/pipe").c_str(), 0600), 0);
  EXPECT_EQ(errno_of([&] { P::move_noreplace(p("dst"), p("again")); }), EPERM);
  EXPECT_FALSE(fs::exists(p("again")));
  EXPECT_EQ(orx_test::read_all(p("dst/sub/b.txt")), "bb");
  EXPECT_EQ(orx_test::read_all(p("one")), "1");
}

TEST_F(Move, FolderInUseByARunningProgram) {
  fs::create_directories(p("app/run"));
  fs::create_directories(p("other"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(p("app/run").c_str()) != 0) ::_exit(1);
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(1);
  }
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {  // the child's chdir may not have happened yet
    seen = P::folder_in_use(p("app"));
    if (!seen) ::usleep(10000);
  }
  EXPECT_TRUE(seen);
  EXPECT_TRUE(P::system_file_mover().in_use(p("app/run")));
  EXPECT_FALSE(P::folder_in_use(p("other")));
  EXPECT_FALSE(P::folder_in_use(p("ap")));  // a name that merely starts the same
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(P::folder_in_use(p("app")));
}

TEST_F(Move, FakeFailsAtTheChosenMoveAndAnswersFromItsList) {
  P::FakeFileMover fake;
  fake.fail_at = 2;
  fake.busy = {p("v/1.0.0")};
  for (const char* n : {"a", "b", "c"}) orx_test::write_all(p(n), n);
  fake.move(p("a"), p("a2"));
  EXPECT_EQ(errno_of([&] { fake.move(p("b"), p("b2")); }), EACCES);
  fake.move(p("c"), p("c2"));
  EXPECT_TRUE(fs::exists(p("a2")) && fs::exists(p("b")) && fs::exists(p("c2")));
  EXPECT_EQ(fake.moves.size(), 3u);
  EXPECT_TRUE(fake.in_use(p("v")));
  EXPECT_TRUE(fake.in_use(p("v/1.0.0")));
  EXPECT_FALSE(fake.in_use(p("v/1.0.1")));
}

}  // namespace
