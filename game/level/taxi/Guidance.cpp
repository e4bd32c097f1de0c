/*
 * Guides the player from the taxi to the current mission zone. Each frame RouteGuide picks the
 * target, plans a route over the road graph when the old plan is missing or stale, and derives the
 * arrow direction and remaining distance from it. CityMinimap reads the target, taxi and route
 * back from RouteGuide in its late tick and turns them into map positions. FirstRunHint stands
 * apart and depends only on a stored preference.
 */
#include "game/level/taxi/Guidance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/level/taxi/GOALGO.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/PlayerTaxi.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/RoadNetwork.h"
#include "platform/vehicles/VehicleControl.h"

using engine::Vec2;
using engine::Vec3;

namespace {
Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }
// Clockwise degrees from +z: {0, 0, 1} gives 0 and {1, 0, 0} gives 90.
float headingDeg(Vec3 d) { return std::atan2(d.x, d.z) * engine::kRad2Deg; }
}  // namespace

// ---- RouteGuide ----

bool RouteGuide::findTaxi() {
  // The cached taxi is kept while it is active in the scene; once it is gone or inactive, the
  // lookup runs again.
  if (taxi_ && taxi_->object().activeInHierarchy()) return true;
  taxi_ = findPlayerTaxi();
  return taxi_.get() != nullptr;
}

void RouteGuide::onFirstFrame() {
  engine::Scene& scene = engine::Runtime::current().scene();
  for (GOALGO* g : scene.findComponents<GOALGO>(true)) pickups_.emplace_back(g);
  for (GoalCom* g : scene.findComponents<GoalCom>(true)) destinations_.emplace_back(g);
}

// The open pickup zone, else the destination being driven to.
bool RouteGuide::findTarget() {
  engine::SceneObject* zone = nullptr;
  for (const auto& pick : pickups_)
    if (pick && pick->isActiveAndEnabled()) {
      zone = &pick->object();
      break;
    }
  if (!zone)
    for (const auto& dest : destinations_)
      if (dest && dest->isActiveAndEnabled() && dest->GoalPark && dest->GoalPark->activeInHierarchy()) {
        zone = dest->GoalPark.get();
        break;
      }
  if (!zone) return false;
  Vec3 at = zone->transform().position();
  // hasTarget_ still holds the previous frame's answer here, since onFrameTick assigns it after
  // this returns. The huge age makes onFrameTick plan at once; a zone that shifts by half a metre
  // or less keeps the current plan.
  if (!hasTarget_ || engine::distance(at, target_) > 0.5f) sincePlan_ = 1e9f;  // a new target
  target_ = at;
  targetForward_ = flat(zone->transform().forward()).normalized();
  return true;
}

// The route starts at the taxi and ends at the target whatever happens in between. Without a road
// network, a valid lane at both ends or a lane path, those two points remain and the guide shows a
// straight line.
void RouteGuide::plan() {
  sincePlan_ = 0.0f;
  route_.clear();
  nearest_ = 0;
  engine::Transform& t = taxi_->transform();
  Vec3 from = t.position();
  route_.push_back(from);
  if (auto* roads = platform::RoadNetwork::find()) {
    const platform::RoadGraph& g = roads->graph();
    platform::LanePosition a = g.locate(from, t.forward());
    platform::LanePosition b = g.locate(target_, targetForward_);
    if (a.valid() && b.valid()) {
      std::vector<int32_t> lanes = g.route(a, b);
      if (!lanes.empty()) g.waypoints(lanes, a, b, route_, 4.0f);
    }
  }
  route_.push_back(target_);
}

// Moves the start of the route along with the taxi and aims the arrow.
void RouteGuide::follow() {
  Vec3 here = flat(taxi_->transform().position());
  size_t end = std::min(route_.size(), nearest_ + 12);
  float best = 1e9f;
  for (size_t i = nearest_; i < end; ++i)
    if (float d = engine::distance(here, flat(route_[i])); d < best) {
      best = d;
      nearest_ = i;
    }
  // Off the planned drive (a wrong turn): plan again now.
  if (best > 12.0f) return plan();
  // Pinning this point to the taxi makes the remaining length count from where the taxi is now.
  route_[nearest_] = taxi_->transform().position();
  distanceLeft_ = 0.0f;
  Vec3 aim = target_;
  float along = 0.0f;
  bool aimed = false;
  // Adds up the remaining length and finds the point kLookAlong down the route. With stretches of
  // 6 m and 8 m, the second one crosses 10 m, and (10 - 6) / 8 puts the aim halfway along it. If
  // less than 10 m is left, the aim stays on the target.
  for (size_t i = nearest_; i + 1 < route_.size(); ++i) {
    float len = engine::distance(flat(route_[i]), flat(route_[i + 1]));
    distanceLeft_ += len;
    if (!aimed && along + len >= kLookAlong && len > 1e-3f) {
      aim = engine::lerp(route_[i], route_[i + 1], (kLookAlong - along) / len);
      aimed = true;
    }
    along += len;
  }
  Vec3 d = flat(aim - here);
  // Within about a centimetre of the aim there is no usable direction, so the arrow keeps its last
  // one.
  if (d.lengthSquared() > 1e-4f) pointing_ = d.normalized();
}

void RouteGuide::onFrameTick() {
  hasTarget_ = findTaxi() && findTarget();
  if (shownWithTarget && shownWithTarget->activeSelf() != hasTarget_) shownWithTarget->setActive(hasTarget_);
  if (!hasTarget_) {
    // An empty route removes the minimap's dots and makes the next target plan immediately,
    // because fewer than two points counts as no plan.
    route_.clear();
    return;
  }
  sincePlan_ += engine::Time::deltaTime();
  if (route_.size() < 2 || sincePlan_ >= replanEvery) plan();
  follow();
  if (engine::Transform* a = arrow.get()) {
    // With the camera facing north and the route going east, this gives 0 - 90 = -90, a quarter
    // turn clockwise, so the arrow points right. Without a camera the taxi's own heading is used.
    float camHeading = viewCamera ? viewCamera->eulerAngles().y : taxi_->transform().eulerAngles().y;
    // Screen rotations turn counter-clockwise; headings turn clockwise.
    a->setLocalEulerAngles({0.0f, 0.0f, camHeading - headingDeg(pointing_)});
  }
  if (distanceText) {
    char buf[32];
    // 1530 m reads "1.5 km", while 84.5 m is rounded to "85 m".
    if (distanceLeft_ >= 1000.0f)
      std::snprintf(buf, sizeof buf, "%.1f km", distanceLeft_ / 1000.0f);
    else
      std::snprintf(buf, sizeof buf, "%d m", static_cast<int>(std::lround(distanceLeft_)));
    distanceText->setText(buf);
  }
}

// ---- CityMinimap ----

void CityMinimap::onFirstFrame() {
  // The bounds start inside out so that the first node sets both corners. If no node arrives they
  // stay that way, which the check after the loop detects.
  worldMin_ = {1e9f, 0, 1e9f};
  worldMax_ = {-1e9f, 0, -1e9f};
  if (auto* roads = platform::RoadNetwork::find())
    for (Vec3 n : roads->graph().nodes()) {
      worldMin_ = {std::min(worldMin_.x, n.x), 0, std::min(worldMin_.z, n.z)};
      worldMax_ = {std::max(worldMax_.x, n.x), 0, std::max(worldMax_.z, n.z)};
    }
  if (worldMin_.x > worldMax_.x) worldMin_ = worldMax_ = {};
  worldMin_ -= Vec3{margin, 0, margin};
  worldMax_ += Vec3{margin, 0, margin};
  if (routeDots)
    for (engine::Transform* c : routeDots->children())
      if (auto* r = c->object().getComponent<engine::RectTransform>()) dots_.emplace_back(r);
}

Vec2 CityMinimap::mapSize() const {
  // Asked for every mark every frame: the lookup is kept.
  if (!rect_) rect_ = object().getComponent<engine::RectTransform>();
  auto* rt = rect_.get();
  return rt ? rt->sizeDelta : Vec2{};  // anchored at a point: its size
}

Vec2 CityMinimap::mapPoint(Vec3 world) const {
  Vec2 size = mapSize();
  float w = std::max(1.0f, worldMax_.x - worldMin_.x), d = std::max(1.0f, worldMax_.z - worldMin_.z);
  // One scale for both axes keeps the town's proportions, and the smaller one makes all of it fit.
  // On a 200 x 200 map of a 400 x 200 m area the scale is 0.5, so a point 100 m east of the centre
  // lands at x = 150. The minimum extent of 1 above prevents a division by zero.
  float scale = std::min(size.x / w, size.y / d);
  Vec3 c = (worldMin_ + worldMax_) * 0.5f;
  return {size.x * 0.5f + (world.x - c.x) * scale, size.y * 0.5f + (world.z - c.z) * scale};
}

void CityMinimap::place(engine::RectTransform& mark, Vec3 world) const {
  // mapPoint counts from the bottom-left corner, so the mark has to be anchored there as well.
  mark.anchorMin = mark.anchorMax = {0, 0};
  mark.anchoredPosition = mapPoint(world);
}

void CityMinimap::onLateTick() {
  bool target = guide && guide->hasTarget();
  if (auto* m = targetMark.get()) {
    if (m->object().activeSelf() != target) m->object().setActive(target);
    if (target) place(*m, guide->target());
  }
  VehicleControl* taxi = guide ? guide->taxi() : nullptr;
  if (auto* m = taxiMark.get(); m && taxi) {
    place(*m, taxi->transform().position());
    // The mark points up at rest (north); headings turn clockwise.
    m->transform().setLocalEulerAngles({0, 0, -taxi->transform().eulerAngles().y});
  }
  // Dots along the route, evenly spread over what is left of it.
  const std::vector<Vec3> none;
  // Both choices are existing vectors, so the reference binds without copying the route.
  const std::vector<Vec3>& route = target ? guide->route() : none;
  for (size_t i = 0; i < dots_.size(); ++i) {
    engine::RectTransform* dot = dots_[i].get();
    if (!dot) continue;
    // Dot i takes route point 1 + 3i, leaving out the taxi's point and the final target. A route
    // of 9 points shows dots at 1, 4 and 7; the next would need point 10 and is hidden.
    size_t at = route.size() < 2 ? 0 : 1 + i * 3;
    bool shown = at > 0 && at + 1 < route.size();
    if (dot->object().activeSelf() != shown) dot->object().setActive(shown);
    if (shown) place(*dot, route[at]);
  }
}

// ---- FirstRunHint ----

void FirstRunHint::onFirstFrame() {
  bool shown = engine::Prefs::getInt(kShownKey, 0) == 1;
  if (panel) panel->setActive(!shown);
  if (shown) setEnabled(false);
}

void FirstRunHint::onFrameTick() {
  if (!panel || !panel->activeSelf()) return;
  auto& in = engine::Input::get();
  if (!in.anyKeyDown() && !in.getMouseButtonDown(0)) return;
  panel->setActive(false);
  // Stored only on dismissal, so a run that ends with the hint still open shows it again next
  // time.
  engine::Prefs::setInt(kShownKey, 1);
  setEnabled(false);
}

ENGINE_REGISTER_TYPE(RouteGuide, "RouteGuide") {
  type.field("arrow", &RouteGuide::arrow)
      .field("distanceText", &RouteGuide::distanceText)
      .field("viewCamera", &RouteGuide::viewCamera)
      .field("shownWithTarget", &RouteGuide::shownWithTarget)
      .field("replanEvery", &RouteGuide::replanEvery);
}
ENGINE_REGISTER_TYPE(CityMinimap, "CityMinimap") {
  type.field("guide", &CityMinimap::guide)
      .field("taxiMark", &CityMinimap::taxiMark)
      .field("targetMark", &CityMinimap::targetMark)
      .field("routeDots", &CityMinimap::routeDots)
      .field("margin", &CityMinimap::margin);
}
ENGINE_REGISTER_TYPE(FirstRunHint, "FirstRunHint") {
  type.field("panel", &FirstRunHint::panel);
}
