#include "foundation/orvex_runtime.h"
#include "foundation/tests/fake_host.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_runtime;
using orx_test::FakeRuntime;

// An interface whose runtime can be swapped or removed behind its back.
struct SwitchableInterface : HostInterface {
  std::shared_ptr<HostRuntime> current;
  std::shared_ptr<HostRuntime> runtime() override { return current; }
};

std::shared_ptr<FakeRuntime> runtime_answering(std::int64_t answer) {
  auto r = std::make_shared<FakeRuntime>();
  r->globals["answer"] = answer;
  return r;
}

class Runtime : public ::testing::Test {
 protected:
  void TearDown() override { orx_test::stop_host(); }
};

void expect_unavailable(const std::function<void()>& use) {
  try {
    use();
    ADD_FAILURE() << "no error";
  } catch (const RuntimeUnavailable& e) {
    EXPECT_STREQ(e.what(), "pymxs runtime is unavailable");
    EXPECT_STREQ(e.type_name(), "RuntimeError");
  }
}

TEST_F(Runtime, AbsentAtLoadGivesFalseAndEveryUseRaisesTheUnavailableError) {
  orx_test::start_host(nullptr);
  EXPECT_FALSE(HAS_MAX());
  EXPECT_FALSE(static_cast<bool>(rt));
  expect_unavailable([] { rt.get("answer"); });
  expect_unavailable([] { rt.set("answer", 1); });
  expect_unavailable([] { rt.call("getAppData", 1, 2); });
  expect_unavailable([] { rt.execute("1 + 1"); });
}

TEST_F(Runtime, RegisteredAfterLoadIsReachedWhileTheFlagKeepsItsLoadTimeAnswer) {
  orx_test::start_host(nullptr);
  EXPECT_FALSE(HAS_MAX());  // loads the module without a host
  host::install(interface_of(runtime_answering(42)));
  EXPECT_EQ(rt.get("answer"), HostValue(42));
  EXPECT_FALSE(HAS_MAX());
  EXPECT_FALSE(static_cast<bool>(rt));
}

TEST_F(Runtime, AReplacedInterfaceIsUsedFromTheNextReadAndTheOldOneIsNotHeld) {
  orx_test::start_host(runtime_answering(1));
  EXPECT_TRUE(HAS_MAX());
  EXPECT_EQ(rt.get("answer"), HostValue(1));

  auto second = runtime_answering(2);
  std::weak_ptr<FakeRuntime> second_alive = second;
  host::install(interface_of(std::move(second)));
  EXPECT_EQ(rt.get("answer"), HostValue(2));
  host::install(interface_of(runtime_answering(3)));
  EXPECT_EQ(rt.get("answer"), HostValue(3));
  EXPECT_TRUE(second_alive.expired()) << "the proxy keeps no runtime object between uses";

  // A runtime swapped inside the same interface is looked up anew too.
  auto iface = std::make_shared<SwitchableInterface>();
  iface->current = runtime_answering(4);
  host::install(iface);
  EXPECT_EQ(rt.get("answer"), HostValue(4));
  iface->current = runtime_answering(5);
  EXPECT_EQ(rt.get("answer"), HostValue(5));
  iface->current = nullptr;
  expect_unavailable([] { rt.get("answer"); });
}

TEST_F(Runtime, AnEmptyEntryRaisesEvenWithALoadTimeReferenceWhileNoEntryFallsBackToIt) {
  orx_test::start_host(runtime_answering(7));
  ASSERT_TRUE(HAS_MAX());

  host::loaded_modules().set(HOST_INTERFACE_NAME, nullptr);
  expect_unavailable([] { rt.get("answer"); });
  expect_unavailable([] { rt.set("answer", 8); });
  EXPECT_TRUE(static_cast<bool>(rt)) << "the truth test never looks for the host";

  host::uninstall();
  EXPECT_EQ(rt.get("answer"), HostValue(7)) << "no entry: the interface loaded with the module";
}

TEST_F(Runtime, WritesGoToTheHostSoLaterReadsAreTheHostsAndUnknownNamesRaiseTheHostsError) {
  auto host_rt = runtime_answering(0);
  orx_test::start_host(host_rt);

  rt.set("orxGlobal", 5);
  EXPECT_EQ(host_rt->globals.at("orxGlobal"), HostValue(5));
  host_rt->globals["orxGlobal"] = "changed by the host";
  EXPECT_EQ(rt.get("orxGlobal"), HostValue("changed by the host"));

  try {
    rt.get("noSuchGlobal");
    ADD_FAILURE() << "no error";
  } catch (const HostError& e) {
    EXPECT_STREQ(e.what(), "-- Unknown property: \"noSuchGlobal\" in <RuntimeObject>");
  }
}

TEST_F(Runtime, TheTableEntryIsImportedAtLoadOnlyWhenPresentAndNotEmpty) {
  host::loaded_modules().clear();
  EXPECT_THROW(host::import_interface(HOST_INTERFACE_NAME), host::InterfaceMissing);
  host::loaded_modules().set(HOST_INTERFACE_NAME, nullptr);
  EXPECT_THROW(host::import_interface(HOST_INTERFACE_NAME), host::InterfaceMissing);
  orx::loader::reset_for_tests();
  EXPECT_FALSE(HAS_MAX()) << "an empty entry at load is a missing interface";
}

TEST(HostValues, CallsCarryPositionalKeywordAndByReferenceArgumentsInOrder) {
  HostArgs seen;
  HostValue render = [&seen](const HostArgs& a) -> HostValue {
    seen = a;
    return HostArray{true, false};  // the result, then the by-reference slot's final value
  };
  HostValue out = render.call("C:/out.png", kw("vfb", false), 3, byref("cancelled", false));
  ASSERT_EQ(seen.positional.size(), 2u);
  EXPECT_EQ(seen.positional[0], HostValue("C:/out.png"));
  EXPECT_EQ(seen.positional[1], HostValue(3));
  ASSERT_EQ(seen.named.size(), 2u);
  EXPECT_EQ(seen.named[0].name, "vfb");
  EXPECT_FALSE(seen.named[0].by_ref);
  EXPECT_TRUE(seen.named[1].by_ref);
  EXPECT_TRUE(seen.has_by_ref());
  ASSERT_NE(seen.find("cancelled"), nullptr);
  EXPECT_EQ(seen.find("Cancelled"), nullptr) << "case-insensitive keywords are the host's job";
  EXPECT_EQ(out.as_array().at(1), HostValue(false));

  EXPECT_THROW(HostValue(5).call(), orx::TypeError);
  EXPECT_THROW(HostValue("x").get("name"), MissingAttribute);
  EXPECT_FALSE(HostValue().has("name"));
}

TEST(HostValues, EqualityAndTextForms) {
  auto cam = std::make_shared<orx_test::FakeNode>(1001, "Cam_01");
  auto same_cam = std::make_shared<orx_test::FakeNode>(1001, "renamed");
  struct Case {
    HostValue a, b;
    bool equal;
  } cases[] = {
      {HostValue(), nullptr, true},
      {1, 1.0, true},
      {true, 1, false},
      {"a", HostName{"a"}, false},
      {HostName{"View_Camera"}, HostName{"view_camera"}, true},
      {cam, same_cam, true},
      {HostArray{1, "x"}, HostArray{1, "x"}, true},
      {HostArray{1}, HostArray{1, 2}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.a.text() << " vs " << c.b.text();

  EXPECT_EQ(HostValue().text(), "None");
  EXPECT_EQ(HostValue(true).text(), "True");
  EXPECT_EQ(HostValue(2.5).text(), "2.5");
  EXPECT_EQ(HostValue(HostArray{1, "a\"b", HostName{"n"}}).text(), "#(1, \"a\\\"b\", n)");
  EXPECT_EQ(HostValue(cam).text(), "$Cam_01");
  EXPECT_TRUE(HostValue(cam).is_node());
  EXPECT_EQ(HostValue(cam).get("name"), HostValue("Cam_01"));
  EXPECT_TRUE(HostValue(std::shared_ptr<orx_test::FakeNode>()).is_none());
}

}  // namespace
