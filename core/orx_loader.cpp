#include "core/orx_loader.h"

#include "core/orx_error.h"

#include <map>
#include <mutex>
#include <set>

namespace orx::loader {
namespace {

struct Table {
  std::recursive_mutex mu;
  std::map<std::string, void*, std::less<>> states;
  std::set<std::string, std::less<>> loading;
  std::vector<std::string> log;
  // States forgotten by reset_for_tests. They are never destroyed (a worker of the earlier
  // load may still hold them), and kept here so that they stay reachable: a leak checker
  // then reports only memory that really lost its owner.
  std::vector<void*> retired;
};

Table& table() {
  static Table* t = new Table;  // leaked on purpose: used during exit
  return *t;
}

struct LoadingMark {
  Table& t;
  std::string name;
  ~LoadingMark() { t.loading.erase(name); }
};

}  // namespace

void* ensure(std::string_view name, LoadFn load) {
  Table& t = table();
  std::lock_guard lock(t.mu);
  if (auto it = t.states.find(name); it != t.states.end()) return it->second;
  if (t.loading.count(name))
    throw LoadError("module " + std::string(name) + " is used while it is still loading");
  t.loading.emplace(name);
  LoadingMark mark{t, std::string(name)};
  void* s = load ? load() : nullptr;
  t.states.emplace(std::string(name), s);
  t.log.emplace_back(name);
  return s;
}

bool is_loaded(std::string_view name) {
  Table& t = table();
  std::lock_guard lock(t.mu);
  return t.states.find(name) != t.states.end();
}

std::vector<std::string> load_log() {
  Table& t = table();
  std::lock_guard lock(t.mu);
  return t.log;
}

void reset_for_tests() {
  Table& t = table();
  std::lock_guard lock(t.mu);
  for (const auto& [name, s] : t.states) t.retired.push_back(s);
  t.states.clear();
  t.log.clear();
}

}  // namespace orx::loader
