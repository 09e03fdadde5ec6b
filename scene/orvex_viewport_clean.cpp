// A clean viewport for a grab: what the active viewport looks through saved and put back, and
// labels, guides, shadows, home grid, object categories and selection switched off and back.
#include "scene/orvex_viewport.h"
#include "scene/orvex_viewport_p.h"

#include "core/orx_error.h"
#include "core/orx_numbers.h"
#include "foundation/orvex_log.h"
#include "scene/orx_host_truth.h"
#include "scene/orx_host_undo_off.h"

#include <algorithm>
#include <cmath>

namespace orvex_viewport {

using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;
using orx::host_truth;

namespace {

// The undo context with recording off. When the host cannot give one, the step goes on
// without it: failing here would leave what earlier steps switched off without a record to
// put it back from.
struct UndoOffIfPossible {
  std::optional<orx::HostUndoOff> off;
  UndoOffIfPossible() {
    try {
      off.emplace();
    } catch (const std::exception&) {
    }
  }
};

HostValue categories() { return rt.get("hideByCategory"); }

HostValue viewport_setting() { return rt.get("NitrousGraphicsManager").get("GetActiveViewportSetting").call(); }

std::int64_t whole(const HostValue& v) {
  if (v.is_int()) return v.as_int();
  if (v.is_double())
    if (auto i = orx::trunc_int(v.as_number())) return *i;
  throw orx::ValueError("not a whole number: " + v.text());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The view

ViewportSnapshot _snapshot_viewport_state() {
  ViewportSnapshot s;
  if (!HAS_MAX()) return s;
  const std::pair<HostValue*, const char*> reads[] = {
      {&s.camera, "getCamera"}, {&s.type, "getType"}, {&s.tm, "getTM"}, {&s.fov, "getFOV"}};
  for (const auto& [into, fn] : reads) {
    try {
      *into = rt.get("viewport").get(fn).call();
    } catch (const std::exception&) {
    }
  }
  return s;
}

bool _restore_viewport_state(const std::optional<ViewportSnapshot>& state) {
  if (!HAS_MAX() || !state) return false;
  try {
    const HostValue vp = rt.get("viewport");
    bool back = false;
    if (!state->camera.is_none() && !host_truth(rt.call("isDeleted", state->camera))) {
      vp.get("setCamera").call(state->camera);
      back = true;
    } else {
      if (!state->type.is_none() && vp.has("setType")) {
        vp.get("setType").call(state->type);
        back = true;
      }
      // The view transform and field of view are best effort: the view type decides.
      for (const auto& [value, fn] : {std::pair{&state->tm, "setTM"}, std::pair{&state->fov, "setFOV"}}) {
        if (value->is_none()) continue;
        try {
          if (vp.has(fn)) vp.get(fn).call(*value);
        } catch (const std::exception&) {
        }
      }
    }
    rt.call("completeRedraw");
    return back;
  } catch (const std::exception& e) {
    orvex_log::_err("Failed to restore viewport state: " + orx::message_chain(e));
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Object categories

void _hide_categories(CategoryMap& hidden) {
  UndoOffIfPossible off;
  for (const char* cat : CLEAN_CATEGORIES) {
    try {
      const HostValue cats = categories();
      const bool was = host_truth(cats.get(cat));
      auto at = std::find_if(hidden.begin(), hidden.end(), [&](const auto& e) { return e.first == cat; });
      if (at != hidden.end()) at->second = was;
      else hidden.emplace_back(cat, was);
      if (!was) cats.set(cat, true);
    } catch (const std::exception&) {
      std::erase_if(hidden, [&](const auto& e) { return e.first == cat; });
    }
  }
}

bool _show_categories(const CategoryMap& hidden) {
  bool ok = true;
  UndoOffIfPossible off;
  for (const auto& [cat, was] : hidden) {
    try {
      const HostValue cats = categories();
      if (host_truth(cats.get(cat)) != was) cats.set(cat, was);
    } catch (const std::exception&) {
      ok = false;
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Begin and end of a clean grab

CleanViewportState viewport_clean_begin() {
  CleanViewportState st;
  if (!HAS_MAX()) return st;

  try {
    const HostValue mgr = rt.get("ViewportButtonMgr");
    if (host_truth(mgr.get("EnableButtons"))) {
      mgr.set("EnableButtons", false);
      st.labels = true;
    }
    st.labels_off = !host_truth(mgr.get("EnableButtons"));
  } catch (const std::exception&) {
    st.labels_off = false;
  }

  // The selection is read before anything else changes, and cleared last. At a sub-object
  // level the user's sub-object selection is left alone.
  std::optional<HostArray> selection;
  std::int64_t level = 0;
  try {
    const HostValue l = rt.get("subObjectLevel");
    level = l.is_none() ? 0 : whole(l);
  } catch (const std::exception&) {
    level = 0;
  }
  if (level <= 0) {
    try {
      const HostValue sel = rt.get("selection");
      selection = sel.is_array() ? sel.as_array() : sel.as_object()->items();
    } catch (const std::exception&) {
      selection.reset();
    }
  }

  for (const auto& [name, off] : {std::pair<const char*, HostValue>{"OrvexHUD", false}, {"OrvexGridMode", "Off"}}) {
    try {
      const HostValue before = rt.get(name);
      if (before.is_none()) continue;  // the guide library was never sent
      st.overlay.emplace_back(name, before);
      rt.set(name, off);
    } catch (const std::exception&) {
      std::erase_if(st.overlay, [&](const auto& e) { return e.first == name; });
    }
  }

  try {
    const HostValue setting = viewport_setting();
    st.shadows = std::make_pair(setting, host_truth(setting.get("ShadowsEnabled")));
    setting.set("ShadowsEnabled", false);
  } catch (const std::exception&) {
    st.shadows.reset();
  }

  try {
    const HostValue vp = rt.get("viewport");
    const std::int64_t index = whole(vp.get("activeViewport"));
    if (host_truth(vp.get("getGridVisibility").call(index))) {
      vp.get("setGridVisibility").call(index, false);
      st.grid = index;
    }
  } catch (const std::exception&) {
    st.grid.reset();
  }

  _hide_categories(st.hidden);

  if (selection && !selection->empty()) {
    try {
      orx::HostUndoOff off;
      rt.call("clearSelection");
      st.selected = selection;
    } catch (const std::exception&) {
      st.selected.reset();
    }
  }
  return st;
}

bool viewport_clean_end(const std::optional<CleanViewportState>& state) {
  if (!HAS_MAX() || !state) return true;
  const CleanViewportState& st = *state;
  bool ok = true;
  auto step = [&ok](auto&& fn) {
    try {
      fn();
    } catch (const std::exception&) {
      ok = false;
    }
  };
  for (const auto& [name, value] : st.overlay) step([&] { rt.set(name, value); });
  if (st.shadows) step([&] { st.shadows->first.set("ShadowsEnabled", st.shadows->second); });
  if (st.grid) step([&] { rt.get("viewport").get("setGridVisibility").call(*st.grid, true); });
  if (!_show_categories(st.hidden)) ok = false;
  if (st.selected && !st.selected->empty())
    step([&] {
      orx::HostUndoOff off;
      HostArray alive;
      for (const HostValue& n : *st.selected)
        if (!host_truth(rt.call("isDeleted", n))) alive.push_back(n);
      rt.call("select", alive);
    });
  if (st.labels == true) step([] { rt.get("ViewportButtonMgr").set("EnableButtons", true); });
  return ok;
}

// ---------------------------------------------------------------------------------------------
// The label band

int label_band() {
  double scale = 1.0;
  try {
    const HostValue f = rt.get("viewport").get("GetScreenScaleFactor").call();
    scale = f.as_number();
  } catch (const std::exception&) {
    scale = 1.0;
  }
  // A factor that is no finite number counts as unreadable.
  if (!std::isfinite(scale) || scale < 1.0) scale = 1.0;
  return orx::trunc_int32(std::nearbyint(scale * LABEL_BAND_PX)).value_or(LABEL_BAND_PX);
}

int grab_band(const std::optional<CleanViewportState>& state) {
  return state && state->labels_off ? 0 : label_band();
}

}  // namespace orvex_viewport
