// Reading an AI project: parsing `project.json` and cleaning it with clean_project, on
// generated projects of about 50 KB (10 cameras x 5 versions), 2 MB (100 x 20) and near the
// 8 MiB read cap (120 x 40, 7,000 relation pairs, 2,000 ray samples, 50,000 sight entries).
// Each also carries what the description and image-set hooks of the cleaner read: a full
// suggestion cache (50 entries of 12 items), brief inputs with room clauses and no stored moves
// (so the room moves are rebuilt), 50 kept move ids, image sets and 200 skipped joins.
// The anchor is python3's json.loads of the same file, timed in the same run. Targets:
// cleaning no slower than parsing, and parse plus clean at the cap under 100 ms.
//
// File digests: sha256_file on 64 MiB against `openssl dgst -sha256` of the same file, and
// Qt's QCryptographicHash for comparison.
//
//   build/bench/bench_aiproject_clean [--benchmark_filter=...]
#include "ai_project/orvex_aiproject.h"
#include "bench/bench_support.h"
#include "core/orx_json.h"

#include <QCryptographicHash>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace {

using orx::Json;
namespace A = orvex_aiproject;

struct Shape {
  const char* name;
  int cameras, versions, pairs, samples, sight;
  int prompt;  // characters of each version's prompt; its other texts are a fifth of it
};
constexpr Shape kShapes[] = {
    {"50KB", 10, 5, 40, 20, 100, 150},
    {"2MB", 100, 20, 800, 200, 3000, 300},
    {"8MiB", 120, 40, 7000, 2000, 50000, 330},
};

std::string hex(std::mt19937_64& rng, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < digits; ++i) s += kHex[rng() & 15];
  return s;
}

std::string words(std::mt19937_64& rng, int chars) {
  static const char* kWords[] = {"warm", "oak", "floor", "ánh", "sáng", "chiều", "glass", "façade", "concrete",
                                 "lake", "view", "soft", "shadow", "gỗ", "sồi", "marble", "linen", "evening"};
  std::string s;
  while (static_cast<int>(s.size()) < chars) {
    if (!s.empty()) s += ' ';
    s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
  }
  return s;
}

Json make_project(const Shape& sh) {
  std::mt19937_64 rng(42);
  Json p = A::empty_project("Bench villa", std::string(32, 'a'));
  p["brief"]["raw"] = words(rng, 2000);
  p["brief"]["inputs"] = Json{{"light", words(rng, 200) + ". Phòng ngủ: buổi tối, đèn vàng"},
                              {"materials", "Sàn gỗ sồi. Phòng khách: đá marble, rèm linen. " + words(rng, 300)},
                              {"extra", "Bếp thì mặt đá trắng. Bedroom 2 - wool carpet, evening light"}};
  p["brief"]["moves_kept"] = Json::array();
  for (int i = 0; i < 50; ++i) p["brief"]["moves_kept"].push_back(hex(rng, 10));
  Json& cache = p["suggest"];
  for (int e = 0; e < 50; ++e) {
    Json items = Json::array();
    for (int i = 0; i < 12; ++i)
      items.push_back(Json{{"text", words(rng, 90) + ", lighter than before"}, {"label", words(rng, 30)}, {"why", words(rng, 120)}});
    cache.push_back(Json{{"owner", hex(rng, 16)}, {"aspect", e % 2 ? "light" : "materials"}, {"key", "light|-|" + hex(rng, 12) + "|en|m"},
                         {"items", items}, {"at", 1700000000 + e}});
  }
  std::vector<std::string> sets;
  for (int i = 0; i < 30; ++i) {
    sets.push_back(hex(rng, 8));
    p["spaces"][sets.back()] = Json{{"name", i % 3 ? "" : "Phòng ngủ " + std::to_string(i)}, {"lead", ""}, {"by", "auto"}};
  }
  for (int i = 0; i < 200; ++i) p["join_skip"].push_back(sets[rng() % sets.size()] + "|" + sets[rng() % sets.size()]);
  std::vector<std::string> cams;
  Json& cameras = p["cameras"];
  for (int c = 0; c < sh.cameras; ++c) {
    const std::string id = hex(rng, 16);
    cams.push_back(id);
    Json versions = Json::array();
    for (int v = 1; v <= sh.versions; ++v)
      versions.push_back(Json{{"v", v}, {"file", "cam_" + std::to_string(c) + "_v" + std::to_string(v) + ".png"},
                              {"src", "src_" + std::to_string(v) + ".jpg"}, {"prompt", words(rng, sh.prompt)},
                              {"source", "viewport"}, {"maker", "flow"}, {"at", 1700000000 + v},
                              {"note", words(rng, sh.prompt / 5)},
                              {"refs", Json::array({Json{{"cam", id}, {"v", 1}}})},
                              {"desc", Json{{"light", "golden"}, {"light_text", words(rng, sh.prompt / 5)},
                                            {"style", words(rng, sh.prompt / 5)}, {"materials", words(rng, sh.prompt / 5)}}}});
    cameras[id] = Json{{"name", "Camera " + std::to_string(c)}, {"note", words(rng, 100)}, {"versions", versions},
                       {"room", sets[static_cast<std::size_t>(c) % sets.size()]},
                       {"anchor", 1}, {"used", sh.versions}, {"desc", Json{{"light", "day"}, {"materials", words(rng, 100)}}}};
  }
  Json& pairs = p["relations"]["pairs"];
  for (int i = 0; i < sh.pairs; ++i) pairs[A::pair_key(hex(rng, 16), hex(rng, 16))] = (rng() % 10000) / 10000.0;
  std::vector<std::string> sigs;
  Json& samples = p["rays"]["samples"];
  for (int i = 0; i < sh.samples; ++i) {
    sigs.push_back(hex(rng, 16));
    Json hits = Json::object();
    for (int h = 0; h < 12; ++h) hits[std::to_string(rng() % 500)] = 1 + static_cast<int>(rng() % 50);
    samples[sigs.back()] = Json{{"hits", hits}, {"total", 64}, {"pos", Json::array({1.5, -2.25, 3000.0})}};
  }
  Json& sight = p["rays"]["sight"];
  for (int i = 0; i < sh.sight; ++i) sight[hex(rng, 16) + "|" + hex(rng, 16)] = (rng() & 1) == 0;
  return p;
}

// The file as the store writes it: sorted keys, indent 1, text as it is.
const std::string& file_text(int shape) {
  static std::string texts[3];
  if (texts[shape].empty()) {
    orx::DumpOpts o;
    o.indent = 1;
    o.sort_keys = true;
    o.ensure_ascii = false;
    texts[shape] = orx::dumps(A::for_disk(make_project(kShapes[shape])), o);
  }
  return texts[shape];
}

// Each run hands its result over: releasing it later is not part of reading the project.
template <class T>
void release_untimed(benchmark::State& state, T& result) {
  state.PauseTiming();
  T().swap(result);
  state.ResumeTiming();
}

void BM_Parse(benchmark::State& state) {
  const std::string& text = file_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Json j = orx::loads(text);
    benchmark::DoNotOptimize(j);
    release_untimed(state, j);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The reader's case: the parsed record is handed to the cleaner, which releases it.
void BM_Clean(benchmark::State& state) {
  const Json parsed = orx::loads(file_text(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    Json raw = parsed;
    state.ResumeTiming();
    std::optional<Json> r = A::clean_project(std::move(raw));
    benchmark::DoNotOptimize(r);
    release_untimed(state, r);
  }
}

// The reader's case with the record as the reader made it (a fresh parse, not a copy).
void BM_CleanParsed(benchmark::State& state) {
  const std::string& text = file_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    Json raw = orx::loads(text);
    state.ResumeTiming();
    std::optional<Json> r = A::clean_project(std::move(raw));
    benchmark::DoNotOptimize(r);
    release_untimed(state, r);
  }
}

// Cleaning a record that the caller keeps (every part copied).
void BM_CleanCopying(benchmark::State& state) {
  const Json parsed = orx::loads(file_text(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::optional<Json> r = A::clean_project(parsed);
    benchmark::DoNotOptimize(r);
    release_untimed(state, r);
  }
}

void BM_ParseAndClean(benchmark::State& state) {
  const std::string& text = file_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::optional<Json> r = A::clean_project(orx::loads(text));
    benchmark::DoNotOptimize(r);
    release_untimed(state, r);
  }
}

// A stored join_skip of 100,000 entries, none of them for two kept sets.
void BM_CleanJoinSkip100k(benchmark::State& state) {
  Json p = A::empty_project("x", std::string(32, 'a'));
  p["spaces"] = Json{{"00000001", Json::object()}, {"00000002", Json::object()}};
  Json skip = Json::array();
  for (int i = 0; i < 100000; ++i) skip.push_back("00000001|" + std::to_string(10000000 + i));
  p["join_skip"] = skip;
  for (auto _ : state) benchmark::DoNotOptimize(A::clean_project(p));
}

std::string temp_file(const std::string& name, const std::string& bytes) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

const std::string& hash_file() {
  static const std::string path = [] {
    std::string bytes(64 << 20, '\0');
    std::mt19937_64 rng(1);
    for (char& c : bytes) c = static_cast<char>(rng());
    return temp_file("orx_bench_hash.bin", bytes);
  }();
  return path;
}

void BM_Sha256File(benchmark::State& state) {
  hash_file();  // made before the timing
  for (auto _ : state) benchmark::DoNotOptimize(A::sha256_file(hash_file()));
  state.SetBytesProcessed(state.iterations() * (64LL << 20));
}

void BM_Sha256QCryptographicHash(benchmark::State& state) {
  hash_file();
  for (auto _ : state) {
    QFile f(QString::fromStdString(hash_file()));
    f.open(QIODevice::ReadOnly);
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    benchmark::DoNotOptimize(h.result());
  }
  state.SetBytesProcessed(state.iterations() * (64LL << 20));
}

// Milliseconds per run of a shell command's own timing output, or -1.
double run_ms(const std::string& command) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  double ms = -1;
  if (std::fscanf(p, "%lf", &ms) != 1) ms = -1;
  ::pclose(p);
  return ms;
}

double python_loads_ms(int shape) {
  const std::string path = temp_file(std::string("orx_bench_project_") + kShapes[shape].name + ".json", file_text(shape));
  return run_ms("python3 -c \"import json,time; d=open('" + path +
                "',encoding='utf-8').read(); n=5; t=time.perf_counter()\n"
                "for _ in range(n): json.loads(d)\n"
                "print((time.perf_counter()-t)/n*1000)\" 2>/dev/null");
}

double openssl_ms() {
  return run_ms("python3 -c \"import subprocess,time; t=time.perf_counter(); subprocess.run(['openssl','dgst','-sha256','" +
                hash_file() + "'],stdout=subprocess.DEVNULL,check=True); print((time.perf_counter()-t)*1000)\" 2>/dev/null");
}

BENCHMARK(BM_Parse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clean)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanParsed)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanCopying)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndClean)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanJoinSkip100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256QCryptographicHash)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  // With --benchmark_repetitions the medians are compared.
  const auto find = [&](const std::string& name) {
    const auto median = reporter.ms.find(name + "_median");
    return median != reporter.ms.end() ? median : reporter.ms.find(name);
  };
  for (int s = 0; s < 3; ++s) {
    const std::string n = std::to_string(s);
    const auto parse = find("BM_Parse/" + n), clean = find("BM_Clean/" + n), both = find("BM_ParseAndClean/" + n);
    const auto fresh = find("BM_CleanParsed/" + n);
    if (parse == reporter.ms.end() || clean == reporter.ms.end()) continue;
    const double py = python_loads_ms(s);
    // Beside the two steps in one go, the two timed apart (the clean on a fresh parse): a
    // gap between them is the machine's, not the cleaner's.
    std::printf("%-5s %8zu bytes  python json.loads %8.2f ms  parse %8.2f ms (%.1fx)  clean %8.2f ms  "
                "clean/parse %.2f  parse+clean %8.2f ms (apart %8.2f ms)\n",
                kShapes[s].name, file_text(s).size(), py, parse->second, py > 0 ? py / parse->second : 0.0,
                clean->second, clean->second / parse->second,
                both == reporter.ms.end() ? -1.0 : both->second,
                fresh == reporter.ms.end() ? -1.0 : parse->second + fresh->second);
  }
  if (const auto cap = find("BM_ParseAndClean/2"); cap != reporter.ms.end())
    std::printf("target: parse+clean at the cap under 100 ms: %s (%.1f ms)\n", cap->second < 100 ? "met" : "MISSED",
                cap->second);
  if (const auto sha = find("BM_Sha256File"); sha != reporter.ms.end()) {
    const auto qt = find("BM_Sha256QCryptographicHash");
    std::printf("sha256 of 64 MiB: openssl dgst %.1f ms (process included)  sha256_file %.1f ms  "
                "QCryptographicHash %.1f ms\n",
                openssl_ms(), sha->second, qt == reporter.ms.end() ? -1.0 : qt->second);
  }
  std::filesystem::remove(hash_file());
  benchmark::Shutdown();
  return 0;
}
