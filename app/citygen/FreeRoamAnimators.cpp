#include <array>
#include <string>

#include "app/citygen/FreeRoamParts.h"
#include "app/citygen/People.h"

namespace citygen::freeroam {

namespace {

J rot(const std::string& path, std::initializer_list<std::array<float, 4>> keys) {
  return track(path, keys, "rotation");
}

// The walker wears one of the city's people figures ("Body" -> "Figure"
// with legs and torso); its animations move the figure down to sit, and
// turn the limbs.
const std::string kFigure = "Body/Figure";
const std::string kLegL = "Body/Figure/LegL", kLegR = "Body/Figure/LegR";
const std::string kArmL = "Body/Figure/Torso/ArmL", kArmR = "Body/Figure/Torso/ArmR";
constexpr float kSaddle = -0.05f;  // the figure's drop astride a bike

// A pose held for a whole state: how far the figure sits down and the pitch of legs and arms.
J pose(const std::string& name, float length, bool loop, float drop, float legs, float arms,
       float legSpread = 0) {
  J s = {{"name", name}, {"length", length}, {"loop", loop}};
  s["tracks"] = J::array({track(kFigure, {{0, 0, drop, 0}, {length, 0, drop, 0}}),
                          rot(kLegL, {{0, legs, 0, -legSpread}, {length, legs, 0, -legSpread}}),
                          rot(kLegR, {{0, legs, 0, legSpread}, {length, legs, 0, legSpread}}),
                          rot(kArmL, {{0, arms, 0, 0}, {length, arms, 0, 0}}),
                          rot(kArmR, {{0, arms, 0, 0}, {length, arms, 0, 0}})});
  return s;
}

// From one pose to another over the state's length.
J move(const std::string& name, float length, float drop0, float drop1, float legs0, float legs1,
       float armR0, float armR1, float spread0 = 0, float spread1 = 0) {
  J s = {{"name", name}, {"length", length}, {"loop", false}};
  s["tracks"] = J::array(
      {track(kFigure, {{0, 0, drop0, 0}, {length, 0, drop1, 0}}),
       rot(kLegL, {{0, legs0, 0, -spread0}, {length, legs1, 0, -spread1}}),
       rot(kLegR, {{0, legs0, 0, spread0}, {length, legs1, 0, spread1}}),
       rot(kArmL, {{0, 0, 0, 0}, {length, 0, 0, 0}}),
       rot(kArmR, {{0, armR0, 0, 0}, {length * 0.5f, armR1, 0, 0}, {length, armR1, 0, 0}})});
  return s;
}

// Running: a longer stride than the people's walk, leaning into it.
J run(float length) {
  float h = length / 2;
  J s = {{"name", "Run"}, {"length", length}, {"loop", true}};
  s["tracks"] = J::array({
      track(kFigure, {{0, 0, 0, 0},
                      {h / 2, 0, 0.06f, 0},
                      {h, 0, 0, 0},
                      {h * 1.5f, 0, 0.06f, 0},
                      {length, 0, 0, 0}}),
      rot(kLegL, {{0, 44, 0, 0}, {h, -44, 0, 0}, {length, 44, 0, 0}}),
      rot(kLegR, {{0, -44, 0, 0}, {h, 44, 0, 0}, {length, -44, 0, 0}}),
      rot(kArmL, {{0, -48, 0, 0}, {h, 48, 0, 0}, {length, -48, 0, 0}}),
      rot(kArmR, {{0, 48, 0, 0}, {h, -48, 0, 0}, {length, 48, 0, 0}}),
      rot("Body/Figure/Torso", {{0, 10, 0, 0}, {length, 10, 0, 0}}),
  });
  return s;
}

J when(const std::string& from, const std::string& to, J conditions, float duration = 0.15f) {
  J t = {{"from", from}, {"to", to}, {"conditions", std::move(conditions)}, {"duration", duration}};
  return t;
}
J cond(const std::string& p, const std::string& mode, float v) {
  return J::array({p, mode, v});
}

}  // namespace

// Idle, walk and run by "Forward"; the car and bike sequences by their
// status numbers. The clip lengths pace getting in and out.
J walkerAnimator() {
  J a;
  a["parameters"] = J::array({{{"name", "Forward"}, {"type", "float"}},
                              {{"name", "CarStatus"}, {"type", "int"}},
                              {{"name", "DriveCar"}, {"type", "bool"}, {"default", false}},
                              {{"name", "BikeStatus"}, {"type", "int"}},
                              {{"name", "DriveBike"}, {"type", "bool"}, {"default", false}}});
  a["entry"] = "Idle";
  J idle = {{"name", "Idle"}, {"length", 2.4}, {"loop", true}, {"tracks", restTracks(kFigure)}};
  idle["tracks"].push_back(track(kFigure, {{0, 0, 0, 0}, {2.4f, 0, 0, 0}}));
  J walk = {{"name", "Walk"},
            {"length", 1.1},
            {"loop", true},
            {"tracks", walkTracks(kFigure, 1.1f, 0, 1.1f)}};
  walk["tracks"].push_back(track(kFigure, {{0, 0, 0, 0}, {1.1f, 0, 0, 0}}));
  const float sit = kCarSeat;
  J states = J::array({
      idle,
      walk,
      run(0.62f),
      // Car: reach for the door, climb in, pull the door to, sit, climb out, step away.
      move("Drive Car", 1.0f, 0, 0, 0, 0, 0, -75),
      move("Car Get In", 1.2f, 0, sit, 0, -85, -75, -40),
      move("Car Close Door", 0.8f, sit, sit, -85, -85, -40, -70),
      pose("Car Sit", 1.0f, true, sit, -85, -55),
      move("Car Get Out", 1.2f, sit, 0, -85, 0, -55, -30),
      move("Car Step Away", 1.0f, 0, 0, 0, 0, -30, -75),
      // Bike: swing a leg over, ride, get off.
      move("Drive Bike", 1.0f, 0, kSaddle, 0, -40, 0, -60, 0, 14),
      pose("Bike Sit", 1.0f, true, kSaddle, -40, -60, 14),
      move("Bike Get Off", 1.0f, kSaddle, 0, -40, 0, -60, 0, 14, 0),
  });
  a["states"] = states;
  auto exitWhen = [](const std::string& from, const std::string& flag) {
    J t = when(from, "Idle", J::array({cond(flag, "IfNot", 0)}), 0.2f);
    t["hasExitTime"] = true;
    t["exitTime"] = 1.0;
    return t;
  };
  a["transitions"] = J::array({
      when("Idle", "Walk", J::array({cond("Forward", "Greater", 0.1f)})),
      when("Walk", "Idle", J::array({cond("Forward", "Less", 0.1f)})),
      when("Walk", "Run", J::array({cond("Forward", "Greater", 0.6f)})),
      when("Run", "Walk", J::array({cond("Forward", "Less", 0.6f)})),
      when("Drive Car", "Car Get In", J::array({cond("CarStatus", "Equals", 2)}), 0.05f),
      when("Car Get In", "Car Close Door", J::array({cond("CarStatus", "Equals", 3)}), 0.05f),
      when("Car Close Door", "Car Sit", J::array({cond("CarStatus", "Equals", 4)}), 0.05f),
      when("Car Sit", "Car Get Out", J::array({cond("CarStatus", "Equals", 5)}), 0.05f),
      when("Car Get Out", "Car Step Away", J::array({cond("CarStatus", "Equals", 6)}), 0.05f),
      exitWhen("Car Step Away", "DriveCar"),
      when("Drive Bike", "Bike Sit", J::array({cond("BikeStatus", "Equals", 2)}), 0.05f),
      when("Bike Sit", "Bike Get Off", J::array({cond("BikeStatus", "Equals", 3)}), 0.05f),
      exitWhen("Bike Get Off", "DriveBike"),
  });
  return a;
}

// The kiosk door swings open and shut on its "Open" and "Close" triggers.
J kioskDoorAnimator() {
  J a;
  a["parameters"] =
      J::array({{{"name", "Open"}, {"type", "trigger"}}, {{"name", "Close"}, {"type", "trigger"}}});
  a["entry"] = "Closed";
  auto state = [](const std::string& name, float from, float to, float length, bool loop) {
    J s = {{"name", name}, {"length", length}, {"loop", loop}};
    s["tracks"] = J::array({rot("Hinge", {{0, 0, from, 0}, {length, 0, to, 0}})});
    return s;
  };
  a["states"] =
      J::array({state("Closed", 0, 0, 1, true), state("Opening", 0, -105, 0.9f, false),
                state("Open", -105, -105, 1, true), state("Closing", -105, 0, 0.9f, false)});
  auto after = [](const std::string& from, const std::string& to) {
    return J{{"from", from}, {"to", to}, {"hasExitTime", true}, {"exitTime", 1.0}};
  };
  a["transitions"] = J::array(
      {when("Closed", "Opening", J::array({cond("Open", "If", 0)}), 0), after("Opening", "Open"),
       when("Open", "Closing", J::array({cond("Close", "If", 0)}), 0),
       when("Open", "Opening", J::array({cond("Open", "If", 0)}), 0), after("Closing", "Closed")});
  return a;
}

}  // namespace citygen::freeroam
