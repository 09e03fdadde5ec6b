// Where cards and group headers go in the card layout, and keeping the headers in step with
// the cards: which exist, where each stands, its count, batch state, label and colour, and the
// visibility of the cards of folded groups.
#include "dialog/orvex_host.h"

#include <QBoxLayout>

#include <limits>

namespace orvex_host {

std::unordered_map<Handle, int> LegacyWidgetView::_camera_order() const {
  std::unordered_map<Handle, int> order;
  for (std::size_t i = 0; i < _all_cameras.size(); ++i)
    if (auto h = handle_of(_all_cameras[i])) order[*h] = int(i);
  return order;
}

QString LegacyWidgetView::_group_of_handle(Handle handle) const {
  for (const auto& cam : _all_cameras)
    if (handle_of(cam) == handle) return group_of(cam);
  return QString();
}

int LegacyWidgetView::_list_insert_index(int own, bool is_header) const {
  const auto order = _camera_order();
  QLayout* layout = cards_layout();
  int index = 0;
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* w = layout->itemAt(i)->widget();
    bool counts = false;
    if (auto* card = qobject_cast<CameraCard*>(w)) {
      const auto h = handle_of(card->_payload);
      const auto it = h ? order.find(*h) : order.end();
      counts = (it == order.end() ? -1 : it->second) < own;
    } else if (auto* header = qobject_cast<GroupHeader*>(w)) {
      counts = header->first_order < own || (header->first_order == own && !is_header);
    }
    if (counts) index = i + 1;
  }
  return index;
}

std::optional<int> LegacyWidgetView::_card_insert_index(const orx::Json& cam) const {
  const auto h = handle_of(cam);
  const auto order = _camera_order();
  const auto it = h ? order.find(*h) : order.end();
  if (it == order.end()) return std::nullopt;
  // While the list loads in chunks without headers, cards are appended without a scan.
  if (_camera_list_loading && _group_headers.empty()) return std::nullopt;
  return _list_insert_index(it->second);
}

void LegacyWidgetView::sync_group_headers() {
  // One layout pass at the end instead of one per header made or moved (restored on every path).
  QLayout* layout = cards_layout();
  struct Hold {
    QLayout* l;
    bool was;
    ~Hold() { l->setEnabled(was); }
  } hold{layout, layout->isEnabled()};
  layout->setEnabled(false);
  InsertionMap<QString, std::vector<orx::Json>> groups;
  for (const auto& [handle, card] : _camera_cards) {
    if (!card) continue;
    const orx::Json payload = card->_payload.is_object() ? card->_payload : orx::Json::object();
    const QString group = group_of(payload);
    if (auto* list = groups.find(group)) list->push_back(payload);
    else groups.set(group, {payload});
  }
  const bool has_groups = _scene_has_groups();
  if (has_groups)
    for (const auto& [group, records] : groups) {
      const QPointer<GroupHeader>* known = _group_headers.find(group);
      if (!known || !*known) _ensure_group_header(group, records.front());
    }
  if (_group_headers.empty()) return;

  const std::set<QString> collapsed = collapsed_groups();
  const QString tip = group_batch_tip().value_or(QString());
  const auto order = _camera_order();
  QWidget* content = req<QWidget>("scroll_content");
  const auto snapshot = std::vector<std::pair<QString, QPointer<GroupHeader>>>(_group_headers.begin(),
                                                                                _group_headers.end());
  for (const auto& [group, header] : snapshot) {
    const std::vector<orx::Json>* records = groups.find(group);
    if (!header || !records || (group.isEmpty() && !has_groups)) {
      _group_headers.erase(group);
      if (header) header->deleteLater();
      continue;
    }
    int first = std::numeric_limits<int>::max();
    for (const auto& rec : *records) {
      const auto h = handle_of(rec);
      const auto it = h ? order.find(*h) : order.end();
      first = std::min(first, it == order.end() ? 0 : it->second);
    }
    if (first != header->first_order) {
      header->first_order = first;
      layout->removeWidget(header);
      const int at = _list_insert_index(first, true);
      if (auto* box = qobject_cast<QBoxLayout*>(layout)) box->insertWidget(at, header);
      else if (auto* flow = qobject_cast<orvex_widgets::FlowLayout*>(layout)) flow->insertWidget(at, header);
      else layout->addWidget(header);
    }
    long long checked = 0;
    for (const auto& rec : *records)
      if (!rec.contains("checked") || orx::truthy(rec.at("checked"))) ++checked;
    const bool folded = collapsed.count(group) != 0;
    header->set_state(orx::Json(static_cast<long long>(records->size())), orx::Json(checked), folded);
    header->set_texts(tip);
    header->set_label(group_header_label(group));
    const QString colour = group_color_hex(group);
    header->set_color(colour);
    for (const auto& rec : *records) {
      const auto h = handle_of(rec);
      const QPointer<CameraCard>* card = h ? _camera_cards.find(*h) : nullptr;
      if (!card || !*card) continue;
      (*card)->set_group_color(colour);
      if ((*card)->isVisibleTo(content) != !folded) (*card)->setVisible(!folded);
    }
  }
  layout->setEnabled(hold.was);
  layout->invalidate();
}

}  // namespace orvex_host
