// The choice vocabulary of the AI side (sources, view kinds, languages, light directions,
// render levels, ratio labels), its normalisers, and the layered Render AI image prompt.
#include "ai_services/orvex_ai.h"

#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvex_ai {

namespace {

template <std::size_t N>
bool member(const std::array<std::string_view, N>& list, std::string_view v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

std::string replace_s(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  if (const auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

const TextTable& lang_table(const std::map<std::string, TextTable, std::less<>>& table, std::string_view lang) {
  return table.find(normalize_lang(lang))->second;
}

}  // namespace

const TextTable DEFAULT_OPTION{{"viewport", std::string(DIRECTION_NONE)}, {"render", "faithful"}};

const std::map<std::string, std::vector<std::string>, std::less<>> DIRECTION_DEFAULTS{
    {"interior", {"day", "morning", "golden", "lamps"}},
    {"exterior", {"morning", "day", "golden", "sunset"}},
    {"aerial", {"morning", "day", "golden", "sunset"}},
};

const std::map<std::string, TextTable, std::less<>> DIRECTION_ALT{
    {"sunset", {{"interior", "golden"}}},
    {"lamps", {{"exterior", "day"}, {"aerial", "day"}}},
    {"rain", {{"interior", "overcast"}, {"aerial", "overcast"}}},
    {"mist", {{"interior", "morning"}}},
};

namespace {

// The stock light sentences are the AI project's; the prompt composer looks them up by key.
template <std::size_t N>
DirectionTable table_of(const std::array<std::pair<std::string_view, orvex_aiproject::DirectionRow>, N>& rows) {
  DirectionTable table;
  for (const auto& [key, row] : rows)
    table.emplace(std::string(key), std::array<std::string, 3>{std::string(row[0]), std::string(row[1]), std::string(row[2])});
  return table;
}

}  // namespace

const DirectionTable DIRECTION_TEXT = table_of(orvex_aiproject::DIRECTION_TEXT);
const DirectionTable DIRECTION_TEXT_VI = table_of(orvex_aiproject::DIRECTION_TEXT_VI);

const std::map<std::string, TextTable, std::less<>> LAYER_TASK{
    {"en",
     {
         {"viewport", "Image 1 is a 3ds Max viewport capture of a finished design with provisional materials. Edit "
                      "this very image into a photorealistic architectural photograph of the same design, from the "
                      "same camera position, focal length and crop. Keep its massing, proportions%s, the position "
                      "and size of every opening and every object already there."},
         {"storeys", ", storey count"},
         {"bare", "Image 1 is a 3ds Max viewport capture with provisional materials. Edit this very image into a "
                  "photorealistic photograph of the same view, from the same camera position, focal length and crop. "
                  "Keep the position, size and shape of every object already there."},
         {"render", "Image 1 is a finished architectural render. Edit this very image: remove noise, clean detail, "
                    "balanced exposure. Keep its massing, proportions, camera angle, crop and every object as they "
                    "are."},
         {"render_keep", "Image 1 is a finished architectural render. Edit this very image: remove noise, clean "
                         "detail. Keep its massing, proportions, camera angle, crop and every object as they are."},
         {"end", "Return one image with the same crop as image 1, ratio %s."},
         {"end_no_ratio", "Return one image with the same crop and ratio as image 1."},
         {"request", "Request for this view: "},
         {"set_request", "Request for every view of this set: "},
     }},
    {"vi",
     {
         {"viewport", "Ảnh 1 là ảnh chụp viewport 3ds Max của một thiết kế đã xong, vật liệu tạm. Hãy sửa chính ảnh "
                      "này thành ảnh chụp kiến trúc chân thực của đúng thiết kế đó, từ đúng vị trí máy, cùng tiêu cự "
                      "và khung cắt. Giữ nguyên hình khối, tỉ lệ%s, vị trí và kích thước mọi ô cửa, mọi vật thể đã "
                      "có."},
         {"storeys", ", số tầng"},
         {"bare", "Ảnh 1 là ảnh chụp viewport 3ds Max, vật liệu tạm. Hãy sửa chính ảnh này thành ảnh chụp chân thực "
                  "của đúng khung cảnh đó, từ đúng vị trí máy, cùng tiêu cự và khung cắt. Giữ nguyên vị trí, kích "
                  "thước và hình dạng mọi vật thể đã có."},
         {"render", "Ảnh 1 là ảnh render kiến trúc đã hoàn thiện. Hãy sửa chính ảnh này: khử nhiễu, chi tiết sạch, "
                    "phơi sáng cân. Giữ nguyên hình khối, tỉ lệ, góc máy, khung cắt và mọi vật thể."},
         {"render_keep", "Ảnh 1 là ảnh render kiến trúc đã hoàn thiện. Hãy sửa chính ảnh này: khử nhiễu, chi tiết "
                         "sạch. Giữ nguyên hình khối, tỉ lệ, góc máy, khung cắt và mọi vật thể."},
         {"end", "Trả về một ảnh cùng khung cắt của ảnh 1, tỉ lệ %s."},
         {"end_no_ratio", "Trả về một ảnh cùng khung cắt và tỉ lệ của ảnh 1."},
         {"request", "Yêu cầu riêng cho góc này: "},
         {"set_request", "Yêu cầu chung cho mọi góc của bộ ảnh này: "},
     }},
};

const std::map<std::string, TextTable, std::less<>> LAYER_QUALITY{
    {"en",
     {
         {"viewport", "Quality: finish this as a real photograph of this exact design: the flat viewport colours "
                      "become real materials of the same colour, tone and finish; natural light bounce, soft contact "
                      "shadows, true glass reflections, straight verticals, a clean noise-free image."},
         {"render", "Quality: keep every material, colour, pattern scale and joint exactly as in image 1. Only make "
                    "it read as a real photograph: remove render noise and fireflies, gently balance exposure and "
                    "white balance, bring out true surface texture, keep verticals straight."},
         {"render_keep", "Quality: keep every material, colour, pattern scale and joint exactly as in image 1; "
                         "surfaces as clean as in image 1. Only make it read as a real photograph: remove render "
                         "noise and fireflies, keep verticals straight."},
     }},
    {"vi",
     {
         {"viewport", "Chất lượng: hoàn thiện thành ảnh chụp thật của đúng thiết kế này: màu phẳng của viewport "
                      "thành vật liệu thật cùng màu, sắc độ và độ bóng; ánh sáng dội tự nhiên, bóng tiếp xúc mềm, "
                      "kính phản chiếu thật, đường đứng thẳng, ảnh sạch không nhiễu."},
         {"render", "Chất lượng: giữ nguyên mọi vật liệu, màu, tỉ lệ hoa văn và đường ron như ảnh 1. Chỉ làm cho ảnh "
                    "giống ảnh chụp thật: khử nhiễu và đốm sáng lỗi, cân nhẹ phơi sáng và cân bằng trắng, làm rõ vân "
                    "bề mặt thật, giữ đường đứng thẳng."},
         {"render_keep", "Chất lượng: giữ nguyên mọi vật liệu, màu, tỉ lệ hoa văn và đường ron như ảnh 1; bề mặt "
                         "sạch như ảnh 1. Chỉ làm cho ảnh giống ảnh chụp thật: khử nhiễu và đốm sáng lỗi, giữ đường "
                         "đứng thẳng."},
     }},
};

// ---------------------------------------------------------------------------------------------
// Normalisers

std::string view_kind(std::string_view kind) {
  return member(VIEW_KINDS, kind) ? std::string(kind) : std::string("interior");
}

std::string normalize_lang(std::string_view lang) {
  return member(LANGS, lang) ? std::string(lang) : std::string("en");
}

std::pair<std::string, std::string> normalize_choice(std::string_view source, std::string_view option) {
  std::string src = member(SOURCES, source) ? std::string(source) : std::string("viewport");
  const bool allowed = src == "viewport" ? member(VIEWPORT_DIRECTIONS, option) : member(RENDER_LEVELS, option);
  std::string opt = allowed ? std::string(option) : DEFAULT_OPTION.find(src)->second;
  return {std::move(src), std::move(opt)};
}

std::string clean_extra(std::string_view text) {
  return orx::py_rstrip(orx::cp_left(orx::collapse_space(text), EXTRA_MAX_CHARS));
}

std::string _sentence(std::string_view text) {
  std::string t = orx::py_strip(text);
  if (t.empty()) return t;
  const char last = t.back();
  if (last != '.' && last != '!' && last != '?') t += '.';
  return t;
}

std::string aspect_ratio(const Json& width, const Json& height) {
  // Numeric texts are read as numbers; booleans and other values do not convert.
  auto number = [](const Json& v) -> std::optional<double> {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return orx::py_float(v);
    return std::nullopt;
  };
  const auto w = number(width), h = number(height);
  if (!w || !h || *h == 0 || !std::isfinite(*w / *h)) return {};
  const double v = *w / *h;
  static const std::pair<const char*, double> labels[] = {
      {"16:9", 16.0 / 9.0}, {"4:3", 4.0 / 3.0}, {"1:1", 1.0}, {"3:4", 0.75}, {"9:16", 0.5625}};
  for (const auto& [label, r] : labels)
    if (std::fabs(v - r) < 0.03) return label;
  return {};
}

// ---------------------------------------------------------------------------------------------
// Light directions

std::vector<std::string> direction_kinds(std::string_view key) {
  std::vector<std::string> out;
  const auto row = DIRECTION_TEXT.find(key);
  if (row == DIRECTION_TEXT.end()) return out;
  for (std::size_t i = 0; i < VIEW_KINDS.size(); ++i)
    if (!row->second[i].empty()) out.emplace_back(VIEW_KINDS[i]);
  return out;
}

std::vector<std::string> directions_for(std::string_view kind) {
  const std::string k = view_kind(kind);
  std::vector<std::string> out = DIRECTION_DEFAULTS.find(k)->second;
  for (const auto key : DIRECTION_KEYS) {
    if (std::find(out.begin(), out.end(), key) != out.end()) continue;
    const auto kinds = direction_kinds(key);
    if (std::find(kinds.begin(), kinds.end(), k) != kinds.end()) out.emplace_back(key);
  }
  return out;
}

std::string direction_sentence(std::string_view key, std::string_view kind, std::string_view lang) {
  const DirectionTable& table = lang == "vi" ? DIRECTION_TEXT_VI : DIRECTION_TEXT;
  const auto row = table.find(key);
  if (row == table.end()) return {};
  const std::string k = view_kind(kind);
  const auto i = static_cast<std::size_t>(std::find(VIEW_KINDS.begin(), VIEW_KINDS.end(), k) - VIEW_KINDS.begin());
  if (!row->second[i].empty()) return row->second[i];
  std::string alt = "day";
  if (const auto by_key = DIRECTION_ALT.find(key); by_key != DIRECTION_ALT.end())
    if (const auto by_kind = by_key->second.find(k); by_kind != by_key->second.end()) alt = by_kind->second;
  return table.find(alt)->second[i];
}

// ---------------------------------------------------------------------------------------------
// Layers

std::string task_line(std::string_view source, std::string_view lang, bool storeys, bool bare, bool keep_light) {
  const std::string src = normalize_choice(source, "").first;
  const TextTable& t = lang_table(LAYER_TASK, lang);
  if (src == "render") return t.find(keep_light ? "render_keep" : "render")->second;
  if (bare) return t.find("bare")->second;
  return replace_s(t.find("viewport")->second, storeys ? t.find("storeys")->second : std::string());
}

std::string quality_line(std::string_view source, std::string_view lang, bool keep_light) {
  const std::string src = normalize_choice(source, "").first;
  const TextTable& q = lang_table(LAYER_QUALITY, lang);
  if (src == "render") return q.find(keep_light ? "render_keep" : "render")->second;
  return q.find("viewport")->second;
}

std::string end_line(std::string_view ratio, std::string_view lang) {
  const TextTable& t = lang_table(LAYER_TASK, lang);
  if (!ratio.empty()) return replace_s(t.find("end")->second, ratio);
  return t.find("end_no_ratio")->second;
}

std::string compose(std::string_view prompt_a, std::string_view extra, std::string_view source,
                    std::string_view option, std::string_view ratio, std::string_view lang) {
  const TextTable& t = lang_table(LAYER_TASK, lang);
  const std::string request = clean_extra(extra);
  const std::string layers[] = {
      task_line(source, lang),
      quality_line(source, lang),
      _sentence(orx::collapse_space(prompt_a)),
      request.empty() ? std::string() : t.find("request")->second + _sentence(request),
      end_line(ratio, lang),
  };
  std::string out;
  for (const auto& layer : layers) {
    if (layer.empty()) continue;
    if (!out.empty()) out += ' ';
    out += layer;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Text helpers of the module

namespace detail {

std::string as_text(const Json& value) {
  if (!orx::truthy(value)) return {};
  if (value.is_string()) return value.get<std::string>();
  return orx::text_of(value);
}

double round2(double seconds) { return std::round(seconds * 100.0) / 100.0; }

}  // namespace detail

}  // namespace orvex_ai
