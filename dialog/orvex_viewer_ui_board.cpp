// The board of image sets in the centre column: embedded in the preview's place while the set
// view is chosen, or large in its own window; what the user does on a board (tile clicks, set
// clicks, a card dropped on a set) becomes a dialog action.
//
// The board and its window come from the AI set module (`center_parts()`); while it is not
// loaded there is no board, and without an AI project the board actions do nothing.
#include "dialog/orvex_viewer_ui.h"

#include "ai_project/orvex_aiproject.h"
#include "core/orx_error.h"
#include "dialog/orvex_main.h"
#include "dialog/orvex_viewer_ui_p.h"
#include "foundation/orvex_log.h"

#include <QBoxLayout>

namespace orvex_center_links {
namespace {

std::optional<CenterParts>& parts_slot() {
  static std::optional<CenterParts> entry;
  return entry;
}

}  // namespace

void provide_parts(CenterParts entry) {
  const bool empty = !entry.make_board && !entry.make_board_window && !entry.make_comments && !entry.card_set_drop &&
                     !entry.edit_build && !entry.edit_follow && !entry.edit_holds && !entry.edit_from_comments &&
                     !entry.edit_on && !entry.edit_retranslate;
  if (empty)
    parts_slot().reset();
  else
    parts_slot() = std::move(entry);
}

const CenterParts* center_parts() { return parts_slot() ? &*parts_slot() : nullptr; }

}  // namespace orvex_center_links

namespace orvex_viewer_ui {

using orvex_center_links::CenterHub;

namespace {

// One log line for a failure: "<area>: <what not done>: <type and message>", line breaks as " | ".
void log_line(std::string_view what, const std::exception& e) noexcept {
  try {
    orvex_log::_err(std::string(what) + ": " + orx::one_line_report(e));
  } catch (...) {
  }
}

// Connects what the user does on a board (embedded or in its window) to the centre; a failure
// of the action is logged and goes no further.
template <class Board>
void wire(CenterViewMixin& centre, QObject& context, Board* board) {
  QObject::connect(board, &Board::picked, &context, detail_::slot("board action not done", [&centre](const QString& id) {
                     centre._center_board_pick(id.toStdString());
                   }));
  QObject::connect(board, &Board::opened, &context, detail_::slot("board action not done", [&centre](const QString& id) {
                     centre._center_board_open(id.toStdString());
                   }));
  QObject::connect(board, &Board::setPicked, &context,
                   detail_::slot("board action not done",
                                 [&centre](const QString& sid) { centre._center_board_set(sid.toStdString()); }));
}

// The hub's AI camera id of the centre camera; "" without a hub or a centre camera.
std::string centre_id(CenterHub* hub, std::optional<Handle> handle) { return hub && handle ? hub->id_of(*handle) : ""; }

// A sample camera (an outside image in a set) has no scene camera to select.
bool usable_tile(CenterHub* hub, const std::string& cam_id) {
  return hub != nullptr && !cam_id.empty() && !hub->is_sample(cam_id);
}

}  // namespace

bool CenterViewMixin::center_board_on() const { return _center_board_on; }

orvex_center_links::SetBoard* CenterViewMixin::_center_board() {
  if (set_board) return set_board;
  const orvex_center_links::CenterParts* parts = orvex_center_links::center_parts();
  if (parts == nullptr || !parts->make_board) return nullptr;
  auto& dlg = self();
  orvex_center_links::SetBoard* board = parts->make_board(dlg, false);
  if (board == nullptr) return nullptr;
  board->hide();
  auto* row = dlg.req<QBoxLayout>("preview_row");
  row->insertWidget(row->indexOf(dlg.preview.data()) + 1, board, 0, Qt::AlignTop);
  wire(*this, dlg, board);
  QObject::connect(board, &orvex_center_links::SetBoard::backAsked, &dlg,
                   detail_::slot("board not brought back", [this] { center_board_collapse(); }));
  set_board = board;
  dlg.ui["set_board"] = board;  // the layout shows it in the preview's place
  return board;
}

void CenterViewMixin::_center_board_apply(bool on, const std::string& cam_id) {
  auto& dlg = self();
  orvex_center_links::SetBoard* board = on ? _center_board() : set_board.data();
  on = on && board != nullptr;  // without the set module there is no board to show
  if (on != center_board_on()) {
    _center_board_on = on;
    dlg._apply_preview_row_direction();
    dlg._sync_note_widgets();
    dlg._reflow_body();
  }
  CenterHub* hub = _center_hub();
  if (on && board) board->sync(hub, cam_id);
  if (set_board_window && set_board_window->isVisible()) set_board_window->sync(hub, cam_id);
}

bool CenterViewMixin::center_board_expand() {
  CenterHub* hub = _center_hub();
  if (hub == nullptr) return false;
  auto& dlg = self();
  if (!set_board_window) {
    const orvex_center_links::CenterParts* parts = orvex_center_links::center_parts();
    if (parts == nullptr || !parts->make_board_window) return false;
    orvex_center_links::SetBoardWindow* window = parts->make_board_window(dlg);
    if (window == nullptr) return false;
    wire(*this, dlg, window);
    QObject::connect(window, &orvex_center_links::SetBoardWindow::closed, &dlg,
                     detail_::slot("board not brought back", [this] { _center_board_collapsed(); }));
    set_board_window = window;
  }
  if (set_board) set_board->set_away(true);
  QPointer<orvex_center_links::SetBoardWindow> window = set_board_window;
  window->sync(hub, centre_id(hub, _center_handle()));
  window->fit_screen();
  window->show();
  window->fit_screen();
  window->raise();
  window->activateWindow();
  return true;
}

void CenterViewMixin::center_board_collapse() {
  if (set_board_window && set_board_window->isVisible())
    set_board_window->close();  // its `closed` brings the board back
  else
    _center_board_collapsed();
}

void CenterViewMixin::_center_board_collapsed() {
  if (set_board) set_board->set_away(false);
}

void CenterViewMixin::center_board_refresh() {
  CenterHub* hub = _center_hub();
  const std::string cam_id = centre_id(hub, _center_handle());
  if (set_board && center_board_on()) set_board->sync(hub, cam_id);
  if (set_board_window && set_board_window->isVisible()) set_board_window->sync(hub, cam_id);
}

void CenterViewMixin::_center_board_pick(const std::string& cam_id) {
  CenterHub* hub = _center_hub();
  if (!usable_tile(hub, cam_id)) return;
  if (auto* prompt = orvex_center_links::prompt_of(self().ai_prompt.data())) prompt->set_focus_set("");
  hub->_pick_camera(cam_id);
}

void CenterViewMixin::_center_board_open(const std::string& cam_id) {
  CenterHub* hub = _center_hub();
  if (!usable_tile(hub, cam_id)) return;
  if (!hub->_pick_camera(cam_id)) return;
  // The hub may have changed under the pick: ask it again.
  hub = _center_hub();
  orx::Json entry = nullptr;
  if (hub) {
    const orx::Json cams = orx::get(hub->data(), "cameras");
    entry = orx::get(cams, cam_id);
  }
  if (orx::truthy(orx::get(entry, "versions")))
    center_show_ai(orvex_aiproject::current_v(entry));
  else
    center_choose(QStringLiteral("viewport"));
}

void CenterViewMixin::_center_board_set(const std::string& sid) {
  CenterHub* hub = _center_hub();
  if (hub == nullptr || sid.empty()) return;
  try {
    std::optional<orx::Json> set;
    for (const orx::Json& rec : hub->set_all())
      if (orx::get(rec, "sid") == sid) {
        set = rec;
        break;
      }
    if (!set) return;
    std::string hero = orx::get(*set, "hero").is_string() ? (*set)["hero"].get<std::string>() : std::string();
    if (orx::truthy(orx::get(*set, "sample"))) {
      hero.clear();
      for (const orx::Json& member : orx::get(*set, "members", orx::Json::array()))
        if (member.is_string() && hub->camera_of(member.get<std::string>())) {
          hero = member.get<std::string>();
          break;
        }
      if (hero.empty()) return;
    }
    if (!hub->_pick_camera(hero)) return;
    if (auto* prompt = orvex_center_links::prompt_of(self().ai_prompt.data())) prompt->set_focus_set(sid);
  } catch (const std::exception& e) {
    log_line("Board: the set not shown", e);
  }
}

void CenterViewMixin::_on_camera_set_drop(const orx::Json& cam, const std::string& sid) {
  try {
    const orvex_center_links::CenterParts* parts = orvex_center_links::center_parts();
    if (parts && parts->card_set_drop) parts->card_set_drop(self(), orx::Json(cam), sid);
  } catch (const std::exception& e) {
    log_line("Camera column: set drop not done", e);
  }
}

}  // namespace orvex_viewer_ui
