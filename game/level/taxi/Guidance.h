#pragma once
// Way-finding in the taxi city: the route to the current target (the
// pickup zone, then the destination) planned on the road network, an arrow
// and a distance on the screen, a minimap, and a first-run hint.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"

class VehicleControl;
class GOALGO;
class GoalCom;

// Plans the route from the player's taxi to the mission's current target
// and turns the arrow (a UI element pointing up at rest) along the route's
// first stretch as the camera sees it; shows the distance driven to go.
class RouteGuide : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> arrow;
  engine::Ref<engine::Text> distanceText;
  engine::Ref<engine::Transform> viewCamera;
  engine::Ref<engine::SceneObject> shownWithTarget;  // hidden while there is no target
  float replanEvery = 0.5f;                          // seconds

  void onFirstFrame() override;
  void onFrameTick() override;

  bool hasTarget() const { return hasTarget_; }
  engine::Vec3 target() const { return target_; }
  // The planned drive, taxi first, target last (empty without a target).
  const std::vector<engine::Vec3>& route() const { return route_; }
  // Horizontal unit direction the arrow shows, in the world.
  engine::Vec3 pointing() const { return pointing_; }
  // Metres left along the route.
  float distanceLeft() const { return distanceLeft_; }
  VehicleControl* taxi() const { return taxi_.get(); }

  static constexpr float kLookAlong = 10.0f;  // metres down the route the arrow aims at

 private:
  bool findTaxi();
  bool findTarget();
  void plan();
  void follow();

  engine::Ref<VehicleControl> taxi_;
  // The scene's zones, active or not (they never change while it lasts).
  std::vector<engine::Ref<GOALGO>> pickups_;
  std::vector<engine::Ref<GoalCom>> destinations_;
  bool hasTarget_ = false;
  engine::Vec3 target_;
  engine::Vec3 targetForward_{0, 0, 1};
  std::vector<engine::Vec3> route_;
  size_t nearest_ = 0;
  engine::Vec3 pointing_{0, 0, 1};
  float distanceLeft_ = 0.0f;
  float sincePlan_ = 1e9f;
};

// A north-up map of the town in its own rectangle (the roads are drawn by
// the scene inside it), with marks for the taxi (turned to its heading),
// the target and the route of a RouteGuide, kept on the map's canvas so
// panels and menus above it cover it.
class CityMinimap : public engine::Behaviour {
 public:
  engine::Ref<RouteGuide> guide;
  engine::Ref<engine::RectTransform> taxiMark;
  engine::Ref<engine::RectTransform> targetMark;
  engine::Ref<engine::Transform> routeDots;  // its children, placed along the route
  float margin = 12.0f;                      // metres of town shown beyond the outermost roads

  void onFirstFrame() override;
  void onLateTick() override;

  // Where a world point lands on the map: canvas units from the map's
  // bottom-left corner (x east, y north).
  engine::Vec2 mapPoint(engine::Vec3 world) const;
  engine::Vec2 mapSize() const;

 private:
  void place(engine::RectTransform& mark, engine::Vec3 world) const;

  engine::Vec3 worldMin_, worldMax_;
  std::vector<engine::Ref<engine::RectTransform>> dots_;
  mutable engine::Ref<engine::RectTransform> rect_;  // the map's own, found once
};

// A panel that says what to do and which keys drive, shown on the first
// run only: any key or click dismisses it for good (a preference).
class FirstRunHint : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> panel;

  void onFirstFrame() override;
  void onFrameTick() override;

  static constexpr const char* kShownKey = "TaxiHintShown";
};
