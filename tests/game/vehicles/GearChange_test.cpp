/*
 * Calls the gear button handlers directly on objects built in code. The chosen gear is one static
 * flag, GearD, which is true while reverse is engaged; the indicators and
 * VehicleControl::reverseGear must follow it. A frame has to run first: after it a flag left over
 * from before is cleared and the callback is in place.
 */
#include "game/vehicles/GearChange.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/state/SharedState.h"
#include "platform/vehicles/VehicleControl.h"

TEST(GearChange, ButtonsSwitchTheSharedGearAndTheirIndicators) {
  resetSharedStateForTests();
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  auto& drive = rt.scene().createObject("D");
  auto& reverse = rt.scene().createObject("R");
  reverse.setActive(false);
  auto& gc = rt.scene().createObject("gears").addComponent<GearChange>();
  gc.GearDD = &drive;
  gc.GearRR = &reverse;
  GearChange::GearD = true;  // left over from another scene
  rt.frame();
  EXPECT_FALSE(GearChange::GearD);
  EXPECT_TRUE(drive.activeSelf());
  // Stops here on null, because the next line calls through it.
  ASSERT_NE(VehicleControl::reverseGear, nullptr);
  EXPECT_FALSE(VehicleControl::reverseGear());

  gc.GearDClick();  // engages reverse
  EXPECT_TRUE(GearChange::GearD);
  EXPECT_FALSE(drive.activeSelf());
  EXPECT_TRUE(reverse.activeSelf());
  EXPECT_TRUE(VehicleControl::reverseGear());

  gc.GearRClick();  // back to drive
  EXPECT_FALSE(GearChange::GearD);
  EXPECT_TRUE(drive.activeSelf());
  EXPECT_FALSE(reverse.activeSelf());
}
