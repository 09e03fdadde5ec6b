// The host names of the camera services and the value conversions they share.
#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "scene/orvex_camera_p.h"
#include "scene/orx_host_truth.h"

#include <cmath>

namespace orvex_camera::detail {

using orvex_runtime::HostArray;
using orvex_runtime::rt;

namespace {

// Python's type name of a record value, for conversion errors.
const char* type_word(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "NoneType";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::string: return "str";
    case Json::value_t::array: return "list";
    case Json::value_t::object: return "dict";
    case Json::value_t::number_float: return "float";
    default: return "int";
  }
}

}  // namespace

bool host_truth(const HostValue& v) { return orx::host_truth(v); }

Json to_json(const HostValue& v) {
  using K = HostValue::Kind;
  switch (v.kind()) {
    case K::None: return nullptr;
    case K::Bool: return v.as_bool();
    case K::Int: return v.as_int();
    case K::Double: return v.as_number();
    case K::String: return v.as_string();
    case K::Array: {
      Json out = Json::array();
      for (const auto& item : v.as_array()) out.push_back(to_json(item));
      return out;
    }
    default: return v.text();  // names without "#", objects by their print form
  }
}

HostValue to_host(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return {};
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: return static_cast<double>(v.get<std::uint64_t>());
    case Json::value_t::number_float: return v.get<double>();
    case Json::value_t::string: return v.get<std::string>();
    case Json::value_t::array: {
      HostArray out;
      for (const auto& item : v) out.push_back(to_host(item));
      return out;
    }
    default: return orx::text_of(v);
  }
}

double to_float(const Json& v) {
  if (auto d = orx::py_float(v)) return *d;
  if (v.is_string()) throw orx::ValueError("could not convert string to float: " + orx::py_repr(v.get<std::string>()));
  throw orx::TypeError(std::string("float() argument must be a string or a real number, not '") + type_word(v) + "'");
}

long long to_int(const Json& v) {
  if (auto i = orx::py_int(v)) return *i;
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isnan(d)) throw orx::ValueError("cannot convert float NaN to integer");
    if (std::isinf(d)) throw orx::ValueError("cannot convert float infinity to integer");
    throw orx::ValueError("integer out of range: " + orx::float_repr(d));
  }
  if (v.is_number()) throw orx::ValueError("integer out of range: " + orx::dumps(v));
  if (v.is_string()) throw orx::ValueError("invalid literal for int() with base 10: " + orx::py_repr(v.get<std::string>()));
  throw orx::TypeError(std::string("int() argument must be a string, a bytes-like object or a real number, not '") +
                       type_word(v) + "'");
}

std::string failure_text(const std::exception& e) { return orx::message_chain(e); }

std::string failure_text() {
  try {
    throw;
  } catch (const std::exception& e) {
    return failure_text(e);
  } catch (...) {
    return "unknown failure";
  }
}

std::string failure_type() {
  try {
    throw;
  } catch (const std::exception& e) {
    return orx::type_name_of(e);
  } catch (...) {
    return "Error";
  }
}

HostValue node_by_handle(std::int64_t handle) { return rt.call("getAnimByHandle", handle); }

bool is_deleted(const HostValue& node) { return host_truth(rt.call("isDeleted", node)); }

HostValue live_node(std::int64_t handle) {
  HostValue node = node_by_handle(handle);
  if (node.is_none() || is_deleted(node)) return {};
  return node;
}

std::string class_text(const HostValue& node) { return rt.call("classOf", node).text(); }

std::int64_t handle_of(const HostValue& node) { return to_int(rt.call("getHandleByAnim", node)); }

std::string name_of(const HostValue& node) { return node.get("name").text(); }

bool has_prop(const HostValue& node, std::string_view name) {
  return host_truth(rt.call("hasProperty", node, std::string(name)));
}

HostValue get_prop(const HostValue& node, std::string_view name) { return node.get(name); }

void set_prop(const HostValue& node, std::string_view name, HostValue value) { node.set(name, std::move(value)); }

HostValue active_camera() { return rt.call("getActiveCamera"); }

bool same_node(const HostValue& a, const HostValue& b) { return a.is_node() && b.is_node() && a == b; }

}  // namespace orvex_camera::detail
