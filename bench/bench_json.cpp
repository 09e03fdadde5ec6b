// Records with many members: reading and building a 50,000-key object (the largest the AI
// project allows) with our record type, against plain nlohmann::ordered_json on the same
// input. ordered_json keeps insertion order too but finds members by a linear search.
//
//   build/bench/bench_json [--benchmark_filter=...]
// prints Google Benchmark's table, then the ratios anchor / ours.
#include "bench/bench_support.h"
#include "core/orx_json.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kKeys = 50000;

const std::string& input_text() {
  static const std::string text = [] {
    std::string t = "{";
    for (int k = 0; k < kKeys; ++k) {
      if (k) t += ", ";
      t += "\"camera_" + std::to_string(k * 7919 % kKeys) + "\": {\"v\": " + std::to_string(k) +
           ", \"name\": \"Cam " + std::to_string(k) + "\", \"fov\": 45.5}";
    }
    return t + "}";
  }();
  return text;
}

void BM_Parse_OrxLoads(benchmark::State& state) {
  const std::string& text = input_text();
  for (auto _ : state) {
    orx::Json j = orx::loads(text);
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// nlohmann's own parser filling our map: isolates the effect of the index.
void BM_Parse_OrxJsonNlohmannParser(benchmark::State& state) {
  const std::string& text = input_text();
  for (auto _ : state) {
    orx::Json j = orx::Json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Parse_Anchor_OrderedJson(benchmark::State& state) {
  const std::string& text = input_text();
  for (auto _ : state) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

template <class J>
void build(benchmark::State& state) {
  for (auto _ : state) {
    J j = J::object();
    for (int k = 0; k < kKeys; ++k) j["camera_" + std::to_string(k * 7919 % kKeys)] = k;
    for (int k = 0; k < kKeys; ++k) j["camera_" + std::to_string(k)] = k + 1;  // assign in place
    benchmark::DoNotOptimize(j);
  }
}
void BM_Build_OrxJson(benchmark::State& state) { build<orx::Json>(state); }
void BM_Build_Anchor_OrderedJson(benchmark::State& state) { build<nlohmann::ordered_json>(state); }

void BM_Write_OrxDumps(benchmark::State& state) {
  const orx::Json j = orx::loads(input_text());
  for (auto _ : state) {
    std::string s = orx::dumps(j);
    benchmark::DoNotOptimize(s);
  }
}

void BM_Write_Anchor_OrderedJsonDump(benchmark::State& state) {
  const auto j = nlohmann::ordered_json::parse(input_text());
  for (auto _ : state) {
    std::string s = j.dump();
    benchmark::DoNotOptimize(s);
  }
}

BENCHMARK(BM_Parse_OrxLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_OrxJsonNlohmannParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Anchor_OrderedJson)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Build_OrxJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Anchor_OrderedJson)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Write_OrxDumps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Anchor_OrderedJsonDump)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  orx_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d-key object, %zu bytes of text\n", kKeys, input_text().size());
  orx_bench::print_ratio(reporter, "parse+build (ordered_json / orx::loads)", "BM_Parse_Anchor_OrderedJson/iterations:1",
              "BM_Parse_OrxLoads");
  orx_bench::print_ratio(reporter, "parse+build (ordered_json / orx::Json::parse)", "BM_Parse_Anchor_OrderedJson/iterations:1",
              "BM_Parse_OrxJsonNlohmannParser");
  orx_bench::print_ratio(reporter, "build by key (ordered_json / orx::Json)", "BM_Build_Anchor_OrderedJson/iterations:1",
              "BM_Build_OrxJson");
  orx_bench::print_ratio(reporter, "write (ordered_json dump / orx::dumps)", "BM_Write_Anchor_OrderedJsonDump", "BM_Write_OrxDumps");
  benchmark::Shutdown();
  return 0;
}
