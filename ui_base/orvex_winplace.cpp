#include "ui_base/orvex_winplace.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace orvex_winplace {
namespace {

// Stored places further out than this (design pixels) are not taken as places at all:
// no desktop is that large, and converting them would overflow Qt's integer geometry.
constexpr long long STORED_COORD_LIMIT_ = 1000000;

// Runs a placement's body; a failure is logged with `prefix` and answers false.
template <class F>
bool guarded(const char* prefix, F&& body) noexcept {
  bool placed = false;
  return orvex_qt::contain(prefix, [&] { placed = body(); }) && placed;
}

void need_window(QWidget* win) {
  if (!win) throw orx::ValueError("no window given");
}

// A stored value as whole design pixels converted to Qt pixels; empty when it is not a
// whole number (or not a plausible coordinate).
std::optional<int> stored_px(const orx::Json& v) {
  auto i = orx::py_int(v);
  if (!i || *i > STORED_COORD_LIMIT_ || *i < -STORED_COORD_LIMIT_) return std::nullopt;
  return orvex_data::px(static_cast<double>(*i));
}

// "w"/"h" count only when present and neither zero nor empty.
bool size_entry_counts(const orx::Json& saved, const char* key) {
  auto it = saved.find(key);
  if (it == saved.end() || !orx::truthy(*it)) return false;
  auto i = orx::py_int(*it);
  return !i || *i != 0;  // a zero written as text counts as absent too; other bad text fails later
}

QScreen* pick_screen(QScreen* screen, QWidget* parent, QWidget* win) {
  if (screen) return screen;
  return parent ? screen_of(parent) : screen_of(win);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Pure geometry

QRect clamp_rect(const QRect& rect, const QRect& area, bool size) {
  const int w = size ? std::min(rect.width(), area.width()) : rect.width();
  const int h = size ? std::min(rect.height(), area.height()) : rect.height();
  const int x = std::max(area.left(), std::min(rect.left(), area.left() + area.width() - w));
  const int y = std::max(area.top(), std::min(rect.top(), area.top() + area.height() - h));
  return QRect(x, y, w, h);
}

QMargins margins_between(const QRect& frame, const QRect& client) {
  return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                  frame.bottom() - client.bottom());
}

bool margins_within(const QMargins& m, int bound) {
  for (int v : {m.left(), m.top(), m.right(), m.bottom()})
    if (v < 0 || v > bound) return false;
  return true;
}

QRect client_for_frame(const QRect& frame, const QMargins& m, const QSize& minimum) {
  const int w = std::max(frame.width() - m.left() - m.right(), minimum.width());
  const int h = std::max(frame.height() - m.top() - m.bottom(), minimum.height());
  return QRect(frame.left() + m.left(), frame.top() + m.top(), w, h);
}

QRect center_frame(QRect frame, const QRect& area, const std::optional<QRect>& parent_frame, bool size) {
  QRect anchor = area;
  if (parent_frame && parent_frame->intersects(area)) anchor = *parent_frame;
  frame.moveCenter(anchor.center());
  return clamp_rect(frame, area, size);
}

std::optional<QRect> beside_frame(QRect frame, const QRect& area, const QRect& pframe, const QMargins& m,
                                  int min_width, int gap, bool size) {
  if (size && (frame.width() > area.width() || frame.height() > area.height())) frame = clamp_rect(frame, area, true);
  if (!pframe.intersects(area)) return std::nullopt;
  const int top = pframe.top();
  const int right_x = pframe.left() + pframe.width() + gap;
  const int room_right = area.left() + area.width() - right_x;
  const int room_left = pframe.left() - gap - area.left();
  const int narrowest = min_width + m.left() + m.right();
  const int fw = frame.width(), fh = frame.height();
  QRect next;
  if (fw <= room_right) {
    next = QRect(right_x, top, fw, fh);
  } else if (fw <= room_left) {
    next = QRect(pframe.left() - gap - fw, top, fw, fh);
  } else if (size && std::max(room_right, room_left) >= narrowest) {
    next = room_right >= room_left ? QRect(right_x, top, room_right, fh) : QRect(area.left(), top, room_left, fh);
  } else {
    next = frame;
    next.moveCenter(pframe.center());
  }
  return clamp_rect(next, area, size);
}

int index_named(const std::vector<ScreenInfo>& list, std::string_view name) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}

orx::Json place_record(const ScreenInfo& screen, const QRect& g, bool maximised, bool with_size) {
  const QRect& area = screen.available;
  orx::Json rec = orx::Json::object();
  rec["screen"] = screen.name;
  rec["x"] = orvex_data::unpx(static_cast<double>(g.left() - area.left()));
  rec["y"] = orvex_data::unpx(static_cast<double>(g.top() - area.top()));
  rec["max"] = maximised;
  if (with_size) {
    rec["w"] = orvex_data::unpx(static_cast<double>(g.width()));
    rec["h"] = orvex_data::unpx(static_cast<double>(g.height()));
  }
  return rec;
}

bool place_maximised(const orx::Json& saved) {
  if (!saved.is_object()) return false;
  auto it = saved.find("max");
  if (it == saved.end()) return false;
  const orx::Json& v = *it;
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0.0;
  if (v.is_string()) {
    // Settings stores may hand switches back as text; "false" must not maximise.
    const std::string t = orx::py_lower(orx::py_strip(v.get_ref<const std::string&>()));
    return t == "true" || t == "1" || t == "yes" || t == "on";
  }
  return false;
}

std::optional<RestorePlan> restore_plan(const orx::Json& saved, const std::vector<ScreenInfo>& list,
                                        const QSize& current, const QSize& minimum, const QMargins& m,
                                        bool size) {
  if (!saved.is_object() || !saved.contains("x") || !saved.contains("y")) return std::nullopt;
  const orx::Json name = orx::get(saved, "screen");
  const int index = name.is_string() ? index_named(list, name.get_ref<const std::string&>()) : -1;
  if (index < 0) return std::nullopt;
  const QRect area = list[static_cast<std::size_t>(index)].available;

  int w = current.width(), h = current.height();
  if (size_entry_counts(saved, "w")) {
    auto v = stored_px(saved["w"]);
    if (!v) return std::nullopt;
    w = *v;
  }
  if (size_entry_counts(saved, "h")) {
    auto v = stored_px(saved["h"]);
    if (!v) return std::nullopt;
    h = *v;
  }
  auto dx = stored_px(saved["x"]);
  auto dy = stored_px(saved["y"]);
  if (!dx || !dy) return std::nullopt;
  const int x = area.left() + *dx, y = area.top() + *dy;

  w = std::max(w, minimum.width());
  h = std::max(h, minimum.height());
  // The stored position is the client rectangle's, so the frame starts one margin further out.
  const QRect frame(x - m.left(), y - m.top(), w + m.left() + m.right(), h + m.top() + m.bottom());

  RestorePlan plan;
  plan.screen = index;
  plan.client = QSize(w, h);
  plan.frame = clamp_rect(frame, area, size);
  plan.maximise = place_maximised(saved);
  return plan;
}

// ---------------------------------------------------------------------------------------
// Screens and windows

QApplication* _app() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

std::vector<QScreen*> screens() {
  try {
    if (!_app()) return {};
    const QList<QScreen*> list = QGuiApplication::screens();
    return std::vector<QScreen*>(list.begin(), list.end());
  } catch (...) {
    return {};
  }
}

std::string screen_name(QScreen* screen) {
  if (!screen) return {};
  try {
    return screen->name().toStdString();
  } catch (...) {
    return {};
  }
}

ScreenInfo screen_info(QScreen* screen) {
  ScreenInfo info;
  if (!screen) return info;
  info.name = screen_name(screen);
  info.geometry = screen->geometry();
  info.available = screen->availableGeometry();
  info.dpr = screen->devicePixelRatio();
  return info;
}

QScreen* screen_named(std::string_view name) {
  if (name.empty()) return nullptr;
  for (QScreen* s : screens())
    if (screen_name(s) == name) return s;
  return nullptr;
}

QScreen* screen_of(QWidget* widget) {
  if (!_app()) return nullptr;
  if (widget) {
    QWidget* win = widget;
    try {
      if (QWidget* top = widget->window()) win = top;
    } catch (...) {
    }
    QScreen* handle_screen = nullptr;
    try {
      if (QWindow* handle = win->windowHandle()) handle_screen = handle->screen();
    } catch (...) {
      handle_screen = nullptr;
    }
    try {
      const QPoint centre = win->frameGeometry().center();
      if (handle_screen && handle_screen->geometry().contains(centre)) return handle_screen;
      if (QScreen* at = QGuiApplication::screenAt(centre)) return at;
    } catch (...) {
    }
    if (handle_screen) return handle_screen;
  }
  try {
    if (QScreen* at = QGuiApplication::screenAt(QCursor::pos())) return at;
  } catch (...) {
  }
  try {
    return QGuiApplication::primaryScreen();
  } catch (...) {
    return nullptr;
  }
}

QMargins frame_margins(QWidget* win, QWidget* parent) {
  std::vector<QWidget*> candidates{win, parent};
  try {
    if (_app()) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w || !w->isVisible() || w->isMinimized() || w->isMaximized()) continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog) candidates.push_back(w);
      }
    }
  } catch (...) {
    candidates.resize(2);
  }
  const int bound = orvex_data::px(FRAME_MARGIN_MAX_);
  for (QWidget* candidate : candidates) {
    if (!candidate) continue;
    try {
      QWidget* top = candidate->window();
      if (!top || !top->isVisible() || top->isMaximized()) continue;
      const QMargins m = margins_between(top->frameGeometry(), top->geometry());
      if (margins_within(m, bound)) return m;
    } catch (...) {
    }
  }
  return QMargins(0, 0, 0, 0);
}

QRect _frame_of(QWidget* win, const QMargins& m, std::optional<QPoint> top_left) {
  QPoint corner;
  if (top_left)
    corner = *top_left;
  else if (win->isVisible())
    corner = win->frameGeometry().topLeft();
  else
    corner = win->geometry().topLeft() - QPoint(m.left(), m.top());
  return QRect(corner, QSize(win->width() + m.left() + m.right(), win->height() + m.top() + m.bottom()));
}

void _apply_frame(QWidget* win, const QRect& frame, const QMargins& m) {
  const QRect client = client_for_frame(frame, m, win->minimumSize());
  if (!win->isVisible()) {
    win->setGeometry(client);  // one call: a hidden window has no frame to move yet
    return;
  }
  if (client.size() != win->size()) win->resize(client.size());
  win->move(frame.topLeft());
}

bool clamp_to_screen(QWidget* win, QScreen* screen, bool size) noexcept {
  return guarded("Window clamp failed: ", [&] {
    need_window(win);
    if (win->isMaximized() || win->isMinimized() || win->isFullScreen()) return false;
    QScreen* s = screen ? screen : screen_of(win);
    if (!s) return false;
    const QMargins m = frame_margins(win);
    const QRect frame = _frame_of(win, m);
    const QRect target = clamp_rect(frame, s->availableGeometry(), size);
    if (target != frame) _apply_frame(win, target, m);
    return true;
  });
}

bool center_on(QWidget* win, QWidget* parent, QScreen* screen, bool size) noexcept {
  return guarded("Window centre failed: ", [&] {
    need_window(win);
    QScreen* s = pick_screen(screen, parent, win);
    if (!s) return false;
    const QRect area = s->availableGeometry();
    const QMargins m = frame_margins(win, parent);
    const QRect frame = _frame_of(win, m, QPoint(0, 0));
    std::optional<QRect> pframe;
    if (parent) pframe = parent->window()->frameGeometry();
    _apply_frame(win, center_frame(frame, area, pframe, size), m);
    return true;
  });
}

bool place_beside(QWidget* win, QWidget* parent, QScreen* screen, bool size) noexcept {
  return guarded("Window beside failed: ", [&] {
    need_window(win);
    QScreen* s = pick_screen(screen, parent, win);
    if (!parent || !s) return center_on(win, parent, screen, size);
    const QRect area = s->availableGeometry();
    const QMargins m = frame_margins(win, parent);
    const QRect frame = _frame_of(win, m, QPoint(0, 0));
    const auto target = beside_frame(frame, area, parent->window()->frameGeometry(), m, win->minimumWidth(),
                                     orvex_data::px(BESIDE_GAP), size);
    if (!target) return center_on(win, parent, screen, size);
    _apply_frame(win, *target, m);
    return true;
  });
}

// ---------------------------------------------------------------------------------------
// Window place memory

QSize normal_size(QWidget* win) {
  need_window(win);
  QSize result(win->width(), win->height());
  try {
    if (win->isMaximized() || win->isFullScreen()) {
      const QRect normal = win->normalGeometry();
      if (!normal.isEmpty()) result = normal.size();
    }
  } catch (...) {
  }
  return result;
}

orx::Json capture(QWidget* win, bool with_size) noexcept {
  orx::Json record = nullptr;
  orvex_qt::contain("Window place capture failed: ", [&] {
    need_window(win);
    if (win->isMinimized() || !win->windowHandle()) return;
    const bool maximised = win->windowState().testFlag(Qt::WindowMaximized);
    QRect g = maximised ? win->normalGeometry() : win->geometry();
    if (g.isEmpty()) g = win->geometry();
    if (QScreen* s = screen_of(win)) record = place_record(screen_info(s), g, maximised, with_size);
  });
  return record;
}

QScreen* restore(QWidget* win, const orx::Json& saved, bool size) noexcept {
  QScreen* restored = nullptr;
  orvex_qt::contain("Window place restore failed: ", [&] {
    if (!saved.is_object() || !saved.contains("x") || !saved.contains("y")) return;
    const std::vector<QScreen*> live = screens();
    std::vector<ScreenInfo> infos;
    infos.reserve(live.size());
    for (QScreen* s : live) infos.push_back(screen_info(s));
    // A record whose screen has gone restores nothing, quietly, before the window is looked at.
    const orx::Json name = orx::get(saved, "screen");
    if (!name.is_string() || index_named(infos, name.get_ref<const std::string&>()) < 0) return;
    need_window(win);
    const QMargins m = frame_margins(win, win->parentWidget());
    const auto plan = restore_plan(saved, infos, win->size(), win->minimumSize(), m, size);
    if (!plan) return;
    if (plan->client != win->size()) win->resize(plan->client);
    _apply_frame(win, plan->frame, m);
    if (plan->maximise) win->setWindowState(win->windowState() | Qt::WindowMaximized);
    restored = live[static_cast<std::size_t>(plan->screen)];
  });
  return restored;
}

QScreen* place_window(QWidget* win, QWidget* parent, const PlaceOptions& opts) {
  if (QScreen* restored = restore(win, opts.saved, opts.size)) return restored;
  QScreen* s = pick_screen(opts.screen, parent, win);
  if (opts.beside)
    place_beside(win, parent, s, opts.size);
  else
    center_on(win, parent, s, opts.size);
  if (win && place_maximised(opts.saved)) win->setWindowState(win->windowState() | Qt::WindowMaximized);
  return s;
}

}  // namespace orvex_winplace
