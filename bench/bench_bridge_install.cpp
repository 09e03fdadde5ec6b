// Installing a bridge package: `_install` of a 120 MiB, 2,000-member zip against `unzip -q`
// of the same zip into an empty folder, in the same run. Our install also checks every member,
// counts the real bytes, forces each file and folder to disk and swaps the folder in; unzip
// does none of that, so the ratio shows what the safety costs.
#include "ai_services/orvex_bridgepkg.h"
#include "ai_services/orvex_flow.h"
#include "bench_support.h"

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using orx::Json;

namespace {

constexpr int kMembers = 2000;
constexpr std::size_t kMemberBytes = 120 * 1024 * 1024 / kMembers;

struct Fixture {
  fs::path dir = fs::temp_directory_path() / ("orx-bench-bridge-" + std::to_string(::getpid()));
  std::string zip_path = (dir / "bridge.zip").string();
  long long unpacked = 0;

  Fixture() {
    fs::create_directories(dir);
    int err = 0;
    zip_t* z = zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    std::vector<std::unique_ptr<std::string>> keep;
    auto add = [&](const std::string& name, std::string bytes) {
      unpacked += static_cast<long long>(bytes.size());
      const std::string* data = keep.emplace_back(std::make_unique<std::string>(std::move(bytes))).get();
      zip_source_t* src = zip_source_buffer(z, data->data(), data->size(), 0);
      zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    };
    for (const std::string& rel : orvex_flow::BRIDGE_REQUIRED()) {
      if (rel == "BRIDGE.json") add(rel, "{\"version\": \"1.0.0\", \"protocol\": 1}");
      else if (rel == "app/VERSION") add(rel, "1.0.0");
      else add(rel, "x");
    }
    // Half text-like (compresses), half noise (does not), as an interpreter's library is.
    std::mt19937_64 rng(7);
    for (int i = 0; i < kMembers; ++i) {
      std::string bytes(kMemberBytes, '\0');
      for (std::size_t k = 0; k < bytes.size(); k += 8) {
        const auto r = rng();
        for (std::size_t b = 0; b < 8 && k + b < bytes.size(); ++b)
          bytes[k + b] = i % 2 ? static_cast<char>(r >> (8 * b)) : static_cast<char>('a' + (r >> (8 * b)) % 16);
      }
      add("lib/pkg" + std::to_string(i / 100) + "/mod" + std::to_string(i) + ".py", std::move(bytes));
    }
    zip_close(z);
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Json manifest() const {
    return Json{{"version", "1.0.0"}, {"protocol", 1}, {"unpacked", unpacked}};
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Install_Ours(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    const fs::path base = f.dir / "ours";
    fs::remove_all(base);
    fs::create_directories(base);
    orvex_bridgepkg::set_root(base.string());
    const Json r = orvex_bridgepkg::_install(base.string(), f.zip_path, f.manifest());
    if (r.value("ok", false) != true) state.SkipWithError(orx::dumps(r).c_str());
  }
  orvex_bridgepkg::set_root("");
}

void BM_Install_Anchor_Unzip(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path out = f.dir / "unzip";
  const std::string cmd = "unzip -q -o '" + f.zip_path + "' -d '" + out.string() + "'";
  for (auto _ : state) {
    fs::remove_all(out);
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("unzip failed (is it installed?)");
  }
}

BENCHMARK(BM_Install_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Install_Anchor_Unzip)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d members, %lld bytes unpacked\n", kMembers, fixture().unpacked);
  orx_bench::print_ratio(reporter, "bridge install (unzip -q / _install)", "BM_Install_Anchor_Unzip/iterations:3", "BM_Install_Ours/iterations:3");
  benchmark::Shutdown();
}
