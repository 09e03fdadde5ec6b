// LUT look-up over pixel data (equal to the one-colour reference, on any number of threads),
// and the LUT folders: built-in roots and own folders under the Windows rules, the catalogue
// walk on real folders.
#include "ai_project/orvex_aiadjust.h"
#include "ai_project/orvex_aiadjust_p.h"
#include "platform/orx_platform_folders.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

namespace adj = orvex_aiadjust;
namespace fs = std::filesystem;
using orx::Json;

// A table of `size` nodes: identity, or a curved one that crosses channels.
adj::CubeTable cube(int size, bool curved) {
  adj::CubeTable t;
  t.size = size;
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r) {
        const double x = static_cast<double>(r) / (size - 1), y = static_cast<double>(g) / (size - 1),
                     z = static_cast<double>(b) / (size - 1);
        t.r.push_back(curved ? std::pow(x, 0.8) * 0.9 + 0.1 * z : x);
        t.g.push_back(curved ? 0.5 * y + 0.5 * y * y * x : y);
        t.b.push_back(curved ? std::min(1.0, z * 1.1 + 0.05 * y) : z);
      }
  return t;
}

adj::Bytes words(const std::vector<std::uint32_t>& px) {
  adj::Bytes out(px.size() * 4);
  std::memcpy(out.data(), px.data(), out.size());
  return out;
}

std::uint32_t word_at(const adj::Bytes& data, std::size_t i) {
  std::uint32_t w = 0;
  std::memcpy(&w, data.data() + i * 4, 4);
  return w;
}

TEST(AiAdjustLut, RoundingTables) {
  const adj::ByteTable seven = adj::_rounding(7);
  EXPECT_EQ(seven[0], 1);
  EXPECT_EQ(seven[254], 255);
  EXPECT_EQ(seven[255], 255);
  const adj::ByteTable six = adj::_rounding(6);
  EXPECT_EQ(six[0], 2);
  EXPECT_EQ(six[7], 6);
  const adj::ByteTable one = adj::_rounding(1);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(one[static_cast<std::size_t>(v)], v < 128 ? 64 : 192);
}

TEST(AiAdjustLut, IdentityLengthsAndAlpha) {
  const adj::CubeTable id = cube(2, false);
  std::vector<std::uint32_t> px = {0x00000000u, 0xFF123456u, 0x80FEFDFCu, 0xFFFFFFFFu};
  EXPECT_EQ(adj::lut_bgra(words(px), id), words(px));
  const adj::Bytes seven = adj::lut_bgra(words(px), id, 7);
  for (std::size_t i = 0; i < px.size(); ++i) {
    const std::uint32_t w = word_at(seven, i);
    for (int shift : {0, 8, 16}) EXPECT_EQ((w >> shift) & 1u, 1u) << std::hex << w;
  }
  EXPECT_EQ(word_at(seven, 0) >> 24, 1u);  // alpha 0 comes back as 1, 255 as 255
  EXPECT_EQ(word_at(seven, 1) >> 24, 255u);
  EXPECT_TRUE(adj::lut_bgra(adj::Bytes(), id).empty());
  EXPECT_EQ(adj::lut_bgra(adj::Bytes(10, 0x7f), id).size(), 8u);
  adj::CubeTable short_table = id;
  short_table.b.pop_back();
  EXPECT_THROW(adj::lut_bgra(words(px), short_table), adj::LutError);
  EXPECT_THROW(adj::lut_bgra(words(px), adj::CubeTable{}), adj::LutError);
}

// Every output word is what the one-colour reference gives for the same (rounded) word, for
// each table size, both bit depths, one or many threads, and the vector and the plain kernel.
TEST(AiAdjustLut, EqualsOneColourReference) {
  std::mt19937 rng(11);
  std::vector<std::uint32_t> px(70000);
  for (auto& w : px) w = rng();
  for (int v : {0, 1, 127, 128, 254, 255}) px.push_back(0xFF000000u | (v << 16) | (v << 8) | v);
  const adj::Bytes data = words(px);
  for (int size : {2, 17, 33, 65}) {
    const adj::CubeTable t = cube(size, true);
    for (int bits : {8, 7}) {
      const adj::ByteTable round = bits < 8 ? adj::_rounding(bits) : adj::IDENTITY;
      adj::Bytes single, many, plain;
      adj::testing::set_threads(1);
      single = adj::lut_bgra(data, t, bits);
      adj::detail::set_vector_kernels(false);
      plain = adj::lut_bgra(data, t, bits);
      adj::detail::set_vector_kernels(true);
      adj::testing::set_threads(16);
      many = adj::lut_bgra(data, t, bits);
      adj::testing::set_threads(0);
      ASSERT_EQ(single, many) << size << "/" << bits;
      ASSERT_EQ(single, plain) << size << "/" << bits;
      int differ = 0;
      for (std::size_t i = 0; i < px.size(); ++i) {
        std::uint32_t in = 0;
        for (int shift : {0, 8, 16, 24}) in |= static_cast<std::uint32_t>(round[(px[i] >> shift) & 0xFFu]) << shift;
        differ += adj::lut_colour(t, in) != word_at(single, i);
      }
      EXPECT_EQ(differ, 0) << "size " << size << " bits " << bits;
    }
  }
}

// The shared kernel threads: every item is visited once, also when several callers use the
// pool at the same time or a piece calls back into it; a throwing piece reaches the caller
// and leaves the pool usable.
TEST(AiAdjustLut, KernelThreads) {
  adj::testing::set_threads(8);
  auto visit = [](long long count, long long grain) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(count));
    adj::detail::parallel_for(count, grain, [&](long long b, long long e) {
      for (long long i = b; i < e; ++i) ++seen[static_cast<std::size_t>(i)];
    });
    return std::all_of(seen.begin(), seen.end(), [](const std::atomic<int>& n) { return n.load() == 1; });
  };
  for (const auto& [count, grain] : std::vector<std::pair<long long, long long>>{{0, 1}, {1, 1}, {7, 1}, {1000, 3}, {100003, 64}, {50, 100}})
    EXPECT_TRUE(visit(count, grain)) << count << "/" << grain;

  const adj::CubeTable t = cube(17, true);
  std::mt19937 rng(5);
  std::vector<std::uint32_t> px(200000);
  for (auto& w : px) w = rng();
  const adj::Bytes data = words(px);
  const adj::Bytes want = adj::lut_bgra(data, t);
  std::vector<std::thread> callers;
  std::atomic<int> right{0};
  for (int c = 0; c < 6; ++c)
    callers.emplace_back([&] {
      for (int k = 0; k < 5; ++k) right += adj::lut_bgra(data, t) == want;
    });
  for (auto& c : callers) c.join();
  EXPECT_EQ(right.load(), 30);

  std::atomic<long long> inner{0};
  adj::detail::parallel_for(64, 1, [&](long long b, long long e) {
    for (long long i = b; i < e; ++i) adj::detail::parallel_for(10, 1, [&](long long x, long long y) { inner += y - x; });
  });
  EXPECT_EQ(inner.load(), 640);

  EXPECT_THROW(adj::detail::parallel_for(1000, 1,
                                         [](long long b, long long) {
                                           if (b > 500) throw std::runtime_error("piece failed");
                                         }),
               std::runtime_error);
  EXPECT_TRUE(visit(5000, 10));
  adj::testing::set_threads(0);
}

class AiAdjustFolders : public ::testing::Test {
 protected:
  void TearDown() override {
    orx::platform::set_os_profile_for_tests(std::nullopt);
    adj::testing::set_env(nullptr);
    adj::testing::set_fs_probe(nullptr);
    adj::set_own_folders({});
  }
  // Windows rules with a fake environment and a table of what exists (1 file, 2 folder).
  void windows(std::map<std::string, std::string> env, std::map<std::string, int> exists) {
    orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
    adj::testing::set_env([env](const std::string& name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    });
    adj::testing::set_fs_probe([exists](const std::string& p) {
      auto it = exists.find(p);
      return it == exists.end() ? 0 : it->second;
    });
  }
};

TEST_F(AiAdjustFolders, BuiltInRoots) {
  const std::map<std::string, int> exists = {{"C:\\Program Files\\Corona\\lut", 2},
                                             {"C:\\Program Files\\Chaos\\Corona\\lut", 2},
                                             {"D:\\Apps\\Corona\\Corona Renderer for 3ds Max\\lut", 2}};
  windows({{"ProgramW6432", "C:\\Program Files"}, {"ProgramFiles", "c:\\program files"}}, exists);
  EXPECT_EQ(adj::lut_roots(), (std::vector<std::string>{"C:\\Program Files\\Corona\\lut", "C:\\Program Files\\Chaos\\Corona\\lut"}));
  windows({{"ProgramW6432", "  "}, {"ProgramFiles", " D:\\Apps "}}, exists);
  EXPECT_EQ(adj::lut_roots(), (std::vector<std::string>{"D:\\Apps\\Corona\\Corona Renderer for 3ds Max\\lut"}));
  windows({}, exists);
  EXPECT_TRUE(adj::lut_roots().empty());
  // The posix profile has no built-in roots, whatever the environment holds.
  orx::platform::set_os_profile_for_tests(std::nullopt);
  adj::testing::set_env([](const std::string&) { return std::optional<std::string>("/opt"); });
  adj::testing::set_fs_probe([](const std::string&) { return 2; });
  EXPECT_TRUE(adj::lut_roots().empty());
  EXPECT_TRUE(adj::lut_catalog().empty());
}

TEST_F(AiAdjustFolders, OwnFoldersAndRemember) {
  windows({}, {});
  EXPECT_EQ(adj::set_own_folders({Json("C:/LUTs/"), Json("c:\\luts"), Json("  "), Json()}),
            (std::vector<std::string>{"C:\\LUTs"}));
  std::vector<Json> eight;
  for (char c = 'A'; c <= 'H'; ++c) eight.emplace_back(std::string("X:\\") + c);
  const std::vector<std::string> roots = {"C:\\Program Files\\Corona\\lut"};

  adj::set_own_folders(eight);
  EXPECT_EQ(adj::remember_folder("X:\\N\\new.cube", roots),
            (std::vector<std::string>{"X:\\N", "X:\\A", "X:\\B", "X:\\C", "X:\\D", "X:\\E", "X:\\F", "X:\\G"}));
  adj::set_own_folders(eight);
  EXPECT_EQ(adj::remember_folder("x:\\e\\grade.cube", roots),
            (std::vector<std::string>{"x:\\e", "X:\\A", "X:\\B", "X:\\C", "X:\\D", "X:\\F", "X:\\G", "X:\\H"}));
  adj::set_own_folders(eight);
  const std::vector<std::string> before = adj::own_folders();
  EXPECT_EQ(adj::remember_folder("c:\\program files\\corona\\LUT\\film\\a.cube", roots), before);
  EXPECT_EQ(adj::remember_folder("C:\\Program Files\\Corona\\lut\\a.cube", roots), before);
  // A folder that only starts like a root is not inside it.
  EXPECT_EQ(adj::remember_folder("C:\\Program Files\\Corona\\lut2\\a.cube", roots).front(), "C:\\Program Files\\Corona\\lut2");
}

TEST_F(AiAdjustFolders, FindInOwnFolders) {
  windows({}, {{"E:\\Mine\\Film.cube", 1}, {"F:\\Other\\Film.cube", 1}});
  adj::set_own_folders({Json("E:\\Mine"), Json("F:\\Other")});
  const std::vector<std::string> none;
  EXPECT_EQ(adj::find_lut("", none), "");
  EXPECT_EQ(adj::find_lut("D:\\old\\Film.cube", none), "E:\\Mine\\Film.cube");
  EXPECT_EQ(adj::find_lut("D:/old/Film.cube", none), "E:\\Mine\\Film.cube");
  EXPECT_EQ(adj::find_lut("Film", none), "");
  EXPECT_EQ(adj::find_lut("Missing.cube", none), "");
}

class AiAdjustCatalog : public AiAdjustFolders {
 protected:
  orx_test::TempDir dir{"orxluts"};
  std::string touch(const std::string& rel) {
    const fs::path p = fs::path(dir.path()) / rel;
    fs::create_directories(p.parent_path());
    orx_test::write_all(p.string(), "x");
    return p.string();
  }
};

TEST_F(AiAdjustCatalog, WalkDepthOrderAndLinks) {
  const std::string root = dir.path("root");
  touch("root/x.CUBE");
  touch("root/.cube");
  touch("root/notes.txt");
  touch("root/film2.cube");
  touch("root/Film.cube");
  touch("root/d2/Film.cube");
  touch("root/d1/c/a.cube");      // grandchild: listed
  touch("root/d1/c/e/deep.cube");  // great-grandchild: not listed
  touch("outside/z.cube");
  fs::create_directory_symlink(dir.path("outside"), root + "/link");

  std::vector<std::string> titles, paths;
  for (const auto& [title, path] : adj::lut_catalog(std::vector<std::string>{root})) {
    titles.push_back(title);
    paths.push_back(path.substr(root.size()));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"a", "Film", "Film", "film2", "x"}));
  EXPECT_EQ(paths, (std::vector<std::string>{"/d1/c/a.cube", "/d2/Film.cube", "/Film.cube", "/film2.cube", "/x.CUBE"}));
  EXPECT_TRUE(adj::lut_catalog(std::vector<std::string>{}).empty());
  EXPECT_TRUE(adj::lut_catalog(std::vector<std::string>{dir.path("missing")}).empty());
}

TEST_F(AiAdjustCatalog, CutAt400) {
  for (int i = 0; i < 401; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "many/l%03d.cube", i);
    touch(name);
  }
  const auto list = adj::lut_catalog(std::vector<std::string>{dir.path("many")});
  ASSERT_EQ(list.size(), 400u);
  EXPECT_EQ(list.back().first, "l399");
}

TEST_F(AiAdjustCatalog, FindPrefersTheCatalogue) {
  const std::string in_root = touch("root/sub/Warm.cube");
  touch("own/warm.cube");
  adj::set_own_folders({Json(dir.path("own"))});
  const std::vector<std::string> roots = {dir.path("root")};
  EXPECT_EQ(adj::find_lut("D:\\old\\WARM.cube", roots), in_root);
  EXPECT_EQ(adj::find_lut("warm.cube", std::vector<std::string>{}), dir.path("own") + "/warm.cube");
}

}  // namespace
