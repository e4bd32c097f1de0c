#include "app/autopilot/ParkingPilot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/autopilot/BotSource.h"
#include "app/autopilot/Bindings.h"
#include "app/autopilot/DeadZone.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSource.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/MainUtility.h"
#include "game/garage/SeriesKeys.h"
#include "game/level/parking/ParkingManager.h"
#include "game/state/PrefKeys.h"
#include "game/vehicles/CarInput.h"

namespace autopilot {

using engine::Vec2;
using engine::Vec3;

namespace {

// "Car", "Bus", "Truck": the series as the routes file and the lines name it.
const char* seriesWord(int series) {
  return vehicleTypeWord(static_cast<VehicleType>(series));
}

struct Route {
  std::string title;
  Vec2 spot;
  float spotYaw = 0;
  struct Leg {
    bool reverse = false;
    std::vector<Vec2> points;
    std::vector<float> yaw;        // vehicle heading at each point, degrees
    std::vector<float> curvature;  // heading change per metre travelled, radians
  };
  std::vector<Leg> legs;
};

std::vector<Route> readRoutes(const std::string& contentDir, int series) {
  std::vector<Route> out;
  std::ifstream in(contentDir + "/parking/routes.json");
  if (!in) return out;
  std::stringstream text;
  text << in.rdbuf();
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.contains(seriesWord(series))) return out;
  for (const auto& l : j[seriesWord(series)]) {
    Route r;
    r.title = l.value("title", "");
    r.spot = {l["spot"][0].get<float>(), l["spot"][1].get<float>()};
    r.spotYaw = l["spot"][2].get<float>();
    for (const auto& s : l["segments"]) {
      Route::Leg leg;
      leg.reverse = s["reverse"].get<bool>();
      for (const auto& p : s["points"]) {
        leg.points.push_back({p[0].get<float>(), p[1].get<float>()});
        leg.yaw.push_back(p[2].get<float>());
      }
      for (size_t i = 0; i < leg.points.size(); ++i) {
        const size_t a = i == 0 ? 0 : i - 1, b = std::min(leg.points.size() - 1, i + 1);
        const float ds = std::max(1e-3f, (leg.points[b] - leg.points[a]).length());
        leg.curvature.push_back(b > a ? engine::mathf::deltaAngle(leg.yaw[a], leg.yaw[b]) *
                                            engine::kDeg2Rad / ds
                                      : 0.0f);
      }
      r.legs.push_back(std::move(leg));
    }
    out.push_back(std::move(r));
  }
  return out;
}

Vec2 flat(Vec3 v) {
  return {v.x, v.z};
}
float dot2(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}

struct ParkingOutcome final : engine::System {
  int code = 0;
  bool over = false;
  ParkingSummary summary;
};

struct Result {
  int level;
  std::string title;
  bool finished;
  int hits;
  std::string remaining;
  int coins;
  double seconds;
};

// Where the vehicle stands: the rear axle's middle, the heading (unit) and
// the wheelbase.
struct Axles {
  Vec2 rear, fwd;
  float wheelbase;
};

class Pilot {
 public:
  Pilot(engine::Runtime& rt, ParkingOptions o, std::vector<Route> routes)
      : rt_(rt),
        opt_(std::move(o)),
        routes_(std::move(routes)),
        start_(std::chrono::steady_clock::now()) {}

  void writeInput(engine::Input& in) {
    in.injectGamepadConnected(true);
    in.injectGamepadAxis(engine::GamepadAxis::LeftX, throughDeadZone(steer_, kStickDead));
    in.injectKey("w", gas_);
    in.injectKey("s", brake_);
    in.injectKey("r", gearTap_);
    gearTap_ = false;
  }
  void afterFrame();

 private:
  enum class Phase { Waiting, Driving, Stopping, Holding, Done };
  const SeriesKeys& keys() const { return seriesKeys(static_cast<VehicleType>(opt_.series)); }
  void say(const std::string& line) {
    if (!opt_.quiet) std::printf("parking: %s\n", line.c_str());
    std::fflush(stdout);
  }
  bool findLevel();
  void drive();
  bool shifting(const ParkingCarController& car, bool reverse);
  float locate(const Route::Leg& leg, const Axles& axles);
  size_t ahead(const Route::Leg& leg, float metres) const;
  float steering(const Route::Leg& leg, const Axles& axles, float speed, float maxSteerAngle) const;
  float steerLimitedSpeed(const Route::Leg& leg, float wheelbase, float steerSpeed) const;
  void record(bool finished);
  std::string whereNow() const;
  void next();
  void finishAll();

  engine::Runtime& rt_;
  ParkingOptions opt_;
  std::vector<Route> routes_;
  std::chrono::steady_clock::time_point start_;
  size_t played_ = 0;  // index into opt_.levels
  std::vector<Result> results_;

  engine::Ref<ParkingManager> manager_;
  engine::Ref<CarInput> input_;
  int level_ = -1;
  int coinsBefore_ = 0;
  double levelStart_ = 0;
  Phase phase_ = Phase::Waiting;
  size_t leg_ = 0;
  size_t nearest_ = 0;

  float steer_ = 0;
  bool gas_ = false, brake_ = false, gearTap_ = false;
  int gearWait_ = 0;
};

bool Pilot::findLevel() {
  if (manager_ && input_ && manager_->object().activeInHierarchy()) return true;
  manager_ = nullptr;
  input_ = nullptr;
  engine::SceneObject* m = rt_.scene().findWithTag("Manager");
  engine::SceneObject* p = rt_.scene().findWithTag("Player");
  if (!m || !p) return false;
  manager_ = m->getComponent<ParkingManager>();
  input_ = p->getComponent<CarInput>();
  if (!manager_ || !input_) return false;
  level_ = engine::Prefs::getInt(keys().levelID.name, keys().levelID.def);
  coinsBefore_ = engine::Prefs::getInt(kCoins.name, kCoins.def);
  levelStart_ = engine::Time::timeSinceLevelLoad();
  phase_ = Phase::Driving;
  leg_ = 0;
  nearest_ = 0;
  return true;
}

void Pilot::afterFrame() {
  if (phase_ == Phase::Done) return;
  steer_ = 0;
  gas_ = brake_ = false;
  if (!findLevel()) return;
  if (!input_->hasStarted()) return;
  ParkingManager& m = *manager_;
  if (m.FailedMenu && m.FailedMenu->activeInHierarchy()) {
    record(false);
    return;
  }
  if (m.finished()) {
    if (m.FinishMenu && m.FinishMenu->activeInHierarchy()) record(true);
    return;
  }
  if (engine::Time::timeSinceLevelLoad() - levelStart_ > opt_.levelSeconds) {
    record(false);
    return;
  }
  if (level_ < 0 || static_cast<size_t>(level_) >= routes_.size()) {
    finishAll();
    return;
  }
  // In the spot the brake stays on for the four seconds of the hold.
  if (phase_ == Phase::Holding)
    brake_ = true;
  else
    drive();
}

// The rear axle's middle, the heading and the wheelbase, from the wheels.
Axles axlesOf(const ParkingCarController& car) {
  auto wheel = [](const engine::Ref<engine::WheelCollider>& w) {
    return flat(w->transform().position());
  };
  const Vec2 rear = (wheel(car.RearLeft) + wheel(car.RearRight)) * 0.5f;
  const Vec2 front = (wheel(car.FrontLeft) + wheel(car.FrontRight)) * 0.5f;
  const float wheelbase = std::max(0.5f, (front - rear).length());
  return {rear, (front - rear) / wheelbase, wheelbase};
}

void Pilot::drive() {
  ParkingCarController* car = input_->carController.get();
  if (!car) return;
  const Route& route = routes_[static_cast<size_t>(level_)];
  const Route::Leg& leg = route.legs[leg_];
  if (shifting(*car, leg.reverse)) return;
  if (!car->FrontLeft || !car->RearLeft || !car->FrontRight || !car->RearRight) return;
  const Axles axles = axlesOf(*car);
  const float speed = std::fabs(car->speed());
  const float remaining = locate(leg, axles);
  steer_ = steering(leg, axles, speed, car->maxSteerAngle);
  const float steerLimited = steerLimitedSpeed(leg, axles.wheelbase, car->steerSpeed);

  // Speed: slow in tight bends and near the end of the leg.
  const bool last = leg_ + 1 == route.legs.size();
  const float cruise = std::min(car->maxSpeed, leg.reverse ? 1.5f : 2.6f);
  const float bend = 1.0f - 0.5f * std::fabs(steer_);
  const float want =
      std::min({cruise * bend, std::max(0.3f, steerLimited),
                std::max(0.3f, std::sqrt(2.0f * 0.6f * std::max(0.0f, remaining - 0.05f)))});
  if (remaining <= 0.06f) {
    phase_ = last ? Phase::Holding : Phase::Stopping;
  }
  if (phase_ == Phase::Stopping || phase_ == Phase::Holding) {
    brake_ = true;
    if (phase_ == Phase::Stopping && speed < 0.05f) {
      ++leg_;
      nearest_ = 0;
      phase_ = Phase::Driving;
    }
    return;
  }
  if (speed < want - 0.1f)
    gas_ = true;
  else if (speed > want + 0.35f)
    brake_ = true;
}

// Gear first: R toggles it, and the toggle shows a frame later. True while
// the gear is not yet the leg's.
bool Pilot::shifting(const ParkingCarController& car, bool reverse) {
  if (input_->reverseGear() == reverse) return false;
  brake_ = std::fabs(car.speed()) > 0.05f;
  if (!brake_ && gearWait_ <= 0) {
    gearTap_ = true;
    gearWait_ = 3;
  }
  --gearWait_;
  return true;
}

// Where on the leg we are: the nearest point, searched forward. Returns
// the distance left to the leg's end.
float Pilot::locate(const Route::Leg& leg, const Axles& axles) {
  const Vec2 rear = axles.rear;
  const auto& pts = leg.points;
  for (size_t i = nearest_; i < pts.size() && i < nearest_ + 40; ++i)
    if ((pts[i] - rear).length() < (pts[nearest_] - rear).length()) nearest_ = i;
  float remaining = (pts[nearest_] - rear).length();
  for (size_t i = nearest_; i + 1 < pts.size(); ++i) remaining += (pts[i + 1] - pts[i]).length();
  // The projection onto the last stretch tells when the end has been passed.
  const Vec2 endDir = pts.size() > 1
                          ? (pts.back() - pts[pts.size() - 2]) /
                                std::max(1e-4f, (pts.back() - pts[pts.size() - 2]).length())
                          : axles.fwd;
  const float pastEnd = dot2(rear - pts.back(), endDir);
  if (nearest_ + 2 >= pts.size()) remaining = std::max(0.0f, -pastEnd);
  return remaining;
}

// The index of the point `metres` along the leg from the nearest one.
size_t Pilot::ahead(const Route::Leg& leg, float metres) const {
  const auto& pts = leg.points;
  size_t i = nearest_;
  float acc = 0;
  while (i + 1 < pts.size() && acc < metres) {
    acc += (pts[i + 1] - pts[i]).length();
    ++i;
  }
  return i;
}

// Steering: the route's own curvature a little ahead (the wheels take
// time to turn), corrected by the distance and heading off the route.
// In reverse the same law holds with the signs of travel flipped.
float Pilot::steering(const Route::Leg& leg, const Axles& axles, float speed,
                      float maxSteerAngle) const {
  const Vec2 fwd = axles.fwd;
  const float wheelbase = axles.wheelbase;
  const auto& pts = leg.points;
  const float dir = leg.reverse ? -1.0f : 1.0f;
  const float yaw = std::atan2(fwd.x, fwd.y) * engine::kRad2Deg;
  const size_t n = pts.size();
  const Vec2 pathRight{std::cos(leg.yaw[nearest_] * engine::kDeg2Rad),
                       -std::sin(leg.yaw[nearest_] * engine::kDeg2Rad)};
  const Vec2 offset = axles.rear - pts[nearest_];
  // Past the last point the route goes on straight.
  const float lateral = dot2(offset, pathRight);
  const float headingErr = engine::mathf::deltaAngle(leg.yaw[nearest_], yaw) * engine::kDeg2Rad;
  const float kLat = 2.5f / (wheelbase * wheelbase), kHead = 3.2f / wheelbase;
  const float preview = 0.3f + speed * 0.45f;
  const float feedForward = nearest_ + 1 < n ? leg.curvature[ahead(leg, preview)] : 0.0f;
  const float wanted = feedForward - kLat * dir * lateral - kHead * std::sin(headingErr);
  const float delta = std::atan(dir * wheelbase * wanted) * engine::kRad2Deg;
  return std::clamp(delta / std::max(1.0f, maxSteerAngle), -1.0f, 1.0f);
}

// The wheels turn only so fast: slow down where the route's curvature
// changes quickly (from one lock to the other in a parallel park).
float Pilot::steerLimitedSpeed(const Route::Leg& leg, float wheelbase, float steerSpeed) const {
  const auto& pts = leg.points;
  const size_t n = pts.size();
  float steerRate = 0;  // degrees of wheel per metre, the most within reach
  for (size_t i = nearest_, end = ahead(leg, 3.0f); i < end && i + 1 < n; ++i) {
    const float a = std::atan(wheelbase * leg.curvature[i]) * engine::kRad2Deg;
    const float b = std::atan(wheelbase * leg.curvature[i + 1]) * engine::kRad2Deg;
    steerRate =
        std::max(steerRate, std::fabs(b - a) / std::max(0.05f, (pts[i + 1] - pts[i]).length()));
  }
  return steerRate > 0 ? 0.5f * steerSpeed / steerRate : 99.0f;
}

void Pilot::record(bool finished) {
  ParkingManager& m = *manager_;
  char remaining[16];
  std::snprintf(remaining, sizeof remaining, "%d:%02d", static_cast<int>(m.minutes),
                static_cast<int>(std::max(0.0f, std::floor(m.seconds))));
  const int coins = engine::Prefs::getInt(kCoins.name, kCoins.def) - coinsBefore_;
  const Route* r = level_ >= 0 && static_cast<size_t>(level_) < routes_.size()
                       ? &routes_[static_cast<size_t>(level_)]
                       : nullptr;
  Result res{level_,
             r ? r->title : "",
             finished,
             m.CollisionCount,
             m.timeLimit ? remaining : "-",
             coins,
             engine::Time::timeSinceLevelLoad() - levelStart_};
  results_.push_back(res);
  ParkingSummary& sum = rt_.service<ParkingOutcome>().summary;
  ++sum.played;
  sum.parked += finished && res.hits <= 1 ? 1 : 0;
  sum.hits += res.hits;
  char line[256];
  std::snprintf(line, sizeof line,
                "%s level %2d %-24s %s  hits %d  time left %s  coins %d  (%.1f s)",
                seriesWord(opt_.series), res.level, ("\"" + res.title + "\"").c_str(),
                finished ? "parked" : "NOT FINISHED", res.hits, res.remaining.c_str(), res.coins,
                res.seconds);
  say(line);
  if (!finished) say("  " + whereNow());
  next();
}

// Where the vehicle stands against the spot, and which of its volumes hold it.
std::string Pilot::whereNow() const {
  const ParkingManager& m = *manager_;
  engine::SceneObject* p = rt_.scene().findWithTag("Player");
  if (!p || level_ < 0 || static_cast<size_t>(level_) >= routes_.size()) return "no vehicle";
  const Route& route = routes_[static_cast<size_t>(level_)];
  const Vec2 axis{std::sin(route.spotYaw * engine::kDeg2Rad),
                  std::cos(route.spotYaw * engine::kDeg2Rad)};
  const Vec2 side{axis.y, -axis.x};
  const Vec2 off = flat(p->transform().position()) - route.spot;
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "off the spot: %.2f m along, %.2f m across, %.1f deg; corners %d%d%d%d front %d "
                "back %d; leg %zu of %zu",
                dot2(off, axis), dot2(off, side),
                engine::mathf::deltaAngle(route.spotYaw, p->transform().eulerAngles().y), m.t0,
                m.t1, m.t2, m.t3, m.tFront, m.tBack, leg_ + 1, route.legs.size());
  return buf;
}

void Pilot::next() {
  manager_ = nullptr;
  input_ = nullptr;
  phase_ = Phase::Waiting;
  ++played_;
  if (!opt_.levels.empty() && played_ >= opt_.levels.size()) {
    finishAll();
    return;
  }
  if (opt_.levels.empty()) {
    if (level_ + 1 >= static_cast<int>(routes_.size())) {
      finishAll();
      return;
    }
    // As a player would: the finish panel's continue button.
    for (engine::SceneObject* root : rt_.scene().roots())
      if (pressBinding(*root, "Continue")) return;
    finishAll();
    return;
  }
  engine::Prefs::setInt(keys().levelID.name, opt_.levels[played_]);
  rt_.scenes().reload();
}

void Pilot::finishAll() {
  phase_ = Phase::Done;
  int parked = 0, hits = 0, coins = 0;
  bool ok = true;
  for (const Result& r : results_) {
    parked += r.finished ? 1 : 0;
    hits += r.hits;
    coins += r.coins;
    ok = ok && r.finished && r.hits <= 1;
  }
  if (results_.empty()) ok = false;
  const double real =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double game = engine::Time::timeAsDouble();
  char line[256];
  std::snprintf(line, sizeof line,
                "summary: %s series, %d of %zu levels parked, %d hits, %d coins, game time %.1f s, "
                "real time %.2f s "
                "(%.1fx real time)",
                seriesWord(opt_.series), parked, results_.size(), hits, coins, game, real,
                real > 0 ? game / real : 0.0);
  say(line);
  auto& outcome = rt_.service<ParkingOutcome>();
  outcome.over = true;
  outcome.summary.over = true;
  outcome.code = ok ? 0 : kExitParkingFailed;
  rt_.requestQuit(outcome.code);
}

class Source final : public BotSource {
 public:
  explicit Source(std::shared_ptr<Pilot> p) : pilot_(std::move(p)) {}
  void poll(engine::Input& input) override {
    pilot_->writeInput(input);
    adCloser_.writeInput(input);
  }

 private:
  std::shared_ptr<Pilot> pilot_;
};

}  // namespace

bool parseSeries(const std::string& text, int& out) {
  for (int i = 0; i < 3; ++i) {
    std::string name = seriesWord(i);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == name) {
      out = i;
      return true;
    }
  }
  return false;
}

bool parseLevels(const std::string& text, int count, std::vector<int>& out) {
  out.clear();
  if (text == "all") {
    for (int i = 0; i < count; ++i) out.push_back(i);
    return count > 0;
  }
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    const size_t dash = part.find('-');
    try {
      size_t used = 0;
      const int a = std::stoi(part.substr(0, dash), &used);
      if (used != (dash == std::string::npos ? part.size() : dash)) return false;
      const int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1), &used);
      if (dash != std::string::npos && used != part.size() - dash - 1) return false;
      if (a < 0 || b < a || b >= count) return false;
      for (int i = a; i <= b; ++i) out.push_back(i);
    } catch (const std::exception&) {
      return false;
    }
  }
  return !out.empty();
}

int routeCount(const std::string& contentDir, int series) {
  return static_cast<int>(readRoutes(contentDir, series).size());
}

void installParking(engine::Runtime& runtime, const ParkingOptions& options) {
  runtime.service<ParkingOutcome>();
  auto routes = readRoutes(runtime.scenes().contentDir(), options.series);
  if (routes.empty())
    std::printf("parking: no routes for the %s series\n", seriesWord(options.series));
  // A fresh store gets what the main menu would have stored on first run.
  MainUtility::storeFirstRunValues(kStartingCoins);
  engine::Prefs::setInt(kParkingSeries.name, options.series);
  if (!options.quiet)
    std::printf("parking: the %s series, %s\n", seriesWord(options.series),
                options.levels.empty()
                    ? "from the stored level on"
                    : (std::to_string(options.levels.size()) + " level(s)").c_str());
  const SeriesKeys& keys = seriesKeys(static_cast<VehicleType>(options.series));
  if (!options.levels.empty()) engine::Prefs::setInt(keys.levelID.name, options.levels.front());
  auto pilot = std::make_shared<Pilot>(runtime, options, std::move(routes));
  engine::Input::get().setSource(std::make_unique<Source>(pilot));
  runtime.addFrameObserver([pilot] { pilot->afterFrame(); });
}

ParkingSummary parkingSummary(engine::Runtime& runtime) {
  auto* o = runtime.findService<ParkingOutcome>();
  return o ? o->summary : ParkingSummary{};
}

int parkingExitCode(engine::Runtime& runtime, int runCode) {
  auto* o = runtime.findService<ParkingOutcome>();
  if (!o) return runCode;
  return o->over ? o->code : kExitParkingFailed;
}

}  // namespace autopilot
