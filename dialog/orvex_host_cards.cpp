// Camera cards and group headers put into the card area in camera order, and the neutral group
// and multi-selection hooks that the dialog's other mixins replace.
#include "dialog/orvex_host.h"

#include <QBoxLayout>

#include <algorithm>
#include <memory>

namespace orvex_host {

namespace {

QString text_field(const orx::Json& cam, const char* key) {
  if (!cam.is_object() || !cam.contains(key)) throw orx::KeyError(std::string("'") + key + "'");
  const orx::Json& v = cam.at(key);
  return QString::fromStdString(v.is_string() ? v.get<std::string>() : orx::text_of(v));
}

}  // namespace

void LegacyWidgetView::insert_into_cards(QWidget* widget, std::optional<int> index) {
  QLayout* layout = cards_layout();
  if (index) {
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) return box->insertWidget(*index, widget);
    if (auto* flow = qobject_cast<orvex_widgets::FlowLayout*>(layout)) return flow->insertWidget(*index, widget);
  }
  layout->addWidget(widget);
}

QString LegacyWidgetView::group_header_label(const QString& group) { return group; }
QString LegacyWidgetView::group_color_hex(const QString& group) { return QString(); }
std::set<QString> LegacyWidgetView::collapsed_groups() { return _collapsed_groups.value_or(std::set<QString>{}); }

bool LegacyWidgetView::_scene_has_groups() const {
  return std::any_of(_all_cameras.begin(), _all_cameras.end(),
                     [](const orx::Json& cam) { return !group_of(cam).isEmpty(); });
}

CameraCard* LegacyWidgetView::add_camera_card(const orx::Json& cam, const QString& preview_path,
                                              std::string_view view_mode) {
  const QString name = text_field(cam, "name");
  const QString aspect = text_field(cam, "aspect");
  auto card = std::make_unique<CameraCard>(name, aspect, preview_path, cam, QString::fromUtf8(view_mode));
  QWidget* dialog = dialog_widget();
  CameraCard* c = card.get();
  // Each slot holds its own containment: no failure travels back into Qt.
  auto guard = [](auto&& body) noexcept { orvex_qt::contain("Camera card slot failed: ", body); };
  QObject::connect(c, &CameraCard::clicked, dialog,
                   orvex_qt::qslot([this, guard](const orx::Json& p) noexcept { guard([&] { _on_camera_card_picked(p); }); }));
  QObject::connect(c, &CameraCard::clickReleased, dialog,
                   orvex_qt::qslot([this, guard](const orx::Json& p) noexcept { guard([&] { _on_camera_card_live(p); }); }));
  QObject::connect(c, &CameraCard::contextRequested, dialog,
                   orvex_qt::qslot([this, guard](QContextMenuEvent* e, const orx::Json& p) noexcept {
                     guard([&] { _on_camera_card_context(e, p); });
                   }));
  QObject::connect(c, &CameraCard::doubleClicked, dialog, orvex_qt::qslot([this, guard](const orx::Json& p) noexcept {
                     guard([&] { _on_camera_card_double_clicked(p); });
                   }));
  QObject::connect(c, &CameraCard::checkToggled, dialog,
                   orvex_qt::qslot([this, guard](const orx::Json& p, bool on) noexcept {
                     guard([&] { _on_camera_card_check_toggled(p, on); });
                   }));
  QObject::connect(c, &CameraCard::actionRequested, dialog,
                   orvex_qt::qslot([this, guard](const QString& a, const orx::Json& p) noexcept {
                     guard([&] { _on_camera_card_action(a, p); });
                   }));
  QObject::connect(c, &CameraCard::groupDropRequested, dialog,
                   orvex_qt::qslot([this, guard](const orx::Json& p, const QString& g) noexcept {
                     guard([&] { _on_camera_group_drop(p, g); });
                   }));
  QObject::connect(c, &CameraCard::setDropRequested, dialog,
                   orvex_qt::qslot([this, guard](const orx::Json& p, const QString& sid) noexcept {
                     guard([&] { _on_camera_set_drop(p, sid); });
                   }));
  QObject::connect(c, &CameraCard::multiPicked, dialog,
                   orvex_qt::qslot([this, guard](const orx::Json& p, const QString& how) noexcept {
                     guard([&] { _on_camera_card_multi(p, how); });
                   }));
  QObject::connect(c, &CameraCard::clicked, dialog,
                   orvex_qt::qslot([this, guard](const orx::Json& p) noexcept { guard([&] { _multi_plain_pick(p); }); }));
  c->set_multi(_multi_state(handle_of(cam)));
  const QString group = group_of(cam);
  c->set_group_color(group_color_hex(group));
  if (!group.isEmpty() || _scene_has_groups()) _ensure_group_header(group, cam);
  insert_into_cards(c, _card_insert_index(cam));
  card.release();  // the layout's widget now
  if (collapsed_groups().count(group)) c->hide();
  return c;
}

GroupHeader* LegacyWidgetView::_ensure_group_header(const QString& group, const orx::Json& cam) {
  if (QPointer<GroupHeader>* known = _group_headers.find(group); known && *known) return *known;
  auto header = std::make_unique<GroupHeader>(group, nullptr, group_header_label(group));
  // First position of the group: the smallest camera-order position of its cameras, else the
  // given camera's, else 0.
  const auto order = _camera_order();
  std::unordered_map<Handle, QString> first_group;
  for (const auto& c : _all_cameras)
    if (auto h = handle_of(c)) first_group.emplace(*h, group_of(c));
  std::optional<int> first;
  for (const auto& [h, pos] : order)
    if (first_group[h] == group && (!first || pos < *first)) first = pos;
  if (!first) {
    const auto own = handle_of(cam);
    const auto it = own ? order.find(*own) : order.end();
    first = it != order.end() ? it->second : 0;
  }
  header->first_order = *first;
  GroupHeader* g = header.get();
  QWidget* dialog = dialog_widget();
  auto guard = [](auto&& body) noexcept { orvex_qt::contain("Group header slot failed: ", body); };
  QObject::connect(g, &GroupHeader::toggled, dialog, orvex_qt::qslot([this, guard](const QString& name) noexcept {
                     guard([&] { _on_group_header_toggled(name); });
                   }));
  QObject::connect(g, &GroupHeader::batchToggled, dialog,
                   orvex_qt::qslot([this, guard](const QString& name, bool on) noexcept {
                     guard([&] { _on_group_batch_toggled(name, on); });
                   }));
  QObject::connect(g, &GroupHeader::contextRequested, dialog,
                   orvex_qt::qslot([this, guard](QContextMenuEvent* e, const QString& name) noexcept {
                     guard([&] { _on_group_header_context(e, name); });
                   }));
  g->set_color(group_color_hex(group));
  insert_into_cards(g, _list_insert_index(g->first_order, true));
  header.release();
  _group_headers.set(group, g);
  return g;
}

}  // namespace orvex_host
