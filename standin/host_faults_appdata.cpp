#include "standin/host_faults_appdata.h"

#include "standin/runtime.h"
#include "standin/standin.h"

#include <memory>

namespace standin {

void fail_next_set_app_data(Host& host) {
  const HostValue real = host.runtime().get("setAppData");
  auto armed = std::make_shared<bool>(true);
  host.runtime().define_function("setAppData", [real, armed](const HostArgs& a) -> HostValue {
    if (*armed) {
      *armed = false;
      throw HostError("-- Runtime error: setAppData refused");
    }
    return real(a);
  });
}

}  // namespace standin
