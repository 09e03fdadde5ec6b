// Host values of the stand-in that are more than plain data: point, matrix and colour values,
// class values, property-bag objects (renderers, texmaps), interface objects with members
// (`callbacks`, `viewport`, `LayerManager` ...) and collections (`cameras`, `selection` ...).
//
// Host names are matched without regard to letter case everywhere, as the host does: globals,
// properties, members, keyword arguments and class names.
#pragma once

#include "foundation/orvex_runtime.h"
#include "standin/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace standin {

using orvex_runtime::HostArgs;
using orvex_runtime::HostArray;
using orvex_runtime::HostClass;
using orvex_runtime::HostError;
using orvex_runtime::HostFunction;
using orvex_runtime::HostName;
using orvex_runtime::HostNode;
using orvex_runtime::HostObject;
using orvex_runtime::HostValue;
using orvex_runtime::MissingAttribute;

// ---------------------------------------------------------------------------------------------
// Names

// ASCII lower case (host names are ASCII; other bytes pass unchanged).
std::string lower(std::string_view s);
bool iequal(std::string_view a, std::string_view b);
bool icontains(std::string_view text, std::string_view part);
// A name text without the leading "#" of its literal form ("#meters" -> "meters").
std::string without_hash(std::string s);

// The host's messages for the common failures.
[[noreturn]] void throw_unknown_property(std::string_view owner, std::string_view prop);
[[noreturn]] void throw_deleted();
// "<fn> needs <what>, got <value>": an argument of the wrong kind.
[[noreturn]] void need(std::string_view fn, std::string_view what, const HostValue& got);

// The object behind a weak link into the host session (its scene, its script dispatcher);
// HostError once the session is gone.
template <class T>
std::shared_ptr<T> lock_session(const std::weak_ptr<T>& w) {
  auto p = w.lock();
  if (!p) throw HostError("-- Runtime error: the host session is gone");
  return p;
}

// The keyword argument of that name (any letter case), or null.
const orvex_runtime::NamedArg* kwarg(const HostArgs& args, std::string_view name);
// The positional argument i, or the keyword argument `name`, or none.
HostValue arg(const HostArgs& args, std::size_t i, std::string_view name = {});

// ---------------------------------------------------------------------------------------------
// Property bag: insertion-ordered, looked up without regard to case, keeps the first spelling.

class PropBag {
 public:
  const HostValue* find(std::string_view name) const;
  HostValue* find(std::string_view name);
  bool has(std::string_view name) const { return find(name) != nullptr; }
  // Replaces the value (keeping the stored spelling) or adds the property last.
  void set(std::string_view name, HostValue value);
  bool erase(std::string_view name);
  const std::vector<std::pair<std::string, HostValue>>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  // The spelling the bag keeps for `name`, or empty when absent.
  std::string spelling(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, HostValue>> items_;
  std::unordered_map<std::string, std::size_t> index_;  // lower-cased name -> position
};

// ---------------------------------------------------------------------------------------------
// Value objects: copied on every read and write, as the host copies its value types.

class ValueObject : public HostObject {
 public:
  virtual std::shared_ptr<ValueObject> clone() const = 0;
};

// A point3 (x, y, z), a point2 (x, y) or a colour (r, g, b, a 0..255).
class Point3Value : public ValueObject {
 public:
  explicit Point3Value(Vec3 v = {}) : v(v) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override;
  std::shared_ptr<ValueObject> clone() const override { return std::make_shared<Point3Value>(v); }
  Vec3 v;
};

class Point2Value : public ValueObject {
 public:
  Point2Value(double x = 0, double y = 0) : x(x), y(y) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override;
  std::shared_ptr<ValueObject> clone() const override { return std::make_shared<Point2Value>(x, y); }
  double x, y;
};

class Box2Value : public ValueObject {
 public:
  Box2Value(double x = 0, double y = 0, double w = 0, double h = 0) : x(x), y(y), w(w), h(h) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override;
  std::shared_ptr<ValueObject> clone() const override { return std::make_shared<Box2Value>(x, y, w, h); }
  double x, y, w, h;
};

struct Color {
  double r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color&) const = default;
};

class ColorValue : public ValueObject {
 public:
  explicit ColorValue(Color c = {}) : c(c) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override;
  std::shared_ptr<ValueObject> clone() const override { return std::make_shared<ColorValue>(c); }
  Color c;
};

// A matrix3: `row1`..`row4` (point3 values; writable), `pos`/`translation` (= row4).
class Matrix3Value : public ValueObject {
 public:
  explicit Matrix3Value(Matrix3 m = {}) : m(m) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override;
  std::shared_ptr<ValueObject> clone() const override { return std::make_shared<Matrix3Value>(m); }
  Matrix3 m;
};

HostValue make_point3(const Vec3& v);
HostValue make_matrix3(const Matrix3& m);
HostValue make_color(const Color& c);
// Reads a point3 (or any object with x, y, z); orx::TypeError / HostError otherwise.
Vec3 to_vec3(const HostValue& v);
Matrix3 to_matrix3(const HostValue& v);
Color to_color(const HostValue& v);
// A number as a double, or a HostError in the host's words.
double to_number(const HostValue& v, std::string_view what = "Float");
// The value with value objects copied (what the host hands out for a value type).
HostValue copy_value(const HostValue& v);

// ---------------------------------------------------------------------------------------------
// Classes

// A class value: its name, its superclass name, and how calling it constructs.
class SimClass : public HostClass {
 public:
  using Ctor = std::function<HostValue(const HostArgs&)>;
  SimClass(std::string name, std::string superclass, Ctor ctor = {})
      : name_(std::move(name)), super_(std::move(superclass)), ctor_(std::move(ctor)) {}
  std::string name() const override { return name_; }
  const std::string& superclass() const { return super_; }
  HostValue construct(const HostArgs& args) override;
  // Same class when the names agree without regard to case.
  bool same_class(const HostClass& other) const override;

 private:
  std::string name_, super_;
  Ctor ctor_;
};

std::shared_ptr<SimClass> make_class(std::string name, std::string superclass = {}, SimClass::Ctor ctor = {});

// ---------------------------------------------------------------------------------------------
// Property-bag objects: renderers, texmaps, sub-objects such as a texmap's `coords`.
// Reference semantics: reads hand out the same object.

class BagObject : public HostObject {
 public:
  BagObject(std::string cls, std::string superclass) : cls(std::move(cls)), superclass(std::move(superclass)) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override;
  // A deep copy (nested bag objects copied too), as the host's `copy` makes.
  std::shared_ptr<BagObject> clone() const;

  std::string cls, superclass;
  PropBag props;
  std::function<void(std::string_view prop)> on_change;  // after every accepted write
  // Before every write, with the value before and the converted new value; raising refuses it.
  std::function<void(std::string_view prop, const HostValue& before, const HostValue& after)> on_write;
  // A texmap the host has deleted: every access raises as for a deleted scene object.
  bool deleted = false;
};

// Writes `value` to the property `prop` of a bag whose current value is `old`, converting
// the way the host does (an integer into a float property reads back as a float); a value
// that does not fit the property's kind raises HostError.
HostValue coerce_for(const HostValue& old, HostValue value, std::string_view prop);

// ---------------------------------------------------------------------------------------------
// Interface objects and collections

// An object whose members are getters and optional setters (functions are getters that give a
// HostFunction). Members are matched without regard to case.
class MemberObject : public HostObject {
 public:
  using Getter = std::function<HostValue()>;
  using Setter = std::function<void(HostValue)>;
  explicit MemberObject(std::string name) : name_(std::move(name)) {}
  MemberObject& value(std::string name, Getter get, Setter set = {});
  MemberObject& function(std::string name, HostFunction fn);

  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  std::string text() const override { return name_; }

 private:
  struct Member {
    std::string name;
    Getter get;
    Setter set;
  };
  std::string name_;
  std::vector<Member> members_;
  std::unordered_map<std::string, std::size_t> index_;
};

// A live collection: items in host order, and `count`.
class CollectionObject : public HostObject {
 public:
  CollectionObject(std::string name, std::function<HostArray()> items) : name_(std::move(name)), items_(std::move(items)) {}
  HostValue get(std::string_view prop) override;
  bool has(std::string_view prop) override;
  void set(std::string_view prop, HostValue value) override;
  HostArray items() override { return items_(); }
  std::string text() const override { return "$" + name_; }

 private:
  std::string name_;
  std::function<HostArray()> items_;
};

}  // namespace standin
