// Render queue outcome: whether everything ended, per camera and per room.
#include "ai_services/orvex_aiqueue.h"

#include <algorithm>
#include <unordered_set>

namespace orvex_aiqueue {

bool RenderQueue::finished() const {
  return !items.empty() && std::all_of(items.begin(), items.end(), [](const ItemPtr& it) { return is_finished(it->state); });
}

QueueSummary RenderQueue::summary(bool run) const {
  std::vector<ItemPtr> counted;
  if (!run) {
    counted = items;
  } else {
    // The newest item of each camera in the run, kept in run order.
    const std::vector<ItemPtr> all = run_items();
    std::unordered_set<std::string> seen;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (seen.insert((*it)->cam).second) counted.push_back(*it);
    std::reverse(counted.begin(), counted.end());
  }
  QueueSummary s;
  for (const ItemPtr& it : counted) {
    if (it->state == DONE) s.done.push_back(it->cam);
    else if (it->state == ERROR) s.error.emplace_back(it->cam, it->room, it->why);
    else if (it->state == SKIPPED) s.skipped.emplace_back(it->cam, it->why);
    else ++s.left;
  }
  return s;
}

std::vector<std::pair<std::string, RoomSummary>> RenderQueue::room_report() const {
  std::vector<std::pair<std::string, RoomSummary>> report;
  for (const ItemPtr& it : run_items()) {
    auto at = std::find_if(report.begin(), report.end(), [&](const auto& e) { return e.first == it->room; });
    if (at == report.end()) {
      RoomSummary fresh;
      fresh.await_anchor = await_anchor.count(it->room) > 0;
      report.emplace_back(it->room, std::move(fresh));
      at = std::prev(report.end());
    }
    RoomSummary& r = at->second;
    if (it->state == DONE) r.done.push_back(it->cam);
    else if (it->state == ERROR) r.error.emplace_back(it->cam, it->why);
    else if (it->state == SKIPPED) r.skipped.emplace_back(it->cam, it->why);
    else ++r.left;
  }
  return report;
}

}  // namespace orvex_aiqueue
