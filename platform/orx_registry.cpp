#include "platform/orx_registry.h"

#include "core/orx_error.h"

#include <dlfcn.h>

#include <cerrno>
#include <utility>

namespace orx::platform {

std::optional<RegValue> FakeRegistry::read(Hive hive, std::string_view path, std::string_view name) const {
  std::lock_guard lock(mu_);
  if (denied_.count({hive, std::string(path)}))
    throw orx::OSError(EACCES, "[WinError 5] Access is denied");
  const auto it = values_.find(Key{hive, std::string(path), std::string(name)});
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void FakeRegistry::set(Hive hive, std::string path, std::string name, RegValue value) {
  std::lock_guard lock(mu_);
  values_[Key{hive, std::move(path), std::move(name)}] = std::move(value);
}

void FakeRegistry::erase(Hive hive, const std::string& path, const std::string& name) {
  std::lock_guard lock(mu_);
  values_.erase(Key{hive, path, name});
}

void FakeRegistry::deny(Hive hive, std::string path, bool on) {
  std::lock_guard lock(mu_);
  if (on) denied_.insert({hive, std::move(path)});
  else denied_.erase({hive, std::move(path)});
}

std::shared_ptr<const Registry> system_registry() {
  static const auto none = std::make_shared<const NoRegistry>();
  return none;
}

std::string ModuleInfo::module_path() {
  Dl_info info{};
  // Any address inside this file's code names the module that was loaded with it.
  if (::dladdr(reinterpret_cast<void*>(&ModuleInfo::module_path), &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

}  // namespace orx::platform
