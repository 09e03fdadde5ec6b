// INTERIM: the view kind that a camera or set name implies, until the example-texts module
// (`orvex_aiexamples`) with its kept-shot names and aerial words lands; this file and its
// declaration in orvex_aiproject.h go then. Only the room-kind rule stands in.
#include "ai_project/orvex_aiproject.h"

namespace orvex_aiexamples {

std::string kind_of_name(const orx::Json& name) {
  try {
    const std::string kind = orvex_aiproject::room_kind(name);
    if (kind.empty()) return "";
    return orvex_aiproject::one_of(kind, orvex_aiproject::EXTERIOR_KINDS) ? "exterior" : "interior";
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace orvex_aiexamples
