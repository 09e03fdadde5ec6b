// Structured asks: the answer schema and request body of each service, reading the JSON
// answer out of a reply, and the runner that tries a provider's models within one deadline.
#include "ai_services/orvex_aibrief.h"

#include "core/orx_text.h"
#include "platform/orx_platform_clock.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>

namespace orvex_aibrief {
namespace {

using orvex_ai::HttpError;
using orvex_ai::ReplyError;

std::string text_form(const Json& v) {
  if (v.is_null()) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

// Phrases that credit a wish to the client ("as the client wants", "theo ý chủ nhà").
const QRegularExpression& client_wish() {
  static const QRegularExpression re(
      QStringLiteral(
          R"(\s*,?\s*(?:đúng\s+)?(?:như|theo)\s+(?:(?:mong\s+muốn|ý\s+muốn|yêu\s+cầu|ý\s+thích|sở\s+thích)\s+của\s+)?(?:chủ\s+nhà|khách\s+hàng|khách(?!\s+sạn)|chủ\s+đầu\s+tư)(?:\s+(?:mong\s+muốn|muốn|yêu\s+cầu|thích|mong\s+đợi))?|\s*,?\s*(?:just\s+)?as\s+(?:the\s+)?(?:client|owner|customer)s?\s+(?:wish(?:es|ed)?|wants?|wanted|likes?|liked|requested|requests?|asked(?:\s+for)?|prefers?|preferred)|\s*,?\s*as\s+requested(?:\s+by\s+the\s+(?:client|owner|customer))?|(?<=\w)\s+(?:that\s+|which\s+)?the\s+(?:client|owner|customer)s?\s+(?:wants|wanted|likes|liked|prefers|preferred|wishes\s+for|wished\s+for|asked\s+for)|(?<=\w)\s+mà\s+(?:chủ\s+nhà|khách\s+hàng|khách(?!\s+sạn))\s+(?:mong\s+muốn|muốn|thích|yêu\s+cầu))"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

const QRegularExpression& space_before_sign() {
  static const QRegularExpression re(QStringLiteral(R"(\s+([.,;:!?]))"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// The JSON text of an answer, or the span from its first "{" to its last "}".
std::optional<Json> parse_answer(const std::string& text) {
  try {
    return orx::loads(text);
  } catch (const std::exception&) {
  }
  const auto first = text.find('{');
  const auto last = text.rfind('}');
  if (first == std::string::npos || last == std::string::npos || last < first) return std::nullopt;
  try {
    return orx::loads(std::string_view(text).substr(first, last - first + 1));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

double round2(double s) { return std::nearbyint(s * 100.0) / 100.0; }

}  // namespace

// ---- Requests and replies ------------------------------------------------------------------

Json _schema(const Json& spec, bool gemini) {
  Json out = Json::object();
  if (spec.is_string()) {
    out["type"] = gemini ? spec.get<std::string>() : orx::py_lower(spec.get<std::string>());
  } else if (spec.is_array()) {
    out["type"] = gemini ? "ARRAY" : "array";
    out["items"] = _schema(spec.at(0), gemini);
  } else if (spec.is_object()) {
    out["type"] = gemini ? "OBJECT" : "object";
    Json props = Json::object();
    Json required = Json::array();
    for (auto it = spec.begin(); it != spec.end(); ++it) {
      props[it.key()] = _schema(it.value(), gemini);
      required.push_back(it.key());
    }
    out["properties"] = props;
    out["required"] = required;
    if (!gemini) out["additionalProperties"] = false;
  } else {
    throw orx::TypeError("an answer spec is a type name, a list or a record");
  }
  return out;
}

Json build_request(std::string_view provider, const std::string& model, const std::string& system,
                   const std::string& text, const std::vector<std::string>& images_b64, const Json& spec) {
  Json body = Json::object();
  if (provider == "claude") {
    Json content = Json::array();
    for (const auto& img : images_b64) {
      Json source = Json::object();
      source["type"] = "base64";
      source["media_type"] = "image/jpeg";
      source["data"] = img;
      Json item = Json::object();
      item["type"] = "image";
      item["source"] = std::move(source);
      content.push_back(std::move(item));
    }
    Json t = Json::object();
    t["type"] = "text";
    t["text"] = text;
    content.push_back(std::move(t));
    auto think = orvex_ai::CLAUDE_THINKING.find(model);
    Json thinking = Json::object();
    thinking["type"] = think == orvex_ai::CLAUDE_THINKING.end() ? std::string("disabled") : think->second;
    Json message = Json::object();
    message["role"] = "user";
    message["content"] = std::move(content);
    Json format = Json::object();
    format["type"] = "json_schema";
    format["schema"] = _schema(spec, false);
    Json output = Json::object();
    output["effort"] = std::string(orvex_ai::CLAUDE_EFFORT);
    output["format"] = std::move(format);
    body["model"] = model;
    body["max_tokens"] = 2048;
    body["system"] = system;
    body["thinking"] = std::move(thinking);
    body["messages"] = Json::array({std::move(message)});
    body["output_config"] = std::move(output);
    return body;
  }
  Json parts = Json::array();
  for (const auto& img : images_b64) {
    Json inline_data = Json::object();
    inline_data["mimeType"] = "image/jpeg";
    inline_data["data"] = img;
    Json part = Json::object();
    part["inlineData"] = std::move(inline_data);
    parts.push_back(std::move(part));
  }
  Json t = Json::object();
  t["text"] = text;
  parts.push_back(std::move(t));
  Json sys_part = Json::object();
  sys_part["text"] = system;
  Json sys = Json::object();
  sys["parts"] = Json::array({std::move(sys_part)});
  Json content = Json::object();
  content["role"] = "user";
  content["parts"] = std::move(parts);
  Json config = Json::object();
  config["responseMimeType"] = "application/json";
  config["responseSchema"] = _schema(spec, true);
  config["temperature"] = 0.2;
  body["systemInstruction"] = std::move(sys);
  body["contents"] = Json::array({std::move(content)});
  body["generationConfig"] = std::move(config);
  return body;
}

Json reply_json(const Json& data, std::string_view provider) {
  if (!data.is_object()) throw ReplyError("bad_reply");
  std::string answer;
  if (provider == "claude") {
    const Json stop = orx::get(data, "stop_reason");
    if (orx::truthy(stop) && text_form(stop) == "refusal") throw ReplyError("blocked");
    const Json content = orx::get(data, "content");
    if (content.is_array())
      for (const auto& el : content)
        if (el.is_object() && orx::get(el, "type") == "text") answer += text_form(orx::get(el, "text", ""));
  } else {
    const Json candidates = orx::get(data, "candidates");
    if (!orx::truthy(candidates) || !candidates.is_array()) {
      if (orx::truthy(orx::get(orx::get(data, "promptFeedback"), "blockReason"))) throw ReplyError("blocked");
      throw ReplyError("bad_reply");
    }
    const Json first = candidates[0];
    const Json finish = orx::get(first, "finishReason", "");
    const std::string reason = orx::py_lower(text_form(finish));
    if (reason == "safety" || reason == "prohibited_content" || reason == "blocklist" || reason == "image_safety")
      throw ReplyError("blocked");
    const Json parts = orx::get(orx::get(first, "content"), "parts");
    if (parts.is_array())
      for (const auto& p : parts)
        if (p.is_object() && !orx::truthy(orx::get(p, "thought"))) answer += text_form(orx::get(p, "text", ""));
  }
  auto parsed = parse_answer(answer);
  if (!parsed || !parsed->is_object()) throw ReplyError("bad_reply");
  return *parsed;
}

std::string strip_client_wish(const Json& text) {
  if (!orx::truthy(text)) return {};
  QString t = QString::fromStdString(text_form(text));
  t.remove(client_wish());
  t.replace(space_before_sign(), QStringLiteral("\\1"));
  return orx::collapse_space(t.toStdString());
}

// ---- Runner ------------------------------------------------------------------------------------

Json ask(const Json& key_value, std::string_view provider_in, const std::string& system, const std::string& text,
         const std::vector<std::string>& images_b64, const Json& spec, const std::vector<std::string>& models_in,
         orvex_ai::PostFn post, orvex_ai::ClockFn clock) {
  const std::string key = orx::truthy(key_value) ? orx::py_strip(text_form(key_value)) : std::string();
  if (key.empty()) return orvex_ai::_failure("no_key");
  const std::string provider = orvex_ai::normalize_provider(provider_in);
  const bool claude = provider == "claude";
  if (!post) post = claude ? orvex_ai::PostFn(orvex_ai::_post_claude) : orvex_ai::PostFn(orvex_ai::_post);
  if (!clock) clock = orx::platform::monotonic_now;
  std::vector<std::string> models = models_in;
  if (models.empty()) {
    if (claude)
      models = orvex_ai::claude_chain(orvex_ai::DEFAULT_CLAUDE_MODEL);
    else
      models.assign(orvex_ai::MODEL_CHAIN.begin(), orvex_ai::MODEL_CHAIN.end());
  }
  const auto classify = claude ? orvex_ai::_classify_claude : orvex_ai::_classify;

  const double t0 = clock();
  Json attempts = Json::array();
  std::string kind = "server", detail;
  for (const auto& model : models) {
    const double remaining = orvex_ai::DEADLINE_S - (clock() - t0);
    if (remaining <= 1.0) return orvex_ai::_failure("timeout", "", attempts, key);
    const double t = clock();
    Json reply;
    try {
      const double timeout = std::min(remaining, orvex_ai::REQUEST_TIMEOUT_S);
      reply = post(key, model, build_request(provider, model, system, text, images_b64, spec), timeout, timeout);
    } catch (const HttpError& e) {
      auto [k, next] = classify(e);
      attempts.push_back(Json::array({model, k}));
      kind = k;
      detail = orx::cp_left(e.text, 200);
      if (!next) return orvex_ai::_failure(kind, detail, attempts, key);
      continue;
    } catch (const std::exception& e) {
      attempts.push_back(Json::array({model, "network"}));
      kind = "network";
      detail = orx::type_name_of(e);
      continue;
    }
    Json answer;
    try {
      answer = reply_json(reply, provider);
    } catch (const ReplyError& e) {
      const std::string msg = e.what();
      attempts.push_back(Json::array({model, msg}));
      kind = std::find(orvex_ai::ERRORS.begin(), orvex_ai::ERRORS.end(), msg) != orvex_ai::ERRORS.end() ? msg
                                                                                                         : "bad_reply";
      continue;
    }
    Json ok = Json::object();
    ok["ok"] = true;
    ok["data"] = std::move(answer);
    ok["model"] = model;
    ok["seconds"] = round2(clock() - t);
    ok["attempts"] = std::move(attempts);
    return ok;
  }
  return orvex_ai::_failure(kind, detail, attempts, key);
}

std::shared_ptr<orvex_ai::Job> start(const std::string& kind, const Json& key, std::string_view provider,
                                     const std::string& system, const std::string& text,
                                     const std::vector<std::string>& images_b64, const Json& spec,
                                     const std::vector<std::string>& models) {
  auto job = orvex_ai::Job::make([key, p = std::string(provider), system, text, images_b64, spec, models] {
    return ask(key, p, system, text, images_b64, spec, models);
  });
  job->kind = kind;
  job->start();
  return job;
}

std::vector<std::string> cheap_models(std::string_view provider) {
  if (orvex_ai::normalize_provider(provider) == "claude") return {std::string(orvex_ai::CLAUDE_FALLBACK_MODEL)};
  return {orvex_ai::MODEL_CHAIN.begin(), orvex_ai::MODEL_CHAIN.end()};
}

Json test_key(const Json& key, std::string_view provider, orvex_ai::PostFn post, orvex_ai::ClockFn clock) {
  return ask(key, provider, SYSTEM_KEY_TEST, "ok?", {}, _SCHEMA_KEY_TEST(), cheap_models(provider), std::move(post),
             std::move(clock));
}

std::shared_ptr<orvex_ai::Job> start_key_test(const Json& key, std::string_view provider) {
  auto job = orvex_ai::Job::make([key, p = std::string(provider)] { return test_key(key, p); });
  job->kind = "key_test";
  job->start();
  return job;
}

}  // namespace orvex_aibrief
