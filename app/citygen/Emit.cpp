/*
 * Turns a finished City into the text of the scene, template, animator and material files, keyed
 * by path. emitContent() drives it: SceneWriter::build() makes one root object per subject, street
 * dressing and sky are then worked into that scene, and only then is it dumped. Builders register
 * materials by name in a shared Materials while they run, so those are written last. Parts of the
 * scene meet only through "@id" strings and file paths, often built from a running number, so the
 * loops that make an id and those that use it must count alike.
 */
#include "app/citygen/Emit.h"

#include <cmath>
#include <initializer_list>

#include "app/citygen/CityMenus.h"
#include "app/citygen/EmitParts.h"
#include "app/citygen/HudExtras.h"
#include "app/citygen/People.h"
#include "app/citygen/Sky.h"
#include "app/citygen/Streets.h"
#include "app/citygen/SceneJson.h"

namespace citygen {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// The paints the city's cars take turns in.
const Color kTrafficPaints[8] = {
    {0.70f, 0.12f, 0.12f, 1}, {0.15f, 0.30f, 0.65f, 1}, {0.75f, 0.75f, 0.78f, 1}, {0.20f, 0.45f, 0.30f, 1},
    {0.12f, 0.12f, 0.14f, 1}, {0.93f, 0.93f, 0.92f, 1}, {0.45f, 0.20f, 0.45f, 1}, {0.85f, 0.55f, 0.15f, 1}};

}  // namespace

J SceneWriter::build() {
  J scene;
  scene["name"] = "LevelFin";
  // push_back turns this empty value into an array. The name is set first, and no key is added to
  // the scene while the reference is in use.
  J& objs = scene["objects"];
  objs.push_back(manager());
  objs.push_back(world());
  objs.push_back(roads());
  objs.push_back(buildings());
  objs.push_back(parks());
  objs.push_back(boundary());
  objs.push_back(camera());
  objs.push_back(sounds());
  objs.push_back(effects());
  objs.push_back(vehicles());
  objs.push_back(traffic());
  objs.push_back(pedestrians());
  objs.push_back(missions());
  objs.push_back(hud());
  // Both ids are made above: sndAmbient by sounds(), waterVis by world().
  objs.push_back(settingsLoader("sndAmbient", "waterVis"));
  return scene;
}

// Gathers the references the level logic needs into one component, then hangs the sun and the day
// look under the same object. The targets are made by other methods, mostly hud(), sounds() and
// missions(), and are named here before they exist; that works because only id strings are stored.
J SceneWriter::manager() {
  J o = object("mgr", "LevelManager");
  place(o, {});
  J lm = comp("LevelMananger");
  lm["MoneyText"] = "@moneyText";
  lm["CoinAn"] = "@coinAn";
  lm["Timer"] = "@countdown";
  // The mission number is spliced into the field names: mission 7 fills Level7Time, Level7Goal
  // with @mission7, and MoneyLevel7. Those names have to match the component's own fields.
  for (const Mission& m : city_.missions) {
    std::string n = std::to_string(m.number);
    lm["Level" + n + "Time"] = r3(m.time);
    lm["Level" + n + "Goal"] = "@mission" + n;
    lm["MoneyLevel" + n] = m.reward;
  }
  lm["FailSound"] = "@sndFail";
  lm["ComSound"] = "@sndCom";
  lm["SecSound"] = "@sndSec";
  lm["ComSound2"] = "@sndCom2";
  lm["ButtonSound"] = "@sndButton";
  lm["FailGui"] = "@failPanel";
  lm["ComGui"] = "@completePanel";
  // Five voices of each kind, the same count that sounds() creates; change both loops together.
  for (int v = 1; v <= 5; ++v) lm["LoseManSound" + std::to_string(v)] = "@sndLoseMan" + std::to_string(v);
  for (int v = 1; v <= 5; ++v) lm["ComManSound" + std::to_string(v)] = "@sndComMan" + std::to_string(v);
  lm["AllLevel"] = kAllLevel;
  lm["LevelText"] = false;
  add(o, lm);
  J gs = comp("GameSelect");
  // GameSelect chooses among the four taxis that vehicles() places, so the range 1 to 4 must be
  // the same there.
  for (int n = 1; n <= 4; ++n) gs["Car" + std::to_string(n)] = "@taxi" + std::to_string(n);
  add(o, gs);
  J light = object("sun", "Sun");
  place(light, {180, 120, 180}, {50, 30, 0});
  J l = comp("Light");
  l["color"] = rgba({1.0f, 0.96f, 0.88f, 1});
  l["intensity"] = 1.05;
  l["shadows"] = "Soft";
  add(light, l);
  child(o, light);
  J look = object("look", "DayLook");
  place(look, {});
  J rs = comp("RenderSettings");
  rs["look"] = "Day";
  add(look, rs);
  child(o, look);
  return o;
}

// Lays the ground, the quay, the harbour water and the bollards. With 7 junctions 60 m apart the
// grid is 360 m wide, so the floor runs from -40 to 400 in x and from the quay at -12 to 400 in z.
// Collision and looks are separate here: one invisible slab carries everything, and thin boxes
// without colliders are drawn on it.
J SceneWriter::world() {
  float edge = (kGrid - 1) * kSpacing;
  J o = object("world", "World");
  place(o, {});
  // One floor slab for the whole town; its top is y = 0.
  float x0 = -40, x1 = edge + 40, z0 = kQuayZ, z1 = edge + 40;
  J ground = object("ground", "CityGround");
  ground["tag"] = "CityGround";
  place(ground, {(x0 + x1) / 2, -0.5f, (z0 + z1) / 2});
  add(ground, boxCollider({x1 - x0, 1.0f, z1 - z0}));
  child(o, ground);
  // The floor shows only outside town; roads, pavements and parks cover the
  // rest, and drawing it under them would only cost fill rate.
  std::string groundMat = mats_.add("ground", {0.42f, 0.44f, 0.40f, 1}, "Standard", "builtin/concrete", 0.08f);
  // The inner edges are -8 and 368, where the outer pavement strips of roads() end. There is no
  // strip to the south, because the promenade covers the floor between the road and the quay.
  float in0 = -kRoadHalfWidth - kPavementWidth, in1 = edge + kRoadHalfWidth + kPavementWidth;
  struct Strip {
    const char* id;
    float ax, az, bx, bz;
  };
  const Strip strips[] = {{"groundWest", x0, z0, in0, z1},
                          {"groundEast", in1, z0, x1, z1},
                          {"groundNorth", in0, in1, in1, z1}};
  // Each strip is 0.02 thick and centred at -0.01, so its top lies at 0, level with the collider
  // and below the tops of roads and pavements.
  for (const Strip& st : strips)
    child(o, visualBox(st.id, "Surface", {(st.ax + st.bx) / 2, -0.01f, (st.az + st.bz) / 2},
                       {st.bx - st.ax, 0.02f, st.bz - st.az}, groundMat, {}, "builtin/box", false));
  // Harbour: a quay edge and the water below it.
  J quay = visualBox("quay", "QuayEdge", {(x0 + x1) / 2, -0.8f, kQuayZ - 0.25f}, {x1 - x0, 1.6f, 0.5f},
                     mats_.add("quay", {0.55f, 0.52f, 0.48f, 1}, "Standard", "builtin/concrete", 0.25f));
  child(o, quay);
  // The water's collider reaches up past the quay's edge, so a car rolling
  // off meets it with its body (wheels alone would ride on a flat surface).
  J water = object("water", "Harbour");
  water["tag"] = "Water";
  // The box spans y -3.0 to 0.5 and z -132.4 to -12.4. The visible surface below is a child, so
  // its offset takes the -1.25 back out and lands at kWaterTop; being 0.8 deeper and shifted by
  // 0.4, it runs on to z -11.6, under the quay, and leaves no gap at the wall.
  place(water, {(x0 + x1) / 2, -1.25f, kQuayZ - 0.4f - 60});
  add(water, boxCollider({x1 - x0 + 200, 3.5f, 120}));
  // Ripples drift across the water; its waves mirror the sky (see Sky.cpp).
  J& surface = child(water, visualBox("waterVis", "Surface", {0, kWaterTop + 1.25f, 0.4f}, {x1 - x0 + 200, 0.02f, 120.8f},
                                      mats_.add("water", {0.2f, 0.4f, 0.5f, 0.92f}, "Transparent/Water",
                                                "builtin/noise", 0.16f, Color::black(), 0.8f),
                                      {}, kWaterSurfaceModel, false));
  // child() returned a reference to the surface inside water, so the scroll has to go on before
  // water itself is attached to the root.
  J scroll = comp("TextureScroll");
  scroll["speed"] = J::array({0.011, 0.004});
  add(surface, scroll);
  child(o, water);
  // Piers and bollards along the quay.
  for (int i = 0; i < 8; ++i) {
    // Eight bollards, from x = 20 to x = 342, which keeps them within the grid's 360 m.
    float x = 20 + i * 46.0f;
    J bollard = visualBox("bollard" + std::to_string(i), "Bollard", {x, 0.35f, kQuayZ + 0.6f}, {0.4f, 0.7f, 0.4f},
                          mats_.add("bollard", {0.15f, 0.15f, 0.17f, 1}), {}, "builtin/cylinder");
    // The collider is one unit in local space and grows with the object's scale, as for the
    // buildings.
    add(bollard, boxCollider(Vec3::one()));
    child(o, bollard);
  }
  return o;
}

// Writes the road graph twice: as data for the RoadNetwork component, and as flat boxes to look
// at. Both come from the same links, so what is drawn matches what the cars follow.
J SceneWriter::roads() {
  const auto& g = city_.roads;
  J o = object("roads", "Roads");
  place(o, {});
  J net = comp("RoadNetwork");
  net["laneOffset"] = r3(g.laneOffset);
  J nodes = J::array();
  // Links name their ends by node index, so nodes must be written in the graph's own order.
  for (Vec3 n : g.nodes()) nodes.push_back(v3(n));
  net["nodes"] = nodes;
  J links = J::array();
  for (const auto& l : g.links()) links.push_back({{"a", l.a}, {"b", l.b}});
  net["links"] = links;
  add(o, net);
  std::string asphalt = mats_.add("asphalt", {0.9f, 0.9f, 0.9f, 1}, "Standard", "builtin/asphalt", 0.1f);
  std::string line = mats_.add("road_line", {0.95f, 0.93f, 0.85f, 1});
  std::string pavement = mats_.add("pavement", {0.72f, 0.71f, 0.68f, 1}, "Standard", "builtin/concrete", 0.3f);
  int i = 0;
  for (const auto& l : g.links()) {
    Vec3 a = g.node(l.a), b = g.node(l.b);
    Vec3 mid = (a + b) * 0.5f;
    // The slabs are sized along x or z and get no rotation, so a link is expected to run along one
    // of these axes; a diagonal one would be drawn wrongly.
    bool alongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
    // Half a road width is added at each end so the slabs fill the junction squares: a 60 m link
    // gives a slab of 70 m.
    float len = engine::distance(a, b) + 2 * kRoadHalfWidth;
    Vec3 size = alongX ? Vec3{len, 0.04f, 2 * kRoadHalfWidth} : Vec3{2 * kRoadHalfWidth, 0.04f, len};
    std::string id = "road" + std::to_string(i);
    // Heights are stacked so that no two surfaces share a plane: road tops lie at 0.04, the centre
    // line at 0.05 and pavements at 0.06.
    child(o, visualBox(id, "Road", {mid.x, 0.02f, mid.z}, size, asphalt, {}, "builtin/box", false));
    // Dashed centre line, stopping short of the junctions.
    float inner = engine::distance(a, b) - 2 * (kRoadHalfWidth + 4.5f);  // clear of the stop lines
    // For a 60 m link the line is 60 - 2 x 9.5 = 41 m long.
    Vec3 lsize = alongX ? Vec3{inner, 0.01f, 0.18f} : Vec3{0.18f, 0.01f, inner};
    child(o, visualBox(id + "_line", "CentreLine", {mid.x, 0.045f, mid.z}, lsize, line, {}, "builtin/box", false));
    ++i;
  }
  // Pavements: a raised-looking slab under every block (kerbs are flush so
  // wheels never snag).
  for (int bj = -1; bj < kGrid; ++bj)
    for (int bi = -1; bi < kGrid; ++bi) {
      // Indices 0 to 5 are real blocks, each a slab of 50 x 50 m between the roads. Index -1 and
      // index 6 stand for the land outside the grid, where only a strip 3 m wide is wanted.
      bool outside = bi < 0 || bj < 0 || bi >= kGrid - 1 || bj >= kGrid - 1;
      if (outside && bj < 0) continue;  // the harbour side has the quay instead
      float x = bi * kSpacing + kSpacing / 2, z = bj * kSpacing + kSpacing / 2;
      float w = kSpacing - 2 * kRoadHalfWidth, d = w;
      if (outside) {
        // A strip along the outer roads only.
        if (bi < 0 || bi >= kGrid - 1) {
          // Skips the two northern corners, which belong to no block. West and east strips are
          // then centred at x = -6.5 and 366.5, so the western one covers -8 to -5, right up to
          // the road's edge.
          if (bj >= kGrid - 1) continue;
          x = bi < 0 ? -kRoadHalfWidth - kPavementWidth / 2 : (kGrid - 1) * kSpacing + kRoadHalfWidth + kPavementWidth / 2;
          w = kPavementWidth;
        } else {
          z = (kGrid - 1) * kSpacing + kRoadHalfWidth + kPavementWidth / 2;
          d = kPavementWidth;
        }
      }
      // Adding 1 keeps the ids free of minus signs: the western strip beside the first row is
      // pave0_1.
      child(o, visualBox("pave" + std::to_string(bi + 1) + "_" + std::to_string(bj + 1), "Pavement",
                         {x, 0.03f, z}, {w, 0.06f, d}, pavement, {}, "builtin/box", false));
    }
  // The harbour promenade between the south road and the quay.
  float edge = (kGrid - 1) * kSpacing;
  // Covers z -12 to -5, from the quay to the edge of the south road, and is 440 m long like the
  // floor slab.
  child(o, visualBox("promenade", "Promenade", {edge / 2, 0.03f, (kQuayZ - kRoadHalfWidth) / 2},
                     {edge + 80, 0.06f, -kRoadHalfWidth - kQuayZ}, pavement, {}, "builtin/box", false));
  return o;
}

J SceneWriter::buildings() {
  J o = object("buildings", "Buildings");
  place(o, {});
  int i = 0;
  for (const Box& b : city_.buildings) {
    // Facade materials are shared per colour.
    int shade = 0;
    // Matching is by exact equality, so a building's colour must repeat one of these values to the
    // digit. Any other colour keeps shade 0 and would claim the name facade0 for a different
    // paint.
    static const Color palette[] = {
        {0.72f, 0.69f, 0.64f, 1}, {0.58f, 0.62f, 0.68f, 1}, {0.66f, 0.52f, 0.44f, 1},
        {0.80f, 0.77f, 0.70f, 1}, {0.47f, 0.50f, 0.55f, 1}, {0.62f, 0.40f, 0.34f, 1},
        {0.85f, 0.83f, 0.78f, 1}, {0.52f, 0.58f, 0.52f, 1}};
    for (int k = 0; k < 8; ++k)
      if (palette[k] == b.color) shade = k;
    std::string mat = mats_.add("facade" + std::to_string(shade), b.color, "Standard", "builtin/facade", 0.1f);
    J bo = object("bld" + std::to_string(i), b.name);
    // The building's size is the object's scale, which is why the mesh and the collider below are
    // both unit boxes.
    place(bo, b.center, {}, b.size);
    add(bo, meshRenderer("builtin/box", mat));
    add(bo, boxCollider(Vec3::one()));
    child(o, bo);
    // A roof block on the taller ones.
    if (b.size.y > 24) {
      // The height comes from size.y alone, so buildings are taken to stand on y = 0. On one 30 m
      // tall the unit fills 30 to 32.4. It shares the building's number, so roof ids have gaps
      // where a building is too low.
      child(o, visualBox("roof" + std::to_string(i), "RoofUnit",
                         {b.center.x, b.size.y + 1.2f, b.center.z}, {b.size.x * 0.4f, 2.4f, b.size.z * 0.4f},
                         mats_.add("roof", {0.35f, 0.35f, 0.37f, 1})));
    }
    ++i;
  }
  return o;
}

J SceneWriter::parks() {
  J o = object("parks", "Parks");
  place(o, {});
  std::string grass = mats_.add("grass", {0.85f, 0.95f, 0.8f, 1}, "Standard", "builtin/grass", 0.2f);
  std::string bark = mats_.add("bark", {0.36f, 0.25f, 0.16f, 1});
  std::string leaves = mats_.add("leaves", {0.22f, 0.48f, 0.20f, 1});
  int i = 0;
  for (const Box& p : city_.parks)
    child(o, visualBox("park" + std::to_string(i++), "Grass", p.center, p.size, grass, {}, "builtin/box", false));
  // The counter starts over because trees are numbered apart from parks.
  i = 0;
  for (const Tree& t : city_.trees) {
    J tree = object("tree" + std::to_string(i), "Tree");
    place(tree, t.base);
    // Only the lower half of a tree is solid: an 8 m tree gets a box from 0 to 4 m, half a metre
    // wide, and its crown adds no collider.
    add(tree, boxCollider({0.5f, t.height * 0.5f, 0.5f}, {0, t.height * 0.25f, 0}));
    child(tree, visualBox("trunk" + std::to_string(i), "Trunk", {0, t.height * 0.25f, 0}, {0.4f, t.height * 0.25f, 0.4f},
                          bark, {}, "builtin/cylinder"));
    child(tree, visualBox("crown" + std::to_string(i), "Crown", {0, t.height * 0.7f, 0},
                          {t.height * 0.55f, t.height * 0.6f, t.height * 0.55f}, leaves, {}, "builtin/sphere"));
    child(o, tree);
    ++i;
  }
  return o;
}

J SceneWriter::boundary() {
  float edge = (kGrid - 1) * kSpacing;
  J o = object("boundary", "WorldBoundary");
  place(o, {});
  struct Wall {
    Vec3 c, s;
  };
  // West, east and north walls stand 34 m outside the outer junctions, still over the floor, which
  // goes on to 40 m. The south wall is 70 m beyond the quay, so a car can reach the water before
  // it meets that edge.
  const Wall walls[] = {
      {{-34, 10, edge / 2}, {2, 20, edge + 120}},
      {{edge + 34, 10, edge / 2}, {2, 20, edge + 120}},
      {{edge / 2, 10, edge + 34}, {edge + 120, 20, 2}},
      {{edge / 2, 10, kQuayZ - 70}, {edge + 120, 20, 2}},
  };
  int i = 0;
  for (const Wall& w : walls) {
    J t = object("worldEdge" + std::to_string(i++), "WORLD");
    place(t, w.c);
    // The true flag is the one the missions' corner sensors use as well; solid boxes such as the
    // ground and the buildings leave it out.
    add(t, boxCollider(w.s, {}, true));
    add(t, comp("WORLD"));
    child(o, t);
  }
  return o;
}

J SceneWriter::camera() {
  J o = object("camera", "Main Camera");
  o["tag"] = "MainCamera";
  Vec3 start = spotPoint(city_.taxiStart);
  // A starting place only, 3 m up and 7 m towards -z whatever way the taxi faces; VehicleCamera
  // has taxi1 as its target, the one taxi that starts active.
  place(o, start + Vec3{0, 3, -7});
  J cam = comp("Camera");
  cam["fieldOfView"] = 60.0;
  cam["nearClipPlane"] = 0.3;
  // The junction grid measures about 509 m from corner to corner, so 700 keeps the far end of town
  // in view.
  cam["farClipPlane"] = 700.0;
  add(o, cam);
  add(o, comp("AudioListener"));
  J vc = comp("VehicleCamera");
  vc["target"] = "@taxi1";
  vc["distance"] = 8.0;
  vc["height"] = 2.2;
  vc["Angle"] = 10.0;
  vc["lineOfSightMask"] = 1;
  add(o, vc);
  add(o, comp("VehicleCameraHandOver"));
  return o;
}

// Makes the level's sound objects, which others pick by id: the manager takes the jingles and the
// lose and thanks voices, each pickup the hello voices, and each destination the two timer sounds.
J SceneWriter::sounds() {
  J o = object("sounds", "LevelSounds");
  place(o, {});
  child(o, audio("sndFail", "FailJingle", "audio/fail.sfx.json", 0.9f));
  child(o, audio("sndCom", "CompleteJingle", "audio/complete.sfx.json", 0.9f));
  child(o, audio("sndCom2", "CompleteCoins", "audio/coins.sfx.json", 0.8f));
  child(o, audio("sndSec", "LastSeconds", "audio/warning.sfx.json", 0.8f));
  child(o, audio("sndButton", "ButtonClick", "audio/click.sfx.json", 0.7f));
  child(o, audio("sndTimeOpen", "TimerOpen", "audio/timer_open.sfx.json", 0.8f));
  child(o, audio("sndTimeOpenA", "TimerOpenChime", "audio/chime.sfx.json", 0.7f));
  for (int v = 1; v <= 5; ++v) {
    std::string n = std::to_string(v);
    child(o, audio("sndLoseMan" + n, "LoseVoice" + n, "audio/lose_man" + n + ".sfx.json", 0.9f));
    child(o, audio("sndComMan" + n, "ThanksVoice" + n, "audio/com_man" + n + ".sfx.json", 0.9f));
    child(o, audio("sndHello" + n, "HelloVoice" + n, "audio/hello_man" + n + ".sfx.json", 0.9f));
  }
  child(o, audio("sndAmbient", "CityAmbience", "audio/ambience.sfx.json", 0.25f, true));
  return o;
}

J SceneWriter::effects() {
  J o = object("effects", "Effects");
  place(o, {});
  // One flash serves the four taxis: vehicles() puts this same id into each one's CrashPos. It
  // starts inactive.
  J spark = object("carEffect", "CrashEffect");
  spark["active"] = false;
  place(spark, {});
  add(spark, comp("ACTIVEFLASE"));
  child(spark, visualBox("sparkCore", "Flash", {}, {0.9f, 0.9f, 0.9f},
                         mats_.add("spark", {1.0f, 0.8f, 0.3f, 0.85f}, "Transparent/Diffuse", {}, 0,
                                   {1.0f, 0.7f, 0.2f, 1}),
                         {}, "builtin/sphere", false));
  child(o, spark);
  child(o, harbourSplash(mats_));
  return o;
}

J SceneWriter::vehicles() {
  J o = object("taxis", "Taxis");
  place(o, {});
  Vec3 p = spotPoint(city_.taxiStart);
  float yaw = spotHeading(city_.taxiStart);
  for (int n = 1; n <= 4; ++n) {
    J t;
    std::string id = "taxi" + std::to_string(n);
    t["template"] = "templates/taxi" + std::to_string(n) + ".json";
    t["id"] = id;
    // All four taxis stand on the same spot, so just one may be active at the start.
    t["active"] = n == 1;
    t["position"] = v3(p + Vec3{0, 0.05f, 0});
    t["rotation"] = v3({0, yaw, 0});
    J ov;
    // Overrides are keyed by the object's id inside the template, then by component and field, so
    // "taxi" here is the template's root and not taxi1 to taxi4. They connect a template to
    // objects that exist only in this scene.
    ov["taxi"]["components"]["VehicleControl"]["adOB"] = "@crashAd";
    ov["taxi"]["components"]["CrashPos"]["CarEffect"] = "@carEffect";
    ov["taxi"]["components"]["Disable"]["DriverGui"] = "@driverGui";
    t["overrides"] = ov;
    child(o, t);
  }
  return o;
}

J SceneWriter::traffic() {
  J o = object("traffic", "Traffic");
  place(o, {});
  int i = 0;
  for (const Traffic& t : city_.traffic) {
    J c;
    std::string id = "car" + std::to_string(i);
    // Bodies are taken in turn by running number, while the paint follows the car's look.
    // emitContent() writes one template per entry of the same list, so each path made here has its
    // file.
    c["template"] = std::string("templates/traffic_") + kTrafficBodies[i % kTrafficBodies.size()] + ".json";
    c["id"] = id;
    c["position"] = v3(spotPoint(t.spot));
    c["rotation"] = v3({0, spotHeading(t.spot), 0});
    J ov;
    // The lane and the distance along it repeat the spot used for the position above, so the
    // driver starts where the car is drawn.
    ov["car"]["components"]["AIVehicle"]["startLane"] = t.spot.lane;
    ov["car"]["components"]["AIVehicle"]["startAlong"] = r3(t.spot.along);
    ov["body"]["components"]["MeshRenderer"]["material"] = "materials/traffic_paint" + std::to_string(t.look) + ".json";
    c["overrides"] = ov;
    child(o, c);
    ++i;
  }
  // The cars above name these files by path only, so registering them afterwards is fine. Eight
  // paints exist, so a look must lie between 0 and 7.
  for (int k = 0; k < 8; ++k) mats_.add("traffic_paint" + std::to_string(k), kTrafficPaints[k], "Standard", {}, 0,
                                        Color::black(), 0.6f);
  return o;
}

J SceneWriter::pedestrians() {
  J o = object("pedestrians", "Pedestrians");
  place(o, {});
  int i = 0;
  for (const Walker& w : city_.walkers) {
    J p;
    p["template"] = "templates/pedestrian.json";
    p["id"] = "ped" + std::to_string(i);
    // The walker stands at the point before its first target. In a loop of 4, target 2 gives point
    // 1 and target 0 wraps round to point 3; adding the size before taking 1 away avoids going
    // below zero. The loop must not be empty, or the remainder divides by zero.
    Vec3 start = w.loop[static_cast<size_t>((w.start + w.loop.size() - 1) % w.loop.size())];
    p["position"] = v3(start);
    J pts = J::array();
    for (Vec3 q : w.loop) pts.push_back(v3(q));
    J ov;
    ov["ped"]["components"]["PedestrianWalker"]["points"] = pts;
    ov["ped"]["components"]["PedestrianWalker"]["next"] = w.start;
    dress(ov, "figure", personFor(i + 1));
    p["overrides"] = ov;
    child(o, p);
    ++i;
  }
  return o;
}

// Builds one mission as an inactive object with two zones, the pickup and the destination, each
// with a marker and four corner sensors turned to its lane. The destination starts hidden and is
// opened from the pickup through GoalPark. Ids start with m and the number, as in m7pick and
// m7dest, and the HUD's countdown follows the same pattern.
J SceneWriter::mission(const Mission& m) {
  std::string n = std::to_string(m.number);
  std::string id = "mission" + n;
  J o = object(id, "Mission" + n);
  o["active"] = false;
  place(o, {});
  J lap = comp("LevelActivePass");
  lap["LevelCGoal"] = "@m" + n + "pick";
  lap["LevelPGoal"] = "@m" + n + "dest";
  add(o, lap);
  J lag = comp("LevelActiveGoal");
  lag["LevelGoal"] = "@m" + n + "pick";
  add(o, lag);

  // Corner sensors: a 1.2 x 3.0 rectangle inside the car's 1.8 x 4.3 footprint.
  struct Corner {
    const char* pickup;
    const char* dest;
    Vec3 local;
  };
  // Offsets are in the zone's own space, x to the right and z along the lane, so they turn with
  // the heading. Each corner has a component type of its own, and pickup and destination use
  // separate sets.
  const Corner corners[4] = {{"GRD", "RD", {0.6f, 0.7f, -1.5f}},
                             {"GLD", "LD", {-0.6f, 0.7f, -1.5f}},
                             {"GRU", "RU", {0.6f, 0.7f, 1.5f}},
                             {"GLU", "LU", {-0.6f, 0.7f, 1.5f}}};
  // The prefix keeps ids apart: mission 7 gets m7pGRD at the pickup and m7dRD at the destination.
  auto sensors = [&](J& parent, bool pickup, const std::string& prefix) {
    for (const Corner& c : corners) {
      std::string type = pickup ? c.pickup : c.dest;
      J s = object(prefix + type, type);
      place(s, c.local);
      add(s, boxCollider({0.4f, 1.0f, 0.4f}, {}, true));
      add(s, comp(type));
      child(parent, s);
    }
  };
  // Takes material file paths rather than names, so nothing is registered here; missions() adds
  // the four materials that these paths rely on.
  auto marker = [&](const std::string& mid, const std::string& mat, const std::string& beamMat) {
    J mk = object(mid, "Marker");
    place(mk, {});
    child(mk, visualBox(mid + "Pad", "Pad", {0, 0.06f, 0}, {2.4f, 0.02f, 5.0f}, mat, {}, "builtin/box", false));
    child(mk, visualBox(mid + "Beam", "Beam", {0, 6.0f, 0}, {0.9f, 6.0f, 0.9f}, beamMat, {}, "builtin/cylinder",
                        false));
    return mk;
  };

  // Pickup zone: the zone object is its own marker, hidden once the passenger is in.
  Vec3 pp = spotPoint(m.pickup);
  float py = spotHeading(m.pickup);
  J pick = object("m" + n + "pick", "Pickup");
  place(pick, pp, {0, py, 0});
  J gg = comp("GOALGO");
  gg["PPark"] = "@m" + n + "pick";
  gg["GoalPark"] = "@m" + n + "dest";
  for (int v = 1; v <= 5; ++v) gg["HelloMan0" + std::to_string(v)] = "@sndHello" + std::to_string(v);
  add(pick, gg);
  child(pick, marker("m" + n + "pmark", "materials/marker_pickup.json", "materials/beam_pickup.json"));
  sensors(pick, true, "m" + n + "p");
  // The waiting passenger stands on the pavement to the right.
  J waiting = figure("m" + n + "wait", "WaitingPassenger", {3.4f, 0.06f, 0}, -90, personFor(m.number));
  J idle = comp("Animator");
  idle["controller"] = "animators/waiting.json";
  add(waiting, idle);
  // The figure stands 3.4 m right of the lane's centre. With the lane 2.2 m from the middle of the
  // road that makes 5.6 m, just past the kerb at 5, and 0.06 is the pavement's top. A turn of -90
  // faces it towards the car.
  child(pick, waiting);
  child(o, pick);

  // Destination zone.
  Vec3 dp = spotPoint(m.destination);
  float dy = spotHeading(m.destination);
  J dest = object("m" + n + "dest", "Destination");
  dest["active"] = false;
  place(dest, dp, {0, dy, 0});
  // The zone object is its own marker and zone: hidden at delivery, and shown
  // whole (marker and sensors) whenever the pickup opens it again.
  J gc = comp("GoalCom");
  gc["PPark"] = "@m" + n + "dest";
  gc["GoalPark"] = "@m" + n + "dest";
  gc["Timergui"] = "@m" + n + "cd";
  gc["TimeOpen"] = "@sndTimeOpen";
  gc["TimeOpena"] = "@sndTimeOpenA";
  add(dest, gc);
  child(dest, marker("m" + n + "dmark", "materials/marker_dest.json", "materials/beam_dest.json"));
  sensors(dest, false, "m" + n + "d");
  // The passenger appears at the pickup kerb when the zone opens and boards.
  Vec3 worldPass = pp + engine::Quat::euler(0, py, 0) * Vec3{3.4f, 0.06f, 0};
  // The passenger belongs to the destination but has to appear at the pickup, so its world place
  // is converted into the destination's space: subtract the zone's position, then undo its
  // heading. With the pickup at x = 60 facing 0 and the destination at the origin facing 90, world
  // (63.4, 0.06, 0) becomes local (0, 0.06, 63.4), and the yaw becomes -180, which is -90 again in
  // the world. The same person number as at the pickup gives the same look.
  Vec3 rel = worldPass - dp;
  Vec3 local = engine::Quat::euler(0, dy, 0).inverse() * rel;
  J pass = figure("m" + n + "pass", "Passenger", local, -90 + (py - dy), personFor(m.number));
  pass["tag"] = "Passenger";
  J anim = comp("Animator");
  anim["controller"] = "animators/passenger.json";
  add(pass, anim);
  J pa = comp("PassAn");
  pa["animator"] = "@m" + n + "pass";
  add(pass, pa);
  J ride = comp("PassengerRide");
  ride["animator"] = "@m" + n + "pass";
  add(pass, ride);
  // As a child of the inactive zone the passenger stays hidden too, until the destination is
  // opened.
  child(dest, pass);
  child(o, dest);
  return o;
}

J SceneWriter::missions() {
  J o = object("missions", "Missions");
  place(o, {});
  for (const Mission& m : city_.missions) child(o, mission(m));
  // These four names must match the paths that mission() passes to its markers. Pad and beam share
  // a colour, and the beam has the lower alpha.
  mats_.add("marker_pickup", {1.0f, 0.85f, 0.1f, 0.55f}, "Transparent/Diffuse", {}, 0, {0.6f, 0.5f, 0.0f, 1});
  mats_.add("beam_pickup", {1.0f, 0.85f, 0.1f, 0.3f}, "Transparent/Diffuse", {}, 0, {0.6f, 0.5f, 0.0f, 1});
  mats_.add("marker_dest", {0.2f, 1.0f, 0.35f, 0.55f}, "Transparent/Diffuse", {}, 0, {0.0f, 0.6f, 0.1f, 1});
  mats_.add("beam_dest", {0.2f, 1.0f, 0.35f, 0.3f}, "Transparent/Diffuse", {}, 0, {0.0f, 0.6f, 0.1f, 1});
  return o;
}

// Runs the builders in the order they depend on and returns the files by path without touching the
// disk. The scene must be complete before it is dumped, and materials must be registered before
// they are written.
Files emitContent(const City& city) {
  Files files;
  Materials mats;
  mats.add("wheel", Color::white());
  mats.add("glass", {0.25f, 0.32f, 0.38f, 1}, "Standard", {}, 0, Color::black(), 0.9f);
  mats.add("headlight", {1, 1, 0.9f, 1}, "Unlit/Color");
  mats.add("taillight", {0.8f, 0.05f, 0.05f, 1}, "Unlit/Color");
  addPeopleMaterials(mats);
  addPeopleModels(files);

  SceneWriter writer(city, mats);
  J scene = writer.build();
  // This call and the next work on the scene object itself, so both have to come before the dump;
  // anything added later would not reach the file.
  dressStreets(city, scene, mats, files);
  addSkyAndShore(scene, mats, files);
  files["scenes/LevelFin.json"] = scene.dump(1) + "\n";
  // taxiTemplate() counts from 0 while the files count from 1, so index 0 becomes taxi1.json, the
  // name vehicles() asks for.
  for (int n = 0; n < 4; ++n)
    files["templates/taxi" + std::to_string(n + 1) + ".json"] = taxiTemplate(n, mats).dump(1) + "\n";
  for (const char* name : kTrafficBodies)
    files[std::string("templates/traffic_") + name + ".json"] = trafficTemplate(name).dump(1) + "\n";
  files["templates/pedestrian.json"] = pedestrianTemplate().dump(1) + "\n";
  files["templates/lying_body.json"] = lyingBodyTemplate().dump(1) + "\n";
  files["animators/passenger.json"] = passengerAnimator().dump(1) + "\n";
  files["animators/pedestrian.json"] = pedestrianAnimator().dump(1) + "\n";
  files["animators/waiting.json"] = waitingAnimator().dump(1) + "\n";
  files["animators/lying.json"] = lyingAnimator().dump(1) + "\n";
  // Comes last because the scene, the street and sky steps and the taxi templates are all handed
  // the same material set.
  mats.write(files);
  return files;
}

}  // namespace citygen
