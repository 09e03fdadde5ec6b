// The text files themselves: their format, what the compiled table holds, the eight groups
// in table order, and the rows whose texts, shapes and key families callers rely on.
#include "i18n/orvex_i18n.h"

#include "core/orx_json.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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
    const std::string content = orx_test::read_all(p.string());
    EXPECT_EQ(content.find('\r'), std::string::npos) << f.name << ": carriage return";
    EXPECT_FALSE(content.empty()) << f.name << ": empty file";
    EXPECT_TRUE(content.empty() || content.back() == '\n') << f.name << ": last line has no line break";
    std::istringstream lines(content);
    std::string line;
    int no = 0;
    while (std::getline(lines, line)) {
      ++no;
      const std::string at = f.name + ":" + std::to_string(no);
      orx::Json j;
      try {
        j = orx::loads(line);
      } catch (const std::exception& e) {
        ADD_FAILURE() << at << ": not JSON: " << e.what();
        continue;
      }
      if (!j.is_array() || j.size() != 3 ||
          !std::all_of(j.begin(), j.end(), [](const orx::Json& v) { return v.is_string(); })) {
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

TEST(I18nTexts, TheWholeTableHoldsEachKeyOnceWithBothTextsNamingTheSameFields) {
  const i18n::Table& table = i18n::TRANSLATIONS();
  EXPECT_EQ(table.size(), 2431u);
  std::set<std::string> keys;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const i18n::Row& r = table[i];
    EXPECT_TRUE(keys.insert(r.key).second) << "key '" << r.key << "' stands twice";
    EXPECT_EQ(table.find(r.key), &r) << r.key;
    EXPECT_FALSE(r.vi.empty()) << r.key << " has no vi text";
    EXPECT_FALSE(r.en.empty()) << r.key << " has no en text";
    EXPECT_EQ(placeholders(r.vi), placeholders(r.en)) << r.key << " names other fields in vi and en";
  }
}

TEST(I18nTexts, EveryGroupHoldsItsRowsInTableOrder) {
  const std::vector<FileRows> files = read_text_files_strictly();
  struct Group {
    const char* file;
    std::size_t rows;
    const char* first;
    const char* last;
    // Exactly these rows have the same text in both languages (names, units, codes, fields).
    std::set<std::string> same;
  };
  const Group groups[] = {
      {"01_main_window.jsonl", 188, "app_title", "tt_env_browse",
       {"app_title", "icon_credit", "btn_add_camera", "btn_batch_render", "section_guides", "align_level", "opt_dof",
        "opt_clip", "lbl_f_number", "lbl_f_stop", "lbl_iso", "lbl_film_speed", "lbl_shutter", "lbl_clip_near",
        "lbl_clip_far", "btn_level", "ctx_recipe_header", "ctx_state", "menu_recipe_hdri", "ctx_lm",
        "opt_env_override", "lbl_hdri_path", "btn_vis_add_layer", "vis_kind_layer", "dot_lm_on"}},
      {"02_batch_and_list.jsonl", 328, "btn_cancel_batch", "sum_vis_own",
       {"camera_count", "card_batch", "list_batch_count", "list_batch_count_short", "recipe_summary_active",
        "recipe_env_short", "cam_type_physical", "cam_type_corona", "cam_type_vray", "btn_batch_none", "ratio_custom",
        "guide_thirds", "guide_golden", "guide_cross", "guide_diag", "ctx_info_hdri", "ctx_info_preset", "tag_env",
        "filter_batch", "filter_recipe", "btn_live", "status_live_view", "lbl_post_vfb", "lbl_post_lm"}},
      {"03_notes_settings_updates.jsonl", 312, "sec_note", "pf_appdata_corrupt",
       {"lbl_dof_clip", "btn_safe_frame", "guide_thirds_short", "recipe_line", "sec_viewport", "camera_type_line",
        "frame_caption", "cam_type_physical_short", "cam_type_corona_short", "cam_type_vray_short", "tab_camera",
        "sc_opt_camera", "sc_sum_item", "upd_current"}},
      {"04_detail_ai_prompt.jsonl", 298, "sec_ai", "tt_hub_import",
       {"dtab_recipe", "dtab_ai", "ai_src_viewport", "ai_lbl_file", "hub_sg_ai", "ai_lbl_prompt", "tab_ai",
        "ai_lbl_key", "ai_lbl_model"}},
      {"05_render_ai_queue.jsonl", 333, "hub_btn_borrow", "hub_q_why_blank_source",
       {"hub_col_camera", "hub_chip_flow_busy", "hub_btn_prompt", "hub_btn_orvex", "hub_render_src_batch",
        "flow_live_other_phase"}},
      {"06_ai_progress_viewer.jsonl", 357, "ai_src_menu_render", "tt_set_m_key_gone",
       {"pg_step_prompt", "pg_tip_drawn", "flow_live_src_viewport", "view_viewport", "view_ai", "view_ai_label",
        "view_src_flow", "used_src_viewport"}},
      {"07_sets_board_bridge.jsonl", 302, "ctx_set_make", "view_tag_own", {"tab_src_viewport"}},
      {"08_ai_setup_edit.jsonl", 313, "setup_where", "edit_scope_wide",
       {"setup_row_key", "setup_row_webview", "adjust_lut", "used_lut"}},
  };
  ASSERT_EQ(files.size(), std::size(groups));
  for (std::size_t g = 0; g < files.size(); ++g) {
    const FileRows& f = files[g];
    const Group& want = groups[g];
    ASSERT_EQ(f.name, want.file);
    EXPECT_EQ(f.rows.size(), want.rows) << f.name;
    if (f.rows.empty()) continue;
    EXPECT_EQ(f.rows.front()[0], want.first) << f.name;
    EXPECT_EQ(f.rows.back()[0], want.last) << f.name;
    std::set<std::string> same;
    for (const auto& r : f.rows)
      if (r[1] == r[2]) same.insert(r[0]);
    EXPECT_EQ(same, want.same) << f.name;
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
      {"tt_note_chip",
       "Ghi chú:\n{note}",
       "Note:\n{note}"},
      {"msg_save_failed",
       "Không lưu được thiết lập cho Camera {cam}.\n\nCamera có thể đã bị xóa, hoặc dữ liệu Orvex trên "
       "Camera bị hỏng (ORX-DAT-001).",
       "The setting for camera {cam} was not saved.\n\nThe camera may have been deleted, or its Orvex data "
       "is corrupt (ORX-DAT-001)."},
      {"sc_sub",
       "{n} vật · {x} × {y} × {z} m · {mode} · tính trong {s} s",
       "{n} objects · {x} × {y} × {z} m · {mode} · planned in {s} s"},
      {"sc_sub_site",
       " · đã coi {k} vật là nền (đất, mặt nước)",
       " · {k} objects taken as the site (ground, water)"},
      {"status_multi_sel",
       "Đang chọn {n} Camera: kéo vào một bộ hoặc một nhóm",
       "{n} camera(s) chosen: drag them onto a set or a group"},
      {"upd_current",
       "{cur}",
       "{cur}"},
      {"sc_kept",
       "Đã tạo {n} Camera từ Gợi ý góc cam: {names}. Ctrl+Z để hoàn tác.",
       "Created {n} cameras from Camera suggestions: {names}. Ctrl+Z to undo."},
      {"status_revirazo_busy",
       "Đang render — mở Gợi ý góc cam sau khi xong",
       "Rendering: open Camera suggestions when it finishes"},
      {"hub_sg_kept_same",
       " Ô vẫn giữ \"{old}\" của bạn; muốn đổi hẳn thì bấm \"Thay\".",
       " Your \"{old}\" is kept; use \"Replace\" to swap it."},
      {"hub_sg_dropped",
       " Đã bỏ bớt \"{old}\" cho vừa ô.",
       " \"{old}\" was taken out to fit the field."},
      {"ai_local_body",
       "Chưa dùng được API key (chưa nhập, hoặc chưa tick đồng ý), nên AI chưa xem ảnh để viết prompt riêng "
       "cho từng góc.\n\nVẫn vẽ được bằng prompt mẫu của plugin, nhưng kết quả có thể chưa tốt bằng khi có "
       "key.\n\nĐồng ý: vẽ bằng prompt mẫu (không hỏi lại trong phiên làm việc này).\nKhông: chưa vẽ, mở "
       "Cài đặt › AI để nhập key.",
       "No API key can be used yet (none entered, or its consent box is not ticked), so the AI has not "
       "looked at the image to write each view's own prompt.\n\nDrawing still works with the plugin's own "
       "prompt, but the result may not be as good as with a key.\n\nYes: draw with the plugin's own prompt "
       "(not asked again in this session).\nNo: nothing is drawn; Settings › AI opens for the key."},
      {"ai_err_no_image",
       "Chưa có ảnh — bấm “Tạo prompt” trước.",
       "No image yet — press “Write prompt” first."},
      {"hub_lib_similar",
       "Câu này giống phương án \"{name}\" đã có.",
       "This sentence is like the option \"{name}\" you have."},
      {"ai_status_done",
       "Đã tạo prompt · {model} · {s} s",
       "Prompt written · {model} · {s} s"},
      {"ai_models_desc_claude",
       "Sonnet 5.5 (mặc định) · Opus 5.5: chính xác nhất, đắt hơn · Haiku 5.5: rẻ, nhanh. Model bận thì tự "
       "chuyển.",
       "Sonnet 5.5 (default) · Opus 5.5: the most accurate, costs more · Haiku 5.5: cheap, fast. A busy "
       "model hands over by itself."},
      {"ai_err_region",
       "Gemini API miễn phí chưa dùng được ở khu vực của bạn (EEA, Anh, Thụy Sĩ cần key có bật thanh toán).",
       "The free Gemini API is not available in your region (EEA, UK and Switzerland need a key with "
       "billing)."},
      {"export_ask_redo",
       "{n} góc đang “Cần vẽ lại”:\n{list}\n\nVẫn xuất ảnh đang dùng của các góc này?\n(Không: chỉ xuất các "
       "góc còn lại.)",
       "{n} view(s) marked “Needs redraw”:\n{list}\n\nExport their images in use anyway?\n(No: only the "
       "other views are exported.)"},
      {"flow_live_other_more",
       " và {n} Camera khác",
       " and {n} more camera(s)"},
      {"hub_sg_replaced_part",
       "Đã thay \"{old}\" bằng \"{new}\" trong {field}; phần khác giữ nguyên.",
       "Replaced \"{old}\" with \"{new}\" in {field}; the rest is kept."},
      {"flow_err_login",
       "{svc} cần đăng nhập: đăng nhập Google trong cửa sổ {svc} rồi gửi lại.",
       "{svc} needs you to sign in: sign in to Google in the {svc} window, then send again."},
      {"tt_src_warn_blank",
       "Ảnh chỉ có một màu: render bị dừng hoặc chưa vẽ xong. Ảnh này không được gửi đi.\nBấm \"Render nháp "
       "lại\".",
       "The image is one colour: the render stopped or had not drawn yet. It is never sent.\nPress \"Draft "
       "render again\"."},
      {"ai_err_src_blank",
       "Ảnh nguồn trống (một màu): không gửi. Bấm \"Render nháp lại\" ở thẻ ①.",
       "Blank source image (one colour): not sent. Press \"Draft render again\" on card ①."},
      {"hub_chip_flow_busy",
       "{svc} {time}",
       "{svc} {time}"},
      {"flow_err_signed_out",
       "{svc}: phiên Google đã hết hạn. Bấm “Đăng nhập”, đăng nhập xong thì vẽ lại.",
       "{svc}: the Google session has expired. Press “Sign in”, then draw again once you are signed in."},
      {"card_why_short_more",
       " · và {n} lý do khác",
       " · {n} more reason(s)"},
      {"hub_q_code",
       " (mã {code})",
       " (code {code})"},
      {"view_src_flow",
       "{svc}",
       "{svc}"},
      {"ai_src_new_text",
       "Ảnh nguồn của góc này không còn là ảnh mà prompt đang mô tả, và prompt đã được sửa tay.\n\nCó: AI "
       "viết lại prompt theo ảnh nguồn đang chọn (chữ đã sửa sẽ mất).\nKhông: giữ prompt, vẫn vẽ bằng ảnh "
       "nguồn cũ mà prompt này mô tả.",
       "This view's source image is no longer the one the prompt describes, and the prompt was edited by "
       "hand.\n\nYes: the AI writes the prompt again from the source image chosen now (your edits are "
       "lost).\nNo: keep the prompt and draw with the earlier source image it describes."},
      {"set_req_saved",
       "Đã lưu yêu cầu chung của bộ {set}. Áp dụng từ lần vẽ theo bộ kế; các góc đã vẽ theo bộ thành \"Cần "
       "vẽ lại\".",
       "Shared request of set {set} saved. Applies from the next draw with the set; the views already drawn "
       "with it say \"Needs redraw\"."},
      {"set_title_key",
       "Bộ ảnh “{set}” · góc này là ảnh chủ",
       "Image set “{set}” · this view is the key image"},
      {"pg_drawing",
       "{svc} đang vẽ {pct} % · {time} (thường ~{typ})",
       "{svc} is drawing {pct} % · {time} (usually ~{typ})"},
      {"hub_q_stopped_flow",
       "Google từ chối phiên này{code}, hàng đợi đã dừng; web vẫn dùng được. Có thể Chép prompt → tạo trên "
       "web → Nạp ảnh.",
       "Google refused this session{code}; the queue stopped; the web still works. You can Copy the prompt "
       "→ make it on the web → Add images."},
      {"back_rec_set",
       " · bộ “{set}”",
       " · set “{set}”"},
      {"set_draw_total_draft",
       " + render nháp {k} góc",
       " + a draft render of {k} view(s)"},
      {"set_btn_cost",
       " · {n} ảnh",
       " · {n} images"},
      {"set_offer_text",
       "Thêm {n} góc cùng nhóm camera vào bộ vừa lập: {names}?\n\nThêm vào bộ không tốn lượt và không vẽ "
       "gì; bạn bấm Vẽ theo bộ khi sẵn sàng.",
       "Add the {n} view(s) of the same camera group to the new set: {names}?\n\nAdding spends no turn and "
       "draws nothing; click Draw with set when ready."},
      {"set_swapped",
       "Đã đổi ảnh chủ bộ {set} sang {img}.\nChưa vẽ lại gì. Hoàn tác trong {min} phút: “⋯” của bộ hoặc “⋯” "
       "cạnh “Bộ ảnh”.",
       "Key image of set {set} is now {img}.\nNothing redrawn. Undo for {min} minutes: the set's “⋯” or the "
       "“⋯” beside “Image sets”."},
      {"set_draw_set",
       "Bộ “{set}” · {n} góc · theo ảnh chủ {cam}{light}",
       "Set “{set}” · {n} view(s) · key image {cam}{light}"},
      {"set_bridge_loading",
       "Đang tải Cầu nối Velmar… {pct}%",
       "Downloading Velmar Bridge… {pct}%"},
      {"tt_set_m_key_render",
       "Ảnh chủ đang là ảnh render của {cam}: chọn một góc của bộ, rồi chọn ảnh AI của góc đó ở tab AI và "
       "bấm “Đổi ảnh chủ sang vNN…”.",
       "The key image is the render of {cam}: pick a view of the set, then one of its AI images in the AI "
       "tab and press “Change key image to vNN…”."},
      {"setup_bridge_loading",
       "Đang tải… {pct}%",
       "Downloading… {pct}%"},
      {"tt_edit_go",
       "Gửi {v} và câu của bạn cho Gemini qua Cầu nối Velmar. Mỗi ảnh là một lượt Gemini. Ảnh về thành "
       "phiên bản mới; {v} giữ nguyên.",
       "Sends {v} and your words to Gemini through Velmar Bridge. Each image is one Gemini turn. The images "
       "come back as new versions; {v} stays as it is."},
      {"adjust_saved",
       "Đã lưu thành {v} · Hiệu chỉnh từ {of} · {of} giữ nguyên",
       "Saved as {v} · adjusted from {of} · {of} stays as it is"},
      {"held_block_mark",
       "Còn vệt xanh của dấu tô ở {n} chỗ: Tẩy các chỗ khung cam",
       "Green marker traces left in {n} place(s): erase inside the amber boxes"},
      {"edit_prefilled",
       "Điền sẵn từ cột “Chưa thích — cần sửa” của {v}. Sửa câu tùy ý; nhận xét giữ nguyên.",
       "Filled in from the “Not yet — to fix” column of {v}. Change it as you like; the comments stay as "
       "they are."},
      {"used_turns_line",
       "{svc} · {n} lượt",
       "{svc} · {n} turn(s)"},
      {"adjust_lut_err_ext",
       "Không dùng được “{name}”: chỉ nhận file .cube.",
       "“{name}” cannot be used: only .cube files are read."},
      {"edit_scope_wide",
       "Vùng gần hết bề ngang: phần sửa về chỉ còn khoảng {pct} % độ phân giải (sẽ mờ). Nên sửa cả ảnh.",
       "The area spans almost the full width: the edit comes back at about {pct} % of the resolution "
       "(soft). Better edit the whole image."},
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
  // Every fragment that a caller appends to another text begins with its blank in both
  // languages, and no other text begins with one.
  const std::set<std::string> fragments = {
      "status_vis_also", "vis_relink_ambiguous", "vis_relink_not_found", "status_batch_restore_failed",
      "status_maxrender_recipe", "status_test_render_size", "status_test_render_region", "status_test_render_gi",
      "status_test_all_bad", "status_result_counts", "output_summary_sub", "sc_sub_site", "sc_status_keys",
      "hub_sg_kept_same", "hub_sg_dropped", "flow_live_other_more", "card_why_short_more", "hub_q_code",
      "back_rec_set", "back_rec_newest", "set_draw_total_draft", "set_btn_cost"};
  std::set<std::string> leading_blank;
  for (const i18n::Row& r : i18n::TRANSLATIONS()) {
    const bool vi_blank = r.vi.rfind(' ', 0) == 0, en_blank = r.en.rfind(' ', 0) == 0;
    if (vi_blank || en_blank) leading_blank.insert(r.key);
    if (fragments.count(r.key)) {
      EXPECT_TRUE(vi_blank && en_blank) << r.key;
    }
  }
  EXPECT_EQ(leading_blank, fragments);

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
    const char* open;
    const char* close;
  };
  const Case cases[] = {{"status_thumb_auto_disabled", "btn_update_preview", "“", "”"},
                        {"sky_ask_note", "sky_remove", "“", "”"},
                        {"sky_ask_draw", "sky_no", "“", "”"},
                        {"status_maxrender_gone", "tab_src_grab", "“", "”"},
                        {"autogrp_note", "grp_ungroup_all", "“", "”"},
                        {"flow_err_signed_out", "flow_btn_login", "“", "”"},
                        {"tt_src_warn_blank", "ai_src_redraft", "\"", "\""},
                        {"ai_err_src_blank", "ai_src_redraft", "\"", "\""},
                        {"status_bridge_auto_off", "setup_bridge_update", "\"", "\""}};
  for (const Case& c : cases) {
    const i18n::Row& control = row(c.control);
    EXPECT_NE(row(c.key).vi.find(c.open + control.vi + c.close), std::string::npos) << c.key << " / " << c.control;
    EXPECT_NE(row(c.key).en.find(c.open + control.en + c.close), std::string::npos) << c.key << " / " << c.control;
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
  // Keys that callers build from a beginning, a code and an ending: every code they can
  // produce has its row.
  struct Family {
    const char* head;
    const char* codes;  // blank-separated
    const char* tail;
  };
  const Family families[] = {
      {"grp_color_", "red orange yellow green cyan blue purple pink none", ""},
      {"sc_mode_", "auto interior exterior", ""},
      {"sc_shot_", "hero34 frontal detail context aerial street hero34_ext frontal_ext", ""},
      {"sc_alt_", "side_right side_left side_right_ext side_left_ext front_near low other_side portrait angle "
                  "foreground corner eye lens", ""},
      {"sc_err_", "too_small plan_failed no_selection keep", ""},
      {"ai_dir_", "morning day golden sunset lamps night rain mist overcast none", ""},
      {"ai_dir_", "morning day golden sunset lamps night rain mist overcast", "_note"},
      {"ai_kind_", "interior exterior aerial", ""},
      {"ai_level_", "faithful artistic", "_menu"},
      {"tt_ai_level_", "faithful artistic", ""},
      {"ai_gate_", "key consent", ""},
      {"ai_err_", "batch capture no_render bad_image no_image no_key bad_key denied region quota busy model_gone "
                  "blocked bad_reply network timeout server no_credit draft_stopped src_blank draft_failed", ""},
      {"ai_", "gemini claude", "_key_pasted"},
      {"hub_sg_title_", "light materials space_materials", ""},
      {"hub_el_", "floor wall ceiling curtain furniture metal window door stairs kitchen_top tv_wall bath stone", ""},
      {"hub_q_why_", "unknown timeout not_sent capture no_key host_error quota gone busy not_started not_project "
                     "not_ready empty_prompt reopened bad_image bad_key denied region model_gone bad_reply network "
                     "no_credit no_result upload_failed reply_no_image download_failed interrupted bridge_version "
                     "refused no_start policy flow_error blocked login_required flow_changed hold blank_source "
                     "first_of_room user server edit_source edit_shape", ""},
      {"flow_reason_", "login_required network flow_changed click_failed upload_failed not_sent no_result "
                       "reply_no_image download_failed host_error interrupted bridge_version refused stopped "
                       "no_image no_prompt unknown quota policy flow_error no_start blocked edit_shape edit_green "
                       "edit_outside", ""},
      {"flow_err_", "edit_shape edit_green edit_outside", ""},
      {"hub_imp_r_", "type missing too_large space write camera busy other", ""},
      {"hub_route_k_", "match other default ambiguous none", ""},
      {"hub_kind_", "living kitchen dining bedroom bath work worship hall balcony garden exterior", ""},
      {"export_why_", "none redo gone", ""},
      {"src_fell_", "failed renderer blank black gone none stopped", ""},
      {"ai_file_gone_", "blank black renderer", ""},
      {"src_warn_", "dark bright flat blank", ""},
      {"tt_src_warn_", "dark bright flat blank", ""},
      {"src_tag_", "dark bright flat blank", ""},
      {"pg_step_", "src prompt send draw back", ""},
      {"flow_live_src_", "viewport test_render draft_render batch render file", ""},
      {"tl_todo_", "src prompt sent drawn in", ""},
      {"card_why_short_", "no_anchor anchor_changed no_ref request materials light style look view", ""},
      {"card_phase_", "describing sending drawing accepted downloading", ""},
      {"view_", "viewport render ai_label", ""},
      {"set_style_", "free garden dalat sea", ""},
      {"set_style_", "free garden dalat sea", "_note"},
      {"set_mass_", "finish keep", ""},
      {"set_mass_", "finish keep", "_note"},
      {"set_state_", "key ok drawing wait stale redo none own out editing", ""},
      {"set_sum_", "ok drawing wait stale redo none own followers", ""},
      {"set_light_more_", "ready own", ""},
      {"set_kind_how_", "label lean geo ai name default", ""},
      {"hub_err_merge_", "too_many nothing", ""},
      {"set_bridge_err_", "offline none protocol write in_use check", ""},
      {"setup_google_", "none failed", ""},
      {"edit_chip_", "people shrubs ground material warp clutter floor plant comments", ""},
      {"edit_chip_", "people shrubs ground material warp clutter floor plant", "_text"},
      {"edit_tool_", "brush erase rect", ""},
      {"tt_edit_tool_", "brush erase rect", ""},
      {"adjust_", "brightness contrast temperature highlights shadows saturation lut_amount", ""},
      {"adjust_lut_err_", "ext read size kind domain table", ""},
      {"adjust_err_", "camera source same lut write twin import", ""},
      {"held_view_", "fit all", ""},
      {"tt_held_view_", "fit all", ""},
  };
  for (const Family& f : families) {
    std::istringstream codes(f.codes);
    for (std::string code; codes >> code;) keys.push_back(f.head + code + f.tail);
  }
  // Claude twins of the AI prompt panel and the setup card.
  for (const char* key : {"ai_gate_key", "ai_gate_consent", "tt_ai_generate", "tt_ai_image", "ai_status_wait",
                          "ai_err_no_key", "ai_err_bad_key", "ai_err_denied", "ai_err_quota", "ai_err_busy",
                          "ai_err_model_gone", "ai_err_blocked", "ai_err_bad_reply", "ai_err_network",
                          "ai_err_timeout", "ai_err_server", "tt_ai_key_get", "ai_pl_key", "ai_ask_delete_key",
                          "ai_consent", "ai_consent_desc", "ai_consent_sum", "ai_privacy", "ai_models_desc"})
    keys.push_back(std::string(key) + "_claude");
  for (const std::string& k : keys) EXPECT_TRUE(i18n::TRANSLATIONS().contains(k)) << k;
  // A region error has no twin: a Claude lookup falls back to the plain row.
  EXPECT_FALSE(i18n::TRANSLATIONS().contains("ai_err_region_claude"));
}
