// The host's named undo block as the scene services open it: theHold.Begin when the block
// opens, theHold.Accept with the label when it goes, also when the work inside failed, so that
// what was changed stays one undo step under that label (nothing is rolled back).
#pragma once

#include <string>

namespace orx {

class HostUndoBlock {
 public:
  // Opens the block; a host failure raises (nothing is open then).
  explicit HostUndoBlock(std::string label);
  // Accepts the block; a host failure here is logged, never raised.
  ~HostUndoBlock();
  HostUndoBlock(const HostUndoBlock&) = delete;
  HostUndoBlock& operator=(const HostUndoBlock&) = delete;

 private:
  std::string label_;
};

}  // namespace orx
