// What the taxi city shows a player beyond the mission rules, in the real
// city: the route arrow, the distance and the minimap, the first-run hint,
// the fare and the fail reason on the panels, the countdown's warning
// colour, and the Escape panel.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "engine/platform/Window.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Time.h"
#include "game/level/taxi/Feedback.h"
#include "game/level/taxi/Guidance.h"
#include "game/level/taxi/KestrelTimer.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/level/taxi/PassengerRide.h"
#include "tests/e2e/CityFixture.h"

using citytest::City;
using citytest::parkOn;
using engine::Vec3;

namespace {

struct CityFeedback : City {
  // By name, active or not.
  engine::SceneObject& named(const std::string& name) {
    for (engine::SceneObject* o : rt.scene().objects())
      if (o->name() == name) return *o;
    throw std::runtime_error("no object " + name);
  }
  engine::Text& textOf(const std::string& name) {
    auto* t = named(name).getComponent<engine::Text>();
    if (!t) throw std::runtime_error("no text on " + name);
    return *t;
  }
  engine::SceneObject& mission1(const char* part) { return named("Mission1").transform().find(part)->object(); }
  LevelMananger& manager() { return *rt.scene().findComponent<LevelMananger>(); }
  Kestrel::Timer::Timer* runningCountdown() {
    for (auto* t : rt.scene().findComponents<Kestrel::Timer::Timer>())
      if (t->isActiveAndEnabled()) return t;
    return nullptr;
  }
};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

}  // namespace

TEST_F(CityFeedback, TheArrowPointsAlongTheRouteAndTheMinimapMarksThePickup) {
  load(0);
  auto* guide = rt.scene().findComponent<RouteGuide>();
  auto* map = rt.scene().findComponent<CityMinimap>();
  ASSERT_TRUE(guide && map);
  ASSERT_TRUE(guide->hasTarget());
  engine::SceneObject& pickup = mission1("Pickup");
  EXPECT_LT(engine::distance(guide->target(), pickup.transform().position()), 0.01f);
  const auto& route = guide->route();
  ASSERT_GE(route.size(), 3u);
  EXPECT_LT(engine::distance(flat(route.front()), flat(taxi()->transform().position())), 0.5f);
  EXPECT_LT(engine::distance(route.back(), pickup.transform().position()), 0.01f);
  // The first stretch of the route (the taxi stand faces up its road).
  Vec3 firstStretch = flat(route[std::min<size_t>(3, route.size() - 1)] - route.front()).normalized();
  EXPECT_GT(engine::dot(guide->pointing(), firstStretch), 0.95f);
  // The arrow on screen turns by the route's heading as the camera sees it.
  auto* arrow = rt.scene().findByName("Arrow");
  ASSERT_NE(arrow, nullptr);
  float camHeading = rt.scene().findByName("Main Camera")->transform().eulerAngles().y;
  float routeHeading = std::atan2(guide->pointing().x, guide->pointing().z) * engine::kRad2Deg;
  float turned = arrow->transform().localEulerAngles().z;
  float expected = camHeading - routeHeading;
  EXPECT_NEAR(std::remainder(turned - expected, 360.0f), 0.0f, 1.0f);
  // The route is as long as the distance shown says.
  float along = 0;
  for (size_t i = 0; i + 1 < route.size(); ++i) along += engine::distance(flat(route[i]), flat(route[i + 1]));
  EXPECT_NEAR(guide->distanceLeft(), along, 1.0f);
  EXPECT_EQ(textOf("DistanceText").text, std::to_string(static_cast<int>(std::lround(along))) + " m");
  // The minimap's target mark sits on the pickup, inside the map; the
  // taxi's mark sits on the taxi and points along its heading.
  seconds(0.1f);
  ASSERT_TRUE(map->targetMark && map->targetMark->object().activeInHierarchy());
  engine::Vec2 mark = map->targetMark->anchoredPosition, expect = map->mapPoint(pickup.transform().position());
  EXPECT_NEAR(mark.x, expect.x, 0.01f);
  EXPECT_NEAR(mark.y, expect.y, 0.01f);
  engine::Vec2 size = map->mapSize();
  EXPECT_TRUE(mark.x > 0 && mark.y > 0 && mark.x < size.x && mark.y < size.y);
  engine::Vec2 me = map->taxiMark->anchoredPosition;
  engine::Vec2 taxiAt = map->mapPoint(taxi()->transform().position());
  EXPECT_NEAR(me.x, taxiAt.x, 0.5f);
  EXPECT_NEAR(me.y, taxiAt.y, 0.5f);
  // North up, east right: the mark lies from the taxi's as the pickup lies from the taxi.
  Vec3 toPickup = pickup.transform().position() - taxi()->transform().position();
  EXPECT_EQ(mark.x < me.x, toPickup.x < 0);
  EXPECT_EQ(mark.y > me.y, toPickup.z > 0);
  // Route dots are shown along the way.
  int dots = 0;
  for (engine::SceneObject* o : rt.scene().objects())
    if (o->name() == "RouteDot" && o->activeInHierarchy()) ++dots;
  EXPECT_GT(dots, 5);
}

TEST_F(CityFeedback, TheDistanceShrinksAsTheAutopilotDrivesToThePickup) {
  autopilot::install(rt, {.quiet = true});
  load(0);
  auto* guide = rt.scene().findComponent<RouteGuide>();
  ASSERT_TRUE(guide && guide->hasTarget());
  float before = guide->distanceLeft();
  seconds(8.0f);
  ASSERT_TRUE(guide->hasTarget());
  EXPECT_LT(guide->distanceLeft(), before - 30.0f);
}

TEST_F(CityFeedback, TheFirstRunHintShowsOnceAndAnyKeyPutsItAwayForGood) {
  load(0);
  engine::SceneObject& hint = named("HintPanel");
  EXPECT_TRUE(hint.activeInHierarchy());
  seconds(0.5f);
  EXPECT_TRUE(hint.activeInHierarchy());  // it waits for the player
  in().tap("x");
  seconds(0.1f);
  EXPECT_FALSE(hint.activeInHierarchy());
  EXPECT_EQ(engine::Prefs::getInt(FirstRunHint::kShownKey), 1);
  load(0);  // the next visit
  EXPECT_FALSE(named("HintPanel").activeInHierarchy());
}

TEST_F(CityFeedback, TheCompletePanelShowsTheFarePaid) {
  load(0);
  int32_t fare = manager().MoneyLevel[0];
  ASSERT_GT(fare, 0);
  parkOn(*this, mission1("Pickup"));
  parkOn(*this, mission1("Destination"));
  ASSERT_TRUE(named("CompletePanel").activeInHierarchy());
  EXPECT_EQ(textOf("FareText").text, "Fare paid: $" + std::to_string(fare));
  EXPECT_EQ(textOf("CoinAnimation").text, "+ $" + std::to_string(fare));
  EXPECT_EQ(LevelMananger::Money, fare);
}

TEST_F(CityFeedback, TheCountdownTurnsRedInItsLastElevenSecondsAndTheFailPanelSaysTimeIsUp) {
  load(0);
  parkOn(*this, mission1("Pickup"));
  Kestrel::Timer::Timer* cd = runningCountdown();
  ASSERT_NE(cd, nullptr);
  engine::Color normal = cd->timerText->color;
  auto* warning = rt.scene().findComponent<CountdownWarning>();
  ASSERT_NE(warning, nullptr);
  EXPECT_FALSE(normal == warning->warningColor);
  while (cd->gameTime > 11.5f) rt.frame();
  EXPECT_TRUE(cd->timerText->color == normal);
  seconds(1.0f);
  EXPECT_TRUE(cd->timerText->color == warning->warningColor);
  // It pulses: the figures grow and shrink.
  float smallest = 9, largest = 0;
  for (int i = 0; i < 30; ++i) {
    rt.frame();
    float s = cd->timerText->transform().localScale().x;
    smallest = std::min(smallest, s), largest = std::max(largest, s);
  }
  EXPECT_GT(largest - smallest, 0.1f);
  seconds(11.0f);
  ASSERT_TRUE(named("FailPanel").activeInHierarchy());
  EXPECT_EQ(textOf("FailReasonText").text, FailReason::kTimeUpText);
}

TEST_F(CityFeedback, ACrashWithThePassengerAboardSaysSoOnTheFailPanel) {
  load(0);
  parkOn(*this, mission1("Pickup"));
  ASSERT_TRUE(LevelMananger::Parking);
  // Sideways over the kerb into the buildings on the right of the road.
  VehicleControl* car = taxi();
  Vec3 right = flat(car->transform().right()).normalized();
  for (int i = 0; i < 150 && !named("FailPanel").activeInHierarchy(); ++i) {
    car->rigidbody()->setVelocity(right * 12.0f + Vec3{0, car->rigidbody()->velocity().y, 0});
    rt.frame();
  }
  ASSERT_TRUE(named("FailPanel").activeInHierarchy());
  EXPECT_EQ(textOf("FailReasonText").text, FailReason::kCrashText);
}

TEST_F(CityFeedback, TheCrashNoticeLeavesTheRouteArrowAndItsDistanceInSight) {
  load(0);
  engine::Window::get().setResolution(1280, 720, false);
  named("CrashNotice").setActive(true);
  rt.frame();
  auto box = [&](const char* name) {
    return named(name).getComponent<engine::RectTransform>()->screenRect();
  };
  const engine::Rect notice = box("CrashNotice"), guide = box("RouteArrow");
  ASSERT_GT(notice.width, 0.0f);
  EXPECT_FALSE(notice.x < guide.x + guide.width && guide.x < notice.x + notice.width &&
               notice.y < guide.y + guide.height && guide.y < notice.y + notice.height)
      << "the notice covers the route arrow or its distance";
}

TEST_F(CityFeedback, EscapeOpensAndClosesTheDropDownMenu) {
  load(0);
  in().tap("x");  // the first-run hint
  seconds(0.1f);
  EXPECT_FALSE(named("DropDown").activeInHierarchy());
  in().tap("escape");
  seconds(0.1f);
  EXPECT_TRUE(named("DropDown").activeInHierarchy());
  in().tap("escape");
  seconds(0.1f);
  EXPECT_FALSE(named("DropDown").activeInHierarchy());
}

TEST_F(CityFeedback, ThePassengerStopsATaxiRollingOverTheZoneWalksToItsDoorAndLeavesAtTheDestination) {
  load(0);
  engine::SceneObject& passenger = named("Passenger");  // of mission 1 (the first in the file)
  auto* ride = passenger.getComponent<PassengerRide>();
  ASSERT_NE(ride, nullptr);
  parkOn(*this, mission1("Pickup"));
  ASSERT_TRUE(LevelMananger::Parking);
  // The taxi rolls on over the zone: the boarding passenger brakes it gently.
  VehicleControl* car = taxi();
  car->rigidbody()->setVelocity(flat(car->transform().forward()) * 8.0f);
  seconds(0.1f);
  EXPECT_EQ(ride->phase(), PassengerRide::Phase::ToTaxi);
  EXPECT_GT(car->holdBrake, 0.0f);
  float from = engine::distance(passenger.transform().position(), car->transform().position());
  float slowest = 99;
  for (int i = 0; i < 400 && ride->phase() == PassengerRide::Phase::ToTaxi; ++i) {
    in().press("up");  // the player's foot on the pedal does not carry the taxi away
    rt.frame();
    slowest = std::min(slowest, std::fabs(car->speed()));
  }
  in().release("up");
  ASSERT_EQ(ride->phase(), PassengerRide::Phase::Aboard);
  EXPECT_LT(slowest, 0.5f);
  EXPECT_GT(from, 2.0f);  // it walked there
  EXPECT_EQ(passenger.transform().parent(), &car->transform());
  EXPECT_EQ(car->holdBrake, 0.0f);
  seconds(0.3f);
  EXPECT_TRUE(ride->animator->isInState("Aboard"));
  // Delivered: out of the door and away along the pavement.
  parkOn(*this, mission1("Destination"));
  ASSERT_TRUE(GoalCom::LevelComPre);
  seconds(2.0f);
  EXPECT_EQ(ride->phase(), PassengerRide::Phase::Leaving);
  EXPECT_EQ(passenger.transform().parent(), nullptr);
  Vec3 out = passenger.transform().position();
  seconds(1.5f);
  EXPECT_GT(engine::distance(flat(passenger.transform().position()), flat(out)), 2.0f);  // walking on
  // On the kerb side, clear of the taxi.
  Vec3 rel = passenger.transform().position() - car->transform().position();
  EXPECT_GT(engine::dot(flat(rel), flat(car->transform().right()).normalized()), 2.5f);
  // Upright, as the get-out rule leaves it.
  Vec3 e = passenger.transform().eulerAngles();
  EXPECT_NEAR(std::remainder(e.x, 360.0f), 0.0f, 0.5f);
  EXPECT_NEAR(std::remainder(e.z, 360.0f), 0.0f, 0.5f);
}
