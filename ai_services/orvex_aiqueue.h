// The session's render queue of AI image jobs: one unfinished item per camera, run one after
// another through a driver. Pure logic: the driver, the clock, the rest draw and the log sink
// are handed in, so the queue runs without the host.
#pragma once

#include "core/orx_json.h"

#include <array>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace orvex_aiqueue {

using orx::Json;

inline constexpr const char* WAITING = "waiting";
inline constexpr const char* WRITING = "writing";
inline constexpr const char* READY = "ready";
inline constexpr const char* SENDING = "sending";
inline constexpr const char* FLOW = "flow";
inline constexpr const char* DONE = "done";
inline constexpr const char* ERROR = "error";
inline constexpr const char* SKIPPED = "skipped";
inline constexpr std::array<std::string_view, 4> ACTIVE{"writing", "ready", "sending", "flow"};
inline constexpr std::array<std::string_view, 2> OUT{"sending", "flow"};
inline constexpr std::array<std::string_view, 3> FINISHED{"done", "error", "skipped"};
inline constexpr double FLOW_TIMEOUT_S = 360;
inline constexpr double WRITE_TIMEOUT_S = 180;
inline constexpr std::array<std::string_view, 14> STOP_ALL{
    "quota",      "rate",           "bad_key",      "network", "offline", "signin",  "host_error",
    "no_key",     "login_required", "flow_changed", "blocked", "no_start", "refused", "bridge_version"};
inline constexpr std::pair<double, double> REST_S{20, 40};
inline constexpr const char* EDIT = "edit";
inline constexpr double CONTEXT_WAIT_S = 90;
inline constexpr const char* AWAIT_ANCHOR = "await_anchor";

bool is_active(std::string_view state);
bool is_out(std::string_view state);
bool is_finished(std::string_view state);

// True when `why` contains one of the STOP_ALL words anywhere.
bool stops_all(std::string_view why);
// Default log sink: the plug-in log's information line; never fails.
void _debug_log(const std::string& line) noexcept;
// A swallowed failure of the queue, reported under "aiqueue." + where; never fails.
void _quiet(std::string_view where, const std::exception& exc, bool gone_ok = false) noexcept;

// One entry of the queue. Items are shared and never move: an append during a driver call
// leaves every held item valid.
struct QueueItem {
  std::string cam;
  std::string room;
  std::string state = WAITING;
  std::string why;
  double at = 0.0;
  std::string kind;           // "edit" for an edit job, else empty
  Json edit = Json::object();  // the edit request of an edit job
  std::optional<double> seen;  // last sign of flow progress
  bool sent = false;           // the driver accepted the job
};
using ItemPtr = std::shared_ptr<QueueItem>;

// What the queue asks of the outside world, per camera. `send_edit` and `refusal` are
// optional: no value means the driver has no such operation.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual bool exists(const std::string& cam) = 0;
  virtual bool has_prompt(const std::string& cam) = 0;
  // Empty: prompt writing started; else a reason word ("busy", "no_key", ...).
  virtual std::string start_prompt(const std::string& cam) = 0;
  // "ready", "writing", "error[:reason]", or anything else for "not done yet".
  virtual std::string prompt_state(const std::string& cam) = 0;
  virtual bool send(const std::string& cam) = 0;
  virtual std::optional<bool> send_edit(const std::string& cam, const Json& edit);
  virtual std::optional<std::string> refusal(const std::string& cam);
  // Empty: no news; else the state word and an optional detail.
  virtual std::vector<std::string> flow_state(const std::string& cam) = 0;
};

struct Counts {
  int done = 0, error = 0, skipped = 0, waiting = 0, active = 0;
  bool operator==(const Counts&) const = default;
};

struct QueueSummary {
  std::vector<std::string> done;
  std::vector<std::tuple<std::string, std::string, std::string>> error;  // cam, room, why
  std::vector<std::pair<std::string, std::string>> skipped;              // cam, why
  int left = 0;
};

struct RoomSummary {
  std::vector<std::string> done;
  std::vector<std::pair<std::string, std::string>> error;
  std::vector<std::pair<std::string, std::string>> skipped;
  int left = 0;
  bool await_anchor = false;
};

struct Hold {
  std::function<bool()> is_ready;
  double deadline = 0.0;
};

struct QueueOptions {
  // Seconds; only compared with each other, so the default is monotonic: a step of the wall
  // clock neither times a job out nor stretches a rest.
  std::function<double()> clock;
  std::pair<double, double> rest{0, 0};
  std::function<void(const std::string&)> log;  // default _debug_log
  bool overlap = false;
  // A rest in seconds between lo and hi; default a uniform draw from a seeded generator.
  std::function<double(double lo, double hi)> draw;
};

class RenderQueue {
 public:
  explicit RenderQueue(std::shared_ptr<Driver> driver, QueueOptions options = {});

  std::shared_ptr<Driver> driver;
  std::function<double()> clock;
  std::function<void(const std::string&)> log;
  std::pair<double, double> rest;
  bool overlap;
  std::function<double(double, double)> draw;
  std::vector<ItemPtr> items;
  bool paused = false;
  std::string pause_why;
  std::set<std::string> stop_after_first;
  std::set<std::string> _first_done;
  std::set<std::string> await_anchor;
  std::map<std::string, Hold> _holds;
  std::size_t _run_from = 0;
  bool _ticking = false;
  std::map<std::string, double> _dropped;
  double _rest_until = 0.0;

  // Adding.
  bool add(const std::string& cam_id, const std::string& room = "", bool stop_after_first = false);
  bool add_edit(const std::string& cam_id, const Json& edit = Json::object(), const std::string& room = "");
  int add_room(const std::vector<std::string>& cams, const std::string& room, bool stop_after_first = false);
  void _note(const std::string& cam_id, const std::string& state, const std::string& why = "") noexcept;
  bool _out() const;
  std::vector<ItemPtr> run_items() const;
  bool held(const std::string& room) const;

  // Holds, removal, queries and pause.
  bool _held_now(const std::string& room, double now);
  bool remove(const std::string& cam_id);
  std::vector<std::string> remove_waiting();
  void _take_out(const ItemPtr& item);
  bool waits(const QueueItem& item) const;
  std::vector<ItemPtr> in_line() const;
  bool cam_waits(const std::string& cam_id) const;
  ItemPtr drawing() const;
  Counts counts() const;
  ItemPtr active() const;
  std::vector<ItemPtr> waiting(const std::optional<std::string>& room = std::nullopt) const;
  std::string state_of(const std::string& cam_id) const;
  bool running() const;
  std::set<std::string> busy_rooms() const;
  std::vector<std::string> awaiting_anchor() const;
  void pause(const std::string& why = "user");
  void resume();
  void clear();

  // Stepping.
  ItemPtr tick();
  ItemPtr _tick();
  ItemPtr _step(const ItemPtr& item, double now);
  bool _dropped_busy(double now);
  ItemPtr _ready(const ItemPtr& item);
  ItemPtr _send(const ItemPtr& item, double now);
  std::string _send_edit(const ItemPtr& item);
  ItemPtr _fail(const ItemPtr& item, const std::string& why);
  ItemPtr _finish(const ItemPtr& item, const std::string& state, const std::string& why);

  // Summary and room report.
  bool finished() const;
  QueueSummary summary(bool run = false) const;
  std::vector<std::pair<std::string, RoomSummary>> room_report() const;

 private:
  bool unfinished_of(const std::string& cam_id) const;
  void open_run_if_idle();
};

}  // namespace orvex_aiqueue
