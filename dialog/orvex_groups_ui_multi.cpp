// Multi-selection of camera cards: the pick beside the single selection, its card states and
// status line, the cameras an action applies to, and a pick dropped on a group.
#include "dialog/orvex_groups_ui.h"

#include "dialog/orvex_groups_ui_p.h"
#include "dialog/orvex_main.h"

#include <QLayout>
#include <QScrollArea>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace orvex_groups_ui {

using orvex_i18n::tq;

namespace {

bool holds(const std::vector<Handle>& list, Handle h) { return std::find(list.begin(), list.end(), h) != list.end(); }

std::ptrdiff_t position(const std::vector<Handle>& list, Handle h) {
  return std::find(list.begin(), list.end(), h) - list.begin();
}

}  // namespace

std::vector<Handle> MultiSelectMixin::_multi_list() {
  auto& d = self();
  if (d._multi_sel.empty()) return {};  // every new card asks; most lists have no pick
  std::unordered_set<Handle> listed;
  for (const orx::Json& cam : d._all_cameras)
    if (auto h = orvex_host::handle_of(cam)) listed.insert(*h);
  std::vector<Handle> out;
  for (Handle h : d._multi_sel)
    if (listed.count(h)) out.push_back(h);
  return out;
}

std::optional<bool> MultiSelectMixin::_multi_state(std::optional<Handle> handle) {
  const std::vector<Handle> picked = _multi_list();
  if (picked.empty()) return std::nullopt;
  return handle && holds(picked, *handle);
}

std::vector<Handle> MultiSelectMixin::_multi_for(std::optional<Handle> handle) {
  std::vector<Handle> picked = _multi_list();
  if (handle && holds(picked, *handle)) return picked;
  // No handle acts on nothing: the list stays empty rather than holding a made-up camera.
  return handle ? std::vector<Handle>{*handle} : std::vector<Handle>{};
}

std::vector<orx::Json> MultiSelectMixin::_multi_cams_for(const orx::Json& cam) {
  const std::vector<Handle> scope = _multi_for(orvex_host::handle_of(cam));
  if (scope.size() <= 1) return {cam};
  std::unordered_map<Handle, const orx::Json*> by_handle;
  for (const orx::Json& rec : self()._all_cameras)
    if (auto h = orvex_host::handle_of(rec)) by_handle[*h] = &rec;
  std::vector<orx::Json> out;
  for (Handle h : scope)
    if (auto it = by_handle.find(h); it != by_handle.end()) out.push_back(*it->second);
  return out;
}

void MultiSelectMixin::_multi_click(std::optional<Handle> handle, const QString& mode,
                                    const std::optional<std::vector<Handle>>& order_in) {
  if (!handle) return;
  auto& d = self();
  const std::vector<Handle> order = order_in.value_or(std::vector<Handle>{});
  std::vector<Handle> picked = _multi_list();
  const std::optional<Handle> cur = d._selected_cam_handle;
  // The first Ctrl-click on a second card picks the selected camera too.
  if (picked.empty() && cur && holds(order, *cur) && *cur != *handle) picked = {*cur};
  Handle anchor = *handle;
  if (mode == QLatin1String("shift")) {
    if (d._multi_anchor && holds(order, *d._multi_anchor)) anchor = *d._multi_anchor;
    else if (cur && holds(order, *cur)) anchor = *cur;
    if (holds(order, *handle) && holds(order, anchor)) {
      const std::ptrdiff_t a = position(order, *handle), b = position(order, anchor);
      picked.assign(order.begin() + std::min(a, b), order.begin() + std::max(a, b) + 1);
    } else {
      picked = {*handle};
    }
  } else if (auto it = std::find(picked.begin(), picked.end(), *handle); it != picked.end()) {
    picked.erase(it);
  } else {
    picked.push_back(*handle);
  }
  d._multi_anchor = anchor;
  d._multi_sel = picked;
  if (picked.empty()) d._multi_anchor.reset();
  _multi_restyle();
  const std::size_t n = _multi_list().size();
  d.show_status(n > 0 ? fmt_n("status_multi_sel", static_cast<long long>(n), QString()) : tq("status_multi_off"));
}

void MultiSelectMixin::_on_camera_card_multi(const orx::Json& cam, const QString& mode) {
  group_step("the pick not changed", [&] {
    const std::optional<Handle> handle = orvex_host::handle_of(cam);
    _multi_click(handle, mode, _multi_card_order());
  });
}

std::vector<Handle> MultiSelectMixin::_multi_card_order() {
  auto& d = self();
  QWidget* container = d.opt<QWidget>("scroll_content");
  QLayout* layout = container ? container->layout() : nullptr;
  std::vector<QWidget*> candidates;
  if (layout == nullptr) {
    for (Handle h : d.ordered_card_handles()) {
      const QPointer<orvex_host::CameraCard>* card = d._camera_cards.find(h);
      candidates.push_back(card ? card->data() : nullptr);
    }
  } else {
    for (int i = 0; i < layout->count(); ++i)
      if (QWidget* w = layout->itemAt(i)->widget()) candidates.push_back(w);
  }
  std::vector<Handle> out;
  std::unordered_set<Handle> seen;
  for (QWidget* w : candidates) {
    if (w == nullptr) continue;
    std::optional<Handle> h;
    if (auto* card = qobject_cast<orvex_host::CameraCard*>(w)) h = orvex_host::handle_of(card->_payload);
    if (!h)
      for (const auto& [key, card] : d._camera_cards)
        if (card.data() == w) {
          h = key;
          break;
        }
    if (!h || seen.count(*h)) continue;
    const QPointer<orvex_host::CameraCard>* mapped = d._camera_cards.find(*h);
    if (!mapped || mapped->data() != w) continue;
    if (container && !w->isVisibleTo(container)) continue;
    seen.insert(*h);
    out.push_back(*h);
  }
  return out;
}

void MultiSelectMixin::_multi_plain_pick(const orx::Json&) { _multi_clear(); }

bool MultiSelectMixin::_multi_clear() {
  auto& d = self();
  if (d._multi_sel.empty()) return false;
  d._multi_sel.clear();
  d._multi_anchor.reset();
  _multi_restyle();
  return true;
}

void MultiSelectMixin::_multi_restyle() {
  auto& d = self();
  const std::vector<Handle> picked = _multi_list();
  const std::unordered_set<Handle> in(picked.begin(), picked.end());
  const auto cards =
      std::vector<std::pair<Handle, QPointer<orvex_host::CameraCard>>>(d._camera_cards.begin(), d._camera_cards.end());
  for (const auto& [h, card] : cards) {
    if (!card) continue;  // destroyed meanwhile
    card->set_multi(picked.empty() ? std::nullopt : std::optional<bool>(in.count(h) != 0));
  }
  center_board_refresh();
}

void MultiSelectMixin::_rebuild_saying(const QString& words) {
  auto& d = self();
  d._list_scroll_back = d.opt<QScrollArea>("scroll_area") ? std::optional<int>(d.list_scroll()) : std::nullopt;
  d._pending_refresh_status = words;
  d.refresh_cameras(true);
  d.show_status(words);
}

int MultiSelectMixin::_multi_group_drop(const std::vector<orx::Json>& cams, const std::optional<QString>& group_in) {
  auto& d = self();
  const QString group = group_in.value_or(QString());
  std::vector<orx::Json> moving;
  for (const orx::Json& cam : cams)
    if (orvex_host::group_of(cam) != group) moving.push_back(cam);
  int n = 0;
  for (const orx::Json& cam : moving)
    if (d._set_camera_group(cam, group, false)) ++n;
  if (n > 0) {
    _rebuild_saying(fmt_n(group.isEmpty() ? "status_group_cleared_n" : "status_group_set_n", n, group));
  } else if (moving.empty()) {
    d.show_status(fmt_n("status_group_same_n", static_cast<long long>(cams.size()),
                        group.isEmpty() ? tq("grp_none") : group));
  }
  return n;
}

}  // namespace orvex_groups_ui
