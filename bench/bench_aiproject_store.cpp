// The project store on records of about 50 KB, 2 MB and 8 MiB: reading, one trivial update
// split into its steps, 100 sequential updates, and 4 processes of 50 updates each (with the
// number that answered "busy"). Anchors in the same run: Python's json.loads + dumps(sort_keys,
// indent=1, ensure_ascii=False), `jq -S --indent 1 .` (each skipped when not installed) and a
// plain C write + fsync + rename of the same bytes.
//
//   build/bench/bench_aiproject_store
#include "ai_project/orvex_aiproject.h"
#include "core/orx_json.h"
#include "platform/orx_platform_disk.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

std::string orx_test_read(const std::string& folder);

namespace {

namespace ap = orvex_aiproject;
using orx::Json;

double ms_of(const std::function<void()>& fn, int n = 1) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
}

// A project whose file takes about `bytes`: cameras with versions and long prompts.
Json project_of(std::size_t bytes) {
  Json rec = ap::empty_project("Bench");
  rec["rev"] = 1;
  int cam = 0;
  // Sizes as stored: the cleaner fills in every member a version may have.
  auto stored_size = [](const Json& r) { return ap::json_file_text(ap::for_disk(*ap::clean_project(r))).size(); };
  const std::size_t base = stored_size(rec);
  std::size_t per_cam = 0;
  while (per_cam == 0 ? cam < 1 : base + per_cam * static_cast<std::size_t>(cam) < bytes) {
    char id[17];
    std::snprintf(id, sizeof id, "%016x", ++cam);
    Json versions = Json::array();
    for (int v = 1; v <= 20; ++v)
      versions.push_back(Json{{"v", v}, {"file", "v" + std::to_string(v) + ".png"}, {"prompt", std::string(1000, 'p')}});
    rec["cameras"][id] = Json{{"name", "Cam " + std::to_string(cam)}, {"folder", "Cam_" + std::to_string(cam)}, {"versions", versions}};
    if (per_cam == 0) per_cam = stored_size(rec) - base;
  }
  return rec;
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

void run(const std::string& root, const char* label, std::size_t bytes) {
  const std::string folder = root + "/" + label;
  std::filesystem::create_directories(folder);
  const Json rec = *ap::clean_project(project_of(bytes));
  const std::string text = ap::json_file_text(ap::for_disk(rec));
  std::ofstream(folder + "/project.json", std::ios::binary) << text;
  std::printf("\n%s: %zu bytes\n", label, text.size());

  const double read = ms_of([&] { ap::read_project(folder); }, 5);
  std::printf("  read_project            %8.2f ms\n", read);
  std::string raw;
  Json parsed, cleaned;
  std::printf("  step read               %8.2f ms\n", ms_of([&] { raw = orx_test_read(folder); }));
  std::printf("  step parse              %8.2f ms\n", ms_of([&] { parsed = orx::loads(raw); }));
  std::printf("  step clean              %8.2f ms\n", ms_of([&] { cleaned = *ap::clean_project(parsed); }));
  std::string out;
  std::printf("  step serialise          %8.2f ms\n", ms_of([&] { out = ap::disk_text(cleaned); }));
  std::printf("  step fsync+rename       %8.2f ms\n", ms_of([&] { ap::write_text_atomic(folder + "/copy.json", out); }));
  const double update = ms_of([&] { ap::update_project(folder, [](Json&) { return true; }); }, 3);
  std::printf("  update_project          %8.2f ms\n", update);
  std::printf("  100 updates             %8.1f ms\n", ms_of([&] {
                for (int i = 0; i < 100; ++i) ap::update_project(folder, [](Json&) { return true; });
              }));
  // 4 processes x 50 updates.
  const auto t0 = std::chrono::steady_clock::now();
  int busy = 0;
  std::vector<pid_t> pids;
  for (int p = 0; p < 4; ++p)
    if (const pid_t pid = ::fork(); pid == 0) {
      int b = 0;
      for (int i = 0; i < 50; ++i) b += ap::update_project(folder, [](Json&) { return true; }).error == "busy";
      ::_exit(b);
    } else {
      pids.push_back(pid);
    }
  for (pid_t pid : pids) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    busy += WIFEXITED(st) ? WEXITSTATUS(st) : 0;
  }
  std::printf("  4 x 50 updates          %8.1f ms, busy %d\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(), busy);

  // Anchors.
  const double c_write = ms_of([&] {
    const std::string tmp = folder + "/c.tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::write(fd, out.data(), out.size()) < 0) std::perror("write");
    ::fsync(fd);
    ::close(fd);
    ::rename(tmp.c_str(), (folder + "/c.json").c_str());
  }, 3);
  std::printf("  anchor C write+fsync+rename %6.2f ms   ours fsync+rename / C %.2fx\n", c_write,
              ms_of([&] { ap::write_text_atomic(folder + "/copy.json", out); }) / c_write);
  if (have("python3")) {
    const std::string cmd = "python3 -c \"import json,time,sys;t=open(sys.argv[1],encoding='utf-8').read();"
                            "a=time.perf_counter();json.dumps(json.loads(t),sort_keys=True,indent=1,ensure_ascii=False);"
                            "print((time.perf_counter()-a)*1000)\" " + folder + "/project.json";
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
      double py = 0;
      if (std::fscanf(f, "%lf", &py) == 1) {
        const double ours = ms_of([&] { ap::json_file_text(orx::loads(raw)); });
        std::printf("  anchor python loads+dumps %6.2f ms   ours %.2f ms   python/ours %.2fx\n", py, ours, py / ours);
      }
      ::pclose(f);
    }
  }
  if (have("jq")) {
    const std::string cmd = "jq -S --indent 1 . " + folder + "/project.json > /dev/null";
    std::printf("  anchor jq -S --indent 1  %6.2f ms (with start-up)\n", ms_of([&] { (void)std::system(cmd.c_str()); }));
  }
}

}  // namespace

std::string orx_test_read(const std::string& folder) {
  std::ifstream in(folder + "/project.json", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int main() {
  orx::platform::set_free_bytes_for_tests([](const std::string&) { return -1LL; });  // no statvfs in the timings
  char tmpl[] = "/tmp/orx-bench-store-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const std::string root = tmpl;
  run(root, "50KB", 50 * 1024);
  run(root, "2MB", 2 * 1000 * 1000);
  run(root, "8MiB", 8 * 1024 * 1024 - 64 * 1024);
  std::printf("\ntargets: update <= 5 ms at 50 KB, <= 100 ms at the cap\n");
  std::filesystem::remove_all(root);
  return 0;
}
