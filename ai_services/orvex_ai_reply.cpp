// Reading the describe answer: the JSON object inside the model's text, its two required
// fields, the three optional framing facts, and shortening at a sentence end.
#include "ai_services/orvex_ai.h"

#include "core/orx_text.h"

#include <algorithm>

namespace orvex_ai {

namespace {

// The stretch from the first "{" to the last "}", when the last comes after the first.
std::optional<std::string_view> brace_span(std::string_view text) {
  const auto first = text.find('{');
  const auto last = text.rfind('}');
  if (first == std::string_view::npos || last == std::string_view::npos || last < first) return std::nullopt;
  return text.substr(first, last - first + 1);
}

std::optional<Json> try_loads(std::string_view text) {
  try {
    return orx::loads(text);
  } catch (const orx::Error&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// A record piece that is empty counts as an empty object; another type is no record.
const Json* as_record(const Json& v) {
  static const Json empty = Json::object();
  if (!orx::truthy(v)) return &empty;
  return v.is_object() ? &v : nullptr;
}

// The answer text of a raw reply, as the service's reader finds it, without the blocked checks.
std::optional<std::string> answer_text(const Json& data, bool claude) {
  const Json* top = as_record(data);
  if (!top) return std::nullopt;
  std::string text;
  if (claude) {
    const Json content = orx::get(*top, "content");
    if (!orx::truthy(content)) return text;
    if (!content.is_array()) return std::nullopt;
    for (const auto& block : content)
      if (block.is_object() && orx::get(block, "type") == "text") text += detail::as_text(orx::get(block, "text"));
    return text;
  }
  const Json candidates = orx::get(*top, "candidates");
  Json first = Json::object();
  if (orx::truthy(candidates)) {
    if (!candidates.is_array()) return std::nullopt;
    first = candidates.front();
  }
  const Json* cand = as_record(first);
  if (!cand) return std::nullopt;
  const Json content_value = orx::get(*cand, "content");
  const Json* content = as_record(content_value);
  if (!content) return std::nullopt;
  const Json parts = orx::get(*content, "parts");
  if (!orx::truthy(parts)) return text;
  if (!parts.is_array()) return std::nullopt;
  for (const auto& part : parts)
    if (part.is_object() && !orx::truthy(orx::get(part, "thought"))) text += detail::as_text(orx::get(part, "text"));
  return text;
}

std::string closed_value(const Json& data, bool claude, const char* field, std::string_view a, std::string_view b,
                         std::string_view c = {}) {
  const std::string v = orx::py_lower(orx::py_strip(detail::as_text(orx::get(_reply_dict(data, claude), field))));
  if (v.empty()) return {};
  return (v == a || v == b || (!c.empty() && v == c)) ? v : std::string();
}

}  // namespace

std::pair<std::string, std::string> _parse_json_text(std::string_view text) {
  std::optional<Json> value = try_loads(text);
  if (!value) {
    if (const auto span = brace_span(text)) value = try_loads(*span);
  }
  if (!value || !value->is_object()) throw ReplyError("bad_reply");
  std::string prompt = orx::collapse_space(detail::as_text(orx::get(*value, "prompt_en")));
  if (prompt.empty()) throw ReplyError("bad_reply");
  return {std::move(prompt), orx::collapse_space(detail::as_text(orx::get(*value, "explain_vi")))};
}

Json _reply_dict(const Json& data, bool claude) {
  const auto text = answer_text(data, claude);
  if (!text) return Json::object();
  const auto span = brace_span(*text);
  if (!span) return Json::object();
  auto value = try_loads(*span);
  return value && value->is_object() ? *value : Json::object();
}

std::string reply_frame(const Json& data, bool claude) {
  return closed_value(data, claude, "in_frame", FRAME_VALUES[0], FRAME_VALUES[1], FRAME_VALUES[2]);
}

std::string reply_place(const Json& data, bool claude) {
  return closed_value(data, claude, "place", PLACE_VALUES[0], PLACE_VALUES[1]);
}

std::string reply_empty(const Json& data, bool claude) {
  const Json v = orx::get(_reply_dict(data, claude), "empty");
  return v.is_string() ? clean_empty(v.get<std::string>()) : std::string();
}

std::string clean_empty(std::string_view text) {
  std::string t = orx::collapse_space(text);
  return orx::cp_len(t) > EMPTY_MAX_CHARS ? trim_to_sentence(t, EMPTY_MAX_CHARS) : t;
}

std::string trim_to_sentence(std::string_view text, std::size_t limit) {
  std::string t = orx::collapse_space(text);
  if (orx::cp_len(t) <= limit) return t;
  std::u32string cut;
  for (std::size_t i = 0; i < t.size() && cut.size() < limit;) cut.push_back(orx::next_cp(t, i));
  long end = -1;
  for (const char32_t mark : {U'.', U'!', U'?'}) {
    const std::u32string pair{mark, U' '};
    const auto at = cut.rfind(pair);
    if (at != std::u32string::npos) end = std::max(end, static_cast<long>(at));
  }
  if (!cut.empty() && (cut.back() == U'.' || cut.back() == U'!' || cut.back() == U'?'))
    end = static_cast<long>(cut.size()) - 1;
  auto utf8 = [](const std::u32string& s) {
    std::string out;
    for (const char32_t c : s) orx::append_utf8(out, c);
    return out;
  };
  if (end >= static_cast<long>(limit / 2)) return utf8(cut.substr(0, static_cast<std::size_t>(end) + 1));
  const auto space = cut.rfind(U' ');
  if (space != std::u32string::npos && space > 0) cut.erase(space);
  while (!cut.empty() && (cut.back() == U',' || cut.back() == U';' || cut.back() == U':' || cut.back() == U' '))
    cut.pop_back();
  return utf8(cut) + ".";
}

}  // namespace orvex_ai
