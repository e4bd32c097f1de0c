/*
 * Makes the city's people: shared materials and body-part models, jointed figures put together
 * from them, and the animators and templates that move them. A person is a handful of numbers that
 * are wrapped into the colour palettes and builds, so dress() can give an existing figure a new
 * look without rebuilding it. Animation tracks address joints by the path of object names, such as
 * Figure/Torso/ArmL, so the names given in figure() and the paths in the track builders must
 * agree. Positions in the tracks are whole local positions, which is why the hip height recurs in
 * them.
 */
#include "app/citygen/People.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "app/gen/Shape.h"

namespace citygen {

using engine::Color;
using engine::Vec3;
using gen::Shape;

namespace {

constexpr float kPi = 3.14159265f;

const Color kShirts[] = {{0.80f, 0.20f, 0.20f, 1}, {0.20f, 0.40f, 0.80f, 1}, {0.95f, 0.75f, 0.20f, 1},
                         {0.30f, 0.65f, 0.35f, 1}, {0.60f, 0.30f, 0.70f, 1}, {0.92f, 0.92f, 0.90f, 1},
                         {0.15f, 0.55f, 0.60f, 1}, {0.35f, 0.35f, 0.38f, 1}};
const Color kTrousers[] = {{0.18f, 0.20f, 0.28f, 1}, {0.22f, 0.32f, 0.50f, 1}, {0.10f, 0.10f, 0.11f, 1},
                           {0.60f, 0.52f, 0.36f, 1}, {0.42f, 0.42f, 0.44f, 1}};
const Color kSkins[] = {{0.94f, 0.78f, 0.65f, 1}, {0.86f, 0.68f, 0.55f, 1}, {0.66f, 0.47f, 0.34f, 1},
                        {0.42f, 0.29f, 0.20f, 1}};
const Color kHair[] = {{0.08f, 0.07f, 0.06f, 1}, {0.30f, 0.20f, 0.12f, 1}, {0.80f, 0.66f, 0.38f, 1},
                       {0.60f, 0.60f, 0.60f, 1}, {0.50f, 0.20f, 0.10f, 1}};
// Builds: width, height, depth scale of the whole figure.
const Vec3 kBuilds[] = {{1, 1, 1}, {0.9f, 0.95f, 0.9f}, {1.15f, 1.0f, 1.12f}, {0.95f, 1.07f, 0.95f}, {1.1f, 0.92f, 1.05f}};

template <size_t N>
int pick(int i, const Color (&)[N]) {
  // In C++ the remainder of a negative number is negative, so N is added and the remainder taken
  // again: with eight shirts, 9 gives 1 and -1 gives 7. N comes from the array, so a palette can
  // grow without changes here.
  return ((i % int(N)) + int(N)) % int(N);
}

// The number is the colour's place in its array, the same count addPeopleMaterials uses for its
// names.
std::string palette(const char* kind, int i) { return "materials/people/" + std::string(kind) + std::to_string(i) + ".json"; }
std::string shirt(const Person& p) { return palette("shirt", pick(p.shirt, kShirts)); }
std::string trousers(const Person& p) { return palette("trousers", pick(p.trousers, kTrousers)); }
std::string skin(const Person& p) { return palette("skin", pick(p.skin, kSkins)); }
std::string hair(const Person& p) { return palette("hair", pick(p.hair, kHair)); }

// Heights of the pivots above the feet (whole figure about 1.78 m).
constexpr float kHip = 0.92f, kShoulder = 0.54f, kNeck = 0.6f, kShoulderX = 0.25f, kHipX = 0.1f;

// Body parts are generated models in metres with their pivot at the joint,
// so each part is one unscaled object the animations can turn directly.
constexpr const char* kLeg = "models/people/leg.obj";
constexpr const char* kArm = "models/people/arm.obj";
constexpr const char* kHand = "models/people/hand.obj";
constexpr const char* kTorso = "models/people/torso.obj";
constexpr const char* kHead = "models/people/head.obj";
constexpr const char* kHairCap = "models/people/hair.obj";

J limb(const std::string& id, const std::string& name, Vec3 pos, Vec3 rot, const char* mesh,
       const std::string& material, bool shadows) {
  J o = object(id, name);
  place(o, pos, rot);
  add(o, meshRenderer(mesh, material, shadows));
  return o;
}

// A rounded solid of revolution about Y from `y0` to `y1`: radius r(t) over t in 0..1.
template <typename Radius>
void roundish(Shape& s, float y0, float y1, int rings, Radius radius, Color c, float depth = 1.0f) {
  for (int k = 0; k < rings; ++k) {
    // The head, 0.02 to 0.27 in five rings, gets rings 0.05 high, and ring 1 covers t 0.2 to 0.4.
    // Each ring's top radius is computed from the same t as the next one's bottom, so the wall has
    // no steps.
    float t0 = float(k) / float(rings), t1 = float(k + 1) / float(rings);
    Shape ring;
    // A profile may reach zero. The top may close to a point, while the bottom is held at 0.001 so
    // that it never vanishes.
    ring.cylinderY({0, y0 + (y1 - y0) * t0, 0}, std::max(0.001f, radius(t0)), std::max(0.0f, radius(t1)),
                   (y1 - y0) * (t1 - t0), 10, c);
    // Stretches front to back only, which makes the section oval.
    if (depth != 1.0f) ring.scale({1, 1, depth});
    s.append(ring);
  }
}

// One flat row of time, x, y, z; degrees in a rotation track, metres in a position track.
J key(float t, Vec3 v) { return J::array({r3(t), r3(v.x), r3(v.y), r3(v.z)}); }

J keys(std::initializer_list<std::pair<float, Vec3>> ks) {
  J out = J::array();
  for (const auto& [t, v] : ks) out.push_back(key(t, v));
  return out;
}

J rotationTrack(const std::string& path, J ks) {
  J t;
  t["path"] = path;
  t["rotation"] = std::move(ks);
  return t;
}

J positionTrack(const std::string& path, J ks) {
  J t;
  t["path"] = path;
  t["position"] = std::move(ks);
  return t;
}

// A swing of `amplitude` degrees about X, sampled at quarter steps.
J swing(float cycle, float from, float to, float amplitude) {
  // The second key holds the joint still until `from`; when `from` is 0 it merely repeats the
  // first.
  J out = J::array({key(0, {}), key(from, {})});
  // Rounded, because the division may come out just under a whole number and truncation would lose
  // the last quarter. For a cycle of 1.1 over 0 to 1.1 there are 4 quarters, with the sine at 1,
  // 0, -1, 0. A span of whole cycles thus ends at zero, where it began, and loops without a jump.
  int quarters = int(std::round((to - from) / (cycle / 4)));
  for (int q = 1; q <= quarters; ++q) {
    float s = std::sin(0.5f * kPi * float(q));
    out.push_back(key(from + cycle / 4 * float(q), {amplitude * s, 0, 0}));
  }
  return out;
}

J state(const std::string& name, float length, bool loop, J tracks) {
  J s = {{"name", name}, {"length", r3(length)}, {"loop", loop}};
  s["tracks"] = std::move(tracks);
  return s;
}

J onExit(const std::string& from, const std::string& to) {
  // An exit time of 1.0 is the end of the state's length, so the state plays through once before
  // the quarter-second blend.
  return {{"from", from}, {"to", to}, {"hasExitTime", true}, {"exitTime", 1.0}, {"duration", 0.25}};
}

// Standing, shifting weight and looking about.
J idleTracks(const std::string& p) {
  // Each track ends on the values it began with, four seconds later.
  J t = J::array();
  t.push_back(rotationTrack(p + "/Torso", keys({{0, {}}, {2, {0, 0, 2}}, {4, {}}})));
  t.push_back(rotationTrack(p + "/Torso/Head", keys({{0, {}}, {1, {0, 25, 0}}, {2, {0, 20, 0}}, {3, {5, -20, 0}}, {4, {}}})));
  t.push_back(rotationTrack(p + "/Torso/ArmL", keys({{0, {0, 0, -4}}, {2, {0, 0, -6}}, {4, {0, 0, -4}}})));
  t.push_back(rotationTrack(p + "/Torso/ArmR", keys({{0, {0, 0, 4}}, {2, {0, 0, 6}}, {4, {0, 0, 4}}})));
  t.push_back(rotationTrack(p + "/LegL", keys({{0, {}}, {4, {}}})));
  t.push_back(rotationTrack(p + "/LegR", keys({{0, {}}, {4, {}}})));
  // The torso's pivot is at the hips, so even this small dip is written around kHip; a key of zero
  // would drop the torso to the feet.
  t.push_back(positionTrack(p + "/Torso", keys({{0, {0, kHip, 0}}, {2, {0, kHip - 0.01f, 0}}, {4, {0, kHip, 0}}})));
  return t;
}

// Reeling after a knock: the whole figure sways, arms thrown out.
J staggerTracks(const std::string& p) {
  J t = J::array();
  // Turns the whole figure about its feet, while the tracks below add the limbs' own movement.
  // First and last keys agree, so it can loop for as long as the knock lasts.
  t.push_back(rotationTrack(p, keys({{0, {}}, {0.125f, {12, 0, 8}}, {0.25f, {-6, 0, -10}}, {0.375f, {10, 0, 4}}, {0.5f, {}}})));
  t.push_back(rotationTrack(p + "/Torso/ArmL", keys({{0, {-20, 0, -60}}, {0.25f, {20, 0, -85}}, {0.5f, {-20, 0, -60}}})));
  t.push_back(rotationTrack(p + "/Torso/ArmR", keys({{0, {20, 0, 85}}, {0.25f, {-20, 0, 60}}, {0.5f, {20, 0, 85}}})));
  t.push_back(rotationTrack(p + "/LegL", keys({{0, {-12, 0, 0}}, {0.25f, {8, 0, -6}}, {0.5f, {-12, 0, 0}}})));
  t.push_back(rotationTrack(p + "/LegR", keys({{0, {8, 0, 6}}, {0.25f, {-12, 0, 0}}, {0.5f, {8, 0, 6}}})));
  t.push_back(rotationTrack(p + "/Torso/Head", keys({{0, {-10, 0, 0}}, {0.25f, {15, 0, 0}}, {0.5f, {-10, 0, 0}}})));
  return t;
}

}  // namespace

// The same n gives the same person each time. The numbers outgrow the palettes and are wrapped
// where they are used: n = 4 gives 13, 22, 12, 29, 8. The n / 5 shifts the last number after each
// five people: modulo five, n = 0 gives 0 but n = 5 gives 11, which is 1, where n * 2 alone would
// start over.
Person personFor(int n) { return {n * 3 + 1, n * 5 + 2, n * 3, n * 7 + 1, n * 2 + n / 5}; }

void addPeopleMaterials(Materials& mats) {
  // Numbers the colours in array order. Reordering an array therefore recolours existing figures,
  // whose materials are picked by number.
  auto all = [&](const char* kind, const auto& colors) {
    int i = 0;
    for (const Color& c : colors) mats.add("people/" + std::string(kind) + std::to_string(i++), c);
  };
  all("shirt", kShirts);
  all("trousers", kTrousers);
  all("skin", kSkins);
  all("hair", kHair);
}

// The outer object carries place and heading, and the inner "Figure" carries the build's scale and
// is what the animations move, so neither disturbs the other. Head and arms hang on the torso and
// follow it. Ids are `id` plus a suffix that dress() repeats.
J figure(const std::string& id, const std::string& name, Vec3 pos, float yaw, const Person& who, Pose pose) {
  bool sitting = pose == Pose::Sitting;
  J o = object(id, name);
  place(o, pos, {0, yaw, 0});
  J f = object(id + "_figure", "Figure");
  place(f, {}, {}, kBuilds[((who.build % 5) + 5) % 5]);
  // A negative turn about x brings a hanging leg forward, here almost level for sitting.
  Vec3 legRest{sitting ? -85.0f : 0.0f, 0, 0};
  child(f, limb(id + "_legL", "LegL", {-kHipX, kHip, 0}, legRest, kLeg, trousers(who), true));
  child(f, limb(id + "_legR", "LegR", {kHipX, kHip, 0}, legRest, kLeg, trousers(who), true));
  // The head and shoulder heights count from this pivot, not from the feet: the neck is at 0.92 +
  // 0.6 = 1.52 and the shoulders at 1.46.
  J torso = limb(id + "_torso", "Torso", {0, kHip, 0}, {}, kTorso, shirt(who), true);
  J head = limb(id + "_head", "Head", {0, kNeck, 0}, {}, kHead, skin(who), true);
  child(head, limb(id + "_hair", "Hair", {}, {}, kHairCap, hair(who), false));
  child(torso, head);
  float armX = sitting ? -55.0f : 0.0f;
  // The 4 degrees outward are the same as in restTracks, so an unanimated figure and a resting one
  // hold their arms alike.
  for (auto [side, x, z] : {std::tuple{"L", -kShoulderX, -4.0f}, std::tuple{"R", kShoulderX, 4.0f}}) {
    J arm = limb(id + "_arm" + side, std::string("Arm") + side, {x, kShoulder, 0}, {armX, 0, z}, kArm, shirt(who), false);
    child(arm, limb(id + "_hand" + side, "Hand", {0, -0.6f, 0}, {}, kHand, skin(who), false));
    child(torso, arm);
  }
  child(f, torso);
  child(o, f);
  return o;
}

void dress(J& ov, const std::string& id, const Person& who) {
  auto mat = [&](const std::string& part, const std::string& m) {
    // Overrides are keyed by object id and then by component type, unlike the component lists of
    // the objects themselves. The parts named below must match the ids made in figure(); entries
    // not yet there are created.
    ov[id + part]["components"]["MeshRenderer"]["material"] = m;
  };
  for (const char* p : {"_torso", "_armL", "_armR"}) mat(p, shirt(who));
  for (const char* p : {"_legL", "_legR"}) mat(p, trousers(who));
  for (const char* p : {"_head", "_handL", "_handR"}) mat(p, skin(who));
  mat("_hair", hair(who));
  ov[id + "_figure"]["scale"] = v3(kBuilds[((who.build % 5) + 5) % 5]);
}

void addPeopleModels(Files& files) {
  constexpr Color kWhite{1, 1, 1, 1}, kSole{0.14f, 0.13f, 0.12f, 1};
  Shape leg;
  // From the hip pivot down to -0.84, with the shoe below reaching -0.92. With the hip 0.92 up,
  // the sole stands exactly on the ground.
  leg.cylinderY({0, -0.84f, 0}, 0.062f, 0.082f, 0.84f, 8, kWhite);
  leg.block({-0.055f, -0.92f, -0.07f}, {0.055f, -0.84f, 0.19f}, 0.03f, 1, kSole);
  Shape arm;
  arm.cylinderY({0, -0.58f, 0}, 0.045f, 0.062f, 0.6f, 8, kWhite);
  Shape hand;
  // t runs upwards from the fingertips to the wrist, where the sine is zero and only the 0.01
  // remains, so the hand narrows into the sleeve.
  roundish(hand, -0.13f, 0.0f, 3, [](float t) { return 0.045f * std::sin(3.14159f * (0.15f + 0.85f * t)) + 0.01f; }, kWhite);
  Shape torso;
  torso.block({-0.2f, -0.04f, -0.11f}, {0.2f, 0.6f, 0.11f}, 0.07f, 2, kWhite);
  torso.cylinderY({0, 0.58f, 0}, 0.05f, 0.05f, 0.08f, 8, {0.9f, 0.8f, 0.7f, 1});
  Shape head;
  // A round profile: 0.113 at mid height and 0.008 at both ends. The max keeps rounding from
  // passing a negative number to the root.
  roundish(head, 0.02f, 0.27f, 5, [](float t) { return 0.105f * std::sqrt(std::max(0.0f, 1 - (2 * t - 1) * (2 * t - 1))) + 0.008f; },
           kWhite, 1.08f);
  Shape cap;
  // A dome, 0.118 wide at its lower edge and closed at the top. It is wider than the head's 0.113,
  // deeper, and 0.02 higher, so the scalp does not poke through.
  roundish(cap, 0.13f, 0.29f, 3, [](float t) { return 0.118f * std::sqrt(std::max(0.0f, 1 - t * t)); }, kWhite, 1.1f);
  for (auto [path, shape] : {std::pair{kLeg, &leg}, std::pair{kArm, &arm}, std::pair{kHand, &hand},
                             std::pair{kTorso, &torso}, std::pair{kHead, &head}, std::pair{kHairCap, &cap}}) {
    shape->smooth(60.0f);
    files[path] = shape->obj("a body part of the city's people, written by citygen");
  }
}

// Legs swing against each other and each arm against the leg on its own side. A negative angle is
// forward, so the left leg and the right arm lead first. `from` and `to` bound the walk; before
// `from` the limbs hang still.
J walkTracks(const std::string& p, float cycle, float from, float to) {
  J t = J::array();
  t.push_back(rotationTrack(p + "/LegL", swing(cycle, from, to, -28)));
  t.push_back(rotationTrack(p + "/LegR", swing(cycle, from, to, 28)));
  t.push_back(rotationTrack(p + "/Torso/ArmL", swing(cycle, from, to, 22)));
  t.push_back(rotationTrack(p + "/Torso/ArmR", swing(cycle, from, to, -22)));
  t.push_back(rotationTrack(p + "/Torso/Head", keys({{0, {}}})));
  // The body rises over the standing leg, twice a cycle.
  J bob = J::array({key(0, {0, kHip, 0}), key(from, {0, kHip, 0})});
  // The same quarters as in swing(), so the two stay in step: at odd quarters the legs are
  // furthest apart and the body is low, at even ones they pass each other and it is 0.035 higher.
  int quarters = int(std::round((to - from) / (cycle / 4)));
  for (int q = 1; q <= quarters; ++q)
    bob.push_back(key(from + cycle / 4 * float(q), {0, kHip + (q % 2 == 0 ? 0.035f : 0.0f), 0}));
  t.push_back(positionTrack(p + "/Torso", bob));
  return t;
}

// The order is relied on by callers that replace tracks by index: 0 and 1 the legs, 2 the head, 3
// the torso, 4 and 5 the left and right arm, 6 the torso's position. New tracks belong at the end.
J restTracks(const std::string& p) {
  J t = J::array();
  for (const char* part : {"/LegL", "/LegR", "/Torso/Head", "/Torso"}) t.push_back(rotationTrack(p + part, keys({{0, {}}})));
  t.push_back(rotationTrack(p + "/Torso/ArmL", keys({{0, {0, 0, -4}}})));
  t.push_back(rotationTrack(p + "/Torso/ArmR", keys({{0, {0, 0, 4}}})));
  t.push_back(positionTrack(p + "/Torso", keys({{0, {0, kHip, 0}}})));
  return t;
}

// Pedestrians walk, and reel while "HIT" is set.
J pedestrianAnimator() {
  J a;
  a["parameters"] = J::array({{{"name", "HIT"}, {"type", "bool"}, {"default", false}}});
  a["entry"] = "Walk";
  // The path starts at Body because the animator sits on the pedestrian's root, one level above
  // the figure.
  J walk = walkTracks("Body/Figure", 1.1f, 0, 1.1f);
  // Walking does not turn the whole figure, so this key sets it upright again after the sway of
  // Stagger; the torso key below does the same for the walk's bob.
  walk.push_back(rotationTrack("Body/Figure", keys({{0, {}}})));
  J reel = staggerTracks("Body/Figure");
  reel.push_back(positionTrack("Body/Figure/Torso", keys({{0, {0, kHip, 0}}})));
  a["states"] = J::array({state("Walk", 1.1f, true, walk), state("Stagger", 0.5f, true, reel)});
  // Opposite conditions on one flag, so the state follows HIT both ways: into the stagger within
  // 0.1 and back to walking over 0.2.
  a["transitions"] = J::array({
      {{"from", "Walk"}, {"to", "Stagger"}, {"conditions", J::array({J::array({"HIT", "If", 0})})}, {"duration", 0.1}},
      {{"from", "Stagger"}, {"to", "Walk"}, {"conditions", J::array({J::array({"HIT", "IfNot", 0})})}, {"duration", 0.2}},
  });
  return a;
}

// A waiting passenger stands about and now and then waves for the taxi.
J waitingAnimator() {
  J a;
  a["parameters"] = J::array();
  a["entry"] = "Idle";
  J wave = restTracks("Figure");
  wave[4] = rotationTrack("Figure/Torso/ArmL", keys({{0, {0, 0, -4}}}));
  // The arm goes up to 155 three times, at 0.3, 0.9 and 1.5, and comes down to its resting 4. It
  // starts at 80, and the blend from Idle carries it there.
  wave[5] = rotationTrack("Figure/Torso/ArmR", keys({{0, {-10, 0, 80}}, {0.3f, {-15, 0, 155}}, {0.6f, {-15, 0, 125}},
                                                      {0.9f, {-15, 0, 155}}, {1.2f, {-15, 0, 125}}, {1.5f, {-15, 0, 155}},
                                                      {1.8f, {-10, 0, 80}}, {2.0f, {0, 0, 4}}}));
  wave[2] = rotationTrack("Figure/Torso/Head", keys({{0, {}}, {0.4f, {-8, 0, 6}}, {1.6f, {-8, 0, 6}}, {2.0f, {}}}));
  // Neither state loops: each plays out and hands over to the other, so a wave comes about every
  // six seconds.
  a["states"] = J::array({state("Idle", 4, false, idleTracks("Figure")), state("Wave", 2, false, wave)});
  a["transitions"] = J::array({onExit("Idle", "Wave"), onExit("Wave", "Idle")});
  return a;
}

// A knocked-down pedestrian pitches forward and lies still.
J lyingAnimator() {
  J a;
  a["parameters"] = J::array();
  a["entry"] = "Fall";
  J fall = J::array();
  // Pitches past level to 94, back to 88 and settles at 90, a small bounce on landing.
  fall.push_back(rotationTrack("Figure", keys({{0, {}}, {0.3f, {40, 0, 5}}, {0.5f, {80, 0, 10}}, {0.6f, {94, 0, 10}},
                                               {0.7f, {88, 0, 10}}, {0.8f, {90, 0, 10}}})));
  // The figure turns about its feet, so lying flat would put half the torso, 0.11 thick, below the
  // ground; the lift of 0.13 brings its front just above it.
  fall.push_back(positionTrack("Figure", keys({{0, {}}, {0.5f, {0, 0.05f, 0}}, {0.8f, {0, 0.13f, 0}}})));
  fall.push_back(rotationTrack("Figure/Torso/ArmL", keys({{0, {}}, {0.4f, {-90, 0, -30}}, {0.8f, {-150, 0, -40}}})));
  fall.push_back(rotationTrack("Figure/Torso/ArmR", keys({{0, {}}, {0.4f, {-90, 0, 30}}, {0.8f, {-160, 0, 50}}})));
  fall.push_back(rotationTrack("Figure/LegL", keys({{0, {}}, {0.5f, {20, 0, -5}}, {0.8f, {0, 0, -8}}})));
  fall.push_back(rotationTrack("Figure/LegR", keys({{0, {}}, {0.5f, {-10, 0, 5}}, {0.8f, {0, 0, 10}}})));
  fall.push_back(rotationTrack("Figure/Torso/Head", keys({{0, {}}, {0.6f, {-30, 0, 0}}, {0.8f, {-10, 60, 0}}})));
  a["states"] = J::array({state("Fall", 0.8f, false, fall)});
  // With no way out and no loop, the last pose of the fall is held.
  a["transitions"] = J::array();
  return a;
}

J pedestrianTemplate() {
  J o = object("ped", "Pedestrian");
  o["tag"] = "RoadMan";
  place(o, {});
  // The body floats a hand's breadth above the pavement without gravity, so
  // walking costs no ground contact; cars still meet it.
  J cap = comp("CapsuleCollider");
  // A height of 1.7 centred at 1.0 spans 0.15 to 1.85, which is the gap beneath; with gravity on,
  // the body would sink by that much.
  cap["radius"] = 0.3;
  cap["height"] = 1.7;
  cap["center"] = v3({0, 1.0f, 0});
  add(o, cap);
  J body = comp("Rigidbody");
  body["mass"] = 70.0;
  body["useGravity"] = false;
  body["angularDrag"] = 5.0;
  add(o, body);
  J anim = comp("Animator");
  anim["controller"] = "animators/pedestrian.json";
  add(o, anim);
  J cm = comp("CrackMan");
  cm["AH"] = "@cry";
  cm["DeadS"] = "@death";
  cm["DeadB"] = "templates/lying_body.json";
  cm["Body"] = "@figure";
  cm["MR"] = "@ped";
  cm["Me"] = "@ped";
  add(o, cm);
  J walk = comp("PedestrianWalker");
  walk["speed"] = 1.3;
  walk["figure"] = "@figure";
  add(o, walk);
  // Named Body with a Figure inside it, which gives the animator's Body/Figure paths. References
  // to "@figure" mean this outer object, not the scaled one within.
  child(o, figure("figure", "Body", {}, 0, personFor(0)));
  child(o, audio("cry", "Cry", "audio/ouch.sfx.json", 0.8f, false, true));
  child(o, audio("death", "Death", "audio/thud.sfx.json", 1.0f, false, true));
  return o;
}

J lyingBodyTemplate() {
  // Here the figure's outer object is itself the root with the animator, so the lying tracks start
  // at Figure and not at Body.
  J o = figure("lying", "LyingBody", {}, 0, personFor(0));
  J d = comp("DesRag");
  d["destime"] = 10.0;
  add(o, d);
  J anim = comp("Animator");
  anim["controller"] = "animators/lying.json";
  add(o, anim);
  return o;
}

// The passenger walks from the kerb to the taxi's door (the walk itself is
// PassengerRide's; the boarding state bobs the figure until "AtDoor", and
// its end opens the countdown display), sits in the back (the figure sunk
// into the seat), and on "GetOut" rises out of the taxi and walks away.
J passengerAnimator() {
  J a;
  a["parameters"] = J::array({{{"name", "GetOut"}, {"type", "bool"}, {"default", false}},
                              {{"name", "AtDoor"}, {"type", "bool"}, {"default", false}}});
  a["entry"] = "Boarding";
  J states = J::array();
  // Seated: legs bent forward, the figure sunk onto the back seat.
  auto seated = [](float rise) {
    // Holds the sitting pose until `rise`, then straightens the legs and lifts the figure until
    // twice `rise`. The leg tracks replace entries 0 and 1 of restTracks.
    J t = restTracks("Figure");
    t[0] = track("Figure/LegL", {{0, -85, 0, 0}, {rise, -85, 0, 0}, {rise * 2, 0, 0, 0}}, "rotation");
    t[1] = track("Figure/LegR", {{0, -85, 0, 0}, {rise, -85, 0, 0}, {rise * 2, 0, 0, 0}}, "rotation");
    t.push_back(track("Figure", {{0, 0, -0.6f, 0}, {rise, 0, -0.6f, 0}, {rise * 2, 0, 0, 0}}));
    return t;
  };
  J boarding = {{"name", "Boarding"}, {"length", 0.7}, {"loop", true}, {"behaviours", J::array({"passencarin"})}};
  boarding["tracks"] = walkTracks("Figure", 0.7f, 0, 0.7f);
  // Puts the figure itself at zero height, as seated() moves it down by 0.6; the walk away at the
  // end needs the same key to leave no trace of the seat.
  boarding["tracks"].push_back(track("Figure", {{0, 0, 0, 0}}));
  states.push_back(boarding);
  J aboard = {{"name", "Aboard"}, {"length", 1.0}, {"loop", true}};
  // The state is as long as `rise`, so it loops within the held half and the passenger never gets
  // up here.
  aboard["tracks"] = seated(1.0f);
  states.push_back(aboard);
  J out = {{"name", "GetOut"}, {"length", 1.2}, {"loop", false}, {"behaviours", J::array({"PassOut"})}};
  // Seated until 0.35, upright at 0.7, then standing for the remaining 0.5 of the state.
  out["tracks"] = seated(0.35f);
  states.push_back(out);
  // Named Standing but it plays the walk; the last transition below refers to it by this name.
  J leaving = {{"name", "Standing"}, {"length", 0.7}, {"loop", true}};
  leaving["tracks"] = walkTracks("Figure", 0.7f, 0, 0.7f);
  leaving["tracks"].push_back(track("Figure", {{0, 0, 0, 0}}));
  states.push_back(leaving);
  a["states"] = states;
  // A one-way chain: AtDoor seats the passenger, GetOut raises them, and the end of that state
  // starts the walk away. No transition leads back or out of Standing.
  a["transitions"] = J::array({
      {{"from", "Boarding"}, {"to", "Aboard"}, {"conditions", J::array({J::array({"AtDoor", "If", 0})})}},
      {{"from", "Aboard"}, {"to", "GetOut"}, {"conditions", J::array({J::array({"GetOut", "If", 0})})}},
      {{"from", "GetOut"}, {"to", "Standing"}, {"hasExitTime", true}, {"exitTime", 1.0}},
  });
  return a;
}

}  // namespace citygen
