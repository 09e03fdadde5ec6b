// Properties of the cleaners over generated and mutated projects: cleaning is a fixpoint,
// the stored form keeps the set order, setters write nothing when nothing changes, and no
// value of any shape makes a cleaner throw.
#include "ai_project/tests/aiproject_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace orvex_aiproject;
using aiproject_test::J;
using aiproject_test::kCamA;
using aiproject_test::kCamB;
using aiproject_test::kCamC;
using aiproject_test::ordered;
using aiproject_test::stored_project;

// A project with something in every part: three cameras with versions, three sets, relations,
// rays, a brief with inputs and moves, variants, settings, suggestions and references.
Json fixture() {
  return stored_project(J(R"({
    "brief": {"raw": "Villa by the lake.\r\nTwo floors.", "inputs": {"light": "nắng chiều vàng ấm chiếu qua cửa sổ, bóng đổ",
      "materials": "gỗ sồi, đá", "extra": "phòng ngủ: thảm len"},
      "fields": {"site": {"en": "lake", "vi": "hồ", "locked": true}}, "summary": {"vi": "biệt thự", "en": "villa"},
      "attachments": ["C:\\brief\\plan.pdf"], "look_at": 1700000100,
      "moves": [{"room": "Phòng ngủ", "materials": "thảm len", "src": "extra", "by": "rule"}],
      "moves_kept": ["0123456789"]},
    "refs": [{"file": "ref1.jpg", "group": "style"}, {"file": "ref2.jpg", "group": "light", "scope": "aaaaaaaaaaaaaaaa"}],
    "cameras": {
      "aaaaaaaaaaaaaaaa": {"name": "Living  room", "room": "5e7a0001", "anchor": 2, "anchor_at": 1700000200, "used": 1,
        "versions": [{"v": 1, "file": "a1.png", "desc": {"light": "golden", "style": "modern"}},
                     {"v": 2, "file": "a2.jpg", "doubt": true, "refs": [{"cam": "bbbbbbbbbbbbbbbb", "v": 1}],
                      "big": {"2K": "a2_2k.png"}, "match": {"file": "a2_match.jpg", "cam": "bbbbbbbbbbbbbbbb", "v": 1}}],
        "pending": ["queued.png"], "desc": {"light": "project", "materials": "oak floor"},
        "geo": {"kind": "interior", "why": "enclosed", "h": 1600, "pitch": -5, "cover": 9, "walls": 10}},
      "bbbbbbbbbbbbbbbb": {"name": "Kitchen", "room": "5e7a0002", "versions": [{"v": 1, "file": "b1.webp"}],
        "kind": "interior", "place": "interior", "link_sig": "0123456789abcdef0123"},
      "cccccccccccccccc": {"name": "Aerial", "sample": "site.jpg", "sample_of": "aaaaaaaaaaaaaaaa", "versions": []}},
    "spaces": {"5e7a0002": {"name": "Kitchen", "pos": 1, "lead": "bbbbbbbbbbbbbbbb", "light": "day"},
               "5e7a0001": {"name": "Living", "pos": 0, "context_mode": "add", "context": "lake view",
                            "sky": "clear", "sky_anchor": "aaaaaaaaaaaaaaaa:2", "request": "brighter"},
               "5e7a0003": {"name": "Outside", "pos": 2, "massing": "keep"}},
    "relations": {"at": 5, "pairs": {"bbbbbbbbbbbbbbbb|aaaaaaaaaaaaaaaa": 0.66666, "aaaaaaaaaaaaaaaa|cccccccccccccccc": 0.2}},
    "join_skip": ["5e7a0002|5e7a0001"], "spaces_at": 1700000300,
    "rays": {"v": 1, "samples": {"0a0a0a0a": {"hits": {"3": 2}, "total": 4, "pos": [1, 2, 3]}},
             "sight": {"0a0a0a0a|0b0b0b0b": true}},
    "aspects": {"light": {"seeds": 2, "default": "golden", "variants": [{"id": "project", "name": "Dự án",
      "text": "nắng chiều vàng ấm chiếu qua cửa sổ"}, {"id": "golden", "seed": "golden"}, {"id": "day", "seed": "day"},
      {"id": "u1", "name": "Mine", "text": "soft", "made": "move"}]}, "at": {"light": 3, "style": 4}},
    "suggest": [{"owner": "aaaaaaaaaaaaaaaa", "aspect": "light", "key": "light|-|abc|vi|m", "items": [{"text": "x"}], "at": 9}],
    "settings": {"relate": {"same": 0.4, "near": 0.2}, "try_lights": {"interior": ["golden", "render"]},
                 "context_v": 2, "context_mode": "keep", "export_ascii": true}
  })"));
}

// ---- random values ------------------------------------------------------------------

class Gen {
 public:
  explicit Gen(unsigned seed) : rng_(seed) {}
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool coin() { return pick(2) == 0; }

  std::string text() {
    static const std::vector<std::string> pieces = {
        "a", "Z", " ", "  ", "\t", "\n", "\r\n", "\r", "\x1c", "\xc2\xa0", "\xe2\x80\xa8", ".", "..", "/", "\\", ":",
        "|", "~", "*", "con", "COM1", "ậ", "Đ", "ß", "😀", "png", ".png", ".JPG", "0123456789abcdef", "ABCDEF",
        "aaaaaaaaaaaaaaaa", "5e7a0001", "render", "project", "golden", "day", "user", "keep", "add", "\x01", "\x7f",
        "\xff", "\xe2\x82", "0", "-3", "1.5", "12", "và", "and", ",", "(", "–", "aaaaaaaaaaaaaaaa:1", "1e400"};
    std::string s;
    const int n = pick(4) == 0 ? 60 + pick(200) : pick(8);
    for (int i = 0; i < n; ++i) s += pieces[static_cast<std::size_t>(pick(static_cast<int>(pieces.size())))];
    return s;
  }

  Json scalar() {
    switch (pick(12)) {
      case 0: return nullptr;
      case 1: return coin();
      case 2: return pick(2001) - 1000;
      case 3: return std::numeric_limits<std::int64_t>::min() + pick(3);
      case 4: return std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(pick(3));
      case 5: return std::numeric_limits<double>::quiet_NaN();
      case 6: return coin() ? HUGE_VAL : -HUGE_VAL;
      case 7: return (pick(2000001) - 1000000) / 997.0;
      case 8: return 1e300 * (coin() ? 1 : -1);
      default: return text();
    }
  }

  Json value(int depth = 0) {
    const int kind = depth > 4 ? 0 : pick(10);
    if (kind < 6) return scalar();
    if (kind < 8) {
      Json a = Json::array();
      for (int i = pick(6); i > 0; --i) a.push_back(value(depth + 1));
      return a;
    }
    Json o = Json::object();
    for (int i = pick(6); i > 0; --i) o[coin() ? text() : key()] = value(depth + 1);
    return o;
  }

  // Keys the cleaners know, so random records reach their deeper paths.
  std::string key() {
    static const std::vector<std::string> keys = {
        "v", "file", "id", "name", "text", "seed", "auto", "made", "light", "materials", "notes", "at", "hits",
        "total", "pos", "samples", "sight", "versions", "anchor", "used", "seen", "pending", "desc", "geo", "refs",
        "cam", "match", "big", "2K", "4K", "doubt", "render", "client", "group", "scope", "hash", "room", "by",
        "src", "quote", "pending", "owner", "aspect", "key", "items", "variants", "seeds", "default", "chosen",
        "sample", "sample_of", "merged", "link_sig", "kind", "place", "pitch", "h", "context_mode", "sky",
        "sky_anchor", "request", "lead", "pairs", "relate", "same", "near", "try_lights", "interior", "inputs"};
    return keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
  }

  // The fixture with a few random changes at random places.
  Json mutate(Json doc) {
    for (int n = 1 + pick(4); n > 0; --n) {
      Json* at = &doc;
      for (int depth = pick(6); depth > 0; --depth) {
        if (at->is_object() && !at->empty()) {
          auto it = at->begin();
          std::advance(it, pick(static_cast<int>(at->size())));
          at = &it.value();
        } else if (at->is_array() && !at->empty()) {
          at = &(*at)[static_cast<std::size_t>(pick(static_cast<int>(at->size())))];
        } else {
          break;
        }
      }
      switch (pick(4)) {
        case 0: *at = value(); break;
        case 1:
          if (at->is_object() && !at->empty()) at->erase(at->begin());
          break;
        case 2:
          if (at->is_object()) (*at)[key()] = value();
          break;
        default:
          *at = scalar();
      }
    }
    return doc;
  }

 private:
  std::mt19937 rng_;
};

// ---- properties ----------------------------------------------------------------------

TEST(AiProjectProperties, CleaningIsAFixpoint) {
  const Json once = *clean_project(fixture());
  EXPECT_EQ(ordered(*clean_project(once)), ordered(once));
  EXPECT_EQ(once["aspects"]["light"]["variants"][0]["name"], "Nắng chiều vàng ấm");
  Gen g(20240611);
  int cleaned = 0;
  for (int i = 0; i < 1500; ++i) {
    const Json raw = g.mutate(fixture());
    const std::optional<Json> a = clean_project(raw);
    if (!a) continue;
    ++cleaned;
    const std::optional<Json> b = clean_project(*a);
    ASSERT_TRUE(b);
    ASSERT_EQ(ordered(*b), ordered(*a)) << "from " << orx::dumps(raw);
    // Handing the record over gives the same result as cleaning a copy of it.
    ASSERT_EQ(ordered(*clean_project(Json(raw))), ordered(*a)) << "from " << orx::dumps(raw);
    ASSERT_EQ(ordered(*clean_project(Json(*a))), ordered(*a));
  }
  EXPECT_GT(cleaned, 700);
}

TEST(AiProjectProperties, StoredFormReadsBackInItsSetOrder) {
  orx::DumpOpts file;  // the project file's form: sorted keys, indent 1, text as it is
  file.indent = 1;
  file.sort_keys = true;
  file.ensure_ascii = false;
  Gen g(7);
  for (int i = 0; i < 300; ++i) {
    Json raw = g.mutate(fixture());
    // Shuffled set order in the stored file: the positions decide.
    if (raw.contains("spaces") && raw["spaces"].is_object()) {
      Json spaces = Json::object();
      for (int k = 0; k < 6; ++k)
        spaces[std::string("5e7a000") + std::to_string(g.pick(10))] = Json{{"name", g.text()}, {"pos", g.pick(8)}};
      raw["spaces"] = spaces;
    }
    const std::optional<Json> rec = clean_project(raw);
    if (!rec) continue;
    const Json back = orx::loads(orx::dumps(for_disk(*rec), file));
    const std::optional<Json> again = clean_project(back);
    ASSERT_TRUE(again);
    ASSERT_EQ(ordered((*again)["spaces"]), ordered((*rec)["spaces"]));
    ASSERT_EQ(ordered(*again), ordered(*rec));  // text forms: a NaN in a passed-through record equals itself
  }
}

TEST(AiProjectProperties, SettersWriteNothingWhenNothingChanges) {
  aiproject_test::FileStore store;
  const std::string folder = store.folder();
  Gen g(99);
  for (int i = 0; i < 200; ++i) {
    store.clear();
    store.put(g.mutate(fixture()));
    const std::string cam = g.coin() ? kCamA : (g.coin() ? kCamB : kCamC);
    const long long v = g.pick(4);
    Json value = g.coin() ? g.value() : J(R"({"of": 1, "kind": "tone"})");
    // Until the edit module installs its cleaner an edit passes as given, and a NaN in it
    // never equals itself; the edit cleaner admits no such value.
    if (orx::dumps(value).find("NaN") != std::string::npos) value = J(R"({"of": 2})");
    const Json file_name = g.coin() ? Json("") : Json("d/m.jpg");
    // Each setter twice with the same arguments: the second call finds nothing to change.
    for (int round = 0; round < 2; ++round) {
      const int before = store.writes();
      const std::optional<Json> stored = store.get();
      const ProjectResult r = [&] {
        switch (i % 4) {
          case 0: return set_used(folder, cam, v);
          case 1: return set_version_edit(folder, cam, v, value);
          case 2: return set_version_match(folder, cam, v, file_name, kCamB, 1);
          default: return set_match_wanted(folder, i % 8 < 4);
        }
      }();
      if (round == 1 || !r.record || store.writes() == before) {
        EXPECT_EQ(store.writes(), before) << i;
        EXPECT_EQ(ordered(*store.get()), ordered(*stored)) << i;
      }
      if (r.record && store.writes() == before)
        EXPECT_EQ(ordered(*r.record), ordered(*clean_project(*stored))) << i;  // the record as read, rev kept
    }
  }
}

TEST(AiProjectProperties, NoValueMakesACleanerThrow) {
  Gen g(424242);
  for (int i = 0; i < 5000; ++i) {
    const Json v = g.value();
    const auto every_cleaner = [&] {
      clean_project(v);
      clean_project(stored_project(Json{{g.key(), v}}));
      _clean_variant(v);
      _clean_aspects(v);
      _clean_desc(v);
      _clean_version_desc(v);
      _clean_rays(v);
      _clean_rays(Json{{"v", 1}, {"samples", Json{{"0a0a0a0a", v}}}, {"sight", v}});
      _clean_version(v);
      _clean_match(v);
      _clean_big(v);
      _clean_camera(v);
      _clean_geo(v);
      _clean_ref(v);
      _clean_move(v);
      _clean_suggest(v);
      _upgrade_aspects(v, v);
      _fold(v);
      _line(v);
      _text(v, 20);
      _hex_id(v, 16);
      _int(v);
      safe_name(v);
      clean_rel(v);
      _context_anchor(v);
      light_name_from(v);
      cut_words(v, 5);
      is_network_path(v);
      match_wanted(v);
      version_doubt(v, kCamA);
      current_v(v);
      match_name(v);
    };
    ASSERT_NO_THROW(every_cleaner()) << orx::dumps(v);
  }
  for (int i = 0; i < 5000; ++i) {
    const Json raw = g.mutate(fixture());
    ASSERT_NO_THROW(clean_project(raw)) << orx::dumps(raw);
  }
}

}  // namespace
