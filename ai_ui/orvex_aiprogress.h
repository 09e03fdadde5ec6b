// The progress model of a Render AI job: from the AI hub's live state of the shown camera's
// job, the panel's flags (draft render, prompt being written), a finished-job summary and the
// shown version's timeline it computes the state word, a bar share that never moves back for
// the same job, the status line with its wait warnings, and five step marks with tips.
//
// Pure: no Qt and no files. Texts come from a lookup the caller passes in; the only platform
// use is turning a timestamp into local wall-clock time. Also here: what the progress block
// asks of the AI hub (`ProgressHub`), shared by the progress block and the other-job words.
#pragma once

#include "core/orx_json.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_aiprogress {

using orx::Json;

// ---- Vocabulary ---------------------------------------------------------------------------

inline constexpr std::array<const char*, 5> STEPS = {"src", "prompt", "send", "draw", "back"};
inline constexpr const char* DONE = "done";
inline constexpr const char* NOW = "now";
inline constexpr const char* TODO = "todo";
inline constexpr const char* FAIL = "fail";
// Mark -> icon name, in this order.
inline constexpr std::array<std::pair<const char*, const char*>, 4> MARKS = {
    {{"done", "check"}, {"now", "step_now"}, {"todo", "state_none"}, {"fail", "step_fail"}}};
inline constexpr std::array<const char*, 9> STATES = {"drafting", "writing",     "queued", "sending", "accepted",
                                                      "drawing",  "downloading", "done",   "error"};
// State -> its current step (the states without one are absent).
inline constexpr std::array<std::pair<const char*, const char*>, 7> STEP_OF = {{{"drafting", "src"},
                                                                                 {"writing", "prompt"},
                                                                                 {"queued", "send"},
                                                                                 {"sending", "send"},
                                                                                 {"accepted", "draw"},
                                                                                 {"drawing", "draw"},
                                                                                 {"downloading", "back"}}};
// Stage at which a failed job stopped -> the step marked failed (any other: "draw").
inline constexpr std::array<std::pair<const char*, const char*>, 4> FAIL_STEP = {
    {{"queued", "send"}, {"attach", "send"}, {"making", "draw"}, {"download", "back"}}};
struct Span {
  const char* step;
  double low, high;
};
inline constexpr std::array<Span, 5> SPANS = {
    {{"src", 0.0, 0.1}, {"prompt", 0.1, 0.15}, {"send", 0.15, 0.25}, {"draw", 0.25, 0.9}, {"back", 0.9, 1.0}}};
inline constexpr double ACCEPTED_SPAN = 0.08;
inline constexpr double SLOW_IMAGE_S = 180.0;
inline constexpr double SEND_SLOW_S = 90.0;
// Source-check warnings shown on the source step, with their keys.
inline constexpr std::array<std::pair<const char*, const char*>, 4> WARN_STATES = {{{"dark", "src_warn_dark"},
                                                                                      {"bright", "src_warn_bright"},
                                                                                      {"flat", "src_warn_flat"},
                                                                                      {"blank", "src_warn_blank"}}};

// A translation lookup: the text of a key in the current language, "{svc}" already filled;
// a key without text comes back as itself.
using Words = std::function<std::string(std::string_view key)>;

struct StepEntry {
  std::string key, mark, label, tip;
  bool operator==(const StepEntry&) const = default;
};

struct ProgressResult {
  std::string state;
  double share = 0.0;
  std::string line;
  bool line_warn = false;
  std::vector<StepEntry> steps;
  std::optional<int> pct;
  std::string clock;
  bool error = false;
  bool src_warn = false;
};

// ---- Operations ---------------------------------------------------------------------------
// Records arrive from other parts of the system: a value that is not a record counts as
// absent; a missing value, an empty text, a zero and a false flag take the fallback. A value
// that must be a number and is none (also NaN and infinities) raises orx::ValueError.

// "%d:%02d" of whole minutes and seconds; absent or negative counts as 0.
std::string clock(std::optional<double> seconds);
// Local "%H:%M" of a timestamp; empty for 0, absent or a value that is no number.
std::string hm(const Json& at);
std::string state_of(const Json& live = nullptr, bool drafting = false, bool writing = false, const Json& done = nullptr);
bool slow(const Json& wait_s);
std::string wait_of(const std::string& state, const Json& live = nullptr, double elapsed = 0.0);
double bar_share(const std::string& state, const Json& live = nullptr, double elapsed = 0.0,
                 std::optional<double> typical = 75.0, double floor = 0.0);
std::vector<std::pair<std::string, std::string>> step_marks(const std::string& state, const std::string& fail_step = "");
std::string step_tip(const std::string& key, const Json& record, const Words& words);

struct ComputeArgs {
  Json live = nullptr;
  bool drafting = false;
  bool writing = false;
  double elapsed = 0.0;
  Json done = nullptr;
  Json record = nullptr;
  std::string src_warn;
  double floor = 0.0;
  std::optional<double> typical;
};
ProgressResult compute(const Words& words, const ComputeArgs& args = {});

// Named fields: each "{name}" of `text` is replaced by its value; a field the text holds
// that is not given raises orx::KeyError; values for fields the text lacks are ignored.
std::string fill(const std::string& text, const std::map<std::string, std::string>& values);

namespace detail {
// A value of a record as text: missing, null, false, 0 and "" give ""; a text as it is;
// anything else its text form.
std::string text(const Json& v);
// A whole number of a record, its fraction dropped: `fallback` for missing, null, false, 0
// and ""; orx::ValueError when it is no finite number.
long long whole(const Json& v, long long fallback, const char* what);
}  // namespace detail

// The highest bar share shown per job key, bounded at 65 keys.
class Floors {
 public:
  double get(const std::string& key) const;
  // Keeps the larger of `share` and the kept share; returns `share` as passed.
  double keep(const std::string& key, double share);
  std::map<std::string, double> _seen;
};

// ---- What the progress block asks of the AI hub ----------------------------------------------
// Optional operations answer std::nullopt when the hub does not offer them; an offered one
// may still answer an absent value (Json null).
class ProgressHub {
 public:
  virtual ~ProgressHub() = default;
  // The camera's newest Render AI job as a short list (word first), or null.
  virtual Json flow_state(const std::string& cam_id) = 0;
  virtual Json flow_live(const std::string& cam_id) = 0;
  virtual std::string flow_fail_reason(const std::string& cam_id) = 0;
  virtual Json flow_timeline(const std::string& cam_id) = 0;
  virtual std::string _flow_job_of(const std::string& cam_id) = 0;
  // The AI project record as the hub last read it, or null.
  virtual Json data() = 0;
  // The camera record of the dialog's list whose AI id is cam_id, or null.
  virtual Json camera_of(const std::string& cam_id) = 0;
  virtual std::string name_of(const std::string& cam_id) = 0;

  virtual std::optional<std::string> job_engine(const std::string& /*cam_id*/) { return std::nullopt; }
  virtual std::optional<Json> edit_job(const std::string& /*cam_id*/) { return std::nullopt; }
  virtual std::optional<std::string> flow_fail_code(const std::string& /*cam_id*/) { return std::nullopt; }
  // [[cam_id, seconds, queued flag], ...], oldest first.
  virtual std::optional<Json> flow_active() { return std::nullopt; }
  virtual std::optional<Json> flow_queue(const std::string& /*cam_id*/) { return std::nullopt; }
  virtual std::optional<Json> flow_elapsed(const std::string& /*cam_id*/) { return std::nullopt; }
  virtual std::optional<bool> flow_stop(const std::string& /*cam_id*/) { return std::nullopt; }
  virtual std::optional<bool> flow_login() { return std::nullopt; }
  virtual std::optional<Json> edit_failed(const std::string& /*cam_id*/) { return std::nullopt; }
  virtual void edit_retry(const std::string& cam_id);
};

}  // namespace orvex_aiprogress
