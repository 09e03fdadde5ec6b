#include "standin/render_element_faults.h"

#include "standin/runtime.h"
#include "standin/standin.h"

namespace standin {

void refuse_element_filename(Host& host, std::string refused) {
  auto ops = host.runtime().get("maxOps");
  auto mgr = std::dynamic_pointer_cast<MemberObject>(ops.get("GetCurRenderElementMgr").call().as_object());
  if (!mgr) return;
  const HostValue set = mgr->get("SetRenderElementFilename");
  mgr->function("SetRenderElementFilename", [set, refused](const HostArgs& a) -> HostValue {
    const HostValue name = a.positional.size() > 1 ? a.positional[1] : HostValue();
    if (refused.empty() || (name.is_string() && name.as_string() == refused))
      throw HostError("-- Runtime error: render element file name refused");
    return set(a);
  });
}

}  // namespace standin
