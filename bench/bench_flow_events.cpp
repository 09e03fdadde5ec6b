// The flow event files the hub polls from its UI thread: 20 running
// jobs with 1,000-line event files, and 10 s of the hub's work on them: every 2 s the
// readers of its poll (status, sent and accepted times, sign-in and retry flags, engine,
// marks) and the progress figures (progress, image wait, job length), the progress block
// every 1 s, and one recovery sweep with its due time over 500 job files.
//
//   build/bench/bench_flow_events
// prints the UI-thread milliseconds per second of hub time (target <= 10), the bytes read,
// and the time of one parse of the same 20 files by `jq -c .` and by Python's json.loads
// per line, with the ratio to our reader. An anchor that is not installed is skipped and
// named.
#include "ai_services/orvex_bridgerun.h"
#include "ai_services/orvex_flow.h"
#include "core/orx_json.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using orx::Json;

namespace {

constexpr int kJobs = 20;
constexpr int kLines = 1000;
constexpr int kSweepJobs = 500;
constexpr double kHubSeconds = 10.0;

double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string job_id(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "20250314_0915%02d_%06x", i % 60, i);
  return buf;
}

// One job's event lines as the worker writes them: a start, a long making phase with a
// sign-in wait, downloads of four images; the even jobs have ended.
std::string event_text(int job, double t0) {
  std::string text;
  double t = t0;
  auto add = [&](const Json& f, const char* kind) {
    text += orvex_flow::event_line(f, kind, t);
    t += 3;
  };
  Json f = Json::object();
  add(Json::object({{"host", "bridge"}}), "accepted");
  add(Json::object({{"n", 1}}), "attached");
  int line = 2;
  for (int n = 1; n <= 4; ++n) {
    add(Json::object({{"count", 4}, {"n", n}, {"host", "bridge"}}), "sent");
    ++line;
    const int making = (kLines - 12) / 4;
    for (int k = 0; k < making; ++k, ++line) {
      if (k == 40) {
        add(Json::object({{"state", "window"}}), "login");
      } else if (k == 80) {
        add(Json::object({{"state", "over"}}), "login");
      } else {
        add(Json::object({{"stage", "making"}, {"n", n}, {"seconds", static_cast<int>(t - t0)}}), "progress");
      }
    }
    add(Json::object({{"stage", "download"}, {"n", n}, {"seconds", static_cast<int>(t - t0)}, {"width", 2048},
                      {"height", 1152}, {"method", "native"}, {"low", false}}),
        "progress");
    ++line;
  }
  while (line < kLines - 1) {
    add(Json::object({{"stage", "making"}, {"n", 4}, {"seconds", 1}}), "progress");
    ++line;
  }
  if (job % 2 == 0) {
    add(Json::object({{"images", Json::array({"C:\\flow\\out\\x\\01.png"})}, {"seconds", 900}, {"host", "bridge"}}), "done");
  } else {
    add(Json::object({{"code", "no_result"}, {"detail", "Lỗi mạng: hết thời gian chờ"}}), "progress");
  }
  return text;
}

struct Anchor {
  bool present = false;
  double seconds = 0;
};

double run_timed(const std::string& cmd) {
  const double t0 = now_s();
  const int rc = std::system(cmd.c_str());
  const double t = now_s() - t0;
  return rc == 0 ? t : -1;
}

bool on_path(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/orx-bench-flow-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const std::string root = tmpl;
  orvex_flow::set_root(root);
  orvex_bridgerun::load();
  fs::create_directories(root + "/events");
  fs::create_directories(root + "/jobs");

  const double t0 = 1700000000.0;
  std::vector<std::string> ids, files;
  std::size_t bytes_per_pass = 0;
  for (int i = 0; i < kJobs; ++i) {
    ids.push_back(job_id(i));
    orvex_flow::write_job(ids.back(), "/p", Json::object({{"id", "cam"}}), "prompt", Json::array(),
                          {.ratio = "16:9", .count = 4, .now = t0 - 30});
    const std::string path = root + "/events/" + ids.back() + ".jsonl";
    std::ofstream(path, std::ios::binary) << event_text(i, t0);
    files.push_back(path);
    bytes_per_pass += fs::file_size(path);
  }
  // 500 job files for the sweep, silent for various times; none due for closing.
  for (int i = kJobs; i < kJobs + kSweepJobs; ++i) {
    const std::string id = job_id(i);
    orvex_flow::write_job(id, "/p", Json::object({{"id", "cam"}}), "prompt", Json::array(), {.now = t0});
    std::ofstream(root + "/events/" + id + ".jsonl", std::ios::binary)
        << orvex_flow::event_line(Json::object(), "accepted", t0);
  }

  // ---- 10 s of the hub's UI thread ----
  long long reads = 0;
  const double start = now_s();
  for (double s = 0; s < kHubSeconds; s += 1.0) {
    const bool poll = static_cast<int>(s) % 2 == 0;  // the 2 s poll; the progress block every second
    for (const auto& id : ids) {
      benchmark::DoNotOptimize(orvex_flow::job_progress(id));
      ++reads;
      if (!poll) continue;
      benchmark::DoNotOptimize(orvex_flow::job_status(id));
      benchmark::DoNotOptimize(orvex_flow::sent_at(id));
      benchmark::DoNotOptimize(orvex_flow::accepted_at(id));
      benchmark::DoNotOptimize(orvex_flow::job_login(id));
      benchmark::DoNotOptimize(orvex_flow::job_resend(id));
      benchmark::DoNotOptimize(orvex_flow::job_host(id));
      benchmark::DoNotOptimize(orvex_flow::image_wait(id, t0 + 4000));
      benchmark::DoNotOptimize(orvex_flow::job_length(id, t0 - 30));
      reads += 8;
    }
  }
  const double readers = now_s() - start;
  const double sweep_start = now_s();
  benchmark::DoNotOptimize(orvex_bridgerun::sweep("/p", t0 + 10));
  benchmark::DoNotOptimize(orvex_bridgerun::sweep_due("/p", t0 + 10));
  const double sweep = now_s() - sweep_start;
  const double ui_ms_per_s = (readers + sweep) * 1000.0 / kHubSeconds;

  // Each reader alone, once per job, on files already read once.
  struct One {
    const char* name;
    std::function<void(const std::string&)> call;
  };
  const std::vector<One> each{
      {"job_events", [](const std::string& id) { benchmark::DoNotOptimize(orvex_flow::job_events(id)); }},
      {"job_status", [](const std::string& id) { benchmark::DoNotOptimize(orvex_flow::job_status(id)); }},
      {"sent_at", [](const std::string& id) { benchmark::DoNotOptimize(orvex_flow::sent_at(id)); }},
      {"job_login", [](const std::string& id) { benchmark::DoNotOptimize(orvex_flow::job_login(id)); }},
      {"job_host", [](const std::string& id) { benchmark::DoNotOptimize(orvex_flow::job_host(id)); }},
      {"job_progress", [](const std::string& id) { benchmark::DoNotOptimize(orvex_flow::job_progress(id)); }},
      {"image_wait", [&](const std::string& id) { benchmark::DoNotOptimize(orvex_flow::image_wait(id, t0 + 4000)); }},
      {"job_length", [&](const std::string& id) { benchmark::DoNotOptimize(orvex_flow::job_length(id, t0 - 30)); }},
  };
  std::string per_reader;
  for (const auto& one : each) {
    const double a = now_s();
    for (int rep = 0; rep < 5; ++rep)
      for (const auto& id : ids) one.call(id);
    char buf[64];
    std::snprintf(buf, sizeof buf, " %s %.0f", one.name, (now_s() - a) * 1e6 / (5.0 * kJobs));
    per_reader += buf;
  }

  // ---- One parse of the 20 files: ours, jq, Python ----
  const double ours_start = now_s();
  std::size_t events = 0;
  for (const auto& id : ids) events += orvex_flow::job_events(id).size();
  const double ours = now_s() - ours_start;

  std::string list;
  for (const auto& f : files) list += " '" + f + "'";
  Anchor jq, py;
  if (on_path("jq")) {
    jq.present = true;
    const double empty = run_timed("jq -c . /dev/null >/dev/null");
    jq.seconds = run_timed("jq -c ." + list + " >/dev/null") - std::max(0.0, empty);
  }
  if (on_path("python3")) {
    py.present = true;
    const std::string script = root + "/parse.py";
    std::ofstream(script) << "import json, sys, time\n"
                             "t = time.perf_counter()\n"
                             "n = 0\n"
                             "for p in sys.argv[1:]:\n"
                             "    with open(p, encoding='utf-8', errors='replace') as f:\n"
                             "        for line in f:\n"
                             "            if line.strip():\n"
                             "                json.loads(line); n += 1\n"
                             "print(time.perf_counter() - t)\n";
    FILE* p = ::popen(("python3 '" + script + "'" + list).c_str(), "r");
    char buf[64] = {0};
    if (p && std::fgets(buf, sizeof buf, p)) py.seconds = std::atof(buf);
    if (p) ::pclose(p);
  }

  std::printf("Flow event files: %d jobs x %d lines (%.1f MB per pass), %d job files swept\n", kJobs, kLines,
              bytes_per_pass / 1e6, kJobs + kSweepJobs);
  std::printf("  reader calls in %.0f s of hub time: %lld (%.1f file reads per second)\n", kHubSeconds, reads,
              reads / kHubSeconds);
  std::printf("  readers %.1f ms, sweep + sweep_due %.1f ms\n", readers * 1000, sweep * 1000);
  std::printf("  microseconds per call:%s\n", per_reader.c_str());
  std::printf("  UI-thread time: %.2f ms per second (target <= 10) %s\n", ui_ms_per_s,
              ui_ms_per_s <= 10 ? "ok" : "OVER TARGET");
  std::printf("  one parse of the 20 files (%zu events): ours %.2f ms (%.0f MB/s)\n", events, ours * 1000,
              bytes_per_pass / 1e6 / ours);
  if (jq.present)
    std::printf("  jq -c .            %.2f ms   ratio anchor/ours %.1fx\n", jq.seconds * 1000, jq.seconds / ours);
  else
    std::printf("  jq -c .            skipped: jq is not installed\n");
  if (py.present)
    std::printf("  python json.loads  %.2f ms   ratio anchor/ours %.1fx\n", py.seconds * 1000, py.seconds / ours);
  else
    std::printf("  python json.loads  skipped: python3 is not installed\n");

  orvex_flow::set_root("");
  fs::remove_all(root);
  return 0;
}
