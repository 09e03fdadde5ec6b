// Subjects for the planner benchmark and demo: the demo room's furniture, scene A's sculpture
// and scene B's building, each with its world meshes, its handles and its box; and the
// stand-in rasteriser's camera for a planned shot, with an object-ID render of it.
#pragma once

#include "revirazo/orvex_revirazo.h"
#include "standin/raster.h"
#include "standin/rays.h"

#include <QImage>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orx_bench {

struct PlanSubject {
  std::string name;
  std::string mode;                                    // the planner's requested mode
  const std::vector<standin::RayMeshInput>* meshes = nullptr;
  std::vector<std::int64_t> handles;                   // the subject's nodes
  orvex_revirazo::Vector bmin, bmax;
};

// The demo room, opened once from `path` before the other demo calls.
void open_demo(const std::string& path);
#ifdef ORX_SOURCE_DIR
inline void open_demo() { open_demo(std::string(ORX_SOURCE_DIR) + "/app/scenes/demo_room.json"); }
#endif
const std::vector<standin::RayMeshInput>& demo_meshes();
standin::RasterScene demo_drawables();
// A subject of the demo room: every mesh node under the group node `group` ("Sofa",
// "CoffeeTable", "Bookshelf").
PlanSubject demo_subject(const std::string& group);
// Scene A's subject (interior) and scene B's building ("auto"), generated once.
PlanSubject scene_a_subject();
PlanSubject scene_b_subject();

// The rasteriser's camera of a planned shot (camera_frame, with its lens shift).
standin::RasterCamera raster_camera(const orvex_revirazo::PlannedShot& shot);
QSize frame_size(const orvex_revirazo::PlannedShot& shot, int width);

// Pixels per object in an object-ID render of `meshes` (0: background).
std::map<std::int64_t, long long> object_pixels(const std::vector<standin::RayMeshInput>& meshes,
                                                const orvex_revirazo::PlannedShot& shot, int width);

}  // namespace orx_bench
