// Inside orvex_camera: the host names the camera services use, as thin typed helpers, and the
// number conversions they share. Not for other modules.
#pragma once

#include "scene/orvex_camera.h"

#include <exception>
#include <string>
#include <string_view>

namespace orvex_camera::detail {

// ---- values ---------------------------------------------------------------------------------

// MAXScript truth of a host value: none and false are false, numbers by value, texts and
// arrays by emptiness, objects true.
bool host_truth(const HostValue& v);
// A host value as a record value (plain data only: none, booleans, numbers, texts, names as
// their text, arrays of those); other values become their text form.
Json to_json(const HostValue& v);
// A record value as a host value (plain data; nested records become their text form).
HostValue to_host(const Json& v);

// Python's float() of a value; ValueError / TypeError in its words when it is no number.
double to_float(const Json& v);
inline double to_float(const HostValue& v) { return to_float(to_json(v)); }
// Python's int() of a value (a number cut toward zero, a text of a whole decimal number);
// ValueError when it is no integer, also for NaN, infinities and numbers beyond 64 bits.
long long to_int(const Json& v);
inline long long to_int(const HostValue& v) { return to_int(to_json(v)); }

// The failure text of a caught exception, for log lines and scan issues.
std::string failure_text(const std::exception& e);
std::string failure_text();  // of the exception being handled (any kind)
// The short type name of the exception being handled ("RuntimeError", "ValueError" ...).
std::string failure_type();

// ---- host -----------------------------------------------------------------------------------

// getAnimByHandle: the node, or none.
HostValue node_by_handle(std::int64_t handle);
bool is_deleted(const HostValue& node);
// The node of the handle when it exists and is not deleted, else none.
HostValue live_node(std::int64_t handle);
// Text of classOf(node).
std::string class_text(const HostValue& node);
// getHandleByAnim(node) as an integer.
std::int64_t handle_of(const HostValue& node);
// The node's `name` as text.
std::string name_of(const HostValue& node);
bool has_prop(const HostValue& node, std::string_view name);
HostValue get_prop(const HostValue& node, std::string_view name);
void set_prop(const HostValue& node, std::string_view name, HostValue value);
// getActiveCamera(): the active viewport's camera, or none.
HostValue active_camera();
// Whether two values are the same live node (same handle).
bool same_node(const HostValue& a, const HostValue& b);

}  // namespace orvex_camera::detail
