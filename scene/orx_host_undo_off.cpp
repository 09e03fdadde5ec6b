#include "scene/orx_host_undo_off.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"

namespace orx {

using orvex_runtime::rt;

HostUndoOff::HostUndoOff() { rt.get("theHold").get("Suspend").call(); }

HostUndoOff::~HostUndoOff() {
  try {
    rt.get("theHold").get("Resume").call();
  } catch (const std::exception& e) {
    orvex_log::_err("Undo recording not resumed: " + message_chain(e));
  } catch (...) {
    orvex_log::_err("Undo recording not resumed");
  }
}

}  // namespace orx
