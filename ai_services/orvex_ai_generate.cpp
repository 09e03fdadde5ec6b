// The describe-the-view request: the provider's chain of models within one time budget, a
// shorter second request on the same model when the first answer is too long, the clean-up of
// the answer, and one result record whatever happens.
#include "ai_services/orvex_ai.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"

#include <fmt/format.h>

#include <chrono>

namespace orvex_ai {

namespace {

double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An attempt entry: model, then either the HTTP status or the failure's type name, then `s`.
Json attempt(const std::string& model) {
  Json a = Json::object();
  a["model"] = model;
  return a;
}

bool is_timeout(const std::exception& e) {
  if (const auto* t = dynamic_cast<const TransportError*>(&e); t && t->kind == TransportError::Kind::timeout)
    return true;
  return std::string_view(e.what()).find("timed out") != std::string_view::npos;
}

}  // namespace

Json generate(const DescribeRequest& req) {
  const std::string key = orx::py_strip(req.key);
  if (key.empty()) return _failure("no_key");
  if (req.jpeg_b64.empty()) return _failure("bad_image");

  const std::string provider = normalize_provider(req.provider);
  const bool claude = provider == "claude";
  BodyInputs inputs;
  std::tie(inputs.source, inputs.option) = normalize_choice(req.source, req.option);
  inputs.lang = normalize_lang(req.lang);
  inputs.jpeg_b64 = req.jpeg_b64;
  inputs.ratio = req.ratio;
  inputs.project = req.project;
  inputs.room = req.room;
  inputs.light = req.light;
  inputs.extra = req.extra;

  PostFn post = req.post;
  if (!post) post = claude ? PostFn(_post_claude) : PostFn(_post);
  const ClockFn clock = req.clock ? req.clock : ClockFn(monotonic_seconds);
  std::vector<std::string> models = req.models;
  if (models.empty()) {
    if (claude) models = claude_chain(DEFAULT_CLAUDE_MODEL);
    else models.assign(MODEL_CHAIN.begin(), MODEL_CHAIN.end());
  }
  auto classify = claude ? _classify_claude : _classify;
  auto read = claude ? parse_claude_reply : parse_reply;
  auto make_body = [&](const std::string& model, long long shorter_than) {
    BodyInputs in = inputs;
    in.shorter_than = shorter_than;
    return claude ? build_claude_body(model, in) : build_body(in);
  };

  const double start = clock();
  Json attempts = Json::array();
  std::string last_kind, last_detail;
  std::string model, prompt, explain;
  Json reply;
  bool answered = false;
  for (const auto& m : models) {
    const double left = DEADLINE_S - (clock() - start);
    if (left <= 1.0) return _failure("timeout", "", attempts, key);
    const double t0 = clock();
    Json entry = attempt(m);
    try {
      reply = post(key, m, make_body(m, 0), std::min(left, REQUEST_TIMEOUT_S), left);
    } catch (const HttpError& e) {
      const auto [kind, move_on] = classify(e);
      entry["http"] = e.code;
      entry["s"] = detail::round2(clock() - t0);
      attempts.push_back(entry);
      orvex_log::_dbg("AI prompt: " + m + " HTTP " + std::to_string(e.code) + " (" + kind + ")");
      if (!move_on) return _failure(kind, e.text, attempts, key);
      last_kind = kind;
      last_detail = e.text;
      continue;
    } catch (const std::exception& e) {
      entry["error"] = orx::type_name_of(e);
      entry["s"] = detail::round2(clock() - t0);
      attempts.push_back(entry);
      const std::string kind = is_timeout(e) ? "timeout" : "network";
      orvex_log::_dbg("AI prompt: " + m + " " + kind);
      return _failure(kind, e.what(), attempts, key);
    }
    entry["http"] = 200;
    entry["s"] = detail::round2(clock() - t0);
    attempts.push_back(entry);
    try {
      std::tie(prompt, explain) = read(reply);
    } catch (const ReplyError& e) {
      if (e.kind == "blocked") return _failure("blocked", "", attempts, key);
      last_kind = "bad_reply";
      last_detail.clear();
      continue;
    }
    model = m;
    answered = true;
    break;
  }
  if (!answered) return _failure(last_kind.empty() ? "bad_reply" : last_kind, last_detail, attempts, key);

  const std::string in_frame = reply_frame(reply, claude);
  const std::string empty = reply_empty(reply, claude);
  const std::string place = reply_place(reply, claude);

  bool retried = false;
  const std::size_t first_len = orx::cp_len(prompt);
  if (first_len > A_MAX_CHARS) {
    retried = true;
    const double left = DEADLINE_S - (clock() - start);
    if (left > 3.0) {
      Json entry = attempt(model);
      try {
        const Json again = post(key, model, make_body(model, static_cast<long long>(first_len)),
                                std::min(left, REQUEST_TIMEOUT_S), left);
        const auto [shorter, shorter_explain] = read(again);
        entry["http"] = 200;
        entry["retry"] = "shorter";
        attempts.push_back(entry);
        if (orx::cp_len(shorter) < first_len) {
          prompt = shorter;
          if (!shorter_explain.empty()) explain = shorter_explain;
        }
      } catch (const std::exception& e) {
        entry["retry"] = "shorter";
        entry["error"] = orx::type_name_of(e);
        attempts.push_back(entry);
      }
    }
  }
  bool trimmed = false;
  if (orx::cp_len(prompt) > A_MAX_CHARS) {
    prompt = trim_to_sentence(prompt, A_MAX_CHARS);
    trimmed = true;
  }
  prompt = drop_empty_items(prompt, empty);
  if (!req.light.empty()) prompt = drop_light_repeats(prompt, req.project, true);
  else if (!req.project.empty()) prompt = drop_light_repeats(prompt, req.project);
  const double seconds = detail::round2(clock() - start);
  orvex_log::_dbg(fmt::format("AI prompt: {} ok {:.2f}s A={} chars retried={} trimmed={}", model, seconds,
                              orx::cp_len(prompt), retried ? "True" : "False", trimmed ? "True" : "False"));

  Json out = Json::object();
  out["ok"] = true;
  out["prompt_a"] = prompt;
  out["explain_vi"] = explain;
  out["model"] = model;
  out["retried"] = retried;
  out["trimmed"] = trimmed;
  out["seconds"] = seconds;
  out["attempts"] = attempts;
  if (!in_frame.empty()) {
    out["in_frame"] = in_frame;
    out["empty"] = empty;
  }
  if (!place.empty()) out["place"] = place;
  return out;
}

}  // namespace orvex_ai
