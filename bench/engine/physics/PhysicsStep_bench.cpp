// One fixed physics step of a city: 1,500 static boxes, 30 four-wheeled cars
// driving and 40 walking capsules; and trigger bookkeeping for 400 trigger
// volumes with walkers passing through them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace {

SceneObject& box(Runtime& rt, Vec3 pos, Vec3 size, Transform* parent, bool trigger = false) {
  SceneObject& o = rt.scene().createObject("Box");
  o.transform().setParent(parent, false);
  o.transform().setLocalPosition(pos);
  auto& c = o.addComponent<BoxCollider>();
  c.size = size;
  c.isTrigger_ = trigger;
  return o;
}

// Drives in a circle: constant torque and steer.
class Driver : public Behaviour {
 public:
  std::vector<WheelCollider*> wheels;
  void onPhysicsTick() override {
    for (size_t i = 0; i < wheels.size(); ++i) {
      wheels[i]->motorTorque = 300.0f;
      wheels[i]->steerAngle = i < 2 ? 12.0f : 0.0f;
    }
  }
};

// Walks around a small circle by setting its velocity each step.
class Walker : public Behaviour {
 public:
  Rigidbody* rb = nullptr;
  float phase = 0.0f;
  void onPhysicsTick() override {
    phase += 0.02f * 0.7f;
    Vec3 v = rb->velocity();
    rb->setVelocity({std::cos(phase) * 1.4f, v.y, std::sin(phase) * 1.4f});
  }
};

// A sensor as the game has them: looks at the other collider's tag.
class Sensor : public Behaviour {
 public:
  int inside = 0;
  void onTriggerEnter(Collider& o) override { inside += o.compareTag("Player"); }
  void onTriggerStay(Collider& o) override { inside += o.compareTag("Player") ? 0 : 0; }
  void onTriggerExit(Collider& o) override { inside -= o.compareTag("Player"); }
};

void addCar(Runtime& rt, Vec3 at) {
  SceneObject& car = rt.scene().createObject("Car");
  car.transform().setPosition(at);
  auto& rb = car.addComponent<Rigidbody>();
  rb.mass = 1500.0f;
  box(rt, {0, 0.45f, 0}, {1.8f, 0.5f, 4.2f}, &car.transform());
  auto& d = car.addComponent<Driver>();
  const Vec3 mounts[] = {
      {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
  for (Vec3 m : mounts) {
    SceneObject& w = rt.scene().createObject("Wheel");
    w.transform().setParent(&car.transform(), false);
    w.transform().setLocalPosition(m);
    auto& wc = w.addComponent<WheelCollider>();
    wc.radius = 0.35f;
    wc.suspensionDistance = 0.25f;
    d.wheels.push_back(&wc);
  }
}

void addWalker(Runtime& rt, Vec3 at, float phase) {
  SceneObject& o = rt.scene().createObject("Walker");
  o.setTag("Player");
  o.transform().setPosition(at);
  auto& cap = o.addComponent<CapsuleCollider>();
  cap.radius = 0.3f;
  cap.height = 1.8f;
  cap.center_ = {0, 0.9f, 0};
  auto& rb = o.addComponent<Rigidbody>();
  rb.mass = 70.0f;
  rb.freezeRotation = true;
  auto& w = o.addComponent<Walker>();
  w.rb = &rb;
  w.phase = phase;
}

struct City {
  std::unique_ptr<Runtime> rt;
  explicit City(int triggers) {
    Log::setQuiet(true);
    rt = std::make_unique<Runtime>(RuntimeOptions{.headless = true, .fixedFrameTime = 0.02});
    Transform& city = rt->scene().createObject("City").transform();
    box(*rt, {0, -0.5f, 0}, {1200, 1, 1200}, &city);
    // 1,500 buildings on a 10 m grid, 6 m streets between them.
    for (int i = 0; i < 1500; ++i) {
      int gx = i % 39, gz = i / 39;
      float h = 3.0f + static_cast<float>((i * 7) % 8);
      box(*rt, {gx * 10.0f, h * 0.5f, gz * 10.0f}, {4, h, 4}, &city);
    }
    // Trigger volumes at the street crossings, where walkers pass.
    for (int i = 0; i < triggers; ++i) {
      int gx = i % 20, gz = i / 20;
      SceneObject& t =
          box(*rt, {gx * 10.0f + 5.0f, 1.0f, gz * 10.0f + 5.0f}, {3, 2, 3}, &city, true);
      t.addComponent<Sensor>();
    }
    // Cars circle in the open west of the city, walkers at crossings.
    for (int i = 0; i < 30; ++i) addCar(*rt, {-60.0f - (i % 6) * 40.0f, 0.25f, (i / 6) * 40.0f});
    for (int i = 0; i < 40; ++i)
      addWalker(*rt, {(i % 20) * 10.0f + 5.0f, 0.05f, (i / 20) * 10.0f + 5.0f},
                static_cast<float>(i));
    for (int i = 0; i < 100; ++i) rt->frame();  // settle and get moving
  }
};

void BM_CityStep(benchmark::State& state) {
  City city(0);
  auto& world = PhysicsWorld::get();
  for (auto _ : state) city.rt->frame();
  auto s = world.stats();
  state.counters["bodies"] = s.bodies;
  state.counters["statics"] = s.staticColliders;
  state.counters["wheels"] = s.wheels;
  state.counters["manifolds"] = s.manifolds;
}
BENCHMARK(BM_CityStep)->Unit(benchmark::kMicrosecond);

// The same city with 400 trigger volumes (arg 400) or none (arg 0); the
// difference is what the triggers cost per step.
void BM_CityStepTriggers(benchmark::State& state) {
  City city(static_cast<int>(state.range(0)));
  auto& world = PhysicsWorld::get();
  for (auto _ : state) city.rt->frame();
  auto s = world.stats();
  state.counters["triggers"] = s.triggers;
  state.counters["triggerPairs"] = s.triggerPairs;
}
BENCHMARK(BM_CityStepTriggers)->Arg(0)->Arg(400)->Unit(benchmark::kMicrosecond);

// Kinematic movers sweeping back and forth through a 20 x 20 grid of
// trigger volumes: every step has about two hundred overlapping pairs and
// a steady stream of enters and exits. Arg 0 keeps the triggers inactive.
class Sweeper : public Behaviour {
 public:
  float phase = 0.0f;
  float x = 0.0f;
  void onPhysicsTick() override {
    phase += 0.02f;
    transform().setPosition({x, 1.0f, 30.0f + std::sin(phase) * 30.0f});
  }
};

struct Sensors {
  std::unique_ptr<Runtime> rt;
  explicit Sensors(bool triggersOn) {
    Log::setQuiet(true);
    rt = std::make_unique<Runtime>(RuntimeOptions{.headless = true, .fixedFrameTime = 0.02});
    Transform& root = rt->scene().createObject("Zones").transform();
    box(*rt, {0, -0.5f, 0}, {200, 1, 200}, &root);
    for (int i = 0; i < 400; ++i) {
      SceneObject& t = box(*rt, {(i % 20) * 3.0f, 1.0f, (i / 20) * 3.0f}, {2, 2, 2}, &root, true);
      t.addComponent<Sensor>();
    }
    for (int i = 0; i < 100; ++i) {
      SceneObject& m = rt->scene().createObject("Mover");
      m.setTag("Player");
      auto& c = m.addComponent<BoxCollider>();
      c.size = {1.5f, 1.0f, 1.5f};
      auto& rb = m.addComponent<Rigidbody>();
      rb.isKinematic = true;
      auto& s = m.addComponent<Sweeper>();
      s.x = (i % 20) * 3.0f + (i / 20) * 0.3f;
      s.phase = static_cast<float>(i) * 0.37f;
    }
    root.object().setActive(false);
    root.object().setActive(true);
    if (!triggersOn)
      for (Transform* t : root.children())
        if (t->object().getComponent<Sensor>()) t->object().setActive(false);
    for (int i = 0; i < 20; ++i) rt->frame();
  }
};

void BM_TriggerBookkeeping(benchmark::State& state) {
  Sensors scene(state.range(0) != 0);
  auto& world = PhysicsWorld::get();
  double pairs = 0;
  for (auto _ : state) {
    scene.rt->frame();
    pairs += world.stats().triggerPairs;
  }
  state.counters["triggers"] = world.stats().triggers;
  state.counters["pairsPerStep"] = pairs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TriggerBookkeeping)->Arg(0)->Arg(400)->Unit(benchmark::kMicrosecond);

// Delivery alone: one step's trigger events handed to the sensors again.
void BM_TriggerDispatch(benchmark::State& state) {
  Sensors scene(true);
  auto& world = PhysicsWorld::get();
  for (auto _ : state) world.afterPhysicsStep();
  state.counters["pairs"] = world.stats().triggerPairs;
}
BENCHMARK(BM_TriggerDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
