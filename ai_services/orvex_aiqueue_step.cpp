// Render queue stepping: one tick follows the items in work by one step and starts at most
// one new item. Items are held by shared pointer and looked at afresh after every driver call,
// since a driver call may add, take out or pause.
#include "ai_services/orvex_aiqueue.h"

#include <algorithm>

namespace orvex_aiqueue {
namespace {

// Resets the tick flag however the tick ends.
struct TickGuard {
  bool& flag;
  explicit TickGuard(bool& f) : flag(f) { flag = true; }
  ~TickGuard() { flag = false; }
  TickGuard(const TickGuard&) = delete;
  TickGuard& operator=(const TickGuard&) = delete;
};

// The reason of a prompt error: the text after the first ":", or "server" without one.
std::string prompt_error_reason(const std::string& state) {
  const auto colon = state.find(':');
  return colon == std::string::npos ? "server" : state.substr(colon + 1);
}

}  // namespace

ItemPtr RenderQueue::tick() {
  if (_ticking) return nullptr;
  TickGuard guard(_ticking);
  return _tick();
}

ItemPtr RenderQueue::_tick() {
  const double now = clock();
  ItemPtr changed;
  std::vector<ItemPtr> snapshot;
  for (const ItemPtr& it : items)
    if (is_active(it->state)) snapshot.push_back(it);
  for (const ItemPtr& item : snapshot) {
    const std::string before = item->state;
    if (!is_active(before)) continue;  // finished from outside during an earlier step
    ItemPtr res = _step(item, now);
    if (res && (!changed || item->state != before)) changed = res;
    if (item->state != before && is_finished(item->state)) return res;
  }
  if (paused) return changed;
  if (active()) {
    const bool preparing = std::any_of(items.begin(), items.end(), [](const ItemPtr& it) {
      return it->state == WRITING || it->state == READY;
    });
    if (!overlap || preparing) return changed;
  }
  ItemPtr nxt;
  for (std::size_t i = 0; i < items.size() && !nxt; ++i) {
    ItemPtr it = items[i];  // a hold check may run outside code: hold the item, not a position
    if (it->state == WAITING && !_held_now(it->room, now)) nxt = std::move(it);
  }
  if (!nxt) return changed;
  if (now < _rest_until && !active()) return changed;
  const std::string cam = nxt->cam;
  if (!driver->exists(cam)) {
    if (nxt->state == WAITING) _finish(nxt, SKIPPED, "gone");
    return nxt;
  }
  if (nxt->state != WAITING) return nxt;
  const bool ready_to_send = nxt->kind == EDIT || driver->has_prompt(cam);
  if (nxt->state != WAITING) return nxt;
  if (ready_to_send) return _out() ? _ready(nxt) : _send(nxt, now);
  const bool prefetch = _out();
  const std::string why = driver->start_prompt(cam);
  if (nxt->state != WAITING) return nxt;
  if (why == "busy" && (prefetch || _dropped_busy(now))) return changed;
  if (!why.empty()) return _fail(nxt, why);
  nxt->state = WRITING;
  nxt->at = clock();
  _note(cam, WRITING);
  return nxt;
}

ItemPtr RenderQueue::_step(const ItemPtr& item, double now) {
  const std::string cam = item->cam;
  if (item->state == WRITING) {
    const std::string st = driver->prompt_state(cam);
    if (item->state != WRITING) return nullptr;  // changed from outside during the call
    if (st == READY) {
      if (_out() || paused || now < _rest_until) return _ready(item);
      return _send(item, now);
    }
    if (st.rfind("error", 0) == 0) return _fail(item, prompt_error_reason(st));
    if (now - item->at > WRITE_TIMEOUT_S) return _fail(item, "timeout");
    return nullptr;
  }
  if (item->state == READY) {
    if (_out() || now < _rest_until || paused) return nullptr;
    return _send(item, now);
  }
  if (!is_out(item->state)) return nullptr;
  const std::string before = item->state;
  const std::vector<std::string> flow = driver->flow_state(cam);
  if (item->state != before) return nullptr;
  bool entered = false;
  if (!flow.empty()) {
    const std::string& word = flow[0];
    if (word == DONE || word == "imported" || word == "held") return _finish(item, DONE, "");
    if (word == ERROR) return _fail(item, flow.size() > 1 ? flow[1] : "server");
    if (word == SENDING || word == "making") {
      item->seen = now;
      if (item->state != FLOW) {
        item->state = FLOW;
        _note(cam, FLOW);
        entered = true;
      }
    }
  }
  if (now - std::max(item->seen.value_or(0.0), item->at) > FLOW_TIMEOUT_S) return _fail(item, "timeout");
  return entered ? item : nullptr;
}

bool RenderQueue::_dropped_busy(double now) {
  const std::map<std::string, double> snapshot = _dropped;
  for (const auto& [cam, at] : snapshot) {
    bool still = false;
    try {
      still = driver->prompt_state(cam) == WRITING;
    } catch (const std::exception& e) {
      _quiet("_dropped_busy", e);
    }
    if (!still || now - at > WRITE_TIMEOUT_S) _dropped.erase(cam);
  }
  return !_dropped.empty();
}

ItemPtr RenderQueue::_ready(const ItemPtr& item) {
  item->state = READY;
  item->at = clock();
  _note(item->cam, READY);
  return item;
}

std::string RenderQueue::_send_edit(const ItemPtr& item) {
  const Json edit = item->edit.is_object() ? item->edit : Json::object();
  const std::optional<bool> sent = driver->send_edit(item->cam, edit);
  return sent && *sent ? "sent" : "";
}

ItemPtr RenderQueue::_send(const ItemPtr& item, double now) {
  const std::string before = item->state;
  const bool ok = item->kind == EDIT ? !_send_edit(item).empty() : driver->send(item->cam);
  if (item->state != before) return item;  // taken out or finished while the driver worked
  if (!ok) {
    std::string why = driver->refusal(item->cam).value_or("");
    if (item->state != before) return item;
    if (why.empty()) why = "not_sent";
    return _fail(item, why);
  }
  item->state = SENDING;
  item->at = now;
  item->sent = true;
  _note(item->cam, SENDING);
  return item;
}

ItemPtr RenderQueue::_fail(const ItemPtr& item, const std::string& why) {
  _finish(item, ERROR, why);
  if (stops_all(why)) pause(why);
  return item;
}

ItemPtr RenderQueue::_finish(const ItemPtr& item, const std::string& state, const std::string& why) {
  if (item->sent && rest.second > 0) {
    const double lo = std::min(rest.first, rest.second), hi = std::max(rest.first, rest.second);
    _rest_until = clock() + draw(lo, hi);
  }
  item->state = state;
  item->why = why;
  _note(item->cam, state, why);
  if (state == DONE && stop_after_first.count(item->room) && !_first_done.count(item->room)) {
    _first_done.insert(item->room);
    if (!waiting().empty()) pause("first_of_room");
  }
  if (await_anchor.count(item->room) && waiting(item->room).empty()) _note(item->cam, AWAIT_ANCHOR, item->room);
  return item;
}

}  // namespace orvex_aiqueue
