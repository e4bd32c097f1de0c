/*
 * Builds a parking level as JSON text and runs it in a headless runtime, so that tests reach the
 * manager through real triggers and collisions. levelScene joins the pieces made by box and ui,
 * and ParkingWorld loads the text and looks up the manager. A test then moves the vehicle with
 * park, leave or place, knocks cones into it with hit, and reads panels and texts by object name.
 * After a move, frames must run before the triggers can report it. Shared game state is reset
 * before the load and again when the world goes away.
 */
#pragma once
// A small parking level for the rule tests: the manager with its panels and
// texts, a spot with its six volumes at the origin (facing +z), a dynamic
// vehicle without gravity tagged "Player" with its front and back sensors,
// a trailer tagged "Trailer", and four cones off to the side.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/level/parking/ParkingManager.h"
#include "game/state/SharedState.h"
#include "tests/support/SourcePath.h"

namespace parkingtest {

// The extra text lands inside the components array, right behind the collider, so it must begin
// with a comma. Nothing is escaped: ids and tags must not contain quotes or backslashes.
inline std::string box(const std::string& id, const std::string& tag, float x, float y, float z,
                       float sx, float sy, float sz, bool trigger, const std::string& extra = "") {
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "tag": ")" + tag +
         R"(", "position": [)" + std::to_string(x) + "," + std::to_string(y) + "," +
         std::to_string(z) + R"(], "components": [{"type": "BoxCollider", "isTrigger": )" +
         (trigger ? "true" : "false") + R"(, "size": [)" + std::to_string(sx) + "," +
         std::to_string(sy) + "," + std::to_string(sz) + "]}" + extra + "]}";
}
// The children text is a list joined by commas with none at the end. An inactive panel hides its
// children even when they are active themselves.
inline std::string ui(const std::string& id, bool active = true, const std::string& children = "") {
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": )" +
         (active ? "true" : "false") + R"(, "components": [{"type": "Text"}], "children": [)" +
         children + "]}";
}

// The pieces are joined by hand: every object but the last in its array needs a comma after it,
// and references such as "@finish" must match an id further down.
inline std::string levelScene(bool timeLimit = false, float minutes = 0) {
  std::string s = R"({"name": "MainLevel", "objects": [
    {"id": "mgr", "name": "mgr", "tag": "Manager", "components": [{"type": "ParkingManager",
      "FinishMenu": "@finish", "TimerCountMen": "@hold", "Controller": "@controls", "FailedMenu": "@fail",
      "CollisionScore0": 30, "CollisionScore1": 20, "CollisionScore2": 10, "CollisionScore3": 5,
      "CountDownText": "@digit", "CollistionCountText": "@hits", "FinishScoreText": "@score",
      "ParkRenderer": "@paint", "AlarmSound": "@alarm", "star1": "@star1", "star2": "@star2", "star3": "@star3",
      "clipSucces": "audio/complete.sfx.json", "clipLost": "audio/fail.sfx.json",
      "timeLimit": )" +
                  std::string(timeLimit ? "true" : "false") +
                  R"(, "TimeDownMenu": "@timePanel", "bestTime": "@best", "currentTime": "@current",
      "vType": "Car", "_text": "@time", "minutes": )" +
                  std::to_string(minutes) + R"(}]},
    {"id": "spot", "name": "spot", "tag": "ParkPlace", "children": [
      {"id": "paint", "name": "paint", "components": [{"type": "MeshRenderer", "mesh": "builtin/box"}]},)";
  // Numbers 1 and 2 are the front corners, 3 and 4 the back ones. The vehicle's box reaches 1.1 to
  // each side and 2.4 to each end, so centred at the origin it overlaps all four volumes, which
  // start at 0.8 and 1.8.
  const struct {
    int n;
    float x, z;
  } corners[] = {{1, -1, 2}, {2, 1, 2}, {3, -1, -2}, {4, 1, -2}};
  for (const auto& c : corners)
    s += box("corner" + std::to_string(c.n), "Untagged", c.x, 1, c.z, 0.4f, 1, 0.4f, true,
             R"(, {"type": "ParkingTrigger", "tNum": )" + std::to_string(c.n) +
                 R"(, "tManager": "@mgr"})") +
         ",";
  // Covers z from 1.9 to 2.7. The front sensor of a vehicle parked the right way round sits at
  // 2.3, in the middle.
  s += box("frontVol", "Untagged", 0, 1, 2.3f, 2.4f, 1, 0.8f, true,
           R"(, {"type": "TriggerFrontBack", "manager": "@mgr", "triggerType": "Front"})") +
       ",";
  s += box("backVol", "Untagged", 0, 1, -2.3f, 2.4f, 1, 0.8f, true,
           R"(, {"type": "TriggerFrontBack", "manager": "@mgr", "triggerType": "Back"})");
  // Closes the spot's children, then places the vehicle 30 units away so that no volume is touched
  // at the start.
  s += R"(]},
    {"id": "car", "name": "car", "tag": "Player", "position": [0, 0, 30], "components": [
       {"type": "Rigidbody", "mass": 1000, "useGravity": false},
       {"type": "BoxCollider", "size": [2.2, 1, 4.8], "center": [0, 1, 0]}],
     "children": [)" +
       box("frontSensor", "Front", 0, 1, 2.3f, 0.6f, 0.4f, 0.3f, true) + "," +
       box("backSensor", "Back", 0, 1, -2.3f, 0.6f, 0.4f, 0.3f, true) + R"(]},)";
  // The cones wait at x = 20, 25, 30 and 35, clear of the spot and of the vehicle's start.
  for (int i = 0; i < 4; ++i)
    s += R"({"id": "cone)" + std::to_string(i) + R"(", "name": "cone)" + std::to_string(i) +
         R"(", "position": [)" + std::to_string(20 + i * 5) + R"(, 0, 0], "components": [
         {"type": "Rigidbody", "mass": 5, "useGravity": false},
         {"type": "BoxCollider", "size": [0.5, 1, 0.5], "center": [0, 0.5, 0]}, {"type": "CollisionItem"}]},)";
  // The stars are inactive in their own right, so opening the panel alone shows none of them;
  // score, best and current appear with it.
  s += ui("finish", false,
          ui("star1", false) + "," + ui("star2", false) + "," + ui("star3", false) + "," +
              ui("score") + "," + ui("best") + "," + ui("current")) +
       ",";
  // The fail panel says why it opened.
  s += R"({"id": "fail", "name": "fail", "active": false, "components": [{"type": "Text"},
          {"type": "ParkingFailReason", "reasonText": "@fail"}]},)";
  s += ui("hold", false, ui("digit")) + "," + ui("controls") + "," +
       ui("hits") + "," + ui("timePanel", false, ui("time")) + ",";
  // The last object has no comma after it; the text then closes the array and the scene.
  s +=
      R"({"id": "alarm", "name": "alarm", "components": [{"type": "AudioSource", "playOnAwake": false}]}]})";
  return s;
}

struct ParkingWorld {
  engine::Runtime rt;
  engine::Log::Capture log;
  ParkingManager* mgr = nullptr;

  static engine::RuntimeOptions options() {
    engine::RuntimeOptions o;
    o.headless = true;
    // seconds() divides by the same 0.02, so the two have to change together.
    o.fixedFrameTime = 0.02;
    // Each world is made with this instead of a folder on disk.
    o.dataDir = ":memory:";
    o.seed = 3;
    o.contentDir = test::contentDir();
    return o;
  }
  explicit ParkingWorld(const std::string& json) : rt(options()) {
    engine::Log::setQuiet(true);
    // Must come before the load, so that nothing left by an earlier test reaches the new level.
    resetSharedStateForTests();
    std::string err;
    // The exception makes the test fail with the loader's message instead of running on without a
    // manager.
    if (!engine::loadSceneFromString(rt.scene(), json, "parking_test.json", err))
      throw std::runtime_error(err);
    mgr = rt.scene().findComponent<ParkingManager>();
  }
  ~ParkingWorld() { resetSharedStateForTests(); }

  // Returns the first object with that name, so names must be unique in a scene. An unknown name
  // throws, which spares active, text and body a null check.
  engine::SceneObject& obj(const std::string& name) {
    for (auto* o : rt.scene().objects())
      if (o->name() == name) return *o;
    throw std::runtime_error("no object named " + name);
  }
  bool active(const std::string& name) { return obj(name).activeInHierarchy(); }
  std::string text(const std::string& name) { return obj(name).getComponent<engine::Text>()->text; }
  engine::Rigidbody& body(const std::string& name) {
    return *obj(name).getComponent<engine::Rigidbody>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  // Rounds to the nearest frame: 4.2 s is 210 frames even if the division comes out slightly below
  // that.
  void seconds(double s) { frames(static_cast<int>(std::lround(s / 0.02))); }
  // Puts the vehicle at (x, z) facing `yaw` and keeps it still there.
  void place(float x, float z, float yaw = 0) {
    // Clearing both velocities removes any push a cone has given. With gravity off, the vehicle
    // then stays where it was put.
    auto& rb = body("car");
    rb.movePosition({x, 0, z});
    rb.moveRotation(engine::Quat::euler(0, yaw, 0));
    rb.setVelocity({});
    rb.setAngularVelocity({});
  }
  void park() { place(0, 0); }
  void leave() { place(0, 30); }
  // Knocks cone i into the side of the vehicle, then takes it away again.
  void hit(int i) {
    // The cone is placed relative to the vehicle, so this works parked or not, but it assumes the
    // vehicle is not turned sideways. One call takes five frames, or 0.1 s, which counts towards
    // any running hold.
    const engine::Vec3 car = body("car").position();
    auto& cone = body("cone" + std::to_string(i));
    // At 1.2 the two overlap slightly at once, as the half widths are 1.1 and 0.25, and the speed
    // of -3 drives the cone further in.
    cone.movePosition(car + engine::Vec3{1.2f, 0, 0});
    cone.setVelocity({-3, 0, 0});
    frames(3);
    // Each cone gets its own place far off, so they cannot strike one another or the vehicle
    // later.
    cone.movePosition({40.0f + static_cast<float>(i) * 5, 0, 40});
    cone.setVelocity({});
    frames(2);
  }
  // Sounds started on the manager's own jingle source, by clip name.
  int jingles(const std::string& clip) {
    auto* audio = engine::AudioSystem::find();
    // Without an audio system the count is 0, the same as when nothing was played.
    if (!audio) return 0;
    int n = 0;
    // Sounds from other objects, such as the alarm, are left out, and part of the clip's file name
    // is enough for a match.
    for (const auto& r : audio->played())
      n += (r.object == "mgr" && r.clip.find(clip) != std::string::npos) ? 1 : 0;
    return n;
  }
};

}  // namespace parkingtest
