// A small host for the foundation tests: globals by name, camera nodes with application data,
// `getAppData`/`setAppData`, switches that make reads or writes fail, and a record of writes.
#pragma once

#include "foundation/orvex_runtime.h"
#include "core/orx_loader.h"

#include <map>
#include <memory>
#include <string>

namespace orx_test {

using namespace orvex_runtime;

class FakeNode : public HostNode {
 public:
  FakeNode(std::int64_t handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  std::int64_t handle() const override { return handle_; }
  HostValue get(std::string_view prop) override {
    if (prop == "name") return name_;
    throw MissingAttribute("-- Unknown property: \"" + std::string(prop) + "\"");
  }
  bool has(std::string_view prop) override { return prop == "name"; }
  void set(std::string_view prop, HostValue value) override {
    if (prop != "name") throw MissingAttribute("-- Unknown property: \"" + std::string(prop) + "\"");
    name_ = value.as_string();
  }
  std::string text() const override { return "$" + name_; }

  std::map<std::int64_t, std::string> app_data;  // slot id -> text

 private:
  std::int64_t handle_;
  std::string name_;
};

class FakeRuntime : public HostRuntime {
 public:
  FakeRuntime() {
    globals["getAppData"] = HostFunction([this](const HostArgs& a) -> HostValue {
      ++reads;
      if (fail_reads) throw HostError("-- Runtime error: getAppData refused");
      auto node = std::dynamic_pointer_cast<FakeNode>(a.positional.at(0).as_node());
      auto it = node->app_data.find(a.positional.at(1).as_int());
      if (it == node->app_data.end()) return read_override;
      return it->second;
    });
    globals["setAppData"] = HostFunction([this](const HostArgs& a) -> HostValue {
      ++writes;
      if (fail_writes) throw HostError("-- Runtime error: setAppData refused");
      auto node = std::dynamic_pointer_cast<FakeNode>(a.positional.at(0).as_node());
      node->app_data[a.positional.at(1).as_int()] = a.positional.at(2).as_string();
      return true;
    });
  }

  HostValue get(std::string_view name) override {
    auto it = globals.find(name);
    if (it == globals.end())
      throw HostError("-- Unknown property: \"" + std::string(name) + "\" in <RuntimeObject>");
    return it->second;
  }
  void set(std::string_view name, HostValue value) override { globals[std::string(name)] = std::move(value); }

  std::map<std::string, HostValue, std::less<>> globals;
  bool fail_reads = false, fail_writes = false;
  HostValue read_override;  // what getAppData gives for an empty slot (none by default)
  int reads = 0, writes = 0;
};

// Registers `runtime` as the host (or nothing, for host-less runs) and loads the modules anew.
inline void start_host(std::shared_ptr<HostRuntime> runtime) {
  host::loaded_modules().clear();
  if (runtime) host::install(interface_of(std::move(runtime)));
  orx::loader::reset_for_tests();
}

inline void stop_host() {
  host::loaded_modules().clear();
  orx::loader::reset_for_tests();
}

}  // namespace orx_test
