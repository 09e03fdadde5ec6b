// Rename, rename after the aspect, duplicate and delete a camera: one named undo step each,
// checked against the scene afterwards where the host could quietly fail.
#include "core/orx_error.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_camera_p.h"
#include "scene/orx_host_undo.h"

#include <QRegularExpression>
#include <QString>

namespace orvex_camera {

using namespace detail;
using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

namespace {

constexpr const char* UNAVAILABLE = "Camera node is unavailable";

Json failed(const std::string& message, Json data = nullptr) {
  return orvex_errors::_operation_result({.code = "ORX-CAM-001", .message = message, .data = std::move(data)});
}

std::string text_of_value(const HostValue& v) { return v.is_string() ? v.as_string() : v.text(); }

// True only for a node the host reports deleted; false for none and when the check fails.
bool deleted(const HostValue& n) {
  if (n.is_none()) return false;
  try {
    return is_deleted(n);
  } catch (const std::exception&) {
    return false;
  }
}

// Moves a node along X by `dx` (its x as a real number).
void move_x(const HostValue& node, double dx) {
  const HostValue pos = node.get("pos");
  node.set("pos", rt.call("point3", pos.get("x").as_number() + dx, pos.get("y"), pos.get("z")));
}

}  // namespace

Json _rename_camera_result(std::int64_t handle, std::string_view new_name) {
  if (!HAS_MAX()) {
    _dbg("Mock rename camera " + std::to_string(handle) + " to " + std::string(new_name));
    return orvex_errors::_operation_result(
        {.ok = true, .changed = true, .data = Json{{"handle", handle}, {"name", std::string(new_name)}}});
  }
  try {
    const HostValue node = live_node(handle);
    if (node.is_none()) return failed(UNAVAILABLE);
    {
      orx::HostUndoBlock undo(RENAME_UNDO_LABEL);
      node.set("name", std::string(new_name));
    }
    rt.call("completeRedraw");
    const std::string now = text_of_value(node.get("name"));
    if (now != new_name) return failed("Camera rename postcondition was not confirmed");
    return orvex_errors::_operation_result({.ok = true, .changed = true, .data = Json{{"handle", handle}, {"name", now}}});
  } catch (const std::exception& e) {
    _err("Failed to rename camera: " + failure_text(e));
    return failed(failure_text(e));
  }
}

void rename_camera(std::int64_t handle, std::string_view new_name) { _rename_camera_result(handle, new_name); }

std::string _strip_size_suffix(std::string_view name) {
  static const QRegularExpression suffix(QStringLiteral(u"_\\s*[0-9]+\\s*[x:\u00D7]\\s*[0-9]+$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  QString q = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  q.remove(suffix);
  return q.toStdString();
}

Json auto_rename_camera(std::int64_t handle, std::string_view aspect_str) {
  if (!HAS_MAX()) return nullptr;
  try {
    const HostValue node = live_node(handle);
    if (node.is_none()) return false;
    std::string tag;
    const QString aspect = QString::fromUtf8(aspect_str.data(), static_cast<qsizetype>(aspect_str.size()));
    tag = QString(aspect).replace(u':', u'x').replace(QChar(0x00D7), u'x').remove(u' ').toStdString();
    const std::string new_name = _strip_size_suffix(text_of_value(node.get("name"))) + "_" + tag;
    {
      orx::HostUndoBlock undo(AUTO_RENAME_UNDO_LABEL);
      node.set("name", new_name);
    }
    _dbg("Auto-renamed camera to " + new_name);
    return new_name;
  } catch (const std::exception& e) {
    _err("Failed to auto rename camera: " + failure_text(e));
    return false;
  }
}

std::pair<bool, std::string> duplicate_camera(std::int64_t handle, double offset_x) {
  if (!HAS_MAX()) {
    _dbg("Simulating duplicate for handle " + std::to_string(handle));
    return {false, "No Max environment"};
  }
  try {
    const HostValue src = live_node(handle);
    if (src.is_none()) return {false, "Camera not found or deleted"};
    orx::HostUndoBlock undo(DUPLICATE_UNDO_LABEL);
    const std::string src_name = text_of_value(src.get("name"));
    const HostValue copy = rt.call("copy", src);
    copy.set("name", rt.call("uniqueName", src_name + "_copy"));
    const std::string copy_name = text_of_value(copy.get("name"));
    try {
      const HostValue target = src.get("target");
      if (!target.is_none() && !deleted(target)) {
        const HostValue t2 = rt.call("copy", target);
        copy.set("target", t2);
        t2.set("name", copy_name + ".Target");
        move_x(t2, offset_x);
      }
    } catch (const std::exception&) {
    }
    move_x(copy, offset_x);
    const Json data = orvex_appdata::_get_app_data(src);
    if (!data.empty()) orvex_appdata::_set_app_data(copy, orvex_appdata::app_data_for_copy(data));
    try {
      const HostValue layer = src.get("layer");
      if (!layer.is_none()) {
        layer.get("addNode").call(copy);
        const HostValue t2 = copy.get("target");
        if (!t2.is_none() && !deleted(t2)) layer.get("addNode").call(t2);
      }
    } catch (const std::exception&) {
    }
    _dbg("Duplicated camera: " + src_name + " -> " + copy_name);
    return {true, copy_name};
  } catch (const std::exception& e) {
    _err("Failed to duplicate camera: " + failure_text(e));
    _err(orx::type_name_of(e) + ": " + failure_text(e));
    return {false, failure_text(e)};
  }
}

Json _delete_camera_result(std::int64_t handle) {
  if (!HAS_MAX()) {
    _dbg("Simulated delete for " + std::to_string(handle));
    return orvex_errors::_operation_result({.ok = true, .changed = true, .data = Json{{"handle", handle}}});
  }
  HostValue cam, target;
  bool target_required = false;
  auto outcome = [&](const std::string& message) {
    const bool cam_gone = deleted(cam);
    const bool target_gone = target_required ? deleted(target) : true;
    const Json data{{"handle", handle}, {"camera_deleted", cam_gone}, {"target_deleted", target_gone}};
    if (message.empty() && cam_gone && target_gone)
      return orvex_errors::_operation_result({.ok = true, .changed = true, .data = data});
    return orvex_errors::_operation_result({.ok = false,
                                            .changed = cam_gone || (target_required && target_gone),
                                            .code = "ORX-CAM-001",
                                            .message = message.empty() ? "Camera and target delete postcondition was not confirmed" : message,
                                            .data = data});
  };
  try {
    cam = live_node(handle);
    if (cam.is_none()) return failed(UNAVAILABLE);
    try {
      target = cam.get("target");
    } catch (const std::exception&) {
      target = HostValue();
    }
    target_required = !target.is_none() && !deleted(target);
    {
      orx::HostUndoBlock undo(DELETE_UNDO_LABEL);
      if (target_required) {
        rt.call("delete", target);
        if (!deleted(target))
          return failed("Camera target delete postcondition was not confirmed",
                        Json{{"handle", handle}, {"camera_deleted", false}, {"target_deleted", false}});
      }
      if (!deleted(cam)) rt.call("delete", cam);
    }
    return outcome("");
  } catch (const std::exception& e) {
    _err("Failed to delete camera: " + failure_text(e));
    return outcome(failure_text(e));
  }
}

bool delete_camera(std::int64_t handle) { return orx::truthy(orx::get(_delete_camera_result(handle), "ok")); }

}  // namespace orvex_camera
