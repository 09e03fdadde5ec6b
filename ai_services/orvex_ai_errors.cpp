// Error kinds, the failure record, the two HTTP error classifiers, providers and model chains,
// and the version text of the User-Agent.
#include "ai_services/orvex_ai.h"

#include "core/orx_text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <mutex>

namespace orvex_ai {

namespace {

std::mutex app_mu;
std::string app_ver = "dev";  // the version the User-Agent carries

bool has(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

// Letters and digits of any script, as the version text keeps them.
bool version_char(char32_t c) {
  if (c == '-' || c == '.' || c == '_') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace

HttpError::HttpError(long code, std::string text)
    : orx::Error("HTTP " + std::to_string(code)), code(code), text(std::move(text)) {}

void configure(std::string_view app_version) {
  std::string kept;
  std::size_t count = 0;
  const std::string_view source = app_version.empty() ? std::string_view("dev") : app_version;
  for (std::size_t i = 0; i < source.size() && count < 32;) {
    const std::size_t start = i;
    const char32_t c = orx::next_cp(source, i);
    if (!version_char(c)) continue;
    kept.append(source.substr(start, i - start));
    ++count;
  }
  if (kept.empty()) kept = "dev";
  std::lock_guard lock(app_mu);
  app_ver = std::move(kept);
}

std::string app_version() {
  std::lock_guard lock(app_mu);
  return app_ver;
}

std::pair<std::string, bool> _classify(const HttpError& exc) {
  const std::string text = orx::py_lower(exc.text);
  switch (exc.code) {
    case 400:
      if (has(text, "api_key_invalid") || has(text, "api key not valid") || has(text, "api key expired"))
        return {"bad_key", false};
      if (has(text, "location is not supported") || has(text, "user location")) return {"region", false};
      return {"server", false};
    case 401:
    case 403:
      if (has(text, "api_key") || has(text, "api key")) return {"bad_key", false};
      return {"denied", false};
    case 404:
      return {"model_gone", true};
    case 429:
      return {"quota", true};
    case 500:
    case 502:
    case 503:
    case 504:
      return {"busy", true};
    default:
      return {"server", false};
  }
}

std::pair<std::string, bool> _classify_claude(const HttpError& exc) {
  const std::string text = orx::py_lower(exc.text);
  switch (exc.code) {
    case 400:
      if (has(text, "credit balance") || has(text, "spend limit")) return {"no_credit", false};
      return {"server", false};
    case 401:
      return {"bad_key", false};
    case 402:
      return {"no_credit", false};
    case 403:
      return {"denied", false};
    case 404:
      return {"model_gone", true};
    case 429:
      return {"quota", true};
    case 500:
    case 502:
    case 503:
    case 504:
    case 529:
      return {"busy", true};
    default:
      return {"server", false};
  }
}

std::string normalize_provider(std::string_view provider) {
  return std::find(PROVIDERS.begin(), PROVIDERS.end(), provider) != PROVIDERS.end() ? std::string(provider)
                                                                                     : std::string(DEFAULT_PROVIDER);
}

std::string normalize_claude_model(std::string_view model) {
  return std::find(CLAUDE_MODELS.begin(), CLAUDE_MODELS.end(), model) != CLAUDE_MODELS.end()
             ? std::string(model)
             : std::string(DEFAULT_CLAUDE_MODEL);
}

std::vector<std::string> claude_chain(std::string_view model) {
  const std::string m = normalize_claude_model(model);
  if (m == CLAUDE_FALLBACK_MODEL) return {m};
  if (m == CLAUDE_OPUS_MODEL) return {m, std::string(DEFAULT_CLAUDE_MODEL)};
  return {std::string(DEFAULT_CLAUDE_MODEL), std::string(CLAUDE_FALLBACK_MODEL)};
}

std::string _scrub(std::string_view text, std::string_view key) {
  std::string out(text);
  if (key.empty()) return out;
  for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 3)) out.replace(at, key.size(), "***");
  return out;
}

Json _failure(std::string_view error, std::string_view detail, const Json& attempts, std::string_view key) {
  Json out = Json::object();
  out["ok"] = false;
  out["error"] = std::string(error);
  // Masking first: a key cut in half at the end could not be found any more.
  out["detail"] = orx::cp_left(_scrub(detail, key), 300);
  out["attempts"] = attempts.is_array() ? attempts : Json::array();
  return out;
}

}  // namespace orvex_ai
