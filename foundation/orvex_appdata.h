// The per-camera data record: one JSON object in the camera node's application data slot,
// read into a state that says whether it is there, usable or damaged, and written by merging
// top-level keys into what is stored. A damaged or unreadable record is never overwritten.
#pragma once

#include "foundation/orvex_runtime.h"
#include "core/orx_json.h"

#include <optional>
#include <string>

namespace orvex_appdata {

inline constexpr long long APP_DATA_CHUNK = 1067354737;  // slot id of the record on a camera node
inline constexpr int CURRENT_SCHEMA_VERSION = 2;
inline constexpr const char* AI_ID_KEY = "ai_id";
inline constexpr const char* AI_PROMPT_KEY = "ai_prompt";
inline constexpr const char* PROMPT_COPIED = "duplicated";

// The outcome of reading a node. `status` is "ok", "missing", "corrupt" or "error".
struct AppDataState {
  std::string status;
  orx::Json data = orx::Json::object();  // the stored object when "ok"; empty otherwise
  std::string raw;                       // the stored text when "ok" or "corrupt"
  std::string code;                      // "ORX-DAT-001" when "corrupt" or "error"
  std::string error;                     // the reason when "corrupt" or "error"
};

// Reads and parses the slot anew (nothing is cached). Never raises: a failed host read gives
// "error", a damaged text "corrupt" (with one log line per read).
AppDataState get_app_data_state(const orvex_runtime::HostValue& cam);

// A detached copy of the stored record; empty unless the state is "ok".
orx::Json _get_app_data(const orvex_runtime::HostValue& cam);

// Merges the top-level keys of `data_dict` into the stored record (values replaced whole,
// stored keys keep their places, new keys go last, `schema_version` stamped when absent) and
// stores it in one host call. False when refused (damaged or unreadable record) or failed.
bool _set_app_data(const orvex_runtime::HostValue& cam, const orx::Json& data_dict);

// A copy of an AI prompt record marked `stale` = "duplicated"; no value when `record` is not a
// record or its `text` is blank.
std::optional<orx::Json> copied_prompt(const orx::Json& record);

// What a duplicated camera takes over from `data` (a record, or null for none): everything,
// with `ai_id` emptied when present and a non-blank `ai_prompt` marked as copied.
orx::Json app_data_for_copy(const orx::Json& data);

}  // namespace orvex_appdata
