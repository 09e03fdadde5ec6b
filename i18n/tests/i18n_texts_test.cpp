// The text files themselves: their format, what the compiled table holds, and the rows of
// the main window, batch and camera list groups.
#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
namespace i18n = orvex_i18n;

namespace {

struct FileRows {
  std::string name;
  std::vector<std::vector<std::string>> rows;  // key, vi, en
};

fs::path texts_dir() {
  const char* src = std::getenv("ORX_SOURCE_DIR");
  return fs::path(src ? src : ".") / "i18n" / "texts";
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::set<std::string> placeholders(const std::string& text) {
  static const std::regex field(R"(\{[a-z_][a-z0-9_]*\})");
  std::set<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

// Every text file, strictly: each line one JSON array of three non-empty strings with a
// well-formed key, each key once across all files, both texts naming the same fields.
// Every fault is reported with its file and line.
std::vector<FileRows> read_text_files_strictly() {
  std::vector<fs::path> paths;
  for (const auto& e : fs::directory_iterator(texts_dir()))
    if (e.is_regular_file() && e.path().extension() == ".jsonl") paths.push_back(e.path());
  std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });

  static const std::regex key_form("^[a-z][a-z0-9_]*$");
  std::map<std::string, std::string> first_seen;
  std::vector<FileRows> files;
  for (const fs::path& p : paths) {
    FileRows f{p.filename().string(), {}};
    const std::string content = read_all(p);
    EXPECT_EQ(content.find('\r'), std::string::npos) << f.name << ": carriage return";
    EXPECT_FALSE(content.empty()) << f.name << ": empty file";
    EXPECT_TRUE(content.empty() || content.back() == '\n') << f.name << ": last line has no line break";
    std::istringstream lines(content);
    std::string line;
    int no = 0;
    while (std::getline(lines, line)) {
      ++no;
      const std::string at = f.name + ":" + std::to_string(no);
      nlohmann::json j;
      try {
        j = nlohmann::json::parse(line);
      } catch (const std::exception& e) {
        ADD_FAILURE() << at << ": not JSON: " << e.what();
        continue;
      }
      if (!j.is_array() || j.size() != 3 ||
          !std::all_of(j.begin(), j.end(), [](const nlohmann::json& v) { return v.is_string(); })) {
        ADD_FAILURE() << at << ": not an array of three strings";
        continue;
      }
      std::vector<std::string> row = {j[0].get<std::string>(), j[1].get<std::string>(), j[2].get<std::string>()};
      const std::string& key = row[0];
      EXPECT_TRUE(std::regex_match(key, key_form)) << at << ": bad key '" << key << "'";
      EXPECT_FALSE(row[1].empty()) << at << ": " << key << " has no vi text";
      EXPECT_FALSE(row[2].empty()) << at << ": " << key << " has no en text";
      EXPECT_EQ(placeholders(row[1]), placeholders(row[2])) << at << ": " << key << " names other fields in vi and en";
      EXPECT_EQ(row[1].find("(s)"), std::string::npos) << at << ": " << key << " has the plural marker in vi";
      auto [it, fresh] = first_seen.emplace(key, at);
      EXPECT_TRUE(fresh) << at << ": key '" << key << "' already stands at " << it->second;
      f.rows.push_back(std::move(row));
    }
    files.push_back(std::move(f));
  }
  return files;
}

const FileRows* file_named(const std::vector<FileRows>& files, const std::string& name) {
  for (const FileRows& f : files)
    if (f.name == name) return &f;
  return nullptr;
}

const i18n::Row& row(const std::string& key) {
  const i18n::Row* r = i18n::TRANSLATIONS().find(key);
  if (!r) throw std::runtime_error("no row " + key);
  return *r;
}

std::string fill(std::string text, const std::map<std::string, std::string>& fields) {
  for (const auto& [name, value] : fields) {
    const std::string f = "{" + name + "}";
    for (auto at = text.find(f); at != std::string::npos; at = text.find(f, at + value.size()))
      text.replace(at, f.size(), value);
  }
  return text;
}

}  // namespace

TEST(I18nTexts, EveryFileIsWellFormedAndTheCompiledTableIsTheirConcatenation) {
  const std::vector<FileRows> files = read_text_files_strictly();
  ASSERT_FALSE(files.empty());
  std::vector<const std::vector<std::string>*> all;
  for (const FileRows& f : files)
    for (const auto& r : f.rows) all.push_back(&r);

  const i18n::Table& table = i18n::TRANSLATIONS();
  ASSERT_EQ(table.size(), all.size()) << "the compiled table differs from the files";
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto& want = *all[i];
    EXPECT_EQ(table[i].key, want[0]) << "row " << i;
    EXPECT_EQ(table[i].vi, want[1]) << want[0];
    EXPECT_EQ(table[i].en, want[2]) << want[0];
    EXPECT_EQ(table.find(want[0]), &table[i]) << want[0];
  }
}

TEST(I18nTexts, MainWindowAndBatchGroupsHoldTheirRowsFirstAndInOrder) {
  const std::vector<FileRows> files = read_text_files_strictly();
  const FileRows* main_window = file_named(files, "01_main_window.jsonl");
  const FileRows* batch = file_named(files, "02_batch_and_list.jsonl");
  ASSERT_TRUE(main_window && batch);
  EXPECT_EQ(main_window->rows.size(), 188u);
  EXPECT_EQ(batch->rows.size(), 328u);
  EXPECT_EQ(files[0].name, "01_main_window.jsonl");
  EXPECT_EQ(files[1].name, "02_batch_and_list.jsonl");
  EXPECT_EQ(main_window->rows.front()[0], "app_title");
  EXPECT_EQ(main_window->rows.back()[0], "tt_env_browse");
  EXPECT_EQ(batch->rows.front()[0], "btn_cancel_batch");
  EXPECT_EQ(batch->rows.back()[0], "sum_vis_own");

  // The same text in both languages exactly where names, units and codes stand.
  const std::set<std::string> same_main = {
      "app_title",     "icon_credit",   "btn_add_camera",   "btn_batch_render", "section_guides",
      "align_level",   "opt_dof",       "opt_clip",         "lbl_f_number",     "lbl_f_stop",
      "lbl_iso",       "lbl_film_speed", "lbl_shutter",     "lbl_clip_near",    "lbl_clip_far",
      "btn_level",     "ctx_recipe_header", "ctx_state",    "menu_recipe_hdri", "ctx_lm",
      "opt_env_override", "lbl_hdri_path", "btn_vis_add_layer", "vis_kind_layer", "dot_lm_on"};
  const std::set<std::string> same_batch = {
      "camera_count",    "card_batch",      "list_batch_count", "list_batch_count_short", "recipe_summary_active",
      "recipe_env_short", "cam_type_physical", "cam_type_corona", "cam_type_vray",        "btn_batch_none",
      "ratio_custom",    "guide_thirds",    "guide_golden",     "guide_cross",            "guide_diag",
      "ctx_info_hdri",   "ctx_info_preset", "tag_env",          "filter_batch",           "filter_recipe",
      "btn_live",        "status_live_view", "lbl_post_vfb",    "lbl_post_lm"};
  for (const auto& [f, same] : {std::pair{main_window, same_main}, std::pair{batch, same_batch}}) {
    std::set<std::string> found;
    for (const auto& r : f->rows)
      if (r[1] == r[2]) found.insert(r[0]);
    EXPECT_EQ(found, same) << f->name;
  }
}

TEST(I18nTexts, QuotedRowsStandByteForByte) {
  struct Case {
    const char* key;
    const char* vi;
    const char* en;
  };
  const Case cases[] = {
      {"app_title", "Orvex", "Orvex"},
      {"camera_list", "DANH SÁCH CAMERA", "CAMERA LIST"},
      {"opt_aspect", "Khung hình", "Frame"},
      {"output_state_invalid", "Đường dẫn không hợp lệ hoặc thư mục cha không thể ghi.",
       "Path is invalid or its parent folder is not writable."},
      {"status_thumbs_progress", "Đang chụp thumbnail {i}/{n}. (bấm nút ảnh để dừng)",
       "Capturing thumbnails {i}/{n}. (press the image button to stop)"},
      {"tt_2pt_unsupported",
       "Camera thường của 3ds Max không có tự chỉnh nghiêng dọc: dùng Camera Corona / V-Ray / Physical để có 2 điểm tụ",
       "A standard 3ds Max camera has no automatic vertical tilt: use a Corona / V-Ray / Physical camera for "
       "two-point perspective"},
      {"status_list_loading", "Đang tải Camera {done}/{total}…", "Loading cameras {done}/{total}…"},
      {"msg_no_path", "Chọn thư mục xuất ảnh trong Cài đặt › Xuất ảnh.", "Choose an output folder in Settings › Output."},
      {"ctx_state", "{name} · {state}", "{name} · {state}"},
      {"status_vis_also", " · cũng đang ẩn ở {cams}", " · also hidden in {cams}"},
      {"vis_relink_ambiguous", " · trùng tên, chưa nối: {names}", " · same name used twice, not linked: {names}"},
      {"preview_state_vis", "● Viewport đang ẩn {n} mục theo {cam}", "● Viewport hides {n} item(s) for {cam}"},
      {"dot_env_on", "Môi trường: {hdri}, {rot}°", "Environment: {hdri}, {rot}°"},
      {"status_preview_restore_failed", "Không thể khôi phục Scene hoàn toàn — snapshot vẫn được giữ để thử lại",
       "Scene restore was incomplete — the snapshot is retained for retry"},
      {"status_batch_restore_failed", " | CẢNH BÁO: Scene chưa khôi phục hoàn toàn", " | WARNING: Scene was not fully restored"},
      {"dlg_preflight_body", "Cần xem trước khi Render:\n\n{issues}\n\nVẫn tiếp tục?",
       "Please review before rendering:\n\n{issues}\n\nContinue anyway?"},
      {"pf_rendhidden_on",
       "• Render Hidden Geometry đang bật · {detail} Camera có danh sách ẩn ({cam}). Batch sẽ tạm tắt tùy chọn này khi "
       "render rồi khôi phục",
       "• Render Hidden Geometry is ON — {detail} camera(s) with a hide list ({cam}). The batch will turn it OFF while "
       "rendering, then restore it"},
      {"status_maxrender_gone", "Cửa sổ render đã có ảnh khác.\nỞ tab AI của góc, bấm “Lấy ảnh render từ Max”.",
       "The frame window holds another image now.\nIn the view's AI tab, click “Take 3ds Max's render”."},
      {"confirm_delete_msg", "Xóa Camera “{name}”?\nToàn bộ dữ liệu Recipe gắn với Camera này cũng sẽ bị xóa.",
       "Delete camera “{name}”?\nAll Recipe data attached to this camera will also be deleted."},
      {"status_test_all_bad", " · {m} Camera không ra ảnh dùng được: {cams}", " · {m} camera(s) gave no usable image: {cams}"},
      {"err_dat_001", "Camera AppData bị hỏng; đã khóa ghi để bảo vệ dữ liệu",
       "Camera AppData is corrupt and write protection is active"},
      {"status_autogrp_one",
       "Mọi Camera cùng phần đầu tên “{p}”: đặt tên theo không gian (ví dụ PK_01, Bep_01) thì mới chia nhóm được",
       "Every camera shares the name “{p}”: name them by space (e.g. LR_01, Kitchen_01) to split them into groups"},
      {"status_result_counts", " | {failed} lỗi · {warnings} cảnh báo", " | {failed} error(s) · {warnings} warning(s)"},
      {"msg_preflight_blocking", "Không thể bắt đầu Batch vì có lỗi bắt buộc xử lý:\n\n{issues}",
       "Batch cannot start until these blocking issues are fixed:\n\n{issues}"},
      {"sum_vis_own", "ẩn {n} mục", "{n} hidden item(s)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(i18n::TRANSLATIONS().contains(c.key)) << c.key;
    EXPECT_EQ(row(c.key).vi, c.vi) << c.key;
    EXPECT_EQ(row(c.key).en, c.en) << c.key;
  }
}

TEST(I18nTexts, FragmentsBulletsAndCreditsKeepTheirShape) {
  for (const char* key : {"status_vis_also", "vis_relink_ambiguous", "vis_relink_not_found", "status_maxrender_recipe",
                          "status_test_render_size", "status_test_render_region", "status_test_render_gi",
                          "status_test_all_bad"}) {
    EXPECT_EQ(row(key).vi.rfind(" · ", 0), 0u) << key;
    EXPECT_EQ(row(key).en.rfind(" · ", 0), 0u) << key;
  }
  for (const char* key : {"status_batch_restore_failed", "status_result_counts"}) {
    EXPECT_EQ(row(key).vi.rfind(" | ", 0), 0u) << key;
    EXPECT_EQ(row(key).en.rfind(" | ", 0), 0u) << key;
  }
  for (const i18n::Row& r : i18n::TRANSLATIONS())
    if (r.key.rfind("pf_", 0) == 0) {
      EXPECT_EQ(r.vi.rfind("• ", 0), 0u) << r.key;
      EXPECT_EQ(r.en.rfind("• ", 0), 0u) << r.key;
    }
  EXPECT_EQ(row("btn_vis_add_layer").en.substr(row("btn_vis_add_layer").en.size() - 3), "▾");

  // The credit line: bold author in {color}, the version in {muted}, a link in {primary}.
  for (const std::string& text : {row("author_meta").vi, row("author_meta").en}) {
    EXPECT_EQ(text.rfind("<b style='color:{color}'>", 0), 0u);
    EXPECT_NE(text.find("</b><br><span style='color:{muted}'>v{ver} · </span><a href='"), std::string::npos);
    EXPECT_NE(text.find("' style='color:{primary}; text-decoration:none; font-weight:bold;'>"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "</a>");
  }
  EXPECT_NE(row("author_meta").vi.find("KTS. "), std::string::npos);
  EXPECT_NE(row("author_meta").en.find("Arch. "), std::string::npos);
  EXPECT_EQ(row("icon_credit").en.rfind("Icon Corona, V-Ray: <a href='", 0), 0u);
  EXPECT_NE(row("icon_credit").en.find("' style='color:{color};'>Free icons from Streamline</a>"), std::string::npos);
}

TEST(I18nTexts, PluralMarkersFollowTheFilledCount) {
  struct Case {
    const char* key;
    std::map<std::string, std::string> fields;
    std::string want;
  };
  const Case cases[] = {
      {"status_cameras", {{"n", "1"}}, "Found 1 camera"},
      {"status_cameras", {{"n", "0"}}, "Found 0 cameras"},
      // The colon after the camera's name starts the clause, so digits in the name never count.
      {"status_vis_layers_set", {{"cam", "Cam 1"}, {"n", "3"}}, "Cam 1: 3 hidden layers"},
      {"status_vis_layers_set", {{"cam", "Cam 7"}, {"n", "1"}}, "Cam 7: 1 hidden layer"},
      {"vis_kind_layer_lights", {{"n", "1"}}, "layer · 1 light off when applied"},
      {"status_vis_added", {{"n", "1"}, {"cam", "A"}}, "Added 1 item to A's hide list"},
      {"status_batch_added", {{"cam", "Cam 1"}, {"n", "2"}}, "Added Cam 1 to the batch · 2 cameras ticked"},
      {"error_details_summary", {{"failed", "1"}, {"warnings", "2"}}, "1 error · 2 warnings"},
      // No marker: the count never changes the noun.
      {"status_thumbs_done", {{"n", "1"}}, "1 thumbnails captured."},
  };
  for (const Case& c : cases) EXPECT_EQ(i18n::plural(fill(row(c.key).en, c.fields)), c.want) << c.key;
}

TEST(I18nTexts, TextsThatNameAnotherControlQuoteItsOwnCaption) {
  struct Case {
    const char* key;
    const char* control;
  };
  // Controls of other groups are checked once their rows are in the table.
  const Case cases[] = {{"status_thumb_auto_disabled", "btn_update_preview"},
                        {"sky_ask_note", "sky_remove"},
                        {"sky_ask_draw", "sky_no"},
                        {"status_maxrender_gone", "tab_src_grab"},
                        {"autogrp_note", "grp_ungroup_all"}};
  for (const Case& c : cases) {
    const i18n::Row* control = i18n::TRANSLATIONS().find(c.control);
    if (!control) continue;
    EXPECT_NE(row(c.key).vi.find("“" + control->vi + "”"), std::string::npos) << c.key << " / " << c.control;
    EXPECT_NE(row(c.key).en.find("“" + control->en + "”"), std::string::npos) << c.key << " / " << c.control;
  }
}

TEST(I18nTexts, KeyFamiliesHaveEveryRow) {
  std::vector<std::string> keys;
  for (const char* state : {"updating", "stale"}) keys.push_back(std::string("preview_state_") + state);
  for (const char* mode : {"scene", "az", "za"}) keys.push_back(std::string("list_sort_") + mode);
  for (const char* type : {"camera_unreadable", "output_exists", "res_default_f10", "res_default_fixed", "hdri_missing",
                           "layers_missing", "hdri_not_set", "rendhidden_on", "output_format_invalid", "corona_region",
                           "output_name_collision"})
    keys.push_back(std::string("pf_") + type);
  const std::pair<const char*, int> areas[] = {{"bat", 7}, {"cap", 2}, {"cam", 2}, {"env", 3}, {"vis", 2},
                                               {"rst", 7}, {"snp", 1}, {"dat", 1}, {"out", 2}, {"ren", 1}};
  for (const auto& [area, count] : areas)
    for (int n = 1; n <= count; ++n) {
      char key[16];
      std::snprintf(key, sizeof key, "err_%s_%03d", area, n);
      keys.push_back(key);
    }
  for (const std::string& k : keys) EXPECT_TRUE(i18n::TRANSLATIONS().contains(k)) << k;
}
