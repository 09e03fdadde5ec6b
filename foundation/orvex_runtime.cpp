#include "foundation/orvex_runtime.h"

#include "core/orx_json.h"
#include "core/orx_loader.h"

namespace orvex_runtime {

RuntimeUnavailable::RuntimeUnavailable()
    : orx::RuntimeError(std::string(HOST_INTERFACE_NAME) + " runtime is unavailable") {}

// ---------------------------------------------------------------------------------------------
// Host values

HostArray HostObject::items() { throw HostError(text() + " is not a collection"); }

std::string HostObject::text() const { return "<object>"; }

namespace {

[[noreturn]] void wrong_kind(const char* wanted, const HostValue& v) {
  throw orx::TypeError(std::string("host value is not ") + wanted + ": " + v.text());
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

bool HostValue::as_bool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  wrong_kind("a boolean", *this);
}

std::int64_t HostValue::as_int() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  wrong_kind("an integer", *this);
}

double HostValue::as_number() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v_)) return *d;
  wrong_kind("a number", *this);
}

const std::string& HostValue::as_string() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  wrong_kind("a text", *this);
}

const HostName& HostValue::as_name() const {
  if (auto* n = std::get_if<HostName>(&v_)) return *n;
  wrong_kind("a name", *this);
}

const HostArray& HostValue::as_array() const {
  if (auto* a = std::get_if<HostArray>(&v_)) return *a;
  wrong_kind("an array", *this);
}

HostArray& HostValue::as_array() {
  if (auto* a = std::get_if<HostArray>(&v_)) return *a;
  wrong_kind("an array", *this);
}

std::shared_ptr<HostNode> HostValue::as_node() const {
  if (auto* n = std::get_if<std::shared_ptr<HostNode>>(&v_)) return *n;
  wrong_kind("a node", *this);
}

std::shared_ptr<HostObject> HostValue::as_object() const {
  if (auto* n = std::get_if<std::shared_ptr<HostNode>>(&v_)) return *n;
  if (auto* o = std::get_if<std::shared_ptr<HostObject>>(&v_)) return *o;
  wrong_kind("an object", *this);
}

std::shared_ptr<HostClass> HostValue::as_class() const {
  if (auto* c = std::get_if<std::shared_ptr<HostClass>>(&v_)) return *c;
  wrong_kind("a class", *this);
}

const HostFunction& HostValue::as_function() const {
  if (auto* f = std::get_if<std::shared_ptr<const HostFunction>>(&v_)) return **f;
  wrong_kind("a function", *this);
}

HostValue HostValue::get(std::string_view prop) const {
  if (!is_object()) throw MissingAttribute(text() + " has no property " + std::string(prop));
  return as_object()->get(prop);
}

bool HostValue::has(std::string_view prop) const { return is_object() && as_object()->has(prop); }

void HostValue::set(std::string_view prop, HostValue value) const {
  if (!is_object()) throw MissingAttribute(text() + " has no property " + std::string(prop));
  as_object()->set(prop, std::move(value));
}

HostValue HostValue::operator()(const HostArgs& args) const {
  if (is_function()) return as_function()(args);
  if (is_class()) return as_class()->construct(args);
  wrong_kind("callable", *this);
}

std::string HostValue::text() const {
  switch (kind()) {
    case Kind::None: return "None";
    case Kind::Bool: return std::get<bool>(v_) ? "True" : "False";
    case Kind::Int: return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Double: return orx::float_repr(std::get<double>(v_));
    case Kind::String: return std::get<std::string>(v_);
    case Kind::Name: return std::get<HostName>(v_).text;
    case Kind::Array: {
      std::string out = "#(";
      bool first = true;
      for (const auto& item : std::get<HostArray>(v_)) {
        if (!first) out += ", ";
        first = false;
        out += item.is_string() ? quoted(item.as_string()) : item.text();
      }
      return out + ")";
    }
    case Kind::Node: return std::get<std::shared_ptr<HostNode>>(v_)->text();
    case Kind::Object: return std::get<std::shared_ptr<HostObject>>(v_)->text();
    case Kind::Class: return std::get<std::shared_ptr<HostClass>>(v_)->name();
    case Kind::Function: return "<function>";
  }
  return {};
}

bool operator==(const HostValue& a, const HostValue& b) {
  using K = HostValue::Kind;
  if (a.is_number() && b.is_number()) {
    if (a.is_int() && b.is_int()) return a.as_int() == b.as_int();
    return a.as_number() == b.as_number();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case K::None: return true;
    case K::Bool: return a.as_bool() == b.as_bool();
    case K::String: return a.as_string() == b.as_string();
    case K::Name: return ascii_iequal(a.as_name().text, b.as_name().text);
    case K::Array: return a.as_array() == b.as_array();
    case K::Node: return a.as_node()->handle() == b.as_node()->handle();
    case K::Object: return a.as_object() == b.as_object();
    case K::Class: return a.as_class() == b.as_class() || a.as_class()->same_class(*b.as_class());
    case K::Function:
      return std::get<std::shared_ptr<const HostFunction>>(a.v_) ==
             std::get<std::shared_ptr<const HostFunction>>(b.v_);
    default: return false;
  }
}

const NamedArg* HostArgs::find(std::string_view name) const {
  for (const auto& n : named)
    if (n.name == name) return &n;
  return nullptr;
}

bool HostArgs::has_by_ref() const {
  for (const auto& n : named)
    if (n.by_ref) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// The host's table of loaded modules

namespace {
class FixedInterface final : public HostInterface {
 public:
  explicit FixedInterface(std::shared_ptr<HostRuntime> r) : runtime_(std::move(r)) {}
  std::shared_ptr<HostRuntime> runtime() override { return runtime_; }

 private:
  std::shared_ptr<HostRuntime> runtime_;
};
}  // namespace

std::shared_ptr<HostInterface> interface_of(std::shared_ptr<HostRuntime> runtime) {
  return std::make_shared<FixedInterface>(std::move(runtime));
}

namespace host {

std::optional<std::shared_ptr<HostInterface>> LoadedModules::find(std::string_view name) const {
  std::lock_guard lock(mu_);
  auto it = table_.find(name);
  if (it == table_.end()) return std::nullopt;
  return it->second;
}

void LoadedModules::set(std::string_view name, std::shared_ptr<HostInterface> iface) {
  std::shared_ptr<HostInterface> old;  // released outside the lock
  std::lock_guard lock(mu_);
  auto it = table_.find(name);
  if (it == table_.end()) {
    table_.emplace(std::string(name), std::move(iface));
  } else {
    old = std::move(it->second);
    it->second = std::move(iface);
  }
}

void LoadedModules::erase(std::string_view name) {
  std::shared_ptr<HostInterface> old;
  std::lock_guard lock(mu_);
  auto it = table_.find(name);
  if (it == table_.end()) return;
  old = std::move(it->second);
  table_.erase(it);
}

void LoadedModules::clear() {
  decltype(table_) old;
  std::lock_guard lock(mu_);
  old.swap(table_);
}

LoadedModules& loaded_modules() {
  static auto* table = new LoadedModules;  // leaked on purpose: used during exit
  return *table;
}

std::shared_ptr<HostInterface> import_interface(std::string_view name) {
  auto entry = loaded_modules().find(name);
  if (!entry) throw InterfaceMissing("No module named '" + std::string(name) + "'");
  if (!*entry) throw InterfaceMissing("import of " + std::string(name) + " halted; None in the module table");
  return *entry;
}

void install(std::shared_ptr<HostInterface> iface, std::string_view name) {
  loaded_modules().set(name, std::move(iface));
}

void uninstall(std::string_view name) { loaded_modules().erase(name); }

}  // namespace host

// ---------------------------------------------------------------------------------------------
// Load step and proxy

namespace {

struct State {
  bool HAS_MAX_ = false;                              // HAS_MAX, fixed at load
  std::shared_ptr<HostInterface> load_time_ref;       // the interface as loaded then, or null
};

State* load() {
  auto* s = new State;
  try {
    s->load_time_ref = host::import_interface(HOST_INTERFACE_NAME);
    s->HAS_MAX_ = true;
  } catch (const host::InterfaceMissing&) {
    // Outside the host: the module still loads. Any other failure fails the load.
    s->load_time_ref = nullptr;
    s->HAS_MAX_ = false;
  }
  return s;
}

State& st() { return orx::loader::state<State>("orvex_runtime", &load); }

}  // namespace

bool HAS_MAX() { return st().HAS_MAX_; }

std::shared_ptr<HostRuntime> RuntimeProxy::_target() const {
  std::shared_ptr<HostInterface> iface;
  if (auto entry = host::loaded_modules().find(HOST_INTERFACE_NAME)) iface = *entry;  // even if empty
  else iface = st().load_time_ref;
  if (!iface) throw RuntimeUnavailable();
  auto runtime = iface->runtime();  // looked up anew at every use
  if (!runtime) throw RuntimeUnavailable();
  return runtime;
}

HostValue RuntimeProxy::get(std::string_view name) const {
  auto runtime = _target();  // held for the duration of the read
  return runtime->get(name);
}

void RuntimeProxy::set(std::string_view name, HostValue value) const {
  auto runtime = _target();
  runtime->set(name, std::move(value));
}

HostValue RuntimeProxy::call_args(std::string_view name, const HostArgs& args) const {
  auto runtime = _target();  // kept alive while the host runs the call
  return runtime->get(name)(args);
}

}  // namespace orvex_runtime
