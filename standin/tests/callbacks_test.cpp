// Callbacks by id, the order of the host's events, and what handlers see while they run.
#include "standin/tests/fixture.h"

#include <functional>

namespace standin_test {
namespace {

class Callbacks : public StandinTest {
 public:
  HostValue add(const std::string& event, HostValue handler, const std::string& id, bool persistent = false) {
    return rt.get("callbacks").get("addScript").call(HostName{event}, std::move(handler), kw("id", HostName{id}),
                                                      kw("persistent", persistent));
  }
  void remove(const std::string& id) { rt.get("callbacks").get("removeScripts").call(kw("id", HostName{id})); }
  HostFunction counter(int& n) {
    return [&n](const HostArgs&) -> HostValue {
      ++n;
      return {};
    };
  }
};

TEST_F(Callbacks, IdSemantics) {
  struct Case {
    const char* what;
    std::function<void(Callbacks&, int&)> setup;
    std::function<void(Scene&)> action;
    int expected_runs;
  };
  const std::vector<Case> cases = {
      {"added once, fired once",
       [](Callbacks& t, int& n) { t.add("filePostSave", t.counter(n), "A"); },
       [&](Scene& s) { s.save(path("x.json")); }, 1},
      {"added twice under one id runs twice",
       [](Callbacks& t, int& n) {
         t.add("filePostSave", t.counter(n), "A");
         t.add("filePostSave", t.counter(n), "A");
       },
       [&](Scene& s) { s.save(path("x.json")); }, 2},
      {"added twice, removed by id, leaves nothing",
       [](Callbacks& t, int& n) {
         t.add("filePostSave", t.counter(n), "A");
         t.add("filePostSave", t.counter(n), "A");
         t.remove("A");
       },
       [&](Scene& s) { s.save(path("x.json")); }, 0},
      {"removing another id keeps it",
       [](Callbacks& t, int& n) {
         t.add("filePostSave", t.counter(n), "A");
         t.remove("B");
       },
       [&](Scene& s) { s.save(path("x.json")); }, 1},
      {"remove then add (the plug-in's install) never doubles",
       [](Callbacks& t, int& n) {
         for (int i = 0; i < 3; ++i) {
           t.remove("A");
           t.add("sceneUndo", t.counter(n), "A");
         }
       },
       [](Scene& s) {
         s.user_edit("Move", [&] { s.set_transform(*s.create_node("Box"), standin::Matrix3::translation({1, 0, 0})); });
         s.undo();
       },
       1},
      {"ids match without regard to case",
       [](Callbacks& t, int& n) {
         t.add("filePostSave", t.counter(n), "VLM_Orvex_BatchGuard");
         t.remove("vlm_orvex_batchguard");
       },
       [&](Scene& s) { s.save(path("x.json")); }, 0},
      {"non-persistent callbacks survive open and reset",
       [](Callbacks& t, int& n) { t.add("systemPostReset", t.counter(n), "A", false); },
       [&](Scene& s) {
         s.save(path("x.json"));
         s.open(path("x.json"));
         s.new_scene();
         s.reset();
         s.reset();
       },
       2},
      {"persistent callbacks go with the scene",
       [](Callbacks& t, int& n) { t.add("systemPreReset", t.counter(n), "A", true); },
       [](Scene& s) {
         s.reset();
         s.reset();
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim = standin::install_fresh();
    int runs = 0;
    c.setup(*this, runs);
    c.action(scene());
    EXPECT_EQ(runs, c.expected_runs);
  }
}

TEST_F(Callbacks, HandlersRunInRegistrationOrderAndOneFailureStopsNothing) {
  std::vector<std::string> order;
  add("filePreSave", HostFunction([&](const HostArgs& a) -> HostValue {
        order.push_back("first:" + std::to_string(a.positional.size()));
        return {};
      }), "A");
  add("filePreSave", HostFunction([&](const HostArgs&) -> HostValue { throw HostError("broken handler"); }), "B");
  add("filePreSave", HostFunction([&](const HostArgs&) -> HostValue {
        order.push_back("third");
        return {};
      }), "C");
  scene().save(path("x.json"));
  EXPECT_EQ(order, (std::vector<std::string>{"first:0", "third"})) << "handlers are called without arguments";
  ASSERT_EQ(scene().callback_errors.size(), 1u);
  EXPECT_NE(scene().callback_errors[0].find("broken handler"), std::string::npos);
  EXPECT_EQ(rt.get("maxFileName"), HostValue("x.json")) << "the save went on";
}

TEST_F(Callbacks, AHandlerRemovedByAnEarlierOneDoesNotRun) {
  int second = 0;
  add("systemPostNew", HostFunction([this](const HostArgs&) -> HostValue {
        remove("B");
        return {};
      }), "A");
  add("systemPostNew", counter(second), "B");
  scene().new_scene();
  EXPECT_EQ(second, 0);
}

TEST_F(Callbacks, EventSequencesOfTheHostsOperations) {
  const std::vector<std::string> all = {"filePreSave", "filePostSave", "filePreOpen", "filePostOpen",
                                        "filePostOpenProcessFinalized", "systemPreNew", "systemPostNew",
                                        "systemPreReset", "systemPostReset", "preRender", "preRenderFrame",
                                        "postRenderFrame", "postRender", "sceneUndo", "sceneRedo",
                                        "preSystemShutdown"};
  listen(all);
  auto cam = scene().create_node("Physical", "Cam");
  struct Case {
    const char* what;
    std::function<void()> action;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"save", [&] { scene().save(path("e.json")); }, {"filePreSave", "filePostSave"}},
      {"open", [&] { scene().open(path("e.json")); }, {"filePreOpen", "filePostOpen", "filePostOpenProcessFinalized"}},
      {"new", [&] { scene().new_scene(); }, {"systemPreNew", "systemPostNew"}},
      {"reset", [&] { scene().reset(); }, {"systemPreReset", "systemPostReset"}},
      {"user render", [&] { sim->user_render(); }, {"preRender", "preRenderFrame", "postRenderFrame", "postRender"}},
      {"render()", [&] { rt.call("render", kw("outputFile", path("r.png")), kw("vfb", false)); },
       {"preRender", "preRenderFrame", "postRenderFrame", "postRender"}},
      {"quick render", [&] { rt.execute("max quick render"); }, {"preRender", "preRenderFrame", "postRenderFrame", "postRender"}},
      {"undo and redo",
       [&] {
         scene().user_edit("Add", [&] { scene().create_node("Box"); });
         scene().undo();
         scene().redo();
       },
       {"sceneUndo", "sceneRedo"}},
      {"shutdown", [&] { scene().shutdown(); }, {"preSystemShutdown"}},
  };
  (void)cam;
  for (const auto& c : cases) {
    events.clear();
    c.action();
    EXPECT_EQ(events, c.expected) << c.what;
  }
}

TEST_F(Callbacks, NotificationParamDuringSaveAndRender) {
  HostValue saved, pre, frame;
  auto param_into = [](HostValue& slot) {
    return HostFunction([&slot](const HostArgs&) -> HostValue {
      slot = rt.get("callbacks").get("notificationParam").call();
      return {};
    });
  };
  add("filePreSave", param_into(saved), "P");
  add("preRender", param_into(pre), "P");
  add("preRenderFrame", param_into(frame), "P");
  auto cam = scene().create_node("Physical", "Cam", standin::Matrix3::translation({1, 2, 3}));
  scene().save(path("n.json"));
  EXPECT_EQ(saved, HostValue(path("n.json")));

  rt.call("render", kw("camera", node_value(cam)), kw("vfb", false));
  ASSERT_TRUE(pre.is_array());
  ASSERT_EQ(pre.as_array().size(), 1u);
  EXPECT_EQ(pre.as_array()[0], node_value(cam));
  EXPECT_TRUE(rt.call("superClassOf", pre.as_array()[0]) == rt.get("camera"));
  ASSERT_TRUE(frame.is_array());
  const HostValue tm = frame.as_array()[0];
  EXPECT_TRUE(rt.call("classOf", tm) == rt.get("Matrix3"));
  EXPECT_EQ(standin::to_matrix3(tm), cam->transform) << "the frame's view is the camera's transform";
  EXPECT_TRUE(rt.get("callbacks").get("notificationParam").call().is_none()) << "no event, no parameter";
}


TEST_F(Callbacks, NodeEditsFireNodeEventsAndGeneralCallbacks) {
  std::vector<std::string> seen;
  HostFunction record = [&](const HostArgs& a) -> HostValue {
    seen.push_back(a.positional.at(0).as_name().text + " x" + std::to_string(a.positional.at(1).as_array().size()));
    return {};
  };
  HostValue watch = rt.call("NodeEventCallback", kw("added", record), kw("deleted", record), kw("hideChanged", record),
                            kw("layerChanged", record), kw("controllerOtherEvent", record), kw("nameChanged", record),
                            kw("geometryChanged", record));
  HostValue hidden;
  add("nodeHide", HostFunction([&](const HostArgs&) -> HostValue {
        hidden = rt.get("callbacks").get("notificationParam").call();
        return {};
      }), "G");

  auto parent = scene().create_node("Dummy", "Head");
  auto box = scene().create_node("Box", "Box");
  scene().set_parent(*box, parent.get());
  seen.clear();
  scene().user_edit("Hide", [&] { scene().set_hidden(*box, true); });
  scene().user_edit("Move", [&] { scene().set_transform(*parent, standin::Matrix3::translation({0, 0, 5})); });
  scene().user_edit("Layer", [&] { scene().set_layer(*box, scene().new_layer("L")); });
  scene().user_edit("Rename", [&] { node_value(box).set("name", "Crate"); });
  scene().user_edit("Resize", [&] { node_value(box).set("height", 5.0); });
  scene().user_edit("Delete", [&] { scene().delete_node(box); });
  EXPECT_EQ(seen, (std::vector<std::string>{"hideChanged x1", "controllerOtherEvent x2", "layerChanged x1",
                                            "nameChanged x1", "geometryChanged x1", "deleted x1"}));
  EXPECT_EQ(box->transform.position(), (standin::Vec3{0, 0, 5})) << "children follow their parent";
  EXPECT_EQ(hidden, node_value(box));
  EXPECT_EQ(scene().undo_steps().size(), 6u) << "each user edit is one undo step";

  watch.set("enabled", false);
  seen.clear();
  scene().create_node("Box");
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace standin_test
