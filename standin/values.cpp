#include "standin/values.h"

#include "core/orx_json.h"
#include "core/orx_numbers.h"

#include <cmath>

namespace standin {

// ---------------------------------------------------------------------------------------------
// Names

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool icontains(std::string_view text, std::string_view part) {
  return lower(text).find(lower(part)) != std::string::npos;
}

std::string without_hash(std::string s) {
  while (!s.empty() && s.front() == '#') s.erase(s.begin());
  return s;
}

void throw_unknown_property(std::string_view owner, std::string_view prop) {
  throw MissingAttribute("-- Unknown property: \"" + std::string(prop) + "\" in " + std::string(owner));
}

void throw_deleted() { throw HostError("-- Runtime error: Attempt to access deleted scene object"); }

void need(std::string_view fn, std::string_view what, const HostValue& got) {
  throw HostError("-- Runtime error: " + std::string(fn) + " needs " + std::string(what) + ", got " + got.text());
}

const orvex_runtime::NamedArg* kwarg(const HostArgs& args, std::string_view name) {
  for (const auto& n : args.named)
    if (iequal(n.name, name)) return &n;
  return nullptr;
}

HostValue arg(const HostArgs& args, std::size_t i, std::string_view name) {
  if (i < args.positional.size()) return args.positional[i];
  if (!name.empty())
    if (const auto* n = kwarg(args, name)) return n->value;
  return {};
}

// ---------------------------------------------------------------------------------------------
// PropBag

const HostValue* PropBag::find(std::string_view name) const {
  auto it = index_.find(lower(name));
  return it == index_.end() ? nullptr : &items_[it->second].second;
}

HostValue* PropBag::find(std::string_view name) {
  auto it = index_.find(lower(name));
  return it == index_.end() ? nullptr : &items_[it->second].second;
}

void PropBag::set(std::string_view name, HostValue value) {
  if (HostValue* v = find(name)) {
    *v = std::move(value);
    return;
  }
  index_.emplace(lower(name), items_.size());
  items_.emplace_back(std::string(name), std::move(value));
}

bool PropBag::erase(std::string_view name) {
  auto it = index_.find(lower(name));
  if (it == index_.end()) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(it->second));
  index_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(lower(items_[i].first), i);
  return true;
}

std::string PropBag::spelling(std::string_view name) const {
  auto it = index_.find(lower(name));
  return it == index_.end() ? std::string() : items_[it->second].first;
}

// ---------------------------------------------------------------------------------------------
// Value objects

namespace {

std::string num(double d) { return orx::float_repr(d); }

double number_for(const HostValue& v, std::string_view prop) {
  if (!v.is_number()) throw HostError("-- Unable to convert: " + v.text() + " to type: Float (" + std::string(prop) + ")");
  return v.as_number();
}

}  // namespace

HostValue Point3Value::get(std::string_view p) {
  if (iequal(p, "x")) return v.x;
  if (iequal(p, "y")) return v.y;
  if (iequal(p, "z")) return v.z;
  throw_unknown_property("Point3", p);
}
bool Point3Value::has(std::string_view p) { return iequal(p, "x") || iequal(p, "y") || iequal(p, "z"); }
void Point3Value::set(std::string_view p, HostValue value) {
  if (iequal(p, "x")) v.x = number_for(value, p);
  else if (iequal(p, "y")) v.y = number_for(value, p);
  else if (iequal(p, "z")) v.z = number_for(value, p);
  else throw_unknown_property("Point3", p);
}
std::string Point3Value::text() const { return "[" + num(v.x) + "," + num(v.y) + "," + num(v.z) + "]"; }

HostValue Point2Value::get(std::string_view p) {
  if (iequal(p, "x")) return x;
  if (iequal(p, "y")) return y;
  throw_unknown_property("Point2", p);
}
bool Point2Value::has(std::string_view p) { return iequal(p, "x") || iequal(p, "y"); }
void Point2Value::set(std::string_view p, HostValue value) {
  if (iequal(p, "x")) x = number_for(value, p);
  else if (iequal(p, "y")) y = number_for(value, p);
  else throw_unknown_property("Point2", p);
}
std::string Point2Value::text() const { return "[" + num(x) + "," + num(y) + "]"; }

HostValue Box2Value::get(std::string_view p) {
  if (iequal(p, "x") || iequal(p, "left")) return x;
  if (iequal(p, "y") || iequal(p, "top")) return y;
  if (iequal(p, "w") || iequal(p, "width")) return w;
  if (iequal(p, "h") || iequal(p, "height")) return h;
  if (iequal(p, "right")) return x + w;
  if (iequal(p, "bottom")) return y + h;
  throw_unknown_property("Box2", p);
}
bool Box2Value::has(std::string_view p) {
  for (const char* n : {"x", "y", "w", "h", "left", "top", "width", "height", "right", "bottom"})
    if (iequal(p, n)) return true;
  return false;
}
void Box2Value::set(std::string_view p, HostValue value) {
  if (iequal(p, "x") || iequal(p, "left")) x = number_for(value, p);
  else if (iequal(p, "y") || iequal(p, "top")) y = number_for(value, p);
  else if (iequal(p, "w") || iequal(p, "width")) w = number_for(value, p);
  else if (iequal(p, "h") || iequal(p, "height")) h = number_for(value, p);
  else throw_unknown_property("Box2", p);
}
std::string Box2Value::text() const { return "(Box2 " + num(x) + " " + num(y) + " " + num(w) + " " + num(h) + ")"; }

HostValue ColorValue::get(std::string_view p) {
  if (iequal(p, "r") || iequal(p, "red")) return c.r;
  if (iequal(p, "g") || iequal(p, "green")) return c.g;
  if (iequal(p, "b") || iequal(p, "blue")) return c.b;
  if (iequal(p, "a") || iequal(p, "alpha")) return c.a;
  throw_unknown_property("Color", p);
}
bool ColorValue::has(std::string_view p) {
  for (const char* n : {"r", "g", "b", "a", "red", "green", "blue", "alpha"})
    if (iequal(p, n)) return true;
  return false;
}
void ColorValue::set(std::string_view p, HostValue value) {
  if (iequal(p, "r") || iequal(p, "red")) c.r = number_for(value, p);
  else if (iequal(p, "g") || iequal(p, "green")) c.g = number_for(value, p);
  else if (iequal(p, "b") || iequal(p, "blue")) c.b = number_for(value, p);
  else if (iequal(p, "a") || iequal(p, "alpha")) c.a = number_for(value, p);
  else throw_unknown_property("Color", p);
}
std::string ColorValue::text() const { return "(color " + num(c.r) + " " + num(c.g) + " " + num(c.b) + ")"; }

namespace {
int row_index(std::string_view p) {
  if (iequal(p, "row1")) return 0;
  if (iequal(p, "row2")) return 1;
  if (iequal(p, "row3")) return 2;
  if (iequal(p, "row4") || iequal(p, "pos") || iequal(p, "translation")) return 3;
  return -1;
}
}  // namespace

HostValue Matrix3Value::get(std::string_view p) {
  const int i = row_index(p);
  if (i < 0) throw_unknown_property("Matrix3", p);
  return make_point3(m[i]);
}
bool Matrix3Value::has(std::string_view p) { return row_index(p) >= 0; }
void Matrix3Value::set(std::string_view p, HostValue value) {
  const int i = row_index(p);
  if (i < 0) throw_unknown_property("Matrix3", p);
  m[i] = to_vec3(value);
}
std::string Matrix3Value::text() const {
  std::string out = "(matrix3";
  for (int i = 0; i < 4; ++i) out += " [" + num(m[i].x) + "," + num(m[i].y) + "," + num(m[i].z) + "]";
  return out + ")";
}

HostValue make_point3(const Vec3& v) { return std::make_shared<Point3Value>(v); }
HostValue make_matrix3(const Matrix3& m) { return std::make_shared<Matrix3Value>(m); }
HostValue make_color(const Color& c) { return std::make_shared<ColorValue>(c); }

Vec3 to_vec3(const HostValue& v) {
  if (v.is_object()) {
    if (auto p = std::dynamic_pointer_cast<Point3Value>(v.as_object())) return p->v;
    return {v.get("x").as_number(), v.get("y").as_number(), v.get("z").as_number()};
  }
  if (v.is_array() && v.as_array().size() == 3)
    return {v.as_array()[0].as_number(), v.as_array()[1].as_number(), v.as_array()[2].as_number()};
  throw HostError("-- Unable to convert: " + v.text() + " to type: Point3");
}

Matrix3 to_matrix3(const HostValue& v) {
  if (v.is_object())
    if (auto m = std::dynamic_pointer_cast<Matrix3Value>(v.as_object())) return m->m;
  throw HostError("-- Unable to convert: " + v.text() + " to type: Matrix3");
}

Color to_color(const HostValue& v) {
  if (v.is_object())
    if (auto c = std::dynamic_pointer_cast<ColorValue>(v.as_object())) return c->c;
  throw HostError("-- Unable to convert: " + v.text() + " to type: Color");
}

double to_number(const HostValue& v, std::string_view what) {
  if (v.is_number()) return v.as_number();
  throw HostError("-- Unable to convert: " + v.text() + " to type: " + std::string(what));
}

HostValue copy_value(const HostValue& v) {
  if (v.kind() == HostValue::Kind::Object)
    if (auto val = std::dynamic_pointer_cast<ValueObject>(v.as_object())) return HostValue(val->clone());
  if (v.is_array()) {
    HostArray out;
    for (const auto& item : v.as_array()) out.push_back(copy_value(item));
    return out;
  }
  return v;
}

// ---------------------------------------------------------------------------------------------
// Classes

HostValue SimClass::construct(const HostArgs& args) {
  if (!ctor_) throw HostError("-- Runtime error: cannot create instance of " + name_);
  return ctor_(args);
}

bool SimClass::same_class(const HostClass& other) const { return iequal(name_, other.name()); }

std::shared_ptr<SimClass> make_class(std::string name, std::string superclass, SimClass::Ctor ctor) {
  return std::make_shared<SimClass>(std::move(name), std::move(superclass), std::move(ctor));
}

// ---------------------------------------------------------------------------------------------
// Bag objects

HostValue coerce_for(const HostValue& old, HostValue value, std::string_view prop) {
  using K = HostValue::Kind;
  auto refuse = [&](const char* type) -> HostValue {
    throw HostError("-- Unable to convert: " + value.text() + " to type: " + type + " (property " + std::string(prop) + ")");
  };
  switch (old.kind()) {
    case K::Double:
      if (value.is_number()) return value.as_number();
      return refuse("Float");
    case K::Int:
      if (value.is_int()) return value;
      if (value.is_double())
        if (auto i = orx::trunc_int(value.as_number())) return static_cast<std::int64_t>(*i);
      return refuse("Integer");
    case K::Bool:
      if (value.is_bool()) return value;
      return refuse("BooleanClass");
    case K::String:
      if (value.is_string()) return value;
      if (value.is_name()) return value.as_name().text;
      return refuse("String");
    case K::Name:
      if (value.is_name()) return value;
      if (value.is_string()) return HostName{value.as_string()};
      return refuse("Name");
    default:
      return copy_value(value);  // none, arrays and objects take any value
  }
}

HostValue BagObject::get(std::string_view prop) {
  if (deleted) throw_deleted();
  if (const HostValue* v = props.find(prop)) return copy_value(*v);
  throw_unknown_property(cls, prop);
}

bool BagObject::has(std::string_view prop) {
  if (deleted) throw_deleted();
  return props.has(prop);
}

void BagObject::set(std::string_view prop, HostValue value) {
  if (deleted) throw_deleted();
  HostValue* v = props.find(prop);
  if (!v) throw_unknown_property(cls, prop);
  HostValue next = coerce_for(*v, std::move(value), prop);
  if (on_write) on_write(prop, *v, next);
  *v = std::move(next);
  if (on_change) on_change(prop);
}

std::string BagObject::text() const { return cls + ":" + cls; }

std::shared_ptr<BagObject> BagObject::clone() const {
  auto out = std::make_shared<BagObject>(cls, superclass);
  for (const auto& [k, v] : props.items()) {
    HostValue copy = copy_value(v);
    if (v.kind() == HostValue::Kind::Object)
      if (auto bag = std::dynamic_pointer_cast<BagObject>(v.as_object())) copy = HostValue(bag->clone());
    out->props.set(k, std::move(copy));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Interface objects and collections

MemberObject& MemberObject::value(std::string name, Getter get, Setter set) {
  index_[lower(name)] = members_.size();
  members_.push_back({std::move(name), std::move(get), std::move(set)});
  return *this;
}

MemberObject& MemberObject::function(std::string name, HostFunction fn) {
  HostValue f(std::move(fn));
  return value(std::move(name), [f] { return f; });
}

HostValue MemberObject::get(std::string_view prop) {
  auto it = index_.find(lower(prop));
  if (it == index_.end()) throw_unknown_property(name_, prop);
  return members_[it->second].get();
}

bool MemberObject::has(std::string_view prop) { return index_.count(lower(prop)) > 0; }

void MemberObject::set(std::string_view prop, HostValue value) {
  auto it = index_.find(lower(prop));
  if (it == index_.end()) throw_unknown_property(name_, prop);
  const Member& m = members_[it->second];
  if (!m.set) throw HostError("-- Runtime error: cannot set " + m.name + " of " + name_ + ": read-only");
  m.set(std::move(value));
}

HostValue CollectionObject::get(std::string_view prop) {
  if (iequal(prop, "count")) return static_cast<std::int64_t>(items_().size());
  throw_unknown_property(text(), prop);
}

bool CollectionObject::has(std::string_view prop) { return iequal(prop, "count"); }

void CollectionObject::set(std::string_view prop, HostValue) {
  if (iequal(prop, "count")) throw HostError("-- Runtime error: cannot set count of " + text());
  throw_unknown_property(text(), prop);
}

}  // namespace standin
