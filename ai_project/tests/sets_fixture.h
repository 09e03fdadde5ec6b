// The small project every writer of the image-set and description tests runs through: four
// scene cameras and one sample record, two stored sets; with the lock held elsewhere and a
// disk short of space on demand.
#pragma once

#include "aiproject_test_util.h"
#include "platform/orx_platform_clock.h"

#include <functional>

namespace aiproject_test {

inline const std::string kCamD = "dddddddddddddddd";
inline const std::string kSample = "eeeeeeeeeeeeeeee";
inline const std::string kSet1 = "11111111";
inline const std::string kSet2 = "22222222";

inline Json fixture_project() {
  return stored_project(J(R"({
    "aspects": {"light": {"variants": [{"id": "golden", "name": "Golden", "text": "Warm low sun."},
                                       {"id": "v0000abcd", "name": "Night", "text": "Night with lamps."}]}},
    "spaces": {"11111111": {"name": "", "lead": "", "by": "auto"},
               "22222222": {"name": "Bếp", "lead": "cccccccccccccccc", "by": "user", "request": "Warm light"}},
    "cameras": {
      "aaaaaaaaaaaaaaaa": {"name": "Phòng ngủ 1", "folder": "a", "room": "11111111", "anchor": 2, "anchor_at": 50,
                           "anchor_img_at": 50, "versions": [{"v": 1, "file": "a1.png"}, {"v": 2, "file": "a2.png"}]},
      "bbbbbbbbbbbbbbbb": {"name": "Bedroom 2", "folder": "b", "room": "11111111", "used": 1,
                           "versions": [{"v": 1, "file": "b1.png", "refs": [{"cam": "aaaaaaaaaaaaaaaa", "v": 2}]}]},
      "cccccccccccccccc": {"name": "Kitchen", "folder": "c", "room": "22222222",
                           "versions": [{"v": 1, "file": "c1.png"}, {"v": 2, "file": "c2.png"}, {"v": 4, "file": "c4.png"}]},
      "dddddddddddddddd": {"name": "Facade", "folder": "d", "room": ""},
      "eeeeeeeeeeeeeeee": {"name": "", "folder": "_anh_mau", "room": "22222222", "sample": "ref.jpg",
                           "versions": [{"v": 1, "file": "s1.png"}]}}})"));
}

// Waits of the project lock pass at once.
struct InstantWaits {
  double now = 1000;
  InstantWaits() {
    orx::platform::set_monotonic_clock_for_tests([this] { return now; });
    orx::platform::set_sleep_for_tests([this](double s) { now += s; });
  }
  ~InstantWaits() {
    orx::platform::set_sleep_for_tests({});
    orx::platform::set_monotonic_clock_for_tests({});
  }
};

// A wall clock fixed at `t` for the test.
struct FixedClock {
  explicit FixedClock(double t) {
    orx::platform::set_wall_clock_for_tests([t] { return t; });
  }
  ~FixedClock() { orx::platform::set_wall_clock_for_tests({}); }
};

class FixtureStore : public FileStore {
 public:
  FixtureStore() { put(fixture_project()); }
  long long rev() const { return (*get())["rev"].get<long long>(); }
  Json data() const { return *read_project_now(); }
  std::string bytes() const { return orx_test::read_all(file()); }
  // Runs `write` while another holder has the project lock; the answer it gave.
  std::string busy(const std::function<std::string()>& write) const {
    orx::platform::FileLock holder;
    if (holder.try_lock(folder() + "/.project.lock") != 0) return "lock not taken";
    InstantWaits waits;
    return write();
  }
  // Runs `write` with a disk short of space.
  std::string short_of_space(const std::function<std::string()>& write) const {
    orx::platform::set_free_bytes_for_tests([](const std::string&) { return 1024LL; });
    const std::string error = write();
    orx::platform::set_free_bytes_for_tests([](const std::string&) { return 1LL << 40; });
    return error;
  }

 private:
  std::optional<Json> read_project_now() const { return orvex_aiproject::read_project(folder()).record; }
};

}  // namespace aiproject_test
