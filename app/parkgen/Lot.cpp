/*
 * Sets up the materials and builds the surroundings that all levels share. makeLook() comes first:
 * it registers the materials and records whether it is night, and world() then reads that Look to
 * assemble the light, render settings, ground and edge. The lot is a square of asphalt 150 m wide
 * centred on the origin, so positions here are distances from the middle: lamps at 72, kerbs and
 * fence at 75, trees at 81 and buildings at 108. Moving one ring means checking the others, and
 * the route limit in the clearance check.
 */
#include "app/parkgen/Lot.h"

#include <array>
#include <string>

#include "app/parkgen/Pictures.h"
#include "app/parkgen/Route.h"

namespace parkgen {

using namespace citygen;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

Look makeLook(bool night, Materials& mats) {
  Look l;
  l.night = night;
  l.asphalt =
      mats.add("parking_asphalt", {0.62f, 0.62f, 0.64f, 1}, "Standard", "builtin/asphalt", 0.12f);
  l.line = mats.add("parking_line", {0.95f, 0.95f, 0.92f, 1}, "Standard", {}, 0,
                    {0.15f, 0.15f, 0.14f, 1});
  l.grass = mats.add("parking_grass", {0.55f, 0.75f, 0.45f, 1}, "Standard", "builtin/grass", 0.2f);
  l.kerb = mats.add("parking_kerb", {0.72f, 0.72f, 0.70f, 1}, "Standard", "builtin/concrete", 0.5f);
  l.cone =
      mats.add("parking_cone", {1.0f, 0.42f, 0.05f, 1}, "Standard", {}, 0, {0.25f, 0.08f, 0.0f, 1});
  l.coneStripe = mats.add("parking_cone_stripe", {0.95f, 0.95f, 0.95f, 1}, "Standard", {}, 0,
                          {0.2f, 0.2f, 0.2f, 1});
  l.barrier = mats.add("parking_barrier", {0.92f, 0.15f, 0.12f, 1});
  l.planter =
      mats.add("parking_planter", {0.55f, 0.5f, 0.45f, 1}, "Standard", "builtin/concrete", 0.6f);
  l.leaves = mats.add("parking_leaves", {0.25f, 0.5f, 0.2f, 1});
  l.bark = mats.add("parking_bark", {0.35f, 0.25f, 0.18f, 1});
  l.facade =
      mats.add("parking_facade", {0.82f, 0.78f, 0.72f, 1}, "Standard", "builtin/facade", 0.08f);
  l.roof = mats.add("parking_roof", {0.3f, 0.3f, 0.33f, 1});
  l.pole =
      mats.add("parking_pole", {0.3f, 0.32f, 0.35f, 1}, "Standard", {}, 0, Color::black(), 0.6f);
  // Lamps glow differently by day and by night, so each version has its own material name and
  // cannot be taken for the other.
  l.lamp = mats.add(night ? "parking_lamp_night" : "parking_lamp", {1, 0.95f, 0.8f, 1}, "Standard",
                    {}, 0, night ? Color{1, 0.9f, 0.6f, 1} : Color{0.3f, 0.3f, 0.25f, 1});
  l.glass =
      mats.add("parking_glass", {0.16f, 0.22f, 0.28f, 1}, "Standard", {}, 0, Color::black(), 0.92f);
  // Target and neighbour bays share one texture, and only the tint sets them apart.
  l.bay = mats.add("parking_bay", {1, 1, 1, 1}, "Transparent/Diffuse", kBayTexture);
  // The neighbours' markings are faded and yellowish, so the one bright white
  // bay (green once parked) is the target from the first view.
  l.marking = mats.add("parking_bay_neighbour", {0.75f, 0.68f, 0.35f, 0.45f}, "Transparent/Diffuse",
                       kBayTexture);
  l.tyre = mats.add("parking_dark", {0.07f, 0.07f, 0.08f, 1});
  // The count is tied to the remainder by 6 that picks a parked car's paint, so a longer list
  // needs both changed.
  const Color paints[6] = {{0.15f, 0.3f, 0.65f, 1}, {0.8f, 0.8f, 0.82f, 1},
                           {0.2f, 0.45f, 0.3f, 1},  {0.1f, 0.1f, 0.12f, 1},
                           {0.65f, 0.1f, 0.12f, 1}, {0.9f, 0.85f, 0.7f, 1}};
  for (int i = 0; i < 6; ++i)
    l.parkedPaint[i] = mats.add("parking_parked" + std::to_string(i), paints[i], "Standard", {}, 0,
                                Color::black(), 0.7f);
  return l;
}

namespace {

// A point on each side of the square lot, `out` from its middle and
// `along` that side: north, south, east, west.
std::array<Vec2, 4> aroundTheLot(float along, float out) {
  // For along 22 and out 72 the points are (22, 72), (22, -72), (72, 22) and (-72, 22). Keep along
  // smaller than out, or two sides would place an object on the same corner.
  return {Vec2{along, out}, Vec2{along, -out}, Vec2{out, along}, Vec2{-out, along}};
}

// Asphalt in the middle, grass round it.
J lotGround(const Look& look) {
  J floor = object("ground", "Ground");
  // The collider is 1 m thick and centred at -0.5, which puts the driving surface at height 0. The
  // children's offset of 0.5 brings them back to that level.
  place(floor, {0, -0.5f, 0});
  add(floor, boxCollider({260, 1, 260}));
  child(floor, visualBox("asphalt", "Asphalt", {0, 0.5f, 0}, {150, 0.02f, 150}, look.asphalt, {},
                         "builtin/box", false));
  // The strips start at 75, where the asphalt ends. North and south run the full 260 m and cover
  // the corners, so east and west need only the 150 m between them.
  child(floor, visualBox("grassN", "Grass", {0, 0.5f, 110}, {260, 0.03f, 70}, look.grass, {},
                         "builtin/box", false));
  child(floor, visualBox("grassS", "Grass", {0, 0.5f, -110}, {260, 0.03f, 70}, look.grass, {},
                         "builtin/box", false));
  child(floor, visualBox("grassE", "Grass", {110, 0.5f, 0}, {70, 0.03f, 150}, look.grass, {},
                         "builtin/box", false));
  child(floor, visualBox("grassW", "Grass", {-110, 0.5f, 0}, {70, 0.03f, 150}, look.grass, {},
                         "builtin/box", false));
  return floor;
}

// Kerbs round the lot keep the vehicle in; trees, lamps and buildings beyond.
J lotEdge(const Look& look) {
  J edge = object("edge", "LotEdge");
  place(edge, {});
  const struct {
    Vec3 c, s;
  } kerbs[] = {{{0, 0.15f, 75}, {150, 0.3f, 0.6f}},
               {{0, 0.15f, -75}, {150, 0.3f, 0.6f}},
               {{75, 0.15f, 0}, {0.6f, 0.3f, 150}},
               {{-75, 0.15f, 0}, {0.6f, 0.3f, 150}}};
  int k = 0;
  for (const auto& kb : kerbs) {
    J kerb = visualBox("kerb" + std::to_string(k), "Kerb", kb.c, kb.s, look.kerb);
    J wall = object("wall" + std::to_string(k), "Fence");
    place(wall, {kb.c.x, 1.0f, kb.c.z});
    // The fence has a collider but no visible part: 2 m high and 1 m thick round the low kerb, so
    // its inner face stands at 74.5.
    add(wall, boxCollider({kb.s.x + 0.4f, 2.0f, kb.s.z + 0.4f}));
    child(edge, kerb);
    child(edge, wall);
    ++k;
  }
  int tree = 0;
  // Thirteen trees a side at 11 m steps, from -66 to 66.
  for (int i = -6; i <= 6; ++i)
    for (Vec2 p : aroundTheLot(static_cast<float>(i) * 11.0f, 81.0f)) {
      const std::string id = "tree" + std::to_string(tree++);
      // The counter has already moved on here, so tree0 uses 1: 37 % 5 = 2 gives 5.5 m. Heights
      // run from 4.5 to 6.5 m and come out the same on every build.
      const float h = 4.5f + static_cast<float>((tree * 37) % 5) * 0.5f;
      J t = object(id, "Tree");
      place(t, ground(p));
      // The trunk ends at 0.7 of the height, inside the crown: for 5.5 m it reaches 3.85 while the
      // crown starts at 2.9.
      child(t, visualBox(id + "trunk", "Trunk", {0, h * 0.35f, 0}, {0.35f, h * 0.7f, 0.35f},
                         look.bark, {}, "builtin/cylinder"));
      child(t, visualBox(id + "crown", "Crown", {0, h * 0.8f, 0}, {3.2f, 3.0f, 3.2f}, look.leaves,
                         {}, "builtin/sphere"));
      child(edge, t);
    }
  // Lamp posts along the lot; lit at night.
  int lamp = 0;
  // Seven posts a side stand just inside the fence, on the 72 m line that the clearance check
  // keeps routes within. They have no collider.
  for (int i = -3; i <= 3; ++i)
    for (Vec2 p : aroundTheLot(static_cast<float>(i) * 22.0f, 72.0f)) {
      const std::string id = "lamp" + std::to_string(lamp++);
      J post = object(id, "LampPost");
      place(post, ground(p));
      child(post, visualBox(id + "pole", "Pole", {0, 3.5f, 0}, {0.18f, 7.0f, 0.18f}, look.pole, {},
                            "builtin/cylinder"));
      child(post, visualBox(id + "head", "Head", {0, 7.05f, 0}, {0.9f, 0.2f, 0.5f}, look.lamp));
      // By day the light objects are left out altogether, which spares the scene 28 point lights.
      if (look.night)
        child(post, lightObject(id + "light", "Light", {0, 6.6f, 0}, {}, "Point",
                                {1, 0.86f, 0.6f, 1}, 1.6f, 26));
      child(edge, post);
    }
  // Buildings past the trees.
  for (int i = 0; i < 8; ++i) {
    // The half step of 22.5 degrees keeps buildings off the middle of each side and off the
    // corners. Turning each by the same angle points its 18 m depth at the lot.
    const float a = static_cast<float>(i) * 45.0f + 22.5f;
    const Vec2 p = heading(a) * 108.0f;
    // Heights go 12, 30, 24, 18 and then repeat, so neighbours always differ.
    const float h = 12.0f + static_cast<float>((i * 7) % 4) * 6.0f;
    J b = visualBox("building" + std::to_string(i), "Building", {p.x, h * 0.5f, p.y}, {26, h, 18},
                    look.facade, {0, a, 0});
    child(edge, b);
  }
  return edge;
}

}  // namespace

// ---- the lot around every level ----
J world(const Look& look) {
  J o = object("world", "World");
  place(o, {});
  // The id stays "sun" at night too, because the render settings refer to it by that id.
  J sun = lightObject("sun", look.night ? "Moon" : "Sun", {0, 80, 0}, {52, -35, 0}, "Directional",
                      look.night ? Color{0.55f, 0.62f, 0.85f, 1} : Color{1.0f, 0.96f, 0.88f, 1},
                      look.night ? 0.25f : 1.05f, 0, 0, true);
  child(o, sun);
  J rs = comp("RenderSettings");
  rs["look"] = look.night ? "Night" : "Day";
  rs["sun"] = "@sun";
  J lookObj = object("look", look.night ? "NightLook" : "DayLook");
  place(lookObj, {});
  add(lookObj, rs);
  child(o, lookObj);
  child(o, lotGround(look));
  child(o, lotEdge(look));
  return o;
}

}  // namespace parkgen
