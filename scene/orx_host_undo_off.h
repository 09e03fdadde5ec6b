// The host's undo context with recording switched off: changes made while it is open do not
// enter the user's undo history (theHold.Suspend on entry, theHold.Resume on every way out).
#pragma once

namespace orx {

class HostUndoOff {
 public:
  // Suspends recording; a host failure raises (nothing is suspended then).
  HostUndoOff();
  // Resumes recording; a host failure here is logged, never raised.
  ~HostUndoOff();
  HostUndoOff(const HostUndoOff&) = delete;
  HostUndoOff& operator=(const HostUndoOff&) = delete;
};

}  // namespace orx
