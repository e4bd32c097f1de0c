// Every sound of the taxi city reaches the mix in play: the city is played
// headless with the recording backend through the moments that sound (the
// engine and the town, a pickup, the last seconds and a time-up, give-ups,
// a delivery, crashes, a skid, traffic horns, pedestrians bumped and run
// over), and each clip the scene holds must have reached the output loud
// enough to hear. Set CURBSIDE_SOUND_TOUR_WAV to keep the mix as a WAV.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingBackend.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/KestrelTimer.h"
#include "game/level/taxi/LevelMananger.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/Pedestrians.h"
#include "tests/e2e/CityFixture.h"

using citytest::City;
using citytest::parkOn;
using engine::Vec3;

namespace {

constexpr float kAudible = 0.01f;  // -40 dBFS at the output

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

struct CitySounds : City {
  engine::RecordingAudioBackend* rec = nullptr;

  void SetUp() override {
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    rec = backend.get();
    rt.installService(std::make_unique<engine::AudioSystem>(std::move(backend)));
  }
  bool heard(const std::string& clip) const {
    auto it = rec->clips().find(clip);
    return it != rec->clips().end() && it->second.peak >= kAudible;
  }
  bool allHeard(const char* prefix) const {
    for (int v = 1; v <= 5; ++v)
      if (!heard(prefix + std::to_string(v))) return false;
    return true;
  }
  LevelMananger& manager() { return *rt.scene().findComponent<LevelMananger>(); }
  engine::SceneObject& mission(int n, const char* part) {
    for (engine::SceneObject* o : rt.scene().objects())
      if (o->name() == "Mission" + std::to_string(n)) return o->transform().find(part)->object();
    throw std::runtime_error("no mission");
  }
  // Pushes the taxi sideways into the buildings beside its road.
  void crashSideways() {
    VehicleControl* car = taxi();
    Vec3 right = car->transform().right();
    right.y = 0;
    for (int i = 0; i < 60; ++i) {
      car->rigidbody()->setVelocity(right.normalized() * 12.0f + Vec3{0, car->rigidbody()->velocity().y, 0});
      rt.frame();
    }
  }
};

}  // namespace

TEST_F(CitySounds, EverySoundOfTheCityIsHeardInPlay) {
  rt.service<engine::PreferenceStore>();
  engine::Prefs::setInt("AmbientSound", 3);  // as the first run stores it
  load(0);
  std::set<std::string> scene;
  for (auto* s : rt.scene().findComponents<engine::AudioSource>(true))
    if (s->clip) scene.insert(s->clip->name());
  ASSERT_GE(scene.size(), 30u);
  // Whatever panel is up goes away, so the taxi can move.
  auto clearPanels = [this] {
    if (LevelMananger::LosePre) manager().LoseTrue();
    if (GoalCom::LevelComPre) manager().LevelComOk();
    seconds(1.2f);
  };
  const Vec3 home = taxi()->transform().position();
  const engine::Quat homeHeading = taxi()->transform().rotation();

  // A pickup, the countdown's last seconds, the time-up, and give-ups.
  parkOn(*this, mission(1, "Pickup"));
  seconds(3.0f);  // the passenger boards
  Kestrel::Timer::Timer* cd = nullptr;
  for (auto* t : rt.scene().findComponents<Kestrel::Timer::Timer>())
    if (t->isActiveAndEnabled()) cd = t;
  ASSERT_NE(cd, nullptr);
  while (!manager().FailGui->activeInHierarchy()) rt.frame();
  for (int i = 0; i < 40 && !allHeard("lose_man"); ++i) {
    manager().ButtonS();
    manager().LoseTrue();
    seconds(1.2f);
  }
  // Crashes without a passenger, into a wall across the road ahead of the
  // taxi stand: the crash and the driver's voices (a crash penalty lasts 2 s;
  // none counts for 5 s after a give-up).
  engine::SceneObject& wall = rt.scene().createObject("Wall");
  wall.transform().setPosition(home + flat(homeHeading * Vec3{0, 0, 1}) * 12.0f + Vec3{0, 1, 0});
  wall.transform().setRotation(homeHeading);
  wall.addComponent<engine::BoxCollider>().size = {12, 2, 1};
  seconds(5.0f);
  for (int i = 0; i < 40 && !allHeard("crash_man"); ++i) {
    if (LevelMananger::LosePre || GoalCom::LevelComPre) {
      clearPanels();
      seconds(5.0f);
    }
    taxi()->rigidbody()->setVelocity({});
    taxi()->rigidbody()->movePosition(home);
    taxi()->rigidbody()->moveRotation(homeHeading);
    seconds(0.5f);
    for (int f = 0; f < 60; ++f) {
      Vec3 v = flat(homeHeading * Vec3{0, 0, 1}) * 10.0f;
      taxi()->rigidbody()->setVelocity(v + Vec3{0, taxi()->rigidbody()->velocity().y, 0});
      rt.frame();
    }
    seconds(2.0f);
  }
  wall.scene().destroy(wall);
  // A delivery and the thanks that follow it.
  for (int round = 0; round < 40 && !(allHeard("com_man") && allHeard("hello_man")); ++round) {
    int n = manager().currentLevel();
    parkOn(*this, mission(n, "Pickup"));
    seconds(2.5f);
    parkOn(*this, mission(n, "Destination"));
    seconds(0.7f);
    manager().ButtonS();
    manager().LevelComOk();
    seconds(1.2f);
  }
  clearPanels();
  // A skid: fast up the taxi stand's avenue, hand brake on and the wheel over.
  VehicleControl* car = taxi();
  for (int i = 0; i < 5 && !heard("skid"); ++i) {
    car->rigidbody()->setVelocity({});
    car->rigidbody()->movePosition(home);
    car->rigidbody()->moveRotation(homeHeading);
    seconds(0.3f);
    const char* wheel = i % 2 ? "left" : "right";
    in().press("up");
    for (int f = 0; f < 25; ++f) {
      car->rigidbody()->setVelocity(flat(homeHeading * Vec3{0, 0, 1}) * 18.0f);
      rt.frame();
    }
    in().release("up");
    in().press("space");
    in().press(wheel);
    seconds(1.2f);
    in().release("space");
    in().release(wheel);
    seconds(1.0f);
  }
  // Pedestrians: one bumped by the taxi, one run over by traffic.
  auto walkers = rt.scene().findComponents<platform::PedestrianWalker>();
  ASSERT_GE(walkers.size(), 2u);
  seconds(2.0f);
  for (int i = 0; i < 10 && !heard("ouch"); ++i) {
    clearPanels();
    Vec3 fwd = car->transform().forward();
    fwd.y = 0;
    fwd = fwd.normalized();
    Vec3 at = car->transform().position() + fwd * 3.5f;
    walkers[0]->object().getComponent<engine::Rigidbody>()->movePosition({at.x, 0.1f, at.z});
    for (int f = 0; f < 40; ++f) {
      car->rigidbody()->setVelocity(fwd * 6.0f + Vec3{0, car->rigidbody()->velocity().y, 0});
      rt.frame();
    }
    seconds(1.2f);
  }
  for (int i = 0; i < 20 && !heard("thud"); ++i) {
    for (auto* ai : rt.scene().findComponents<platform::AIVehicle>()) {
      if (ai->trafficStatus != platform::kTrafficAI || ai->currentSpeed() < 7.0f) continue;
      Vec3 ahead = ai->transform().position() + ai->transform().forward() * 2.6f;
      walkers[1]->object().getComponent<engine::Rigidbody>()->movePosition({ahead.x, 0.1f, ahead.z});
      // Listen from nearby, as a player driving past would.
      rt.scene().findWithTag("MainCamera")->transform().setPosition(ahead + Vec3{0, 2, -4});
      break;
    }
    seconds(0.5f);
  }
  // Traffic kept waiting honks: stand in a lane for a while.
  for (int i = 0; i < 120 && !heard("horn"); ++i) seconds(0.5f);

  if (const char* keep = std::getenv("CURBSIDE_SOUND_TOUR_WAV")) rec->writeWav(keep);
  for (const std::string& clip : scene) {
    auto it = rec->clips().find(clip);
    EXPECT_TRUE(heard(clip)) << clip << (it == rec->clips().end() ? " never played"
                                                                   : " peaked at " + std::to_string(it->second.peak));
  }
}
