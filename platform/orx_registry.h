// Registry values (a Windows facility) and the path of the plug-in's own module.
//
// The plug-in only reads a few registry values. On Linux there is no registry: `NoRegistry`
// answers every read with "no value". Tests install a `FakeRegistry` with typed values and
// refused keys, so the Windows rules of the callers run here as plain logic.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace orx::platform {

enum class Hive { current_user, local_machine };

// The registry's value types the plug-in meets.
enum class RegType { sz, expand_sz, multi_sz, dword, binary };

struct RegValue {
  RegType type = RegType::sz;
  // sz / expand_sz: text; multi_sz: texts; dword: number; binary: bytes
  std::variant<std::string, std::vector<std::string>, std::uint32_t, std::vector<unsigned char>> data;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // False where the platform has no registry at all.
  virtual bool present() const = 0;
  // The value `name` under `path` (parts joined by one backslash) of `hive`; no value when
  // the key or the value is missing. Throws orx::OSError when access is refused.
  virtual std::optional<RegValue> read(Hive hive, std::string_view path, std::string_view name) const = 0;
};

// Linux: no registry; every read gives no value.
class NoRegistry final : public Registry {
 public:
  bool present() const override { return false; }
  std::optional<RegValue> read(Hive, std::string_view, std::string_view) const override { return std::nullopt; }
};

// Tests: typed values by (hive, path, name); keys whose reads are refused. Thread-safe.
class FakeRegistry final : public Registry {
 public:
  bool present() const override { return true; }
  std::optional<RegValue> read(Hive hive, std::string_view path, std::string_view name) const override;

  void set(Hive hive, std::string path, std::string name, RegValue value);
  void erase(Hive hive, const std::string& path, const std::string& name);
  // Every read under `path` of `hive` is refused (access denied) while `on`.
  void deny(Hive hive, std::string path, bool on = true);

 private:
  using Key = std::tuple<Hive, std::string, std::string>;
  mutable std::mutex mu_;
  std::map<Key, RegValue> values_;
  std::set<std::pair<Hive, std::string>> denied_;
};

// The platform's registry: NoRegistry on Linux.
std::shared_ptr<const Registry> system_registry();

// What the running code knows about the module (shared library or executable) it was
// loaded from.
struct ModuleInfo {
  // Full path of the file that holds this code, as the dynamic loader reports it; empty
  // when it cannot be told.
  static std::string module_path();
};

}  // namespace orx::platform
