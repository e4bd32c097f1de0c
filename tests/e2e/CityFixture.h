#pragma once
// The taxi city loaded from the real content, in process and headless, with
// the services a player's run has.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "game/state/SharedState.h"
#include "platform/vehicles/VehicleControl.h"

namespace citytest {

struct City : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:", .seed = 5}};

  void load(int carBuy) {
    resetSharedStateForTests();
    rt.service<engine::PreferenceStore>();
    rt.service<engine::Input>();
    rt.service<engine::AudioSystem>();
    rt.service<engine::Renderer>();
    engine::Prefs::setInt("CarBuy", carBuy);
    std::string error;
    ASSERT_TRUE(engine::installContent(rt, error)) << error;
    rt.scenes().load("LevelFin");
    rt.scenes().applyPending();
    seconds(1.0f);
  }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / 0.02f); ++i) rt.frame();
  }
  VehicleControl* taxi() { return rt.scene().findComponent<VehicleControl>(); }
  engine::ScriptedInputSource& in() { return engine::Input::get().scripted(); }
  // Screen pixels (bottom-left origin) of a HUD element laid out for 1280 x 720.
  void hold(engine::Vec2 at) {
    in().moveMouse(at);
    in().mouseButton(0, true);
  }
  void letGo() { in().mouseButton(0, false); }
};

// Puts the taxi on a zone (the middle of its four corner sensors, facing
// along it) and lets physics settle.
inline void parkOn(City& c, engine::SceneObject& zone) {
  engine::Vec3 sum;
  int n = 0;
  for (engine::Transform* t : zone.transform().children())
    if (auto* col = t->object().getComponent<engine::Collider>(); col && col->isTrigger()) {
      sum += t->position();
      ++n;
    }
  ASSERT_EQ(n, 4) << zone.name();
  VehicleControl* car = c.taxi();
  engine::Vec3 at = sum / 4.0f;
  car->rigidbody()->setVelocity({});
  car->rigidbody()->movePosition({at.x, 0.05f, at.z});
  car->rigidbody()->moveRotation(zone.transform().rotation());
  c.seconds(1.0f);
}

}  // namespace citytest
