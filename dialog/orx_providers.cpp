#include "dialog/orx_providers.h"

namespace orx::providers {
namespace {

// Registered entries; main thread only, like every caller.
std::optional<AiSetUi>& aiset_slot() {
  static std::optional<AiSetUi> slot;
  return slot;
}
std::optional<RevirazoUi>& revirazo_slot() {
  static std::optional<RevirazoUi> slot;
  return slot;
}

template <class T>
void put(std::optional<T>& slot, T entry, bool empty) {
  if (empty) slot.reset();
  else slot = std::move(entry);
}

}  // namespace

void provide(AiSetUi entry) {
  const bool empty = !entry.camera_menu;
  put(aiset_slot(), std::move(entry), empty);
}
void provide(RevirazoUi entry) {
  const bool empty = !entry.open_for_host;
  put(revirazo_slot(), std::move(entry), empty);
}

const AiSetUi* aiset_ui() { return aiset_slot() ? &*aiset_slot() : nullptr; }
const RevirazoUi* revirazo_ui() { return revirazo_slot() ? &*revirazo_slot() : nullptr; }

}  // namespace orx::providers
