#include "foundation/orvex_appdata.h"

#include "foundation/orvex_log.h"
#include "core/orx_error.h"
#include "core/orx_text.h"

#include <exception>

namespace orvex_appdata {

using orvex_runtime::HostValue;
using orvex_runtime::rt;

namespace {

constexpr const char* DAT_CODE = "ORX-DAT-001";
constexpr const char* NOT_AN_OBJECT = "Camera AppData JSON is not an object";

AppDataState failed(std::string status, std::string raw, std::string error) {
  AppDataState s;
  s.status = std::move(status);
  s.raw = std::move(raw);
  s.code = DAT_CODE;
  s.error = std::move(error);
  return s;
}

// A stored value that cannot be read as a record: logged, and kept from being overwritten.
AppDataState corrupt(std::string raw, std::string error) {
  orvex_log::_err(std::string(DAT_CODE) + " Camera AppData JSON is corrupt; write blocked: " + error);
  return failed("corrupt", std::move(raw), std::move(error));
}

}  // namespace

AppDataState get_app_data_state(const HostValue& cam) {
  HostValue stored;
  try {
    stored = rt.call("getAppData", cam, APP_DATA_CHUNK);
  } catch (const std::exception& e) {
    return failed("error", "", orx::message_chain(e));  // no log line: the caller reports it
  } catch (...) {
    return failed("error", "", "unknown host failure");
  }

  if (stored.is_none() || (stored.is_string() && stored.as_string().empty())) {
    AppDataState s;
    s.status = "missing";
    return s;
  }

  // The host gives text or nothing; anything else cannot be a record and must not be
  // overwritten either.
  if (!stored.is_string()) return corrupt(stored.text(), "Camera AppData is not text");

  const std::string& raw = stored.as_string();
  orx::Json parsed;
  try {
    parsed = orx::loads(raw);
  } catch (const std::exception& e) {
    return corrupt(raw, e.what());
  }
  if (!parsed.is_object()) {
    orvex_log::_err(std::string(DAT_CODE) + " " + NOT_AN_OBJECT + "; write blocked");
    return failed("corrupt", raw, NOT_AN_OBJECT);
  }

  AppDataState s;
  s.status = "ok";
  s.data = std::move(parsed);
  s.raw = raw;
  return s;
}

orx::Json _get_app_data(const HostValue& cam) { return get_app_data_state(cam).data; }

bool _set_app_data(const HostValue& cam, const orx::Json& data_dict) {
  try {
    AppDataState state = get_app_data_state(cam);
    if (state.status == "corrupt" || state.status == "error") {
      orvex_log::_err(std::string(DAT_CODE) + " Refusing to overwrite corrupt camera AppData");
      return false;
    }
    orx::Json stored = state.status == "ok" ? std::move(state.data) : orx::Json::object();
    if (!stored.contains("schema_version")) stored["schema_version"] = CURRENT_SCHEMA_VERSION;
    // Values replaced whole, stored keys keep their places; TypeError when data_dict is no record.
    const orx::Json merged = orx::merged(std::move(stored), data_dict);

    std::string text = orx::dumps(merged);  // one line, ", " / ": ", \u escapes, NaN
    rt.call("setAppData", cam, APP_DATA_CHUNK, std::move(text));
    return true;
  } catch (const std::exception& e) {
    orvex_log::_err("Failed to set AppData JSON: " + orx::message_chain(e));
  } catch (...) {
    orvex_log::_err("Failed to set AppData JSON: unknown failure");
  }
  return false;
}

std::optional<orx::Json> copied_prompt(const orx::Json& record) {
  if (!record.is_object()) return std::nullopt;
  orx::Json text = orx::get(record, "text");
  std::string words = orx::truthy(text) ? orx::text_of(text) : std::string();
  if (orx::is_blank(words)) return std::nullopt;  // blank after trimming at both ends
  orx::Json copy = record;
  copy["stale"] = PROMPT_COPIED;
  return copy;
}

orx::Json app_data_for_copy(const orx::Json& data) {
  orx::Json copy = data.is_object() ? data : orx::Json::object();
  if (copy.contains(AI_ID_KEY)) copy[AI_ID_KEY] = "";
  if (auto prompt = copied_prompt(orx::get(copy, AI_PROMPT_KEY))) copy[AI_PROMPT_KEY] = std::move(*prompt);
  return copy;
}

}  // namespace orvex_appdata
