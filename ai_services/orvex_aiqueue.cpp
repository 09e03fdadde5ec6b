// Render queue model: items, adding, notes, holds, removal, queries and pause.
#include "ai_services/orvex_aiqueue.h"

#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"

#include <algorithm>
#include <random>

namespace orvex_aiqueue {
namespace {

template <std::size_t N>
bool in(std::string_view s, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), s) != words.end();
}

double uniform_draw(double lo, double hi) {
  static std::mt19937_64 rng{std::random_device{}()};
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

}  // namespace

bool is_active(std::string_view state) { return in(state, ACTIVE); }
bool is_out(std::string_view state) { return in(state, OUT); }
bool is_finished(std::string_view state) { return in(state, FINISHED); }

bool stops_all(std::string_view why) {
  return std::any_of(STOP_ALL.begin(), STOP_ALL.end(), [&](std::string_view w) { return why.find(w) != why.npos; });
}

void _debug_log(const std::string& line) noexcept { orvex_log::_info(line); }

void _quiet(std::string_view where, const std::exception& exc, bool gone_ok) noexcept {
  try {
    orvex_log::_quiet("aiqueue." + std::string(where), exc, gone_ok);
  } catch (...) {
  }
}

std::optional<bool> Driver::send_edit(const std::string&, const Json&) { return std::nullopt; }
std::optional<std::string> Driver::refusal(const std::string&) { return std::nullopt; }

RenderQueue::RenderQueue(std::shared_ptr<Driver> driver_, QueueOptions options)
    : driver(std::move(driver_)),
      clock(options.clock ? std::move(options.clock) : std::function<double()>(&orx::platform::monotonic_now)),
      log(options.log ? std::move(options.log) : std::function<void(const std::string&)>(&_debug_log)),
      rest(options.rest),
      overlap(options.overlap),
      draw(options.draw ? std::move(options.draw) : std::function<double(double, double)>(&uniform_draw)) {}

bool RenderQueue::unfinished_of(const std::string& cam_id) const {
  return std::any_of(items.begin(), items.end(),
                     [&](const ItemPtr& it) { return it->cam == cam_id && !is_finished(it->state); });
}

void RenderQueue::open_run_if_idle() {
  if (std::all_of(items.begin(), items.end(), [](const ItemPtr& it) { return is_finished(it->state); }))
    _run_from = items.size();
}

bool RenderQueue::add(const std::string& cam_id, const std::string& room, bool stop_after_first_) {
  if (unfinished_of(cam_id)) return false;
  open_run_if_idle();
  auto item = std::make_shared<QueueItem>();
  item->cam = cam_id;
  item->room = room;
  items.push_back(std::move(item));
  _note(cam_id, WAITING, paused ? "paused" : "");
  if (stop_after_first_ && !room.empty()) stop_after_first.insert(room);
  return true;
}

bool RenderQueue::add_edit(const std::string& cam_id, const Json& edit, const std::string& room) {
  if (unfinished_of(cam_id)) return false;
  open_run_if_idle();
  auto item = std::make_shared<QueueItem>();
  item->cam = cam_id;
  item->room = room;
  item->kind = EDIT;
  item->edit = orx::truthy(edit) ? edit : Json::object();
  items.push_back(std::move(item));
  _note(cam_id, WAITING, paused ? "edit,paused" : "edit");
  return true;
}

int RenderQueue::add_room(const std::vector<std::string>& cams, const std::string& room, bool stop_after_first_) {
  int n = 0;
  for (const std::string& cam : cams)
    if (add(cam, room)) ++n;
  if (stop_after_first_ && n > 0) stop_after_first.insert(room);  // an empty key is recorded too
  return n;
}

void RenderQueue::_note(const std::string& cam_id, const std::string& state, const std::string& why) noexcept {
  try {
    log("queue cam=" + (cam_id.empty() ? std::string("-") : cam_id) + " state=" + state +
        " why=" + (why.empty() ? std::string("-") : why));
  } catch (...) {
    // a failing log never stops the queue
  }
}

bool RenderQueue::_out() const {
  return std::any_of(items.begin(), items.end(), [](const ItemPtr& it) { return is_out(it->state); });
}

std::vector<ItemPtr> RenderQueue::run_items() const {
  const std::size_t from = std::min(_run_from, items.size());
  return {items.begin() + static_cast<std::ptrdiff_t>(from), items.end()};
}

bool RenderQueue::held(const std::string& room) const { return _holds.count(room) > 0; }

bool RenderQueue::_held_now(const std::string& room, double now) {
  auto it = _holds.find(room);
  if (it == _holds.end()) return false;
  bool ready = true;
  try {
    ready = it->second.is_ready && it->second.is_ready();
  } catch (const std::exception& e) {
    _quiet("_held_now", e);
    ready = true;
  }
  if (!ready && now < it->second.deadline) return true;
  _holds.erase(it);
  _note("", "released", room + ":" + (ready ? "ready" : "wait_timeout"));
  return false;
}

bool RenderQueue::waits(const QueueItem& item) const {
  if (item.state == WAITING || item.state == READY) return true;
  return item.state == WRITING && (paused || _out());
}

void RenderQueue::_take_out(const ItemPtr& item) {
  if (item->state == WRITING) _dropped[item->cam] = clock();
  item->state = SKIPPED;
  item->why = "removed";
  _note(item->cam, SKIPPED, "removed");
}

bool RenderQueue::remove(const std::string& cam_id) {
  for (const ItemPtr& it : items) {
    if (it->cam == cam_id && waits(*it)) {
      _take_out(it);
      return true;
    }
  }
  return false;
}

std::vector<std::string> RenderQueue::remove_waiting() {
  const std::vector<ItemPtr> line = in_line();
  std::vector<std::string> cams;
  for (const ItemPtr& it : line) {
    _take_out(it);
    cams.push_back(it->cam);
  }
  return cams;
}

std::vector<ItemPtr> RenderQueue::in_line() const {
  const bool out = _out();  // one walk, not one per item
  std::vector<ItemPtr> line;
  for (const ItemPtr& it : items)
    if (it->state == WAITING || it->state == READY || (it->state == WRITING && (paused || out))) line.push_back(it);
  return line;
}

bool RenderQueue::cam_waits(const std::string& cam_id) const {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if ((*it)->cam == cam_id) return !is_finished((*it)->state) && waits(**it);
  return false;
}

ItemPtr RenderQueue::drawing() const {
  for (const ItemPtr& it : items)
    if (is_out(it->state)) return it;
  if (paused) return nullptr;
  for (const ItemPtr& it : items)
    if (it->state == WRITING) return it;
  return nullptr;
}

Counts RenderQueue::counts() const {
  Counts c;
  const bool out = _out();
  for (const ItemPtr& it : run_items()) {
    const std::string& s = it->state;
    if (s == WAITING || s == READY || (s == WRITING && (paused || out))) ++c.waiting;
    else if (is_active(s)) ++c.active;
    else if (s == DONE) ++c.done;
    else if (s == ERROR) ++c.error;
    else if (s == SKIPPED) ++c.skipped;
  }
  return c;
}

ItemPtr RenderQueue::active() const {
  for (const ItemPtr& it : items)
    if (is_active(it->state)) return it;
  return nullptr;
}

std::vector<ItemPtr> RenderQueue::waiting(const std::optional<std::string>& room) const {
  std::vector<ItemPtr> out;
  for (const ItemPtr& it : items)
    if (it->state == WAITING && (!room || it->room == *room)) out.push_back(it);
  return out;
}

std::string RenderQueue::state_of(const std::string& cam_id) const {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if ((*it)->cam == cam_id) return (*it)->state;
  return "";
}

bool RenderQueue::running() const {
  if (active()) return true;
  return !paused && std::any_of(items.begin(), items.end(), [](const ItemPtr& it) { return it->state == WAITING; });
}

std::set<std::string> RenderQueue::busy_rooms() const {
  std::set<std::string> rooms;
  for (const ItemPtr& it : items)
    if (!it->room.empty() && (it->state == WAITING || is_active(it->state))) rooms.insert(it->room);
  return rooms;
}

std::vector<std::string> RenderQueue::awaiting_anchor() const {
  const std::set<std::string> busy = busy_rooms();
  std::vector<std::string> out;
  for (const std::string& room : await_anchor)  // a std::set walks in ascending order
    if (!busy.count(room)) out.push_back(room);
  return out;
}

void RenderQueue::pause(const std::string& why) {
  paused = true;
  pause_why = why;
  _note("", "paused", why);
}

void RenderQueue::resume() {
  paused = false;
  pause_why.clear();
  _note("", "resumed");
}

void RenderQueue::clear() {
  for (const ItemPtr& it : items) {
    if (it->state == WAITING || is_active(it->state)) {
      it->state = SKIPPED;
      it->why = "scene";
      _note(it->cam, SKIPPED, "scene");
    }
  }
  paused = false;
  pause_why.clear();
}

}  // namespace orvex_aiqueue
