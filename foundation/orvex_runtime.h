// The one door to the host's scripting runtime.
//
// Every scene-side module reaches the host through `rt`: a read of a global by name, a write
// of a global by name, or a read followed by a call (`rt.call("getAppData", cam, 1067354737)`,
// `rt.execute(text)`). The runtime object behind `rt` is looked up anew at every use, in the
// host's table of loaded modules (see `host::` below), so a host that registers itself, or is
// replaced, after this module loaded is reached from the next use on. `HAS_MAX()` and the truth
// of `rt` keep the answer given when this module loaded; callers that may run without the host
// test one of them first and then return their simulated result.
//
// What a host (the real one, the stand-in, a test fake) implements:
//   * `HostRuntime`: globals, functions and classes by name. A name the host does not know is the
//     host's business: MAXScript answers an undefined global with `undefined` (a none value);
//     a host that raises instead raises its own error, which reaches the caller unchanged.
//   * `HostObject` / `HostNode` / `HostClass`: host values that are more than plain data.
//   * `HostInterface`: what the host registers in its table of loaded modules; its `runtime()`
//     gives the runtime object.
// MAXScript names are case-insensitive. This module passes every name on exactly as the caller
// spelt it; matching globals, functions, classes and properties without regard to letter case
// is the host's job (the plug-in spells some names two ways, e.g. `setFOV` / `SetFOV`).
#pragma once

#include "core/orx_error.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace orvex_runtime {

// Name under which the host's scripting interface is registered in its table of loaded modules;
// it also starts the message of the unavailable error.
inline constexpr std::string_view HOST_INTERFACE_NAME = "pymxs";

// ---------------------------------------------------------------------------------------------
// Errors

// The host refused something (a MAXScript error, a refused property set, an unknown script):
// raised by hosts with the host's own message.
class HostError : public orx::RuntimeError {
 public:
  using orx::RuntimeError::RuntimeError;
};

// A property or attribute that a host value does not have. Callers that probe for optional
// host features catch this kind apart from other host errors.
class MissingAttribute : public orx::Error {
 public:
  using orx::Error::Error;
  const char* type_name() const noexcept override { return "AttributeError"; }
};

// No host runtime at the moment of use; the message is
// "<HOST_INTERFACE_NAME> runtime is unavailable".
class RuntimeUnavailable : public orx::RuntimeError {
 public:
  RuntimeUnavailable();
};

// ---------------------------------------------------------------------------------------------
// Host values

class HostValue;
struct HostArgs;
using HostArray = std::vector<HostValue>;

// A function of the host (or one the plug-in hands to the host, e.g. a callback).
// When the call carries by-reference slots (`byref`), the function returns an array: its own
// result first, then the final value of each by-reference slot in the order they were passed.
using HostFunction = std::function<HostValue(const HostArgs&)>;

// A MAXScript name value (#view_camera). `text` is the name without the "#".
// Names compare without regard to ASCII letter case, as MAXScript names do.
struct HostName {
  std::string text;
};

// A host object read and written by property name: a renderer, a texmap, a layer, a point3,
// a matrix3, a collection such as `selection`. Methods are properties whose value is a function.
class HostObject {
 public:
  virtual ~HostObject() = default;
  // The property's value; MissingAttribute when the object has no such property.
  virtual HostValue get(std::string_view prop) = 0;
  // Whether the object has the property (MAXScript `hasProperty`/`isProperty`).
  virtual bool has(std::string_view prop) = 0;
  // Sets the property; MissingAttribute when it has none, HostError when the host refuses.
  virtual void set(std::string_view prop, HostValue value) = 0;
  // Items of a collection, in host order; HostError for objects that are not collections.
  virtual HostArray items();
  // Its text form (MAXScript's print form of the object).
  virtual std::string text() const;
};

// A scene node: a host object with the integer handle that identifies it for its whole life.
// Two node values are the same node when their handles are equal.
class HostNode : public HostObject {
 public:
  virtual std::int64_t handle() const = 0;
};

// A class value (`Physical`, `Matrix3`, what `classOf` gives). Calling it constructs.
class HostClass {
 public:
  virtual ~HostClass() = default;
  // Its text form: the class name as the host spells it ("Targetcamera").
  virtual std::string name() const = 0;
  // Calling the class: a new instance; HostError when the class cannot be made.
  virtual HostValue construct(const HostArgs& args) = 0;
  // Whether two class values are the same class; by default the same object.
  virtual bool same_class(const HostClass& other) const { return this == &other; }
};

template <class T>
concept HostObjectPtr = std::derived_from<T, HostObject>;
template <class T>
concept HostClassPtr = std::derived_from<T, HostClass>;

class HostValue {
 public:
  enum class Kind { None, Bool, Int, Double, String, Name, Array, Node, Object, Class, Function };

  // none: MAXScript `undefined` (and everything the plug-in reads as "no value")
  HostValue() = default;
  HostValue(std::nullptr_t) {}
  HostValue(bool b) : v_(b) {}
  template <class T>
    requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>)
  HostValue(T i) : v_(static_cast<std::int64_t>(i)) {}
  template <std::floating_point T>
  HostValue(T d) : v_(static_cast<double>(d)) {}
  HostValue(const char* s) : v_(std::string(s ? s : "")) {}
  HostValue(std::string s) : v_(std::move(s)) {}
  HostValue(std::string_view s) : v_(std::string(s)) {}
  HostValue(HostName n) : v_(std::move(n)) {}
  HostValue(HostArray a) : v_(std::move(a)) {}
  template <HostObjectPtr T>
  HostValue(std::shared_ptr<T> obj) {
    if constexpr (std::derived_from<T, HostNode>) {
      if (obj) v_ = std::shared_ptr<HostNode>(std::move(obj));
    } else {
      if (auto node = std::dynamic_pointer_cast<HostNode>(obj)) v_ = std::move(node);
      else if (obj) v_ = std::shared_ptr<HostObject>(std::move(obj));
    }
  }
  template <HostClassPtr T>
  HostValue(std::shared_ptr<T> cls) {
    if (cls) v_ = std::shared_ptr<HostClass>(std::move(cls));
  }
  HostValue(HostFunction f) {
    if (f) v_ = std::make_shared<const HostFunction>(std::move(f));
  }
  template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, HostValue> &&
             !std::same_as<std::remove_cvref_t<F>, HostFunction> &&
             !std::is_pointer_v<std::remove_cvref_t<F>> && std::is_class_v<std::remove_cvref_t<F>> &&
             std::is_invocable_r_v<HostValue, F&, const HostArgs&>)
  HostValue(F&& f) : HostValue(HostFunction(std::forward<F>(f))) {}

  Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
  bool is_none() const noexcept { return kind() == Kind::None; }
  bool is_bool() const noexcept { return kind() == Kind::Bool; }
  bool is_int() const noexcept { return kind() == Kind::Int; }
  bool is_double() const noexcept { return kind() == Kind::Double; }
  bool is_number() const noexcept { return is_int() || is_double(); }
  bool is_string() const noexcept { return kind() == Kind::String; }
  bool is_name() const noexcept { return kind() == Kind::Name; }
  bool is_array() const noexcept { return kind() == Kind::Array; }
  bool is_node() const noexcept { return kind() == Kind::Node; }
  // Objects with properties: nodes and other host objects.
  bool is_object() const noexcept { return kind() == Kind::Object || kind() == Kind::Node; }
  bool is_class() const noexcept { return kind() == Kind::Class; }
  bool is_function() const noexcept { return kind() == Kind::Function; }
  bool is_callable() const noexcept { return is_function() || is_class(); }

  // Typed reads; orx::TypeError when the value is of another kind.
  bool as_bool() const;
  std::int64_t as_int() const;
  double as_number() const;  // an int or a double
  const std::string& as_string() const;
  const HostName& as_name() const;
  const HostArray& as_array() const;
  HostArray& as_array();
  std::shared_ptr<HostNode> as_node() const;
  std::shared_ptr<HostObject> as_object() const;  // a node or another object
  std::shared_ptr<HostClass> as_class() const;
  const HostFunction& as_function() const;

  // Properties of objects and nodes. `get` and `set` raise MissingAttribute on values that have
  // no properties; `has` answers false for them.
  HostValue get(std::string_view prop) const;
  bool has(std::string_view prop) const;
  void set(std::string_view prop, HostValue value) const;

  // Calls a function or a class (construction); orx::TypeError for other values.
  HostValue operator()(const HostArgs& args) const;
  // Call with positional values, `kw(name, value)` and `byref(name, initial)` in any order.
  template <class... A>
  HostValue call(A&&... args) const;

  // The value's text form as the plug-in writes it in texts and logs: None, True/False, 12,
  // 1.5, the text itself, the name without "#", #(...) for arrays, the object's or class's text.
  std::string text() const;

  // Same kind and value; ints and doubles compare by number; names without regard to ASCII
  // case; nodes by handle; objects and functions by identity; classes by `same_class`.
  friend bool operator==(const HostValue& a, const HostValue& b);

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, HostName, HostArray,
               std::shared_ptr<HostNode>, std::shared_ptr<HostObject>, std::shared_ptr<HostClass>,
               std::shared_ptr<const HostFunction>>
      v_;
};

// A keyword argument; `by_ref` marks a by-reference slot (MAXScript `&var`), whose final value
// comes back in the call's result array.
struct NamedArg {
  std::string name;
  HostValue value;
  bool by_ref = false;
};

inline NamedArg kw(std::string name, HostValue value) { return {std::move(name), std::move(value), false}; }
inline NamedArg byref(std::string name, HostValue initial = {}) {
  return {std::move(name), std::move(initial), true};
}

// The arguments of one host call: positional values, then keyword arguments in call order.
struct HostArgs {
  std::vector<HostValue> positional;
  std::vector<NamedArg> named;

  // The keyword argument spelt exactly `name`, or null. (A host matching keywords without
  // regard to case walks `named` itself.)
  const NamedArg* find(std::string_view name) const;
  bool has_by_ref() const;
};

namespace detail {
inline void add_arg(HostArgs& a, NamedArg n) { a.named.push_back(std::move(n)); }
template <class T>
  requires(!std::same_as<std::remove_cvref_t<T>, NamedArg>)
void add_arg(HostArgs& a, T&& v) {
  a.positional.emplace_back(std::forward<T>(v));
}
template <class... A>
HostArgs make_args(A&&... args) {
  HostArgs out;
  (add_arg(out, std::forward<A>(args)), ...);
  return out;
}
}  // namespace detail

template <class... A>
HostValue HostValue::call(A&&... args) const {
  return (*this)(detail::make_args(std::forward<A>(args)...));
}

// ---------------------------------------------------------------------------------------------
// What a host provides

// The host's scripting runtime: MAXScript globals, functions and classes by name.
class HostRuntime {
 public:
  virtual ~HostRuntime() = default;
  // The global of that name, exactly as the host gives it (value, function or class).
  // Unknown names: none for an undefined global, or the host's own error; either way this
  // module passes the answer on unchanged.
  virtual HostValue get(std::string_view name) = 0;
  // Sets the global of that name.
  virtual void set(std::string_view name, HostValue value) = 0;
};

// The host's scripting interface as registered in its table of loaded modules.
class HostInterface {
 public:
  virtual ~HostInterface() = default;
  // The runtime object, looked up at every call; null when the interface has none.
  virtual std::shared_ptr<HostRuntime> runtime() = 0;
};

// An interface that always gives one runtime object.
std::shared_ptr<HostInterface> interface_of(std::shared_ptr<HostRuntime> runtime);

namespace host {

// The interface was not registered, or registered empty, when it was imported.
class InterfaceMissing : public orx::Error {
 public:
  using orx::Error::Error;
  const char* type_name() const noexcept override { return "ImportError"; }
};

// The host runtime's table of loaded modules: name -> interface. An entry may be present and
// empty (a registered null), which is not the same as no entry.
class LoadedModules {
 public:
  // No value when there is no entry; the entry (possibly null) otherwise.
  std::optional<std::shared_ptr<HostInterface>> find(std::string_view name) const;
  void set(std::string_view name, std::shared_ptr<HostInterface> iface);
  void erase(std::string_view name);
  void clear();

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<HostInterface>, std::less<>> table_;
};

LoadedModules& loaded_modules();

// Loads the interface by its name: the registered entry; InterfaceMissing when there is no
// entry or the entry is empty.
std::shared_ptr<HostInterface> import_interface(std::string_view name);

// A host registers itself (before the plug-in's modules load, to be "the host") and leaves.
void install(std::shared_ptr<HostInterface> iface, std::string_view name = HOST_INTERFACE_NAME);
void uninstall(std::string_view name = HOST_INTERFACE_NAME);

}  // namespace host

// ---------------------------------------------------------------------------------------------
// The proxy

// True when the host's scripting interface loaded as this module loaded; never changes after.
bool HAS_MAX();

// `_RuntimeProxy`: owns nothing and has no data members; every name is forwarded.
class RuntimeProxy {
 public:
  // The runtime object found now (see `_target`); the host's own lookup errors pass unchanged.
  HostValue get(std::string_view name) const;
  void set(std::string_view name, HostValue value) const;
  // A read of `name` followed by a call of the result.
  HostValue call_args(std::string_view name, const HostArgs& args) const;
  template <class... A>
  HostValue call(std::string_view name, A&&... args) const {
    return call_args(name, detail::make_args(std::forward<A>(args)...));
  }
  // `execute(text)`: the host evaluates a MAXScript text.
  HostValue execute(std::string_view script) const { return call("execute", std::string(script)); }

  // The truth test: `HAS_MAX()`; never looks for the runtime object.
  explicit operator bool() const { return HAS_MAX(); }

  // Finds the runtime object anew: the entry registered under HOST_INTERFACE_NAME when there
  // is one (even an empty one), else the interface loaded with this module; RuntimeUnavailable
  // when what was found is empty or has no runtime.
  std::shared_ptr<HostRuntime> _target() const;
};

inline constexpr RuntimeProxy rt{};

}  // namespace orvex_runtime
