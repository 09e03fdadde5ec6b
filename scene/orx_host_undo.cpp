#include "scene/orx_host_undo.h"

#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"

namespace orx {

using orvex_runtime::rt;

HostUndoBlock::HostUndoBlock(std::string label) : label_(std::move(label)) {
  rt.get("theHold").get("Begin").call();
}

HostUndoBlock::~HostUndoBlock() {
  try {
    rt.get("theHold").get("Accept").call(label_);
  } catch (const std::exception& e) {
    orvex_log::_err("Undo block '" + label_ + "' not closed: " + message_chain(e));
  } catch (...) {
    orvex_log::_err("Undo block '" + label_ + "' not closed");
  }
}

}  // namespace orx
