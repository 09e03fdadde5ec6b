// Crash safety of the runner's two writes, short form: a child process copies a result
// image and appends event lines in a loop and is killed at random moments, 200 times.
// After every kill the result image is absent or whole, and the event file still reads
// (a cut last line costs that line only; the next line starts on a line of its own).
#include "bridgerun_fixture.h"
#include "test_json.h"

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace R = orvex_bridgerun;
using orx::Json;
using orx_test::obj;

namespace bridge_test {
namespace {

const std::string kId = "20250314_091502_c1c1c1";

class KillDuringWrites : public RunnerTest {};

TEST_F(KillDuringWrites, NoPartialResultAndEveryEventFileReads) {
  const std::string src = dir_.path("bridge.png");
  std::string bytes(2 * 1024 * 1024, '\0');
  std::mt19937 rng(7);
  for (auto& b : bytes) b = static_cast<char>(rng());
  orx_test::write_all(src, bytes);
  const std::string out = flow("out/" + kId);
  fs::create_directories(out);
  const std::string dst = out + "/01.png";
  const std::string events = flow("events/" + kId + ".jsonl");
  const Json line = obj({{"stage", "making"}, {"detail", "Lỗi mạng, đang thử lại " + std::string(300, 'x')}});

  std::uniform_int_distribution<int> delay_us(0, 4000);
  int cut_lines = 0;
  int whole_copies = 0;  // kills after which a result image stood (always whole)
  for (int k = 0; k < 200; ++k) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (;;) {
        R::copy_whole_(src, dst);
        orvex_flow::append_event(events, line, "progress");
      }
    }
    ::usleep(static_cast<useconds_t>(delay_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    if (fs::exists(dst)) {
      ASSERT_EQ(fs::file_size(dst), bytes.size()) << "kill " << k;
      ++whole_copies;
    }
    const std::string text = orx_test::read_all(events);
    if (!text.empty() && text.back() != '\n') ++cut_lines;
    // Every complete line reads; at most the last, cut one is lost.
    std::size_t complete = 0;
    for (char c : text) complete += c == '\n';
    const auto read = orvex_flow::job_events(kId);
    ASSERT_GE(read.size() + 1, complete) << "kill " << k;
  }
  // After all that, a copy lands whole beside the leftovers.
  R::copy_whole_(src, dst);
  ASSERT_TRUE(orx_test::read_all(dst) == bytes);
  // And the next line lands whole and is read as the job's last event.
  R::job_event(kId, "done", obj({{"images", Json::array({dst})}}));
  EXPECT_EQ(orvex_flow::job_status(kId).first, "done");
  std::size_t parts = 0;
  for (const auto& e : fs::directory_iterator(out)) parts += e.path().extension() == ".part";
  RecordProperty("cut_lines", cut_lines);
  RecordProperty("whole_copies", whole_copies);
  RecordProperty("leftover_parts", static_cast<int>(parts));
  // No leftover is ever taken for a result: only the exact "NN.png" names count.
  for (const auto& e : fs::directory_iterator(out)) {
    if (e.path().extension() == ".part") {
      EXPECT_FALSE(orvex_flow::_part_name(e.path().filename().string()));
    }
  }
}

}  // namespace
}  // namespace bridge_test
