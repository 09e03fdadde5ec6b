#include "standin/script_post.h"

#include "standin/classes.h"
#include "standin/standin.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace standin {

namespace {

constexpr const char* FP = "CoronaRenderer.CoronaFp";

void need_plugin(Scene& s, Family f, const std::string& text) {
  if (s.available(f)) return;
  const char* global = f == Family::Corona ? "CoronaRenderer" : "vfbControl";
  throw HostError(std::string("-- Type error: Call needs function or class, got: undefined (") + global + " in " +
                  text + ")");
}

bool refused(const HostValue& v) { return (v.is_bool() && !v.as_bool()) || (v.is_int() && v.as_int() != 0); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError("-- Runtime error: cannot open file: " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw HostError("-- Runtime error: cannot create file: " + path);
  out << text;
}

}  // namespace

PostScriptState& post_scripts(Host& host) { return *host.post_scripts; }

void attach_post_scripts(Host& host) {
  host.post_scripts = std::make_shared<PostScriptState>();
  std::weak_ptr<PostScriptState> weak_state = host.post_scripts;
  std::weak_ptr<Scene> weak_scene = host.scene_ptr();
  ScriptDispatcher& scripts = host.scripts();
  const std::string label = "post presets";

  scripts.on_text(std::string(FP) + ".numLightMixChannels()", [weak_scene, weak_state](const ScriptCall& c) -> HostValue {
    auto s = lock_session(weak_scene);
    need_plugin(*s, Family::Corona, c.text);
    const auto& answer = lock_session(weak_state)->channels_answer;
    return answer ? *answer : HostValue(s->content().corona.lightmix_channels);
  }, label);

  auto fp = std::make_shared<MemberObject>("<Interface:CoronaFp>");
  scripts.on_text(FP, [weak_scene, fp](const ScriptCall& c) -> HostValue {
    need_plugin(*lock_session(weak_scene), Family::Corona, c.text);
    return HostValue(fp);
  }, label);

  // save/load, post or LightMix (channel argument 0), into or from a verbatim path literal.
  scripts.on_regex(R"re(^CoronaRenderer\.CoronaFp\.(save|load)(PostSettings|LightMixSettings 0) @"([^"]*)"$)re",
                   [weak_scene, weak_state](const ScriptCall& c) -> HostValue {
    auto s = lock_session(weak_scene);
    auto st = lock_session(weak_state);
    need_plugin(*s, Family::Corona, c.text);
    CoronaState& corona = s->content().corona;
    std::string& settings = c.match[2] == "PostSettings" ? corona.post_settings : corona.lightmix_settings;
    const std::string path = c.match[3];
    if (c.match[1] == "save") {
      if (st->save_writes) write_file(path, settings);
      return true;
    }
    if (corona.refuse_load) return false;
    if (refused(st->load_answer)) return st->load_answer;
    settings = read_file(path);
    return st->load_answer;
  }, label);

  auto mgr = std::make_shared<MemberObject>("<MixinInterface:layerManager>");
  mgr->function("saveLayersToJSON", [weak_scene](const HostArgs&) -> HostValue {
       return lock_session(weak_scene)->content().vray.layers_json;
     })
      .function("loadLayersFromJSON", [weak_scene](const HostArgs& a) -> HostValue {
        auto s = lock_session(weak_scene);
        const HostValue text = arg(a, 0);
        if (!text.is_string()) need("loadLayersFromJSON", "a string", text);
        if (s->content().vray.refuse_load) return false;
        s->content().vray.layers_json = text.as_string();
        return true;
      });
  scripts.on_text("(vfbControl #getlayermgr)[1]", [weak_scene, mgr](const ScriptCall& c) -> HostValue {
    need_plugin(*lock_session(weak_scene), Family::VRay, c.text);
    return HostValue(mgr);
  }, label);
}

}  // namespace standin
