/*
 * Drives the taxi through deliveries without a player. After each frame, TaxiDriver::afterFrame
 * finds the scene's parts, answers the result panels, picks a target zone and drives; the pedals,
 * steering and button it settles on reach the game when the input source is next polled. The
 * Outcome service outlives the driving decisions, so exitCode can judge the run after it has
 * ended. install ties these together and needs the Input service to exist already.
 */
#include "app/autopilot/Autopilot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot/BotSource.h"
#include "app/autopilot/Bindings.h"
#include "app/autopilot/DeadZone.h"
#include "app/autopilot/TaxiDriver.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSource.h"
#include "engine/prefs/Prefs.h"
#include "game/level/taxi/GOALGO.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/vehicles/GearChange.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/RoadNetwork.h"
#include "platform/vehicles/VehicleControl.h"

namespace autopilot {

using engine::Vec3;

namespace {

// The parking rectangle of a zone: the middle of its four corner sensors
// (children carrying trigger volumes), facing the zone's forward.
Zone zoneOf(engine::SceneObject& zoneObject) {
  // Starts out invalid and is returned that way when fewer than four active trigger children are
  // found; chooseTarget then drops the target and tries again next frame. With more than four, all
  // of them enter the average.
  Zone z;
  Vec3 sum;
  int n = 0;
  for (engine::Transform* c : zoneObject.transform().children()) {
    auto* col = c->object().getComponent<engine::Collider>();
    if (!col || !col->isTrigger() || !c->object().activeInHierarchy()) continue;
    sum += c->position();
    ++n;
  }
  if (n < 4) return z;
  z.valid = true;
  z.centre = sum / static_cast<float>(n);
  z.forward = flat(zoneObject.transform().forward()).normalized();
  return z;
}

// What the run came to, kept with the runtime.
struct Outcome final : engine::System {
  int wanted = 0;
  int delivered = 0;
  bool finished = false;
};

}  // namespace

// Hands over the values of the last decision, limited to -1..1. Throttle is signed and split over
// two triggers, of which at most one is pressed: -0.5 goes to the left one as 0.5, after the dead
// zone adjustment.
void TaxiDriver::writeInput(engine::Input& in) {
  in.injectGamepadConnected(true);
  float steer = std::clamp(steer_, -1.0f, 1.0f);
  float throttle = std::clamp(throttle_, -1.0f, 1.0f);
  if (GearChange::GearD) throttle = -throttle;  // reverse gear flips the pedal
  in.injectGamepadAxis(engine::GamepadAxis::LeftX, throughDeadZone(steer, kStickDead));
  in.injectGamepadAxis(engine::GamepadAxis::TriggerRight,
                       throttle > 0 ? throughDeadZone(throttle, kTriggerDead) : 0.0f);
  in.injectGamepadAxis(engine::GamepadAxis::TriggerLeft,
                       throttle < 0 ? throughDeadZone(-throttle, kTriggerDead) : 0.0f);
  in.injectGamepadButton(engine::GamepadButton::Y, hold_);
}

// Only the first call counts, so a later reason cannot replace the first exit code. Marking the
// outcome as finished makes exitCode pass that code on.
void TaxiDriver::finish(int code, const std::string& why) {
  if (done_) return;
  done_ = true;
  rt_.service<Outcome>().finished = true;
  double real =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "%s: delivered %d, money %d, failures %d, game time %.1f s, real time %.2f s",
                why.c_str(), delivered_, LevelMananger::Money, failures_,
                engine::Time::timeAsDouble(), real);
  say(buf);
  idle();
  rt_.requestQuit(code);
}

// Keeps what it found and searches again only when a reference is empty or, for the manager and
// the taxi, its object is inactive. True only when manager, roads and taxi are all there.
bool TaxiDriver::findScene() {
  engine::Scene& scene = rt_.scene();
  if (!manager_ || !manager_->object().activeInHierarchy())
    manager_ = scene.findComponent<LevelMananger>();
  if (!roads_) roads_ = platform::RoadNetwork::find();
  if (!taxi_ || !taxi_->object().activeInHierarchy()) {
    // Both are cleared together so that taxiAi_ cannot belong to an earlier vehicle.
    taxi_ = nullptr;
    taxiAi_ = nullptr;
    for (VehicleControl* v : scene.findComponents<VehicleControl>()) {
      auto* ai = v->object().getComponent<platform::AIVehicle>();
      // A vehicle without an AIVehicle, or with one marked as the player's, is taken as the taxi;
      // the first match wins.
      if (!ai || ai->trafficStatus == platform::kTrafficPlayer) {
        taxi_ = v;
        taxiAi_ = ai;
        break;
      }
    }
  }
  return manager_ && roads_ && taxi_;
}

// Counts a delivery or failure in the frame its panel appears, by comparing with the previous
// frame's state, then presses the panel's button after a pause. sawComplete_ and sawFail_ also
// tell afterFrame not to drive while a panel is up.
void TaxiDriver::handlePanels() {
  LevelMananger& m = *manager_;
  float dt = engine::Time::deltaTime();
  // A negative value means no amount has been seen yet, so the starting money is not reported as a
  // reward.
  if (lastMoney_ < 0) lastMoney_ = LevelMananger::Money;
  if (LevelMananger::Money != lastMoney_) {
    say("reward +" + std::to_string(LevelMananger::Money - lastMoney_) + ", money " +
        std::to_string(LevelMananger::Money));
    lastMoney_ = LevelMananger::Money;
  }
  bool complete = m.ComGui && m.ComGui->activeInHierarchy();
  bool failed = m.FailGui && m.FailGui->activeInHierarchy();
  if (complete && !sawComplete_) {
    ++delivered_;
    rt_.service<Outcome>().delivered = delivered_;
    failuresInARow_ = 0;
    sinceProgress_ = 0;
    say("delivery #" + std::to_string(delivered_) + " (delivered count now " +
        std::to_string(engine::Prefs::getInt("Passen")) + ")");
    panelTime_ = 0;
  }
  if (failed && !sawFail_) {
    ++failures_;
    ++failuresInARow_;
    say(std::string("failure: ") +
        (LevelMananger::CrashOver ? "crash" : "the countdown ran out or the taxi crashed") +
        "; continuing");
    panelTime_ = 0;
  }
  sawComplete_ = complete;
  sawFail_ = failed;
  if (!complete && !failed) return;
  idle();
  panelTime_ += dt;
  if (panelTime_ < 0.6f) return;  // a human reads the panel first
  if (complete) {
    if (opt_.missions > 0 && delivered_ >= opt_.missions) {
      finish(0, "done");
      return;
    }
    if (!pressBinding(*m.ComGui, "LevelComOk"))
      finish(kExitStuck, "the complete panel has no OK binding");
    // Forgetting the target makes chooseTarget announce and plan the next one even if it is the
    // same object.
    targetObject_ = nullptr;
  } else {
    // With a limit of 3, the fourth failure in a row gives up; a delivery sets the count back to
    // 0.
    if (failuresInARow_ > opt_.maxFailuresInARow) {
      finish(kExitFailing,
             "giving up after " + std::to_string(failuresInARow_) + " failures in a row");
      return;
    }
    if (!pressBinding(*m.FailGui, "LoseCTime"))
      finish(kExitStuck, "the fail panel has no continue binding");
  }
  // If the panel is still up after the press, the next press comes another 0.6 s later.
  panelTime_ = 0;
}

// An enabled pickup comes before any destination, and a destination counts only while its GoalPark
// is active. Planning happens just when the target changes.
void TaxiDriver::chooseTarget() {
  engine::Scene& scene = rt_.scene();
  // (A new scene may reuse the old one's address; its zones are then gone.)
  if (&scene != zonesScene_ || (!pickups_.empty() && !pickups_.front())) {
    // The zones of a scene never change: list them once (inactive ones too).
    zonesScene_ = &scene;
    pickups_.clear();
    destinations_.clear();
    for (GOALGO* g : scene.findComponents<GOALGO>(true)) pickups_.emplace_back(g);
    for (GoalCom* g : scene.findComponents<GoalCom>(true)) destinations_.emplace_back(g);
  }
  engine::SceneObject* found = nullptr;
  bool pickup = false;
  for (const auto& ref : pickups_)
    if (GOALGO* g = ref.get(); g && g->isActiveAndEnabled()) {
      found = &g->object();
      pickup = true;
      break;
    }
  if (!found)
    for (const auto& ref : destinations_)
      if (GoalCom* g = ref.get();
          g && g->isActiveAndEnabled() && g->GoalPark && g->GoalPark->activeInHierarchy()) {
        found = g->GoalPark.get();
        break;
      }
  // The same target keeps its path and phase; going on would restart the plan each frame.
  if (found == targetObject_.get()) return;
  targetObject_ = found;
  targetIsPickup_ = pickup;
  path_.clear();
  if (!found) return;
  zone_ = zoneOf(*found);
  if (!zone_.valid) {
    targetObject_ = nullptr;
    return;
  }
  std::string mission =
      found->transform().parent() ? found->transform().parent()->object().name() : found->name();
  // A destination takes the name of its grandparent if it has one, a pickup that of its parent.
  if (!pickup && found->transform().parent() && found->transform().parent()->parent())
    mission = found->transform().parent()->parent()->object().name();
  float dist = engine::distance(taxi_->transform().position(), zone_.centre);
  char buf[160];
  if (pickup) {
    std::snprintf(buf, sizeof buf, "%s selected: pickup %.0f m away", mission.c_str(), dist);
  } else {
    std::snprintf(buf, sizeof buf, "pickup done (%s): destination %.0f m away", mission.c_str(),
                  dist);
  }
  say(buf);
  bestDistance_ = 1e9f;
  sinceProgress_ = 0;
  phase_ = Phase::Drive;
  plan();
}

// The order matters: panels are handled before a target is chosen, because they can end the run or
// clear the target.
void TaxiDriver::afterFrame() {
  if (done_) return;
  float dt = engine::Time::deltaTime();
  if (!findScene()) {
    idle();
    // Through the front menus as a player goes: their start buttons.
    const float before = noCity_;
    // Unscaled time keeps counting even when the game's time scale is 0.
    noCity_ += engine::Time::unscaledDeltaTime();
    // True once per whole second: going from 0.98 to 1.01 changes the integer part from 0 to 1, so
    // a start button is not pressed every frame.
    if (static_cast<int>(noCity_) != static_cast<int>(before)) {
      for (engine::SceneObject* o : rt_.scene().objects())
        if (pressBinding(*o, "StartGame")) break;
    }
    if (noCity_ > 30.0f) finish(kExitNoCity, "no taxi city to drive in");
    return;
  }
  noCity_ = 0;
  sinceProgress_ += dt;
  // Measured in game time since the last reset, which a delivery or a new target brings about.
  if (sinceProgress_ > opt_.stuckSeconds) {
    finish(kExitStuck,
           "stuck: no progress for " + std::to_string(static_cast<int>(opt_.stuckSeconds)) + " s");
    return;
  }
  handlePanels();
  if (done_ || sawComplete_ || sawFail_) return;
  chooseTarget();
  if (!targetObject_) {
    idle();
    return;
  }
  if (targetIsPickup_ && !targetObject_->activeInHierarchy()) return;
  drive(dt);
}

namespace {

// Shares the driver with the frame observer, so it lives as long as either needs it. Polling
// passes on the driver's gamepad values first, then the ad closer's mouse.
class Source final : public BotSource {
 public:
  explicit Source(std::shared_ptr<TaxiDriver> d) : driver_(std::move(d)) {}
  void poll(engine::Input& input) override {
    driver_->writeInput(input);
    adCloser_.writeInput(input);
  }

 private:
  std::shared_ptr<TaxiDriver> driver_;
};

}  // namespace

int exitCode(engine::Runtime& runtime, int runCode) {
  Outcome* o = runtime.findService<Outcome>();
  if (!o || o->wanted <= 0 || o->finished) return runCode;
  // Reached when the run ended without finish(), for example at a frame limit. With 3 wanted, 2
  // delivered gives kExitUnfinished; 3 keeps the run's code, as the last delivery counts when its
  // panel appears, 0.6 s before finish().
  return o->delivered >= o->wanted ? runCode : kExitUnfinished;
}

void install(engine::Runtime& runtime, const Options& options) {
  // Asking for the service here creates the record before the run, so exitCode finds it even if
  // nothing is delivered.
  runtime.service<Outcome>().wanted = options.missions;
  auto driver = std::make_shared<TaxiDriver>(runtime, options);
  engine::Input::get().setSource(std::make_unique<Source>(driver));
  runtime.addFrameObserver([driver] { driver->afterFrame(); });
  if (!options.quiet)
    std::printf("autopilot: driving%s\n",
                options.missions > 0
                    ? (" until " + std::to_string(options.missions) + " deliveries").c_str()
                    : "");
  std::fflush(stdout);
}

}  // namespace autopilot
