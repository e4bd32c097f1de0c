// The autopilot in the real city, in process: it must give up with its
// "stuck" code when the taxi cannot move, instead of driving forever.
#include <gtest/gtest.h>

#include "app/autopilot/Autopilot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PreferenceStore.h"
#include "platform/vehicles/VehicleControl.h"

TEST(Autopilot, GivesUpWhenTheTaxiCannotMove) {
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.05, .dataDir = ":memory:", .seed = 7});
  rt.service<engine::PreferenceStore>();
  rt.service<engine::Input>();
  rt.service<engine::AudioSystem>();
  std::string error;
  ASSERT_TRUE(engine::installContent(rt, error)) << error;
  autopilot::install(rt, {.missions = 1, .stuckSeconds = 20.0f});
  rt.scenes().load("LevelFin");
  rt.scenes().applyPending();
  rt.frame();
  // A dead engine: the taxi ignores its pedals.
  auto* taxi = rt.scene().findComponent<VehicleControl>();
  ASSERT_NE(taxi, nullptr);
  taxi->motorTorque = 0.0f;
  EXPECT_EQ(autopilot::exitCode(rt, 0), autopilot::kExitUnfinished);  // cut short now: not a success
  int code = rt.run(20 * 60);  // 60 s of game time at most
  EXPECT_TRUE(rt.quitRequested());
  EXPECT_EQ(code, autopilot::kExitStuck);
  EXPECT_EQ(autopilot::exitCode(rt, code), autopilot::kExitStuck);
}
