// Writes the demo scene of the stand-in host (app/scenes/demo_room.json): a furnished living
// room with dining corner, windows, shelves, plants and lamps, a garden outside, twelve cameras
// covering every camera class (wide interior shots, details, exteriors), several layers, lights
// on and off, and the camera manager's data on the cameras: output sizes, coloured groups,
// notes, guides, batch marks (some off), one camera without a record and one whose record is
// damaged.
//
//   orvex_demo_room_gen OUT.json            writes the scene
//   orvex_demo_room_gen --check FILE.json   exits 1 when FILE.json is not what it would write
//
// Built from the host's primitive objects through the stand-in's own scene model and saved with
// its scene-file writer, so the file is in the format the stand-in opens. Units: millimetres.
#include "core/orx_json.h"
#include "foundation/orvex_appdata.h"
#include "scene/orvex_camera.h"
#include "scene/orvex_visibility.h"
#include "standin/raster.h"
#include "standin/scene.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using standin::Color;
using standin::HostValue;
using standin::Matrix3;
using standin::Node;
using standin::Scene;
using standin::Vec3;
using NodePtr = std::shared_ptr<Node>;

class Builder {
 public:
  explicit Builder(Scene& s) : s_(s) {}

  void on_layer(const std::string& name) {
    layer_ = s_.layer_by_name(name);
    if (!layer_) layer_ = s_.new_layer(name);
  }

  // A Box standing on `base` (the centre of its bottom face), optionally turned about Z.
  NodePtr box(const std::string& name, Vec3 base, double width_x, double length_y, double height, Color c, double rot = 0) {
    auto n = make("Box", name, base, rot);
    s_.set_prop(*n, "width", width_x);
    s_.set_prop(*n, "length", length_y);
    s_.set_prop(*n, "height", height);
    s_.set_wirecolor(*n, c);
    return n;
  }
  NodePtr cylinder(const std::string& name, Vec3 base, double radius, double height, Color c, int sides = 20) {
    auto n = make("Cylinder", name, base, 0);
    s_.set_prop(*n, "radius", radius);
    s_.set_prop(*n, "height", height);
    s_.set_prop(*n, "sides", static_cast<std::int64_t>(sides));
    s_.set_wirecolor(*n, c);
    return n;
  }
  NodePtr sphere(const std::string& name, Vec3 centre, double radius, Color c, int segs = 16) {
    auto n = make("Sphere", name, centre, 0);
    s_.set_prop(*n, "radius", radius);
    s_.set_prop(*n, "segs", static_cast<std::int64_t>(segs));
    s_.set_wirecolor(*n, c);
    return n;
  }
  NodePtr plane(const std::string& name, Vec3 centre, double width_x, double length_y, Color c) {
    auto n = make("Plane", name, centre, 0);
    s_.set_prop(*n, "width", width_x);
    s_.set_prop(*n, "length", length_y);
    s_.set_prop(*n, "lengthsegs", std::int64_t{1});
    s_.set_prop(*n, "widthsegs", std::int64_t{1});
    s_.set_wirecolor(*n, c);
    return n;
  }
  NodePtr light(const std::string& cls, const std::string& name, Vec3 at, bool on) {
    auto n = make(cls, name, at, 0);
    s_.set_prop(*n, n->props.has("on") ? "on" : "enabled", on);
    return n;
  }
  NodePtr camera(const std::string& cls, const std::string& name, Vec3 eye, Vec3 target) {
    auto n = make(cls, name, eye, 0);
    s_.set_transform(*n, Matrix3::look_at(eye, target));
    s_.set_wirecolor(*n, Color{87, 156, 225, 255});
    return n;
  }
  NodePtr group(const std::vector<NodePtr>& members, const std::string& name) {
    auto head = s_.group(members, name);
    s_.set_layer(*head, layer_);
    return head;
  }

  Scene& scene() { return s_; }

 private:
  NodePtr make(const std::string& cls, const std::string& name, Vec3 at, double rot) {
    auto n = s_.create_node(cls, name, Matrix3::rotation_z(rot) * Matrix3::translation(at));
    if (layer_) s_.set_layer(*n, layer_);
    return n;
  }

  Scene& s_;
  std::shared_ptr<standin::Layer> layer_;
};

constexpr Color WALL{226, 222, 212, 255}, CEILING{242, 241, 236, 255}, FLOOR{156, 112, 72, 255};
constexpr Color GLASS{158, 196, 222, 255}, FRAME{52, 54, 60, 255}, DARK{42, 42, 46, 255};
constexpr Color WOOD{112, 78, 52, 255}, OAK{178, 140, 96, 255}, SOFA{74, 98, 132, 255}, CUSHION{96, 122, 156, 255};
constexpr Color MUSTARD{214, 164, 58, 255}, RUG{168, 64, 58, 255}, LEAF{64, 136, 66, 255}, LEAF2{92, 156, 74, 255};
constexpr Color POT{186, 104, 72, 255}, SHADE{244, 226, 180, 255}, METAL{70, 70, 74, 255}, WHITE{236, 236, 232, 255};
constexpr Color GRASS{98, 146, 82, 255}, STONE{168, 166, 156, 255}, TRUNK{96, 74, 52, 255}, CROWN{54, 112, 58, 255};
constexpr Color TEAL{48, 128, 132, 255}, PIPE{150, 150, 158, 255};

void walls(Builder& b) {
  b.on_layer("Walls");
  b.box("Floor", {0, 0, -200}, 6400, 5400, 200, FLOOR);
  b.box("Ceiling", {0, 0, 2800}, 6400, 5400, 200, CEILING);
  b.box("Wall_North", {0, 2600, 0}, 6400, 200, 2800, WALL);
  b.box("Wall_West", {-3100, 0, 0}, 200, 5000, 2800, WALL);
  b.box("Wall_East_A", {3100, -1150, 0}, 200, 2700, 2800, WALL);
  b.box("Wall_East_B", {3100, 2050, 0}, 200, 900, 2800, WALL);
  b.box("Wall_East_Over_Door", {3100, 1150, 2150}, 200, 900, 650, WALL);
  b.box("Door", {3180, 1150, 0}, 40, 880, 2150, WOOD);
  // The south wall around two windows (x -2200..-800 and 800..2200, z 900..2300).
  b.box("Wall_South_Low", {0, -2600, 0}, 6400, 200, 900, WALL);
  b.box("Wall_South_High", {0, -2600, 2300}, 6400, 200, 500, WALL);
  b.box("Wall_South_Pier_W", {-2700, -2600, 900}, 1000, 200, 1400, WALL);
  b.box("Wall_South_Pier_M", {0, -2600, 900}, 1600, 200, 1400, WALL);
  b.box("Wall_South_Pier_E", {2700, -2600, 900}, 1000, 200, 1400, WALL);
  for (int side : {-1, 1}) {
    const double x = side * 1500.0;
    const std::string tag = side < 0 ? "W" : "E";
    b.box("Window_Glass_" + tag, {x, -2600, 900}, 1400, 16, 1400, GLASS);
    b.box("Window_Mullion_" + tag, {x, -2600, 900}, 50, 90, 1400, FRAME);
    b.box("Window_Transom_" + tag, {x, -2600, 1850}, 1400, 90, 50, FRAME);
    b.box("Window_Sill_" + tag, {x, -2470, 860}, 1560, 300, 40, WHITE);
  }
  b.box("Skirting_North", {0, 2490, 0}, 6000, 20, 90, WHITE);
}

void living(Builder& b) {
  b.on_layer("Furniture");
  b.box("Rug", {-1300, 300, 0}, 3000, 2200, 12, RUG);
  // Sofa against the west wall, facing east.
  std::vector<NodePtr> sofa{
      b.box("Sofa_Base", {-2450, 300, 0}, 900, 2200, 420, SOFA),
      b.box("Sofa_Back", {-2800, 300, 420}, 200, 2200, 480, SOFA),
      b.box("Sofa_Arm_S", {-2450, -700, 0}, 900, 200, 640, SOFA),
      b.box("Sofa_Arm_N", {-2450, 1300, 0}, 900, 200, 640, SOFA),
      b.box("Sofa_Cushion_S", {-2360, -150, 420}, 660, 880, 130, CUSHION),
      b.box("Sofa_Cushion_N", {-2360, 750, 420}, 660, 880, 130, CUSHION),
      b.sphere("Sofa_Pillow_S", {-2620, -380, 720}, 170, MUSTARD, 14),
      b.sphere("Sofa_Pillow_N", {-2620, 980, 720}, 170, TEAL, 14),
  };
  b.group(sofa, "Sofa");
  std::vector<NodePtr> table{b.box("CoffeeTable_Top", {-1150, 300, 380}, 700, 1200, 40, OAK)};
  for (int i = 0; i < 4; ++i)
    table.push_back(b.cylinder("CoffeeTable_Leg_" + std::to_string(i + 1),
                               {-1150 + (i % 2 ? 290.0 : -290.0), 300 + (i / 2 ? 540.0 : -540.0), 0}, 22, 380, DARK, 10));
  table.push_back(b.cylinder("Vase", {-1200, 50, 420}, 70, 260, WHITE, 16));
  table.push_back(b.sphere("Vase_Flowers", {-1200, 50, 740}, 110, MUSTARD, 12));
  table.push_back(b.box("CoffeeTable_Book", {-1050, 550, 420}, 220, 300, 40, TEAL, 12));
  b.group(table, "CoffeeTable");
  // Media wall on the east side.
  b.box("TV_Cabinet", {2780, -900, 0}, 420, 2000, 480, WOOD);
  b.box("TV", {2960, -900, 980}, 50, 1400, 800, DARK);
  b.box("Painting", {-2988, 300, 1250}, 24, 1400, 900, TEAL);
  b.box("Painting_Frame_Top", {-2985, 300, 2150}, 30, 1440, 30, DARK);
  b.box("Painting_Frame_Bottom", {-2985, 300, 1220}, 30, 1440, 30, DARK);
}

void shelves(Builder& b) {
  b.on_layer("Furniture");
  std::vector<NodePtr> parts{
      b.box("Shelf_Side_W", {-1480, 2325, 0}, 40, 350, 2200, WOOD),
      b.box("Shelf_Side_E", {480, 2325, 0}, 40, 350, 2200, WOOD),
      b.box("Shelf_Back", {-500, 2465, 0}, 2000, 20, 2200, OAK),  // in front of the skirting
  };
  const double boards[] = {0, 430, 860, 1290, 1720, 2170};
  for (int i = 0; i < 6; ++i)
    parts.push_back(b.box("Shelf_Board_" + std::to_string(i + 1), {-500, 2325, boards[i]}, 1920, 330, 30, WOOD));
  // Books: a fixed pattern of widths, heights and colours per shelf.
  const Color book_colours[] = {{150, 40, 40, 255}, {40, 70, 130, 255}, {210, 190, 140, 255}, {60, 110, 70, 255},
                                {120, 60, 110, 255}, {220, 120, 50, 255}, {30, 30, 34, 255}};
  int k = 0;
  for (int shelf = 1; shelf <= 3; ++shelf) {
    double x = -1420;
    const double z = boards[shelf] + 30;
    while (x < (shelf == 2 ? -200 : 380)) {
      const double w = 30 + (k * 37 % 45), h = 220 + (k * 53 % 130);
      parts.push_back(b.box("Book_" + std::to_string(k + 1), {x + w / 2, 2330, z}, w, 240, h, book_colours[k % 7]));
      x += w + 4;
      ++k;
    }
  }
  parts.push_back(b.cylinder("Shelf_Pot", {200, 2300, boards[2] + 30}, 90, 150, POT, 14));
  parts.push_back(b.sphere("Shelf_Plant", {200, 2300, boards[2] + 280}, 150, LEAF2, 12));
  parts.push_back(b.sphere("Shelf_Globe", {-1000, 2300, boards[4] + 180}, 150, {70, 120, 170, 255}, 16));
  b.group(parts, "Bookshelf");
}

void dining(Builder& b) {
  b.on_layer("Furniture");
  std::vector<NodePtr> set{b.box("DiningTable_Top", {1500, -1350, 720}, 1600, 900, 50, OAK)};
  for (int i = 0; i < 4; ++i)
    set.push_back(b.box("DiningTable_Leg_" + std::to_string(i + 1),
                        {1500 + (i % 2 ? 720.0 : -720.0), -1350 + (i / 2 ? 370.0 : -370.0), 0}, 60, 60, 720, DARK));
  // Four chairs, two on each long side, turned to face the table.
  int n = 0;
  for (int side : {-1, 1})
    for (double x : {1100.0, 1900.0}) {
      const std::string tag = std::to_string(++n);
      const double y = -1350 + side * 620.0;
      set.push_back(b.box("Chair_Seat_" + tag, {x, y, 430}, 440, 440, 40, MUSTARD));
      set.push_back(b.box("Chair_Back_" + tag, {x, y + side * 200.0, 470}, 440, 40, 460, WOOD));
      for (int l = 0; l < 4; ++l)
        set.push_back(b.box("Chair_Leg_" + tag + "_" + std::to_string(l + 1),
                            {x + (l % 2 ? 190.0 : -190.0), y + (l / 2 ? 190.0 : -190.0), 0}, 30, 30, 430, DARK));
    }
  set.push_back(b.cylinder("Bowl", {1500, -1350, 770}, 160, 80, WHITE, 18));
  set.push_back(b.sphere("Fruit_1", {1450, -1330, 880}, 60, {220, 80, 40, 255}, 10));
  set.push_back(b.sphere("Fruit_2", {1560, -1380, 880}, 60, {230, 190, 60, 255}, 10));
  b.group(set, "DiningSet");
}

void plants(Builder& b) {
  b.on_layer("Plants");
  struct Spot {
    const char* name;
    double x, y, scale;
  };
  const Spot spots[] = {{"Plant_Corner_NE", 2650, 2150, 1.0}, {"Plant_Corner_SW", -2650, -2150, 1.15}, {"Plant_Door", 2500, 550, 0.7}};
  for (const Spot& p : spots) {
    const double k = p.scale;
    b.cylinder(std::string(p.name) + "_Pot", {p.x, p.y, 0}, 210 * k, 420 * k, POT, 18);
    b.sphere(std::string(p.name) + "_Leaves", {p.x, p.y, 820 * k}, 380 * k, LEAF, 14);
    b.sphere(std::string(p.name) + "_Leaves_Top", {p.x + 80 * k, p.y - 60 * k, 1180 * k}, 240 * k, LEAF2, 12);
  }
}

void lamps(Builder& b) {
  b.on_layer("Furniture");
  b.cylinder("FloorLamp_Base", {-2550, 1750, 0}, 180, 30, METAL, 18);
  b.cylinder("FloorLamp_Pole", {-2550, 1750, 30}, 16, 1450, METAL, 8);
  b.cylinder("FloorLamp_Shade", {-2550, 1750, 1420}, 230, 320, SHADE, 20);
  b.cylinder("Pendant_Cord", {1500, -1350, 2150}, 6, 650, DARK, 6);
  b.sphere("Pendant_Shade", {1500, -1350, 2050}, 230, SHADE, 18);
  b.cylinder("TableLamp_Base", {2780, -1650, 480}, 70, 260, WHITE, 14);
  b.cylinder("TableLamp_Shade", {2780, -1650, 740}, 150, 200, SHADE, 16);

  b.on_layer("Lighting");
  b.light("Omnilight", "Light_FloorLamp", {-2550, 1750, 1550}, true);
  b.light("CoronaLight", "Light_Pendant", {1500, -1350, 1950}, true);
  b.light("VRayLight", "Light_TableLamp", {2780, -1650, 850}, false);
  b.light("Omnilight", "Light_Sconce", {-2900, -1500, 2000}, false);
  b.light("CoronaSun", "Sun", {-30000, -40000, 45000}, true);
}

void site(Builder& b) {
  b.on_layer("Trees_exterior");
  b.plane("Ground", {0, 0, -25}, 60000, 60000, GRASS);
  b.box("Terrace", {0, -4300, -25}, 6400, 3000, 25, STONE);
  b.box("Path", {4800, 1150, -25}, 3200, 1200, 25, STONE);
  struct Tree {
    double x, y, h, r;
  };
  const Tree trees[] = {{-9000, -4000, 2600, 1700}, {7000, -9500, 3000, 2000}, {-10000, 4000, 2400, 1500},
                        {9000, 6000, 2800, 1900}, {-3000, 9000, 3200, 2100}};
  int i = 0;
  for (const Tree& t : trees) {
    const std::string tag = std::to_string(++i);
    b.cylinder("Tree_Trunk_" + tag, {t.x, t.y, -25}, 160, t.h, TRUNK, 12);
    b.sphere("Tree_Crown_" + tag, {t.x, t.y, t.h + t.r * 0.7}, t.r, CROWN, 14);
  }
  b.box("Hedge_W", {-5000, -3000, -25}, 600, 5000, 1100, CROWN);
  b.box("Hedge_E", {5200, -3800, -25}, 600, 3600, 1100, CROWN);

  // Services above the ceiling line, on a layer that is switched off.
  b.on_layer("MEP_pipes");
  b.box("Duct_Main", {0, 1800, 2550}, 5600, 300, 200, PIPE);
  b.cylinder("Pipe_Drain", {-2900, 2400, 0}, 50, 2800, PIPE, 10);
  b.scene().set_layer_on(*b.scene().layer_by_name("MEP_pipes"), false);
}

// The shots: twelve cameras covering every camera class (Physical, V-Ray, Corona, standard
// target and free cameras): wide interior views, details and exteriors. The lens is given as a
// horizontal field of view and set the way each class takes it.
struct Shot {
  const char* cls;
  const char* name;
  Vec3 eye, target;
  double fov;  // horizontal, degrees
};

constexpr Shot SHOTS[] = {
    // Wide interior views.
    {"Physical", "CAM_Living_Wide", {2700, -350, 1450}, {-2600, 750, 950}, 90.0},
    {"CoronaCam", "CAM_Living_Sofa", {2450, 1350, 1400}, {-1900, -1300, 800}, 78.0},
    {"VRayPhysicalCamera", "CAM_Dining", {-900, 1900, 1450}, {1500, -1350, 750}, 73.7},
    {"VRayPhysicalCamera", "CAM_Entrance", {2950, 1150, 1600}, {-3000, 200, 950}, 84.0},
    {"Freecamera", "CAM_Window_View", {0, 1700, 1350}, {0, -2600, 1450}, 62.0},
    {"Targetcamera", "CAM_Corner_NW", {-2700, 2200, 1550}, {1800, -1600, 900}, 70.0},
    // Details.
    {"Physical", "CAM_Detail_Shelf", {-350, 700, 1250}, {-500, 2325, 1050}, 39.6},
    {"Targetcamera", "CAM_Detail_Plant", {1300, 700, 1500}, {2650, 2150, 700}, 50.0},
    {"CoronaCam", "CAM_Detail_CoffeeTable", {-600, -300, 900}, {-1150, 300, 420}, 55.0},
    {"Freecamera", "CAM_Detail_Books", {-700, 1200, 900}, {-800, 2330, 700}, 45.0},
    // Exteriors.
    {"Physical", "CAM_Exterior_Front", {5200, -13500, 1650}, {0, -2600, 1350}, 54.4},
    {"CoronaCam", "CAM_Exterior_Garden", {-10000, -12500, 4200}, {0, 0, 1100}, 50.0},
};

// What the camera manager keeps on each camera (by name), as its records store it. A camera
// not listed here has no record; "CAM_Corner_NW" keeps a damaged one, which the camera manager
// must show and never overwrite.
struct CameraData {
  const char* name;
  int width, height;
  const char* group;
  const char* note;
  const char* guide;  // null: none stored
  bool batch;
};

constexpr CameraData CAMERA_DATA[] = {
    {"CAM_Living_Wide", 1920, 1080, "Living", "Hero shot for the brochure.\nKeep the sofa in the lower third.",
     "Rule of Thirds", true},
    {"CAM_Living_Sofa", 2560, 1080, "Living", "", nullptr, true},
    {"CAM_Dining", 1920, 1080, "Dining", "Warm light: lamps on, sun low.", nullptr, true},
    {"CAM_Entrance", 1080, 1920, "", "Portrait for the social post.", nullptr, false},
    {"CAM_Window_View", 1600, 1200, "Living", "", nullptr, true},
    {"CAM_Detail_Shelf", 1080, 1350, "Details", "", nullptr, false},
    {"CAM_Detail_Plant", 1080, 1080, "Details", "", "Golden Ratio", true},
    {"CAM_Detail_CoffeeTable", 1350, 1080, "Details", "Styling: two books, one cup.", nullptr, true},
    {"CAM_Exterior_Front", 3840, 2160, "Exterior", "Street view at dusk.", "Crosshair", true},
    {"CAM_Exterior_Garden", 2048, 1024, "Exterior", "", nullptr, false},
};

constexpr const char* DAMAGED_RECORD_CAMERA = "CAM_Corner_NW";
constexpr const char* HIDING_CAMERA = "CAM_Living_Sofa";

void camera_data(Scene& s) {
  for (const CameraData& d : CAMERA_DATA) {
    orx::Json r = orx::Json::object();
    r["schema_version"] = orvex_appdata::CURRENT_SCHEMA_VERSION;
    r["width"] = d.width;
    r["height"] = d.height;
    if (*d.group) r["group"] = d.group;
    if (*d.note) r["note"] = d.note;
    if (d.guide) r["guide_mode"] = d.guide;
    r["batch_render"] = d.batch;
    s.set_app_data(s.node_by_name(d.name, true)->app_data, orvex_appdata::APP_DATA_CHUNK, orx::dumps(r));
  }
  // One camera hides a layer (by its id), an object and a light while it is shown.
  {
    const std::string plants_id = "5e1a9c0d3b7f2468";
    s.set_app_data(s.layer_by_name("Plants")->app_data, orvex_visibility::LAYER_ID_CHUNK, plants_id);
    auto cam = s.node_by_name(HIDING_CAMERA, true);
    orx::Json r = orx::loads(*s.app_data(cam->app_data, orvex_appdata::APP_DATA_CHUNK));
    r["vis_override"] = true;
    r["hidden_layers"] = orx::Json::array({"Plants"});
    r["hide_layer_ids"] = orx::Json::array({plants_id});
    s.set_app_data(cam->app_data, orvex_appdata::APP_DATA_CHUNK, orx::dumps(r));
    standin::HideRefs refs;
    for (const char* name : {"CoffeeTable", "Light_FloorLamp"}) {
      refs.refs.push_back(standin::HideRefs::Monitor{s.node_by_name(name, true)->handle});
      refs.names.emplace_back(name);
    }
    s.set_hide_refs(*cam, refs);
  }
  s.set_app_data(s.node_by_name(DAMAGED_RECORD_CAMERA, true)->app_data, orvex_appdata::APP_DATA_CHUNK,
                 R"({"schema_version": 2, "width": 1920, "group": "Liv)");

  // The groups' colours, in the scene data record on the root node.
  orx::Json colors = orx::Json::object();
  colors["Living"] = "orange";
  colors["Dining"] = "blue";
  colors["Details"] = "green";
  colors["Exterior"] = "cyan";
  orx::Json scene_data = orx::Json::object();
  scene_data["group_colors"] = colors;
  s.set_app_data(s.root()->app_data, orvex_camera::SCENE_APPDATA_CHUNK, orx::dumps(scene_data));
}

NodePtr cameras(Builder& b) {
  Scene& s = b.scene();
  b.on_layer("0");
  NodePtr first;
  for (const Shot& shot : SHOTS) {
    auto cam = b.camera(shot.cls, shot.name, shot.eye, shot.target);
    const std::string cls = shot.cls;
    // Lenses as a user sets them: focal lengths in whole millimetres on the physical
    // cameras, a field of view on the others.
    const double mm = std::round(standin::fov_to_mm(shot.fov));
    if (cls == "Physical") s.set_prop(*cam, "focal_length_mm", mm);
    else if (cls == "VRayPhysicalCamera") s.set_prop(*cam, "focal_length", mm);
    else s.set_prop(*cam, "fov", shot.fov);
    if (cls == "Targetcamera") s.set_prop(*cam, "targetDistance", length(shot.target - shot.eye));
    if (!first) first = cam;
  }
  return first;
}

// ---- Lens-shift cameras ----
// Two level cameras that frame with a vertical lens shift, as architectural shots are often
// set up: the camera editor offers to turn such a shift into a tilt (the field-of-view tool
// jerks on them). Units: percent of the frame width on Physical, frame widths on V-Ray.
void shifted_cameras(Builder& b) {
  Scene& s = b.scene();
  b.on_layer("0");
  auto facade = b.camera("Physical", "CAM_Shift_Facade", {1500, -9500, 1600}, {1500, 0, 1600});
  s.set_prop(*facade, "focal_length_mm", std::round(standin::fov_to_mm(58.0)));
  s.set_prop(*facade, "vertical_shift", 18.0);
  auto hall = b.camera("VRayPhysicalCamera", "CAM_Shift_Hall", {2800, -1500, 1200}, {-2600, -1500, 1200});
  s.set_prop(*hall, "focal_length", std::round(standin::fov_to_mm(80.0)));
  s.set_prop(*hall, "vertical_shift", 0.12);
}

void build(Scene& s) {
  Builder b(s);
  walls(b);
  living(b);
  shelves(b);
  dining(b);
  plants(b);
  lamps(b);
  site(b);
  auto active = cameras(b);
  camera_data(s);
  shifted_cameras(b);

  // A hidden scale figure, left out of viewports and renders.
  b.on_layer("Furniture");
  auto figure = b.box("Scale_Figure", {600, -300, 0}, 450, 250, 1750, {200, 200, 200, 255});
  s.set_hidden(*figure, true);

  s.set_render_size(1920, 1080);
  s.set_renderer("CoronaRenderer");
  s.content().env.background = Color{0, 0, 0, 255};
  s.content().env.map = HostValue(s.make_bag("CoronaSky"));
  s.content().env.use_map = true;
  s.set_active_viewport(4);
  s.set_viewport_camera(4, active);
  s.set_safe_frames(true);
  s.content().current_layer = s.layers().front();
  s.clear_selection();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s OUT.json | --check FILE.json\n", argv[0]);
    return 2;
  }
  try {
    auto scene = Scene::create();
    standin::attach_raster(*scene);  // primitive meshes
    build(*scene);
    if (check) {
      // The shipped demo scene must be what this generator writes now.
      std::ifstream in(argv[2], std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      if (in && text.str() == scene->to_file_text()) {
        std::printf("demo room up to date: %s\n", argv[2]);
        return 0;
      }
      std::fprintf(stderr, "demo room out of date: %s (run orvex_demo_room_gen %s)\n", argv[2], argv[2]);
      return 1;
    }
    scene->save(argv[1]);
    std::printf("demo room written: %s (%zu nodes, %zu layers)\n", argv[1], scene->nodes().size(), scene->layers().size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo room failed: %s\n", e.what());
    return 1;
  }
}
