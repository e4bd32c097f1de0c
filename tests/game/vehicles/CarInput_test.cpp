// The parking vehicle's controls: gears and the reverse alarm, brake
// lights, control schemes, the way-finding arrow and the steering wheel.
#include "game/vehicles/CarInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/vehicles/SteeringWheel.h"

namespace {

// The lights start at 0.5, which matches neither the lit value 1.0 nor the unlit 0.0, so a light
// left alone can be told from one that was switched. Both steering sets start inactive, so a
// visible one was shown by the code under test. The arrow is not wired to a CarInput field here;
// it just carries the tag Helper.
const char* kVehicle = R"({"objects": [
  {"id": "car", "name": "car", "tag": "Player", "components": [
     {"type": "Rigidbody", "useGravity": false, "isKinematic": true},
     {"type": "ParkingCarController", "backLights": ["@lightL", "@lightR", "@lightX"], "backLightRenderer": "@tail",
      "reverseAlarm": "@alarm"},
     {"type": "CarInput", "carController": "@car", "ReverseTarget": "@gear", "arrowControlls": "@arrows",
      "steeringWheelControll": "@wheelSet", "ReverseSprite_D": "builtin/circle", "ReverseSprite_R": "builtin/pill"}],
   "children": [
     {"id": "lightL", "name": "lightL", "components": [{"type": "Light", "intensity": 0.5}]},
     {"id": "lightR", "name": "lightR", "components": [{"type": "Light", "intensity": 0.5}]},
     {"id": "lightX", "name": "lightX", "components": [{"type": "Light", "intensity": 0.5}]},
     {"id": "tail", "name": "tail", "components": [{"type": "MeshRenderer", "mesh": "builtin/box"}]},
     {"id": "alarm", "name": "alarm", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true}]},
     {"id": "arrow", "name": "arrow", "tag": "Helper"}]},
  {"id": "ui", "name": "ui", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
     {"id": "gear", "name": "gear", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
     {"id": "arrows", "name": "arrows", "active": false, "components": [{"type": "RectTransform"}]},
     {"id": "wheelSet", "name": "wheelSet", "active": false, "components": [{"type": "RectTransform"}]}]}
]})";

// Time advances 0.02 s a frame, so the tests count time in frames: 20 frames are 0.4 s. Call load
// first, because input and car are null until then.
struct Rig : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:"}};
  CarInput* input = nullptr;
  ParkingCarController* car = nullptr;
  void load(int controll = 0) {
    // Written before the scene is loaded, so the component finds the chosen scheme when it starts.
    engine::Prefs::setInt("Controll", controll);
    std::string err;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), kVehicle, "car_input_test.json", err))
        << err;
    input = rt.scene().findComponent<CarInput>();
    car = rt.scene().findComponent<ParkingCarController>();
    // The scene gives the alarm no clip, so it gets 800 silent samples at 8000 Hz, which is 0.1 s.
    // The source loops, so it can still report playing after that tenth of a second.
    std::vector<float> beep(800, 0.0f);
    obj("alarm").getComponent<engine::AudioSource>()->clip =
        engine::AudioClip::fromFloats("beep", 8000, 1, beep);
  }
  engine::SceneObject& obj(const std::string& name) {
    for (auto* o : rt.scene().objects())
      if (o->name() == name) return *o;
    throw std::runtime_error(name);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  engine::ScriptedInputSource& keys() { return engine::Input::get().scripted(); }
  float light(const char* name) { return obj(name).getComponent<engine::Light>()->intensity; }
};

// W is held from the first frame, so an accelerator still at 0 after 10 frames shows that the
// input is withheld, not absent. The start sequence must end between frame 10 and frame 20, that
// is between 0.2 s and 0.4 s.
TEST_F(Rig, NothingReachesTheControllerBeforeTheStartSequenceEnds) {
  load();
  keys().press("w");
  frames(10);
  EXPECT_FALSE(input->hasStarted());
  EXPECT_EQ(car->acceleratorInput(), 0.0f);
  frames(10);
  EXPECT_TRUE(input->hasStarted());
  frames(2);
  EXPECT_EQ(car->acceleratorInput(), 1.0f);
  EXPECT_EQ(car->footBrakeInput(), 0.0f);
}

TEST_F(Rig, ArrowKeysDriveAndBrakeLikeWAndS) {
  load();
  frames(20);
  keys().press("up");
  frames(2);
  EXPECT_EQ(car->acceleratorInput(), 1.0f);
  keys().release("up");
  keys().press("down");
  frames(2);
  EXPECT_EQ(car->acceleratorInput(), 0.0f);
  EXPECT_EQ(input->HandBrakeInput, 1.0f);
  keys().release("down");
  frames(2);
  EXPECT_EQ(input->HandBrakeInput, 0.0f);
}

// In reverse the accelerator key leaves the accelerator at 0 and sends -1 through the foot brake
// input, so a negative foot brake means driving backwards. The reversing input and the alarm
// follow the key, not the gear: both stop on release while R is still engaged.
TEST_F(Rig, AcceleratorInReverseDrivesBackwardsWithTheAlarm) {
  load();
  frames(20);
  input->ToggleReverse();
  EXPECT_EQ(obj("gear").getComponent<engine::Image>()->sprite, input->ReverseSprite_R);
  keys().press("w");
  frames(3);
  EXPECT_EQ(car->acceleratorInput(), 0.0f);
  EXPECT_EQ(car->footBrakeInput(), -1.0f);
  EXPECT_TRUE(car->reversingInput());
  EXPECT_TRUE(obj("alarm").getComponent<engine::AudioSource>()->isPlaying());
  keys().release("w");
  frames(3);
  EXPECT_EQ(car->footBrakeInput(), 0.0f);
  EXPECT_FALSE(car->reversingInput());
  EXPECT_FALSE(obj("alarm").getComponent<engine::AudioSource>()->isPlaying());
  input->ToggleReverse();
  EXPECT_EQ(obj("gear").getComponent<engine::Image>()->sprite, input->ReverseSprite_D);
}

TEST_F(Rig, BrakeLightsTheFirstTwoBackLightsAndTheMaterial) {
  load();
  frames(20);
  keys().press("s");
  frames(2);
  EXPECT_EQ(input->HandBrakeInput, 1.0f);
  EXPECT_EQ(light("lightL"), 1.0f);
  EXPECT_EQ(light("lightR"), 1.0f);
  EXPECT_EQ(light("lightX"), 0.5f) << "only the first two";
  EXPECT_FLOAT_EQ(car->backLightMaterial()->getFloat("_Intensity"), 0.4343f);
  keys().release("s");
  frames(2);
  EXPECT_EQ(input->HandBrakeInput, 0.0f);
  // Released lights go to 0, not back to the 0.5 from the scene, while the material keeps a low
  // 0.1.
  EXPECT_EQ(light("lightL"), 0.0f);
  EXPECT_FLOAT_EQ(car->backLightMaterial()->getFloat("_Intensity"), 0.1f);
}

// The last case stores 7, which matches none of the three schemes: the scheme reads back as 0, yet
// the arrows stay hidden, unlike for a stored 0.
TEST_F(Rig, ControlSchemeChoosesTheOnScreenSteeringSet) {
  const struct {
    int controll;
    bool arrows, wheel;
    int scheme;
  } cases[] = {
      {0, true, false, 0}, {1, false, true, 1}, {2, false, false, 2}, {7, false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controll);
    // Clears the previous car and interface, or the lookups by name and type could return objects
    // from the earlier case.
    rt.scene().destroyAll();
    load(c.controll);
    frames(5);
    EXPECT_EQ(obj("arrows").activeSelf(), c.arrows);
    EXPECT_EQ(obj("wheelSet").activeSelf(), c.wheel);
    EXPECT_EQ(input->controlScheme(), c.scheme);
  }
}

TEST_F(Rig, TheArrowIsFoundHiddenAndToggledByH) {
  load();
  frames(3);
  EXPECT_FALSE(obj("arrow").activeSelf());
  frames(20);
  keys().tap("h");
  frames(2);
  EXPECT_TRUE(obj("arrow").activeSelf());
  input->ToggleHelper();
  EXPECT_FALSE(obj("arrow").activeSelf());
}

// ---- the on-screen steering wheel ----

struct WheelRig : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:"}};
  SteeringWheel* wheel = nullptr;
  engine::Vec2 centre;
  // EXPECT is used because a constructor cannot contain ASSERT, which returns from the function.
  // The centre is read after one frame, and the drag offsets are measured from it.
  WheelRig() {
    std::string err;
    const char* scene =
        R"({"objects": [{"id": "ui", "name": "ui", "components": [{"type": "RectTransform"},
        {"type": "Canvas"}], "children": [{"id": "w", "name": "w", "components": [{"type": "RectTransform",
        "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "SteeringWheel", "UI_Element": "@w"}]}]}]})";
    EXPECT_TRUE(engine::loadSceneFromString(rt.scene(), scene, "wheel_test.json", err)) << err;
    wheel = rt.scene().findComponent<SteeringWheel>();
    rt.frame();
    for (auto* o : rt.scene().objects())
      if (o->name() == "w") centre = o->getComponent<engine::RectTransform>()->screenCenter();
  }
  engine::PointerEventData at(float dx, float dy) {
    engine::PointerEventData e;
    e.position = centre + engine::Vec2{dx, dy};
    return e;
  }
};

TEST_F(WheelRig, DraggedPastItsLimitItStopsAt200AndReturnsAt200PerSecond) {
  wheel->PressEvent(at(0, 100));
  wheel->DragEvent(at(100, 0));
  EXPECT_NEAR(wheel->GetAngle(), 90.0f, 0.01f);
  wheel->DragEvent(at(1, -100));
  // Measured from the press point, the pointer has now gone through 90, about 179.4 and about
  // 269.4 degrees. The last is over the limit, so the wheel is held at 200.
  wheel->DragEvent(at(-100, -1));
  EXPECT_FLOAT_EQ(wheel->GetAngle(), 200.0f) << "three quarters of a turn, held at the limit";
  EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 1.0f);
  wheel->ReleaseEvent(at(-100, -1));
  // 25 frames are 0.5 s, which at 200 degrees per second brings 200 down to 100. The next 30
  // frames would take off 120, so an exact 0 shows that the return stops at the centre instead of
  // swinging past it.
  for (int i = 0; i < 25; ++i) rt.frame();
  EXPECT_NEAR(wheel->GetAngle(), 100.0f, 0.5f);
  for (int i = 0; i < 30; ++i) rt.frame();
  EXPECT_EQ(wheel->GetAngle(), 0.0f);
}

TEST_F(WheelRig, DragsWithinTwentyUnitsOfTheCentreDoNotTurnIt) {
  // The three points lie 15, 15 and 13 units from the centre, all inside the dead zone of 20.
  wheel->PressEvent(at(0, 15));
  wheel->DragEvent(at(15, 0));
  wheel->DragEvent(at(5, -12));
  EXPECT_EQ(wheel->GetAngle(), 0.0f);
  // Out past 20 units it turns from the last angle seen.
  wheel->DragEvent(at(-60, 0));
  EXPECT_NE(wheel->GetAngle(), 0.0f);
}

}  // namespace
