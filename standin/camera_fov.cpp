// The host's lens conversion `cameraFOV`: `FOVtoMM(fov)` and `MMtoFOV(mm)` between a
// horizontal field of view in degrees and a focal length in millimetres, on a film
// `FOV_FILM_MM` (36 mm) wide. The host's film constant differs from the plug-in's own
// host-less formula (43.27 mm), so the two answers need not agree.
//
// `Scene::host.fov_conversion_fails` makes both calls raise, as a host whose conversion
// interface is broken does, so that the plug-in's fallback runs with the host present.
#include "standin/runtime.h"
#include "standin/runtime_args.h"

namespace standin {

namespace {

HostValue convert(Scene& s, const HostArgs& a, std::string_view fn, double (*f)(double)) {
  if (s.host.fov_conversion_fails) throw HostError("-- Runtime error: cameraFOV." + std::string(fn) + " failed");
  return f(to_number(arg(a, 0)));
}

}  // namespace

void attach_camera_fov(SimRuntime& rt) {
  const W w = rt.scene_ptr();
  auto fov = std::make_shared<MemberObject>("cameraFOV");
  fov->function("FOVtoMM", sfn(w, [](Scene& s, const HostArgs& a) { return convert(s, a, "FOVtoMM", &fov_to_mm); }))
      .function("MMtoFOV", sfn(w, [](Scene& s, const HostArgs& a) { return convert(s, a, "MMtoFOV", &mm_to_fov); }));
  rt.define("cameraFOV", [fov] { return HostValue(fov); });
}

}  // namespace standin
