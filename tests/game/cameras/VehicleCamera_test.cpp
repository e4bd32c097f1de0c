#include "game/cameras/VehicleCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/state/SharedState.h"
#include "game/vehicles/GearChange.h"

using engine::Vec3;

namespace {

struct CameraRig : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  engine::SceneObject& car = rt.scene().createObject("car");
  engine::SceneObject& cam = rt.scene().createObject("camera");
  VehicleCamera& vc = cam.addComponent<VehicleCamera>();
  engine::SceneObject* views[3]{};
  engine::SceneObject& hand = rt.scene().createObject("hand");
  engine::SceneObject& driver = rt.scene().createObject("driver");

  CameraRig() {
    resetSharedStateForTests();
    rt.service<engine::PhysicsWorld>();
    vc.target = &car.transform();
    for (int i = 0; i < 3; ++i) {
      views[i] = &rt.scene().createObject("view" + std::to_string(i + 1));
      views[i]->transform().setParent(&car.transform(), false);
      views[i]->transform().setLocalPosition({0, 1, static_cast<float>(i + 1)});
      vc.cameraSwitchView.push_back(&views[i]->transform());
    }
    vc.Hand = &hand;
    vc.Driver = &driver;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  void pressView() {
    engine::Input::get().scripted().tap("c");
    rt.frame();
  }
};

}  // namespace

TEST_F(CameraRig, ChasesFromBehindAndAboveAndOverrulesOtherWritersOfSwitch) {
  car.transform().setPosition({10, 0, 20});
  frames(200);
  Vec3 p = cam.transform().position();
  // Pitch 20 down, 5 behind a pivot 1 up.
  Vec3 pivot{10, 1, 20};
  EXPECT_NEAR(engine::distance(p, pivot), 5.0f, 0.05f);
  EXPECT_LT(p.z, 20.0f - 4.0f);
  EXPECT_NEAR(p.y, 1.0f + 5.0f * std::sin(20.0f * engine::kDeg2Rad), 0.05f);
  vc.Switch = 2;
  rt.frame();
  EXPECT_EQ(vc.Switch, 0);
  EXPECT_EQ(vc.a, 0.0f);
}

TEST_F(CameraRig, TurningRoundSwingsTheShortWay) {
  frames(100);  // settled facing +Z (heading 0)
  car.transform().setEulerAngles({0, 340, 0});
  for (int i = 0; i < 60; ++i) {
    rt.frame();
    float h = cam.transform().eulerAngles().y;
    float fromZero = h > 180 ? 360 - h : h;
    EXPECT_LE(fromZero, 20.5f) << "frame " << i << " heading " << h;
  }
  EXPECT_NEAR(cam.transform().eulerAngles().y, 340.0f, 1.0f);
}

TEST_F(CameraRig, PullsInToAWallBetweenTheCarAndTheCamera) {
  vc.lineOfSightMask = 1;  // the Default layer
  auto& wall = rt.scene().createObject("wall");
  wall.transform().setPosition({0, 1, -2.5f});
  wall.addComponent<engine::BoxCollider>().size = {10, 10, 0.2f};
  frames(200);
  Vec3 pivot{0, 1, 0};
  float d = engine::distance(cam.transform().position(), pivot);
  // The wall's near face is 2.4 behind the pivot, along a ray pitched 20 down.
  EXPECT_NEAR(d, 2.4f / std::cos(20.0f * engine::kDeg2Rad), 0.05f);
  EXPECT_NEAR(vc.AdjustLineOfSight(pivot, {0, 0, 1}), vc.distance, 1e-4);  // nothing ahead
}

TEST_F(CameraRig, ViewKeyCyclesThroughTheViewPointsAndBack) {
  frames(5);
  pressView();  // first press: view point 2 on the press frame
  EXPECT_EQ(vc.a, 1.0f);
  EXPECT_EQ(vc.Switch, 2);
  EXPECT_TRUE(vc.camch);
  EXPECT_TRUE(vc.camstop);
  EXPECT_EQ(cam.transform().position(), views[1]->transform().position());
  rt.frame();  // drive gear: view point 3, the interior
  EXPECT_EQ(vc.Switch, 3);
  EXPECT_EQ(cam.transform().position(), views[2]->transform().position());
  rt.frame();  // figures follow the view of the frame before
  EXPECT_TRUE(hand.activeSelf());
  EXPECT_FALSE(driver.activeSelf());
  GearChange::GearD = true;  // reverse: the first press shows view point 2
  rt.frame();
  EXPECT_EQ(vc.Switch, 2);
  rt.frame();
  EXPECT_FALSE(hand.activeSelf());
  EXPECT_TRUE(driver.activeSelf());
  pressView();  // second press
  rt.frame();
  EXPECT_EQ(vc.Switch, 1);
  EXPECT_EQ(cam.transform().position(), views[0]->transform().position());
  pressView();  // third press: back to the chase view
  EXPECT_EQ(vc.a, 0.0f);
  EXPECT_FALSE(vc.camch);
  EXPECT_FALSE(vc.camstop);
  rt.frame();
  EXPECT_EQ(vc.Switch, 0);
}

TEST_F(CameraRig, FewerThanTwoViewPointsKeepTheChaseView) {
  vc.cameraSwitchView.resize(1);
  frames(5);
  pressView();
  EXPECT_EQ(vc.Switch, 0);
  EXPECT_EQ(vc.a, 1.0f);
  // The next frames ask for a view the car does not have: it keeps chasing.
  Vec3 before = cam.transform().position();
  rt.frame();
  EXPECT_NEAR(engine::distance(cam.transform().position(), before), 0.0f, 0.2f);
}
