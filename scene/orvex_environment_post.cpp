#include "scene/orvex_environment_p.h"

namespace orvex_environment {

// The post override does not exist yet: nothing to apply, nothing to put back.
orx::Json post_apply(std::int64_t, const std::string&) {
  return {{"status", "skipped"}, {"applied", false}, {"warnings", orx::Json::array()}, {"errors", orx::Json::array()}};
}

void post_restore(const std::string&) {}

}  // namespace orvex_environment
