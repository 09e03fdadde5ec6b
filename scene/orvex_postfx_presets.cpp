// Preset texts and files: recognising a preset, reading and decoding a preset file, checking
// a stored preset, and the recipe-key updates that store or remove one.
#include "core/orx_text.h"
#include "scene/orvex_postfx_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvex_postfx {

namespace {

// The extension of a path's last component (both "\" and "/" separate), lower-cased; "" when
// the component has none or only leading dots.
std::string extension_of(std::string_view name) {
  const std::size_t sep = name.find_last_of("\\/");
  const std::size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < start) return {};
  for (std::size_t i = start; i < dot; ++i)
    if (name[i] != '.') return orx::py_lower(name.substr(dot));
  return {};
}

bool is_line_break(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E ||
         c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Setting names of a Corona settings text: per line, the last of two or more words before
// the first "=".
std::vector<std::string> corona_setting_names(std::string_view text) {
  std::vector<std::string> names;
  auto take_line = [&](std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view head = line.substr(0, eq);
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < head.size();) {
      const std::size_t from = i;
      const char32_t c = orx::next_cp(head, i);
      if (orx::py_isspace(c)) {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
      } else {
        word.append(head.substr(from, i - from));
      }
    }
    if (!word.empty()) words.push_back(std::move(word));
    if (words.size() >= 2) names.push_back(words.back());
  };
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t from = i;
    const char32_t c = orx::next_cp(text, i);
    if (!is_line_break(c)) continue;
    take_line(text.substr(line_start, from - line_start));
    if (c == U'\r' && i < text.size() && text[i] == '\n') ++i;
    line_start = i;
  }
  if (line_start < text.size()) take_line(text.substr(line_start));
  return names;
}

std::optional<std::string> decode_utf16(std::string_view b, bool little) {
  if (b.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(b.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(b[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(b[little ? i + 1 : i]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  for (std::size_t i = 0; i < b.size(); i += 2) {
    char32_t u = unit(i);
    if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;  // a low half without its high half
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 >= b.size()) return std::nullopt;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    orx::append_utf8(out, u);
  }
  return out;
}

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<std::string> decode_cp1252(std::string_view b) {
  std::string out;
  out.reserve(b.size() * 2);
  for (const char ch : b) {
    const auto c = static_cast<unsigned char>(ch);
    char32_t cp = c;
    if (c >= 0x80 && c <= 0x9F) {
      cp = CP1252_HIGH[c - 0x80];
      if (cp == 0) return std::nullopt;
    }
    orx::append_utf8(out, cp);
  }
  return out;
}

std::string read_file_bytes(const std::string& path, long long& size) {
  const detail::Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const int fd = file.fd;
  if (fd < 0) detail::raise_os(errno, path);
  struct stat sb {};
  if (::fstat(fd, &sb) != 0) detail::raise_os(errno, path);
  if (S_ISDIR(sb.st_mode)) detail::raise_os(EISDIR, path);
  size = sb.st_size;
  if (size > MAX_PRESET_BYTES) return {};
  // Read at most one byte past the limit, so a file that grows meanwhile is still refused.
  std::string bytes(static_cast<std::size_t>(MAX_PRESET_BYTES) + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      detail::raise_os(errno, path);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  size = static_cast<long long>(got);
  return bytes;
}

std::string text_field(const Json& record, const char* key) {
  if (!record.is_object() || !record.contains(key)) return {};
  const Json& v = record.at(key);
  return orx::truthy(v) ? orx::text_of(v) : std::string();
}

}  // namespace

std::pair<std::string, std::string> classify_text(std::string_view name, std::string_view text) {
  const std::string ext = extension_of(name);
  std::string renderer;
  for (const auto& [e, r] : EXTENSIONS)
    if (e == ext) renderer = r;
  if (renderer.empty()) throw PresetError("unsupported file type: " + (ext.empty() ? std::string("?") : ext));

  if (renderer == "corona") {
    const std::vector<std::string> names = corona_setting_names(text);
    if (names.empty()) throw PresetError("not a Corona settings file");
    for (const std::string& n : names)
      if (orx::py_lower(n).rfind("colormap.lightmix", 0) != 0) return {"corona", "post"};
    return {"corona", "lightmix"};
  }

  Json doc;
  try {
    doc = orx::loads(text);
  } catch (const orx::JsonDecodeError& e) {
    throw PresetError(std::string("not a V-Ray preset (JSON): ") + e.what());
  }
  if (!doc.is_object()) throw PresetError("not a V-Ray preset");
  if (ext == ".vfbl") {
    if (!doc.contains("class") || doc.at("class") != "root") throw PresetError("not a V-Ray layer tree");
    return {"vray", "post"};
  }
  for (const auto& [key, _] : doc.items())
    if (key.rfind("lmElem_", 0) == 0) return {"vray", "lightmix"};
  throw PresetError("not a V-Ray LightMix preset");
}

std::optional<std::string> decode_preset_bytes(std::string_view bytes) {
  std::string_view b = bytes;
  if (b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
  if (orx::is_valid_utf8(b)) return std::string(b);
  std::optional<std::string> text;
  if (bytes.substr(0, 2) == "\xFF\xFE") text = decode_utf16(bytes.substr(2), true);
  else if (bytes.substr(0, 2) == "\xFE\xFF") text = decode_utf16(bytes.substr(2), false);
  else if (bytes.find('\0') != std::string_view::npos) text = decode_utf16(bytes, true);
  return text ? text : decode_cp1252(bytes);
}

PostPresetInfo read_preset_file(const std::string& path) {
  long long size = 0;
  const std::string bytes = read_file_bytes(path, size);
  if (size > MAX_PRESET_BYTES) throw PresetError("file too large (" + std::to_string(size / 1024) + " KB)");
  std::optional<std::string> text = decode_preset_bytes(bytes);
  if (!text) throw PresetError("unreadable text");
  PostPresetInfo info;
  const std::size_t sep = path.rfind('/');
  info.name = sep == std::string::npos ? path : path.substr(sep + 1);
  std::tie(info.renderer, info.kind) = classify_text(info.name, *text);
  info.data = std::move(*text);
  return info;
}

void check_preset(const CameraPostPreset& preset) {
  std::string_view post_ext, lm_ext;
  if (preset.renderer == "corona") {
    post_ext = lm_ext = ".conf";
  } else if (preset.renderer == "vray") {
    post_ext = ".vfbl";
    lm_ext = ".lightmix";
  } else {
    throw PresetError("unknown renderer: " + (preset.renderer.empty() ? std::string("?") : preset.renderer));
  }
  const struct {
    const char* kind;
    const std::string& data;
    std::string_view ext;
  } slots[] = {{"post", preset.post_data, post_ext}, {"lightmix", preset.lm_data, lm_ext}};
  for (const auto& slot : slots) {
    if (slot.data.empty()) continue;
    if (static_cast<long long>(slot.data.size()) > 2 * MAX_PRESET_BYTES)
      throw PresetError(std::string(slot.kind) + " preset too large");
    const auto [renderer, kind] = classify_text("preset" + std::string(slot.ext), slot.data);
    if (kind != slot.kind) throw PresetError(std::string(slot.kind) + " slot holds a " + kind + " preset");
  }
}

CameraPostPreset camera_preset(const Json& app_data) {
  CameraPostPreset p;
  p.on = app_data.is_object() && app_data.contains("post_override") && orx::truthy(app_data.at("post_override"));
  p.renderer = text_field(app_data, "post_renderer");
  p.post_name = text_field(app_data, "post_name");
  p.post_data = text_field(app_data, "post_data");
  p.lm_name = text_field(app_data, "post_lm_name");
  p.lm_data = text_field(app_data, "post_lm_data");
  return p;
}

bool has_preset(const Json& app_data) {
  const CameraPostPreset p = camera_preset(app_data);
  return p.on && (!p.post_data.empty() || !p.lm_data.empty());
}

bool needs_render_elements(const Json& app_data) {
  const CameraPostPreset p = camera_preset(app_data);
  return p.on && !p.lm_data.empty();
}

Json config_for(const PostPresetInfo& preset_info, const Json& current) {
  const CameraPostPreset cur = camera_preset(current);
  Json update = {{"post_override", true}, {"post_renderer", preset_info.renderer}};
  if (!cur.renderer.empty() && cur.renderer != preset_info.renderer) {
    for (const char* key : {"post_name", "post_data", "post_lm_name", "post_lm_data"}) update[key] = "";
  }
  if (preset_info.kind == "lightmix") {
    update["post_lm_name"] = preset_info.name;
    update["post_lm_data"] = preset_info.data;
  } else {
    update["post_name"] = preset_info.name;
    update["post_data"] = preset_info.data;
  }
  return update;
}

Json clear_config(std::string_view kind, const Json& current) {
  const CameraPostPreset cur = camera_preset(current);
  Json update = Json::object();
  std::string other;
  if (kind == "lightmix") {
    update["post_lm_name"] = "";
    update["post_lm_data"] = "";
    other = cur.post_data;
  } else {
    update["post_name"] = "";
    update["post_data"] = "";
    other = cur.lm_data;
  }
  if (other.empty()) {
    update["post_override"] = false;
    update["post_renderer"] = "";
  }
  return update;
}

}  // namespace orvex_postfx
