#include "standin/renderer_faults.h"

#include "standin/standin.h"
#include "standin/values.h"

namespace standin {

void drop_renderer_property(Host& host, const std::string& prop) {
  if (auto& renderer = host.scene().content().renderer) renderer->props.erase(prop);
}

void refuse_renderer_write(Host& host, const std::string& prop) {
  auto& renderer = host.scene().content().renderer;
  if (!renderer) return;
  auto earlier = renderer->on_write;
  renderer->on_write = [earlier, prop](std::string_view p, const HostValue& before, const HostValue& after) {
    if (iequal(p, prop)) throw orvex_runtime::HostError("-- Runtime error: cannot set " + std::string(p));
    if (earlier) earlier(p, before, after);
  };
}

}  // namespace standin
