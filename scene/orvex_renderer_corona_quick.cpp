// The Corona quick render: one camera into one file under render settings made for that one
// render; the settings, the active view and the render setup dialog go back afterwards.
#include "scene/orvex_renderer_corona.h"

#include "core/orx_text.h"
#include "foundation/orvex_log.h"

#include <exception>
#include <optional>

namespace orvex_renderer_corona {

using namespace orvex_renderer_base;
using orvex_runtime::rt;

namespace {

// What a running quick render saved and set, for a save made while it renders.
struct Running {
  PropMap saved, set;
};
std::optional<Running>& running() {
  static std::optional<Running> r;
  return r;
}

// Python's int() of a value: numbers cut toward zero; a text must hold a whole number.
long long int_of(const HostValue& v) {
  orx::Json j;
  if (v.is_bool()) j = v.as_bool();
  else if (v.is_int()) j = v.as_int();
  else if (v.is_double()) j = v.as_number();
  else if (v.is_string()) j = v.as_string();
  else throw orx::TypeError("int() argument must be a string or a real number, not '" + v.text() + "'");
  if (auto n = orx::py_int(j)) return *n;
  if (v.is_string()) throw orx::ValueError("invalid literal for int() with base 10: " + orx::py_repr(v.as_string()));
  throw orx::ValueError("cannot convert float " + v.text() + " to integer");
}

// The view of the active viewport before the render.
struct ViewRecord {
  HostValue camera, type, tm, fov;
};

HostValue viewport_call(const char* fn) { return rt.get("viewport").get(fn).call(); }
template <class... A>
void viewport_do(const char* fn, A&&... args) {
  rt.get("viewport").get(fn).call(std::forward<A>(args)...);
}

std::vector<std::string> write_back(const PropMap& values) {
  std::vector<std::string> failed;
  for (const auto& [name, value] : values) {
    try {
      rt.set(name, value);
    } catch (const std::exception&) {
      failed.push_back(name);
    }
  }
  return failed;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

std::vector<std::string> quick_render(const HostValue& node, const std::string& out_file, const HostValue& width,
                                      const HostValue& height) {
  PropMap saved;
  for (const auto& name : QUICK_RENDER_SETUP) {
    try {
      saved.emplace_back(name, rt.get(name));
    } catch (const std::exception&) {
    }
  }

  std::optional<ViewRecord> view;
  try {
    ViewRecord v;
    v.camera = viewport_call("getCamera");
    v.type = viewport_call("getType");
    if (v.camera.is_none()) {
      v.tm = viewport_call("getTM");
      v.fov = viewport_call("getFOV");
    }
    view = v;
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("quick_render: active view unreadable: ") + e.what());
  }

  bool dialog_open = false;
  try {
    const HostValue dialog = rt.get("renderSceneDialog");
    dialog_open = truthy(dialog.get("isOpen").call());
    if (dialog_open) dialog.get("close").call();
  } catch (const std::exception&) {
    dialog_open = false;
  }

  const HostValue shown = view ? view->camera : HostValue();
  bool camera_set = false;
  std::exception_ptr failure;
  running() = Running{saved, {}};
  try {
    if (!(shown == node)) {
      viewport_do("setCamera", node);
      camera_set = true;
    }
    auto set = [](const std::string& name, HostValue value) {
      rt.set(name, value);
      running()->set.emplace_back(name, std::move(value));
    };
    set("rendUseActiveView", true);
    set("rendTimeType", 1);
    set("renderWidth", int_of(width));
    set("renderHeight", int_of(height));
    set("rendOutputFilename", out_file);
    set("rendSaveFile", true);
    orvex_log::_dbg("quick_render: " + width.text() + "x" + height.text() + " -> " + out_file);
    rt.execute("max quick render");
  } catch (...) {
    failure = std::current_exception();
  }
  running().reset();

  std::vector<std::string> left = write_back(saved);
  if (view && !(view->camera == node)) {
    try {
      if (!view->camera.is_none()) {
        viewport_do("setCamera", view->camera);
      } else {
        viewport_do("setType", view->type);
        viewport_do("setTM", view->tm);
        viewport_do("setFOV", view->fov);
      }
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("quick_render: active view not put back: ") + e.what());
      left.push_back("viewport");
    }
  } else if (!view && camera_set) {
    // The view could not be read, so the camera set for the render stays in it: say so
    // rather than answer that everything was put back.
    left.push_back("viewport");
  }
  if (dialog_open) {
    try {
      rt.get("renderSceneDialog").get("open").call();
    } catch (const std::exception&) {
    }
  }
  if (!left.empty()) orvex_log::_err("quick_render: not put back: " + joined(left));

  if (failure) {
    if (left.empty()) std::rethrow_exception(failure);
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      throw QuickRenderError(e.what(), left);
    }
  }
  return left;
}

std::vector<std::string> _quick_render_for_save() { return running() ? write_back(running()->saved) : std::vector<std::string>{}; }

std::vector<std::string> _quick_render_after_save() { return running() ? write_back(running()->set) : std::vector<std::string>{}; }

}  // namespace orvex_renderer_corona
