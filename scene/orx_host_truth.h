// MAXScript truth of a host value, as the scene services test flags the host answers: none and
// false are false, numbers by value, texts and arrays by emptiness, every object true.
#pragma once

#include "foundation/orvex_runtime.h"

namespace orx {

inline bool host_truth(const orvex_runtime::HostValue& v) {
  using K = orvex_runtime::HostValue::Kind;
  switch (v.kind()) {
    case K::None: return false;
    case K::Bool: return v.as_bool();
    case K::Int: return v.as_int() != 0;
    case K::Double: return v.as_number() != 0.0;
    case K::String: return !v.as_string().empty();
    case K::Array: return !v.as_array().empty();
    default: return true;
  }
}

}  // namespace orx
