#include "app/autopilot/Autopilot.h"
#include "app/autopilot/Bindings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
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

constexpr float kCruise = 11.0f;       // m/s on straights
constexpr float kLateralAccel = 3.5f;  // m/s² allowed through turns
constexpr float kStopDecel = 2.2f;     // m/s² planned braking into a zone
constexpr float kWheelBase = 2.76f;
constexpr float kStickDead = 0.19f;    // the engine's gamepad dead zones
constexpr float kTriggerDead = 0.05f;

Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }
Vec3 rightOf(Vec3 f) { return {f.z, 0.0f, -f.x}; }

// Stick value that reads as `v` after the engine's dead zone.
float throughDeadZone(float v, float dead) {
  if (std::fabs(v) < 1e-3f) return 0.0f;
  float a = dead + std::min(1.0f, std::fabs(v)) * (1.0f - dead);
  return v < 0 ? -a : a;
}

struct Zone {
  bool valid = false;
  Vec3 centre;
  Vec3 forward;
};

// The parking rectangle of a zone: the middle of its four corner sensors
// (children carrying trigger volumes), facing the zone's forward.
Zone zoneOf(engine::SceneObject& zoneObject) {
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

class Driver {
 public:
  Driver(engine::Runtime& rt, Options options) : rt_(rt), opt_(options) {
    realStart_ = std::chrono::steady_clock::now();
    path_.reserve(256);
  }

  // Called by the input source at the start of each frame.
  void writeInput(engine::Input& in) {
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

  void afterFrame();

 private:
  enum class Phase { Drive, Park, Reverse, Recover };

  void say(const std::string& line) {
    if (opt_.quiet) return;
    std::printf("autopilot: [%7.1f s] %s\n", engine::Time::timeAsDouble(), line.c_str());
    std::fflush(stdout);
  }
  void detail(const std::string& line) {
    if (opt_.verbose) say(line);
  }
  void finish(int code, const std::string& why);
  void idle() {
    steer_ = 0;
    throttle_ = 0;
    hold_ = true;
  }
  bool findScene();
  void handlePanels();
  void chooseTarget();
  void plan();
  void drive(float dt);
  float pursuitSteer(Vec3 pos, Vec3 fwd, float speed);
  float obstacleGap(Vec3 pos, Vec3 fwd);
  float junctionTaken(Vec3 pos, Vec3 fwd);

  engine::Runtime& rt_;
  Options opt_;
  std::chrono::steady_clock::time_point realStart_;

  engine::Ref<VehicleControl> taxi_;
  engine::Ref<platform::RoadNetwork> roads_;
  engine::Ref<LevelMananger> manager_;
  engine::Ref<engine::SceneObject> targetObject_;
  const engine::Scene* zonesScene_ = nullptr;
  std::vector<engine::Ref<GOALGO>> pickups_;
  std::vector<engine::Ref<GoalCom>> destinations_;
  bool targetIsPickup_ = false;
  Zone zone_;

  std::vector<Vec3> path_;
  std::vector<int32_t> lanes_;
  size_t nearest_ = 0;
  Phase phase_ = Phase::Drive;
  float phaseTime_ = 0.0f;
  float heldAtZone_ = 0.0f;
  float blocked_ = 0.0f;
  float sinceProgress_ = 0.0f;
  float bestDistance_ = 1e9f;
  float panelTime_ = 0.0f;
  float noCity_ = 0.0f;

  float steer_ = 0.0f;
  float throttle_ = 0.0f;
  bool hold_ = false;

  int delivered_ = 0;
  int failuresInARow_ = 0;
  int failures_ = 0;
  int32_t lastMoney_ = -1;
  bool sawComplete_ = false;
  bool sawFail_ = false;
  bool done_ = false;
};

void Driver::finish(int code, const std::string& why) {
  if (done_) return;
  done_ = true;
  rt_.service<Outcome>().finished = true;
  double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s: delivered %d, money %d, failures %d, game time %.1f s, real time %.2f s",
                why.c_str(), delivered_, LevelMananger::Money, failures_, engine::Time::timeAsDouble(), real);
  say(buf);
  idle();
  rt_.requestQuit(code);
}

bool Driver::findScene() {
  engine::Scene& scene = rt_.scene();
  if (!manager_ || !manager_->object().activeInHierarchy()) manager_ = scene.findComponent<LevelMananger>();
  if (!roads_) roads_ = platform::RoadNetwork::find();
  if (!taxi_ || !taxi_->object().activeInHierarchy()) {
    taxi_ = nullptr;
    for (VehicleControl* v : scene.findComponents<VehicleControl>()) {
      auto* ai = v->object().getComponent<platform::AIVehicle>();
      if (!ai || ai->trafficStatus == platform::kTrafficPlayer) {
        taxi_ = v;
        break;
      }
    }
  }
  return manager_ && roads_ && taxi_;
}

void Driver::handlePanels() {
  LevelMananger& m = *manager_;
  float dt = engine::Time::deltaTime();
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
    say(std::string("failure: ") + (LevelMananger::CrashOver ? "crash" : "the countdown ran out or the taxi crashed") +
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
    if (!pressBinding(*m.ComGui, "LevelComOk")) finish(kExitStuck, "the complete panel has no OK binding");
    targetObject_ = nullptr;
  } else {
    if (failuresInARow_ > opt_.maxFailuresInARow) {
      finish(kExitFailing, "giving up after " + std::to_string(failuresInARow_) + " failures in a row");
      return;
    }
    if (!pressBinding(*m.FailGui, "LoseCTime")) finish(kExitStuck, "the fail panel has no continue binding");
  }
  panelTime_ = 0;
}

void Driver::chooseTarget() {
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
  std::string mission = found->transform().parent() ? found->transform().parent()->object().name() : found->name();
  if (!pickup && found->transform().parent() && found->transform().parent()->parent())
    mission = found->transform().parent()->parent()->object().name();
  float dist = engine::distance(taxi_->transform().position(), zone_.centre);
  char buf[160];
  if (pickup) {
    std::snprintf(buf, sizeof buf, "%s selected: pickup %.0f m away", mission.c_str(), dist);
  } else {
    std::snprintf(buf, sizeof buf, "pickup done (%s): destination %.0f m away", mission.c_str(), dist);
  }
  say(buf);
  bestDistance_ = 1e9f;
  sinceProgress_ = 0;
  phase_ = Phase::Drive;
  plan();
}

void Driver::plan() {
  const platform::RoadGraph& g = roads_->graph();
  engine::Transform& t = taxi_->transform();
  platform::LanePosition from = g.locate(t.position(), t.forward());
  platform::LanePosition to = g.locate(zone_.centre, zone_.forward);
  path_.clear();
  nearest_ = 0;
  if (!from.valid() || !to.valid()) return;
  float length = 0;
  lanes_ = g.route(from, to, &length);
  if (lanes_.empty()) return;
  g.waypoints(lanes_, from, to, path_, 2.0f);
  // Start from where the taxi is, and end exactly on the zone's centre.
  if (!path_.empty()) path_.back() = zone_.centre;
  char buf[96];
  std::snprintf(buf, sizeof buf, "route planned: %.0f m over %zu roads", length, lanes_.size());
  detail(buf);
}

// Distance along the route to whatever is in the way. Traffic that is
// already holding back for the taxi is passed over (it lets the taxi go).
float Driver::obstacleGap(Vec3 pos, Vec3 fwd) {
  (void)pos;
  (void)fwd;
  auto* me = taxi_->object().getComponent<platform::AIVehicle>();
  const void* mine = me;
  return platform::gapAlongPath(
      path_, nearest_, 0.0f, 30.0f, mine,
      [mine, this](const void* owner, const platform::AIVehicle* ai) {
        if (owner == mine) return true;
        if (ai && &ai->object() == &taxi_->object()) return true;
        return ai && ai->trafficStatus == platform::kTrafficAI && ai->yieldingTo() == mine;
      },
      nullptr);
}

// Distance to the next junction ahead that traffic is in or about to enter
// (and not holding back for the taxi), or a negative value when there is
// none or the taxi is already in it.
float Driver::junctionTaken(Vec3 pos, Vec3 fwd) {
  constexpr float kInside = 9.5f;
  const platform::RoadGraph& g = roads_->graph();
  auto* me = taxi_->object().getComponent<platform::AIVehicle>();
  Vec3 here = flat(pos);
  for (size_t n = 0; n < g.nodeCount(); ++n) {
    Vec3 node = flat(g.node(static_cast<int32_t>(n)));
    float toNode = engine::distance(here, node);
    if (toNode < kInside || toNode > 30.0f || engine::dot(node - here, fwd) < 0.7f * toNode) continue;
    bool taken = false;
    platform::TrafficRegistry::get().forEachNear(node, 22.0f, [&](const auto& e) {
      if (taken || !e.vehicle || !e.ai || e.ai == me || e.ai->trafficStatus != platform::kTrafficAI) return;
      if (e.ai->yieldingTo() == me) return;
      Vec3 p = flat(e.position);
      float d = engine::distance(p, node);
      if (d < kInside) taken = true;
      // About to cross: near, moving, heading for the junction, and not just
      // following the taxi down its own road.
      if (taken || d > 22.0f || e.ai->currentSpeed() < 1.0f) return;
      Vec3 f = flat(e.transform->forward()).normalized();
      if (engine::dot(f, node - p) < 0.7f * d) return;
      if (engine::dot(f, fwd) > 0.9f && d > toNode) return;
      taken = true;
    });
    if (taken) return toNode;
  }
  return -1.0f;
}

float Driver::pursuitSteer(Vec3 pos, Vec3 fwd, float speed) {
  // Nearest path point, searching forward from the last one.
  size_t best = nearest_;
  float bestD = 1e9f;
  size_t end = std::min(path_.size(), nearest_ + 30);
  for (size_t i = nearest_; i < end; ++i) {
    float d = engine::distance(flat(path_[i]), flat(pos));
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  nearest_ = best;
  float look = std::clamp(3.0f + std::fabs(speed) * 0.55f, 3.0f, 10.0f);
  Vec3 target = path_.back();
  float acc = 0;
  for (size_t i = nearest_; i + 1 < path_.size(); ++i) {
    acc += engine::distance(path_[i], path_[i + 1]);
    if (acc >= look) {
      target = path_[i + 1];
      break;
    }
  }
  Vec3 d = flat(target - pos);
  if (d.lengthSquared() < 1e-4f) return 0.0f;
  float alpha = std::atan2(engine::dot(d, rightOf(fwd)), engine::dot(d, fwd));
  float delta = std::atan(2.0f * kWheelBase * std::sin(alpha) / std::max(look, d.length())) * engine::kRad2Deg;
  float frac = std::clamp(std::fabs(speed) / taxi_->topSpeed, 0.0f, 1.0f);
  float maxSteer = taxi_->maxSteerAngle + (taxi_->highSpeedSteer - taxi_->maxSteerAngle) * frac;
  return std::clamp(delta / maxSteer, -1.0f, 1.0f);
}

void Driver::drive(float dt) {
  engine::Transform& t = taxi_->transform();
  Vec3 pos = t.position();
  Vec3 fwd = flat(t.forward()).normalized();
  float speed = taxi_->speed();
  hold_ = false;

  // Progress toward the zone.
  float toZone = engine::distance(flat(pos), flat(zone_.centre));
  if (toZone < bestDistance_ - 5.0f) {
    bestDistance_ = toZone;
    sinceProgress_ = 0;
  }
  float along = engine::dot(flat(pos - zone_.centre), zone_.forward);
  float lateral = engine::dot(flat(pos - zone_.centre), rightOf(zone_.forward));
  phaseTime_ += dt;

  if (phase_ == Phase::Recover) {
    // Back off an obstacle, then plan afresh.
    throttle_ = -0.6f;
    steer_ = 0.0f;
    if (phaseTime_ > 2.0f) {
      phase_ = Phase::Drive;
      phaseTime_ = 0;
      plan();
    }
    return;
  }
  if (phase_ == Phase::Reverse) {
    // Straight back along the zone's axis for another go at it.
    float headingErr = std::atan2(engine::dot(zone_.forward, rightOf(fwd)), engine::dot(zone_.forward, fwd));
    steer_ = std::clamp(-headingErr * 2.0f - lateral * 0.0f, -1.0f, 1.0f);
    throttle_ = speed > -2.0f ? -0.5f : 0.0f;
    if (along < -14.0f || phaseTime_ > 8.0f) {
      phase_ = Phase::Drive;
      phaseTime_ = 0;
      plan();
    }
    return;
  }
  if (path_.size() < 2) {
    plan();
    if (path_.size() < 2) {
      idle();
      return;
    }
  }
  if (phase_ == Phase::Park) {
    // Stopped on the zone: hold, or nudge along its axis.
    steer_ = 0;
    if (std::fabs(lateral) > 0.45f && heldAtZone_ > 1.0f) {
      detail("missed the zone sideways; backing up for another go");
      phase_ = Phase::Reverse;
      phaseTime_ = 0;
      return;
    }
    if (std::fabs(along) > 0.35f) {
      float dir = along < 0 ? 1.0f : -1.0f;
      bool moving = std::fabs(speed) > 0.8f;
      throttle_ = moving ? 0.0f : 0.35f * dir;
      hold_ = false;
      heldAtZone_ = 0;
    } else {
      throttle_ = 0;
      hold_ = true;
      heldAtZone_ += dt;
      if (heldAtZone_ > 4.0f) {
        detail("the zone does not take the taxi; trying again");
        phase_ = Phase::Reverse;
        phaseTime_ = 0;
        heldAtZone_ = 0;
      }
    }
    return;
  }

  // Drive along the path.
  steer_ = pursuitSteer(pos, fwd, speed);
  float remaining = engine::distance(flat(pos), flat(path_[nearest_]));
  for (size_t i = nearest_; i + 1 < path_.size(); ++i) remaining += engine::distance(path_[i], path_[i + 1]);
  // Off the path (pushed away, or a wrong turn): plan again.
  if (engine::distance(flat(pos), flat(path_[nearest_])) > 6.0f) {
    plan();
    return;
  }
  float want = kCruise;
  // Slow for bends ahead: the sharpest heading change within braking reach.
  float reach = std::max(12.0f, speed * speed / (2 * kStopDecel) + 8.0f);
  float acc = 0;
  for (size_t i = nearest_; i + 2 < path_.size() && acc < reach; ++i) {
    Vec3 a = flat(path_[i + 1] - path_[i]), b = flat(path_[i + 2] - path_[i + 1]);
    float la = a.length(), lb = b.length();
    acc += la;
    if (la < 1e-3f || lb < 1e-3f) continue;
    float turn = std::acos(std::clamp(engine::dot(a, b) / (la * lb), -1.0f, 1.0f));
    float curvature = turn / (0.5f * (la + lb));
    if (curvature < 1e-3f) continue;
    float vCurve = std::sqrt(kLateralAccel / curvature);
    float vHere = std::sqrt(vCurve * vCurve + 2 * kStopDecel * acc);
    want = std::min(want, vHere);
  }
  // Stop on the zone's centre.
  want = std::min(want, std::max(1.0f, std::sqrt(2 * kStopDecel * std::max(0.0f, remaining - 0.5f))));
  // Keep clear of what is ahead.
  float gap = obstacleGap(pos, fwd);
  if (gap < 1e8f) want = std::min(want, std::max(0.0f, (gap - 7.0f) * 0.7f));
  // Wait at the edge of a junction that traffic is crossing.
  if (float j = junctionTaken(pos, fwd); j >= 0.0f)
    want = std::min(want, std::sqrt(2 * kStopDecel * std::max(0.0f, j - 10.5f)));

  if (remaining < 0.6f || (remaining < 2.5f && std::fabs(along) < 0.35f)) {
    phase_ = Phase::Park;
    phaseTime_ = 0;
    heldAtZone_ = 0;
    throttle_ = speed > 0.3f ? -0.6f : 0.0f;
    hold_ = true;
    return;
  }

  float err = want - speed;
  throttle_ = std::clamp(err * 0.45f + (want > 0.5f ? 0.15f : 0.0f), -1.0f, 1.0f);
  if (want < 0.3f && speed < 0.5f) {
    throttle_ = 0;
    hold_ = true;  // waiting behind traffic
  }
  // Pushing and not moving: something is in the way.
  if (throttle_ > 0.4f && std::fabs(speed) < 0.3f)
    blocked_ += dt;
  else
    blocked_ = 0;
  if (blocked_ > 3.0f) {
    detail("blocked; backing off");
    phase_ = Phase::Recover;
    phaseTime_ = 0;
    blocked_ = 0;
  }
}

void Driver::afterFrame() {
  if (done_) return;
  float dt = engine::Time::deltaTime();
  if (!findScene()) {
    idle();
    // Through the front menus as a player goes: their start buttons.
    const float before = noCity_;
    noCity_ += engine::Time::unscaledDeltaTime();
    if (static_cast<int>(noCity_) != static_cast<int>(before)) {
      for (engine::SceneObject* o : rt_.scene().objects())
        if (pressBinding(*o, "StartGame")) break;
    }
    if (noCity_ > 30.0f) finish(kExitNoCity, "no taxi city to drive in");
    return;
  }
  noCity_ = 0;
  sinceProgress_ += dt;
  if (sinceProgress_ > opt_.stuckSeconds) {
    finish(kExitStuck, "stuck: no progress for " + std::to_string(static_cast<int>(opt_.stuckSeconds)) + " s");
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

class Source final : public engine::InputSource {
 public:
  explicit Source(std::shared_ptr<Driver> d) : driver_(std::move(d)) {}
  void poll(engine::Input& input) override { driver_->writeInput(input); }

 private:
  std::shared_ptr<Driver> driver_;
};

}  // namespace

int exitCode(engine::Runtime& runtime, int runCode) {
  Outcome* o = runtime.findService<Outcome>();
  if (!o || o->wanted <= 0 || o->finished) return runCode;
  return o->delivered >= o->wanted ? runCode : kExitUnfinished;
}

void install(engine::Runtime& runtime, const Options& options) {
  runtime.service<Outcome>().wanted = options.missions;
  auto driver = std::make_shared<Driver>(runtime, options);
  engine::Input::get().setSource(std::make_unique<Source>(driver));
  runtime.addFrameObserver([driver] { driver->afterFrame(); });
  if (!options.quiet)
    std::printf("autopilot: driving%s\n",
              options.missions > 0 ? (" until " + std::to_string(options.missions) + " deliveries").c_str() : "");
  std::fflush(stdout);
}

}  // namespace autopilot
