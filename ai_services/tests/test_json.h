// Records written the short way in tests: obj({{"key", value}, ...}) keeps the member order.
#pragma once

#include "core/orx_json.h"

#include <initializer_list>
#include <utility>

namespace orx_test {

inline orx::Json obj(std::initializer_list<std::pair<const char*, orx::Json>> members) {
  orx::Json o = orx::Json::object();
  for (const auto& [k, v] : members) o[k] = v;
  return o;
}

}  // namespace orx_test
