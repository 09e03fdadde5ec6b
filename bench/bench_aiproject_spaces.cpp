// The set views of a large project: `spaces` on 1,000 cameras in 100 image sets with 7,000
// stored relation pairs. Its borders ask one relation per pair of a member and a shown camera
// of another set, so the call is quadratic in the shown cameras; the floor is those same
// relation look-ups alone, timed in the same run. Prints ms of each and their ratio.
//
//   build/bench/bench_aiproject_spaces
#include "ai_project/orvex_aiproject.h"
#include "core/orx_json.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace A = orvex_aiproject;
using orx::Json;

double ms_of(const std::function<void()>& fn, int n) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
}

std::string hex(std::mt19937_64& rng, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < digits; ++i) s += kHex[rng() & 15];
  return s;
}

}  // namespace

int main() {
  constexpr int kCameras = 1000, kSets = 100, kPairs = 7000;
  const char* kNames[] = {"Phòng ngủ", "Bedroom", "Kitchen", "Bếp", "Living", "Phòng khách", "Bath", "Facade"};
  std::mt19937_64 rng(29);
  Json p = A::empty_project("Bench villa", std::string(32, 'a'));
  std::vector<std::string> sets, cams;
  for (int s = 0; s < kSets; ++s) {
    sets.push_back(hex(rng, 8));
    p["spaces"][sets.back()] = Json{{"name", s % 4 ? "" : "Tầng " + std::to_string(s)}, {"lead", ""}, {"by", "auto"}};
  }
  for (int c = 0; c < kCameras; ++c) {
    cams.push_back(hex(rng, 16));
    Json versions = Json::array({Json{{"v", 1}, {"file", "v1.png"}}, Json{{"v", 2}, {"file", "v2.png"}}});
    p["cameras"][cams.back()] = Json{{"name", std::string(kNames[c % 8]) + " " + std::to_string(c)},
                                     {"folder", "c" + std::to_string(c)},
                                     {"room", sets[static_cast<std::size_t>(c % kSets)]},
                                     {"anchor", c % 10 == 0 ? 2 : 0},
                                     {"versions", versions}};
  }
  for (int i = 0; i < kPairs; ++i)
    p["relations"]["pairs"][A::pair_key(cams[rng() % kCameras], cams[rng() % kCameras])] = (rng() % 1000) / 1000.0;
  const Json data = *A::clean_project(p);

  std::size_t views = 0;
  const double spaces_ms = ms_of([&] { views = A::spaces(data).size(); }, 3);
  // The floor: one relation look-up and level per pair of a camera and a camera of another set.
  std::vector<std::pair<std::string, std::size_t>> shown;
  for (const auto& [id, cam] : data["cameras"].items()) shown.emplace_back(id, std::hash<std::string>()(cam["room"].get<std::string>()));
  double sink = 0;
  const double floor_ms = ms_of(
      [&] {
        for (const auto& [c, cs] : shown)
          for (const auto& [o, os] : shown)
            if (cs != os) sink += A::relation_level(data, A::relation(data, c, o)).size();
      },
      3);
  std::printf("spaces: %d cameras, %d sets, %d relation pairs -> %zu views\n", kCameras, kSets, kPairs, views);
  std::printf("  spaces                  %8.1f ms\n", spaces_ms);
  std::printf("  relation look-ups alone %8.1f ms   (floor)\n", floor_ms);
  std::printf("  ratio                   %8.2f x%s\n", spaces_ms / floor_ms, sink < 0 ? " " : "");
  return 0;
}
