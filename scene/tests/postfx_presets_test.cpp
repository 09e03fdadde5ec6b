// Post preset files and records without the host: recognising, reading and decoding preset
// files, checking stored presets, the recipe-key updates, the V-Ray LightMix merge, the work
// folder, and the module's tables and state.
#include "scene/orvex_postfx.h"

#include "core/orx_loader.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

namespace {

namespace fx = orvex_postfx;
using orx::Json;

std::string fixture(const std::string& name) { return orx_test::source_path("scene/tests/data/postfx/" + name); }

// The message of the preset-format failure `fn` raises; "" when it raises none.
template <class F>
std::string preset_error(F&& fn) {
  try {
    fn();
  } catch (const fx::PresetError& e) {
    return e.what();
  }
  return {};
}

TEST(PostfxTables, ConstantsAndStateAtLoad) {
  EXPECT_EQ(fx::MAX_PRESET_BYTES, 524288);
  EXPECT_EQ(fx::LIGHTMIX_LAYER_CLASS, "chaos.ref.lightmix");
  EXPECT_EQ(fx::KINDS[0], "post");
  EXPECT_EQ(fx::KINDS[1], "lightmix");
  EXPECT_EQ(std::vector<std::string_view>(fx::APPDATA_KEYS.begin(), fx::APPDATA_KEYS.end()),
            (std::vector<std::string_view>{"post_override", "post_renderer", "post_name", "post_data", "post_lm_name",
                                           "post_lm_data"}));
  EXPECT_EQ(fx::EXTENSIONS[0], (std::pair<std::string_view, std::string_view>{".conf", "corona"}));
  EXPECT_EQ(fx::EXTENSIONS[1], (std::pair<std::string_view, std::string_view>{".vfbl", "vray"}));
  EXPECT_EQ(fx::EXTENSIONS[2], (std::pair<std::string_view, std::string_view>{".lightmix", "vray"}));
  EXPECT_EQ(fx::ENCODINGS[0], "utf-8-sig");
  EXPECT_EQ(fx::ENCODINGS[1], "utf-16");
  EXPECT_EQ(fx::ENCODINGS[2], "cp1252");

  fx::forget_applied();  // with nothing applied: the load values
  EXPECT_FALSE(fx::STATE_().applied);
  EXPECT_TRUE(fx::STATE_().snapshot.is_null());
  EXPECT_FALSE(fx::STATE_().scene.has_value());
  fx::STATE_().applied = true;
  fx::STATE_().snapshot = {{"renderer", "vray"}, {"layers", "{}"}};
  fx::STATE_().scene = std::pair<std::string, Json>{"epoch", 3};
  fx::forget_applied();
  EXPECT_FALSE(fx::preset_applied());
  EXPECT_TRUE(fx::STATE_().snapshot.is_null());
  EXPECT_FALSE(fx::STATE_().scene.has_value());
}

TEST(PostfxClassify, RecognisesRendererAndKind) {
  const std::string post = "float colorMap.exposure = 1\n";
  struct Case {
    std::string name, text;
    std::string renderer, kind, error;
  } cases[] = {
      {"a.conf", post, "corona", "post", ""},
      {"C:\\x\\A.CONF", post, "corona", "post", ""},
      {"a.conf", "int colorMap.LIGHTMIX.a = 1\rbool ColorMap.lightmix.b = x=y", "corona", "lightmix", ""},
      {"a.conf", "int colorMap.lightmix.a = 1\nfloat colorMap.exposure = 2", "corona", "post", ""},
      {"a.conf", "lone = 1\n=2\n  \t= 3", "", "", "not a Corona settings file"},
      {"a.conf", "", "", "", "not a Corona settings file"},
      {"a.conf", "x colorMap.lightmix.a\x0b= 1", "", "", "not a Corona settings file"},  // VT breaks the line
      {"a.conf", "x\xC2\xA0" "colorMap.lightmix.a = 1", "corona", "lightmix", ""},  // NBSP is white space
      {"noext", post, "", "", "unsupported file type: ?"},
      {".conf", post, "", "", "unsupported file type: ?"},
      {"dir.d/..conf", post, "", "", "unsupported file type: ?"},
      {"a.txt", post, "", "", "unsupported file type: .txt"},
      {"a.vfbl", R"({"class": "root"})", "vray", "post", ""},
      {"a.vfbl", R"({"class": "Root"})", "", "", "not a V-Ray layer tree"},
      {"a.vfbl", R"({"sub-layers": []})", "", "", "not a V-Ray layer tree"},
      {"a.vfbl", "[]", "", "", "not a V-Ray preset"},
      {"a.lightmix", "[1]", "", "", "not a V-Ray preset"},
      {"a.lightmix", R"({"version": 1, "lmElem_Sun": {}})", "vray", "lightmix", ""},
      {"a.lightmix", R"({"LMELEM_Sun": {}})", "", "", "not a V-Ray LightMix preset"},
      {"a.vfbl", "", "", "", "not a V-Ray preset (JSON): Expecting value: line 1 column 1 (char 0)"},
      {"a.lightmix", "{", "", "", "not a V-Ray preset (JSON): "},
  };
  for (const auto& c : cases) {
    std::pair<std::string, std::string> got;
    const std::string err = preset_error([&] { got = fx::classify_text(c.name, c.text); });
    if (c.error.empty()) {
      EXPECT_EQ(err, "") << c.name << " " << c.text;
      EXPECT_EQ(got, (std::pair{c.renderer, c.kind})) << c.name << " " << c.text;
    } else {
      EXPECT_EQ(err.substr(0, c.error.size()), c.error) << c.name << " " << c.text;
    }
  }
}

TEST(PostfxRead, SizeDecodingTypeAndContentInThatOrder) {
  orx_test::TempDir dir;
  const auto file = [&](const std::string& name, const std::string& bytes) {
    orx_test::write_all(dir.path(name), bytes);
    return dir.path(name);
  };
  const std::string line = "float colorMap.exposure = 1\n";
  std::string exact(fx::MAX_PRESET_BYTES - line.size(), '#');
  exact = line + exact;
  EXPECT_EQ(fx::read_preset_file(file("exact.conf", exact)).data.size(), 524288u);
  EXPECT_EQ(preset_error([&] { fx::read_preset_file(file("over.conf", exact + "#")); }), "file too large (512 KB)");
  EXPECT_EQ(preset_error([&] { fx::read_preset_file(file("big.txt", std::string(600000, 'x'))); }),
            "file too large (585 KB)");
  EXPECT_EQ(preset_error([&] { fx::read_preset_file(file("bad.conf", "\x81\x8D\xFF\xFE\xD8")); }), "unreadable text");
  EXPECT_EQ(preset_error([&] { fx::read_preset_file(file("a.txt", line)); }), "unsupported file type: .txt");
  EXPECT_THROW(fx::read_preset_file(dir.path("missing.conf")), orx::OSError);

  const fx::PostPresetInfo info = fx::read_preset_file(fixture("corona_post.conf"));
  EXPECT_EQ(info.renderer, "corona");
  EXPECT_EQ(info.kind, "post");
  EXPECT_EQ(info.name, "corona_post.conf");
  EXPECT_EQ(info.data, orx_test::read_all(fixture("corona_post.conf")));  // line ends kept
  EXPECT_EQ(fx::read_preset_file(fixture("corona_lightmix.conf")).kind, "lightmix");
  EXPECT_EQ(fx::read_preset_file(fixture("tree.vfbl")).kind, "post");
  EXPECT_EQ(fx::read_preset_file(fixture("evening.lightmix")).renderer, "vray");
}

TEST(PostfxRead, DecodingChain) {
  const std::string text = "float colorMap.caf\xC3\xA9 = 1\n";  // "café"
  std::string le, be;
  for (const unsigned char c : std::string("float colorMap.caf")) {
    le += std::string{static_cast<char>(c), '\0'};
    be += std::string{'\0', static_cast<char>(c)};
  }
  le += std::string("\xE9\0", 2) + std::string(" \0=\0 \0" "1\0\n\0", 10);
  be += std::string("\0\xE9", 2) + std::string("\0 \0=\0 \0" "1\0\n", 10);
  struct Case {
    std::string label, bytes;
    std::optional<std::string> text;
  } cases[] = {
      {"utf-8", text, text},
      {"utf-8 with mark", "\xEF\xBB\xBF" + text, text},
      {"utf-16 le with mark", "\xFF\xFE" + le, text},
      {"utf-16 be with mark", "\xFE\xFF" + be, text},
      {"utf-16 le without mark", le, text},
      // Windows-1252 of even length and without NUL stays Windows-1252 (not UTF-16 garbage).
      {"cp1252 even", "float colorMap.caf\xE9 = 1\n", "float colorMap.caf\xC3\xA9 = 1\n"},
      {"cp1252 quotes", "\x93x\x94\x80", "\xE2\x80\x9Cx\xE2\x80\x9D\xE2\x82\xAC"},
      {"odd utf-16 with mark falls to cp1252", "\xFF\xFE" "a", "\xC3\xBF\xC3\xBE" "a"},
      {"lone surrogate with NUL falls to cp1252", std::string("\x00\xD8" "a\x00", 4), std::string("\x00\xC3\x98" "a\x00", 5)},
      {"unassigned cp1252 byte", "\x81", std::nullopt},
      {"lone surrogate and unassigned byte", std::string("\x81\xDC\x00\x00", 4), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fx::decode_preset_bytes(c.bytes), c.text) << c.label;
}

TEST(PostfxCheck, SlotsAreCheckedBySizeTypeAndKind) {
  const std::string post = "float colorMap.exposure = 1\n";
  const std::string lm = "float colorMap.lightmix.a = 1\n";
  const auto preset = [](std::string renderer, std::string post_data, std::string lm_data) {
    fx::CameraPostPreset p;
    p.on = true;
    p.renderer = std::move(renderer);
    p.post_name = "ignored.txt";
    p.post_data = std::move(post_data);
    p.lm_data = std::move(lm_data);
    return p;
  };
  std::string limit = post + std::string(2 * fx::MAX_PRESET_BYTES - post.size(), '#');
  struct Case {
    fx::CameraPostPreset p;
    std::string error;
  } cases[] = {
      {preset("corona", "", ""), ""},
      {preset("vray", "", ""), ""},
      {preset("", "", ""), "unknown renderer: ?"},
      {preset("standard", post, ""), "unknown renderer: standard"},
      {preset("corona", post, lm), ""},
      {preset("corona", limit, ""), ""},
      {preset("corona", limit + "#", ""), "post preset too large"},
      {preset("corona", lm, ""), "post slot holds a lightmix preset"},
      {preset("corona", "", post), "lightmix slot holds a post preset"},
      {preset("corona", "nothing here", ""), "not a Corona settings file"},
      {preset("vray", R"({"class": "root"})", R"({"lmElem_a": 1})"), ""},
      {preset("vray", "", R"({"class": "root"})"), "not a V-Ray LightMix preset"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(preset_error([&] { fx::check_preset(c.p); }), c.error) << c.p.renderer << "|" << c.p.post_data.size();
}

TEST(PostfxRecords, CameraViewAndUpdates) {
  const fx::CameraPostPreset none = fx::camera_preset(Json());
  EXPECT_FALSE(none.on);
  EXPECT_EQ(none.renderer + none.post_name + none.post_data + none.lm_name + none.lm_data, "");
  const fx::CameraPostPreset odd =
      fx::camera_preset({{"post_override", "yes"}, {"post_renderer", nullptr}, {"post_name", 12}, {"post_data", 0}});
  EXPECT_TRUE(odd.on);
  EXPECT_EQ(odd.renderer, "");
  EXPECT_EQ(odd.post_name, "12");
  EXPECT_EQ(odd.post_data, "");
  EXPECT_TRUE(fx::has_preset({{"post_override", true}, {"post_lm_data", "x"}}));
  EXPECT_FALSE(fx::has_preset({{"post_override", false}, {"post_data", "x"}}));
  EXPECT_TRUE(fx::needs_render_elements({{"post_override", 1}, {"post_lm_data", "x"}}));
  EXPECT_FALSE(fx::needs_render_elements({{"post_override", true}, {"post_data", "x"}}));

  const Json corona = {{"post_override", true}, {"post_renderer", "corona"}, {"post_name", "a.conf"},
                       {"post_data", "A"}, {"post_lm_name", "b.conf"}, {"post_lm_data", "B"}};
  const fx::PostPresetInfo tree{"vray", "post", "t.vfbl", "T"};
  EXPECT_EQ(orx::dumps(fx::config_for(tree, corona)),
            R"({"post_override": true, "post_renderer": "vray", "post_name": "t.vfbl", "post_data": "T", )"
            R"("post_lm_name": "", "post_lm_data": ""})");
  EXPECT_EQ(fx::config_for({"corona", "lightmix", "l.conf", "L"}, {{"post_data", "A"}}),
            Json({{"post_override", true}, {"post_renderer", "corona"}, {"post_lm_name", "l.conf"}, {"post_lm_data", "L"}}));

  EXPECT_EQ(fx::clear_config("post", corona), Json({{"post_name", ""}, {"post_data", ""}}));
  EXPECT_EQ(fx::clear_config("lightmix", {{"post_lm_data", "B"}}),
            Json({{"post_lm_name", ""}, {"post_lm_data", ""}, {"post_override", false}, {"post_renderer", ""}}));
  EXPECT_EQ(fx::clear_config("anything", {{"post_data", "A"}})["post_override"], false);
}

TEST(PostfxMerge, EveryLightMixLayerGetsThePresetMembers) {
  const std::string tree =
      R"({"class": "root", "sub-layers": [{"class": "chaos.ref.lightmix", "properties": {"lmElem_Sun": {"white": 1}, "keep": 1.5}},)"
      R"( {"class": "x", "sub-layers": [{"class": "chaos.ref.lightmix"}, 7, null]}], "caf\u00e9": 1e400})";
  const std::string preset = R"({"version": 2, "name": "N", "expand": true, "expandable": 1, "lmElem_Sun": {"white": 0.25}, "lmElem_New": [1, 2.50]})";
  const auto [merged, found] = fx::merge_vray_lightmix(tree, preset);
  EXPECT_TRUE(found);
  EXPECT_EQ(merged,
            R"({"class": "root", "sub-layers": [{"class": "chaos.ref.lightmix", "properties": {"lmElem_Sun": {"white": 0.25}, "keep": 1.5, "lmElem_New": [1, 2.5]}}, )"
            R"({"class": "x", "sub-layers": [{"class": "chaos.ref.lightmix", "properties": {"lmElem_Sun": {"white": 0.25}, "lmElem_New": [1, 2.5]}}, 7, null]}], "caf\u00e9": Infinity})");

  // No LightMix layer: the tree comes back as it was, and the preset is not looked at.
  const auto [same, none] = fx::merge_vray_lightmix(R"({"class": "root", "sub-layers": "abc", "n": 10})", "[1]");
  EXPECT_FALSE(none);
  EXPECT_EQ(same, R"({"class": "root", "sub-layers": "abc", "n": 10})");

  EXPECT_THROW(fx::merge_vray_lightmix("[]", "{}"), orx::TypeError);
  EXPECT_THROW(fx::merge_vray_lightmix(R"({"sub-layers": 3})", "{}"), orx::TypeError);
  EXPECT_THROW(fx::merge_vray_lightmix(R"({"sub-layers": true})", "{}"), orx::TypeError);
  EXPECT_THROW(fx::merge_vray_lightmix(R"({"class": "chaos.ref.lightmix", "properties": []})", "{}"), orx::TypeError);
  EXPECT_THROW(fx::merge_vray_lightmix(R"({"class": "chaos.ref.lightmix"})", "[]"), orx::TypeError);
  EXPECT_THROW(fx::merge_vray_lightmix("{", "{}"), orx::JsonDecodeError);
}

TEST(PostfxFiles, WorkFolderIsPrivatePerProcessAndLinksAreNotFollowed) {
  EXPECT_EQ(fx::_mxs_path("C:\\Temp\\VLM_Orvex\\post\\a\"b.conf"), "@\"C:\\Temp\\VLM_Orvex\\post\\ab.conf\"");
  EXPECT_EQ(fx::_mxs_path(""), "@\"\"");

  const std::string path = fx::_write_temp("apply_post.conf", "a\r\nb\rc\nd\xFF");
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  EXPECT_EQ(folder.filename(), std::to_string(::getpid()));
  EXPECT_EQ(folder.parent_path().filename(), "post");
  EXPECT_EQ(folder.parent_path().parent_path().filename(), "VLM_Orvex");
  for (auto f = folder; f.filename() != "VLM_Orvex"; f = f.parent_path()) {
    struct stat sb {};
    ASSERT_EQ(::stat(f.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0700u) << f;
  }
  EXPECT_EQ(orx_test::read_all(path), "a\r\nb\rc\nd\xEF\xBF\xBD");  // UTF-8, line ends unchanged
  EXPECT_EQ(fx::_read_temp(path), "a\nb\nc\nd\xEF\xBF\xBD");
  orx_test::write_all(path, "\xEF\xBB\xBFx\r\n");
  EXPECT_EQ(fx::_read_temp(path), "x\n");
  EXPECT_EQ(fx::_temp_path("apply_post.conf"), path);

  // A link planted under a work file's name is neither written through nor read through.
  orx_test::TempDir other;
  const std::string canary = other.path("canary");
  orx_test::write_all(canary, "untouched");
  const std::string planted = fx::_temp_path("restore_post.conf");
  std::filesystem::remove(planted);
  std::filesystem::create_symlink(canary, planted);
  EXPECT_THROW(fx::_write_temp("restore_post.conf", "evil"), orx::OSError);
  EXPECT_THROW(fx::_read_temp(planted), orx::OSError);
  EXPECT_EQ(orx_test::read_all(canary), "untouched");
  std::filesystem::remove(planted);

  // A folder of the chain opened to others is closed again.
  ::chmod(folder.parent_path().c_str(), 0777);
  (void)fx::_temp_path("x");
  struct stat sb {};
  ::stat(folder.parent_path().c_str(), &sb);
  EXPECT_EQ(sb.st_mode & 0777, 0700u);

  for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_THROW(fx::_temp_path(bad), orx::ValueError) << bad;
}

// Random texts never crash the recognisers and fail only in their documented ways.
TEST(PostfxFuzz, ClassifyMergeAndPathQuotingHoldTheirContracts) {
  std::mt19937 rng(1234);
  const std::string alphabet[] = {"{", "}", "[", "]", "\"", ":", ",", "=", " ", "\n", "\r", "\x0b", "1", "-",
                                  "e", ".", "class", "root", "chaos.ref.lightmix", "properties", "sub-layers",
                                  "lmElem_", "colorMap.lightmix", "x", "\xC3\xA9", "\xFF", "\\", "null", "true"};
  const auto random_text = [&](std::size_t max_pieces) {
    std::string s;
    const std::size_t n = rng() % max_pieces;
    for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % std::size(alphabet)];
    return s;
  };
  const char* names[] = {"a.conf", "a.vfbl", "a.lightmix", "a.txt", "", ".conf"};
  for (int i = 0; i < 4000; ++i) {
    const std::string text = random_text(40);
    try {
      const auto [renderer, kind] = fx::classify_text(names[rng() % std::size(names)], text);
      EXPECT_TRUE(renderer == "corona" || renderer == "vray");
      EXPECT_TRUE(kind == "post" || kind == "lightmix");
    } catch (const fx::PresetError&) {
    }
    try {
      const auto [merged, found] = fx::merge_vray_lightmix(text, random_text(20));
      EXPECT_NO_THROW((void)orx::loads(merged)) << text;
    } catch (const orx::JsonDecodeError&) {
    } catch (const orx::TypeError&) {
    }
    const std::string quoted = fx::_mxs_path(text);
    ASSERT_GE(quoted.size(), 3u);
    EXPECT_EQ(quoted.substr(0, 2), "@\"");
    EXPECT_EQ(quoted.back(), '"');
    EXPECT_EQ(quoted.find('"', 2), quoted.size() - 1) << text;
  }
}

TEST(PostfxHostless, HooksAndOverrideGiveTheirFixedAnswers) {
  orx::loader::reset_for_tests();
  ASSERT_FALSE(orvex_runtime::HAS_MAX());
  EXPECT_EQ(fx::_corona_lightmix_channels(), 0);
  EXPECT_TRUE(fx::_vray_lightmix_rendered());
  EXPECT_ANY_THROW(fx::_corona_fp());
  EXPECT_ANY_THROW(fx::_vray_layer_mgr());
  EXPECT_EQ(fx::snapshot_post("corona"), Json::object());
  EXPECT_EQ(fx::apply_post_override(5, "corona"),
            Json({{"status", "skipped"}, {"applied", false}, {"name", ""}, {"lightmix", ""},
                  {"warnings", Json::array()}, {"errors", Json::array()}}));
  fx::STATE_().applied = true;
  EXPECT_TRUE(fx::restore_post());
  EXPECT_TRUE(fx::preset_applied());  // host-less: nothing to put back, nothing forgotten
  fx::forget_applied();
}

}  // namespace
