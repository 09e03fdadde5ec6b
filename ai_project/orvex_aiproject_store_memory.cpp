// The project store's read-modify-write over projects held in memory, keeping the store's
// contract: the stored form is read through clean_project, a change that returns false
// writes nothing and keeps `rev`, any other raises `rev` by one and stores the for_disk form.
#include "ai_project/orvex_aiproject.h"

#include <map>
#include <mutex>

namespace orvex_aiproject {
namespace {

struct Slot {
  std::optional<Json> stored;
  int writes = 0;
  std::string fail;
};

struct Store {
  std::mutex mu;
  std::map<std::string, Slot> folders;
};

Store& store() {
  static Store* s = new Store();
  return *s;
}

}  // namespace

ProjectResult update_project(const std::string& folder, const Change& change) {
  Store& s = store();
  std::unique_lock lock(s.mu);  // the project lock; a change never calls back into the store
  Slot& slot = s.folders[folder];
  if (!slot.fail.empty()) return {std::nullopt, std::exchange(slot.fail, "")};
  if (!slot.stored) return {std::nullopt, "missing"};
  std::optional<Json> record = clean_project(*slot.stored);
  if (!record) return {std::nullopt, "corrupt"};
  if (!change(*record)) return {std::move(record), ""};
  (*record)["rev"] = _int(field(*record, "rev"), 0) + 1;
  slot.stored = for_disk(*record);
  ++slot.writes;
  return {std::move(record), ""};
}

namespace memory_store {

void put(const std::string& folder, Json stored) {
  Store& s = store();
  std::lock_guard lock(s.mu);
  s.folders[folder].stored = std::move(stored);
}

std::optional<Json> get(const std::string& folder) {
  Store& s = store();
  std::lock_guard lock(s.mu);
  const auto it = s.folders.find(folder);
  return it == s.folders.end() ? std::nullopt : it->second.stored;
}

int writes(const std::string& folder) {
  Store& s = store();
  std::lock_guard lock(s.mu);
  const auto it = s.folders.find(folder);
  return it == s.folders.end() ? 0 : it->second.writes;
}

void fail_next(const std::string& folder, std::string error) {
  Store& s = store();
  std::lock_guard lock(s.mu);
  s.folders[folder].fail = std::move(error);
}

void clear() {
  Store& s = store();
  std::lock_guard lock(s.mu);
  s.folders.clear();
}

}  // namespace memory_store
}  // namespace orvex_aiproject
