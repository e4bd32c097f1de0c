// What the traffic status does to the vehicle it sits on:
//   0 empty, engine off: the controller lets go and holds the brakes, the engine is silent;
//   1 empty, engine running: the same, with the engine idling;
//   2 traffic: the AI drives it along the roads (a kinematic body);
//   3 player: the controller takes the player's input on a dynamic body.
// A car taken from traffic therefore drops out of it, and one left by the
// player stands where it was left.
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/Bike.h"
#include "platform/vehicles/VehicleControl.h"

namespace platform {

void AIVehicle::applyTrafficStatus() {
  appliedStatus_ = trafficStatus;
  auto* car = object().getComponent<VehicleControl>();
  auto* bike = object().getComponent<BikeControl>();
  if (!car && !bike) return;  // a traffic-only car: nothing but the AI moves it
  bool player = trafficStatus == kTrafficPlayer;
  bool engineOn = trafficStatus != kTrafficEmptyEngineOff;
  engine::AudioSource* engineSound = nullptr;
  if (car) {
    car->activeControl = player;
    engineSound = car->carSounds.IdleEngine.get();
  }
  if (bike) {
    bike->activeControl = player;
    engineSound = bike->engineSound.get();
  }
  if (engineSound) {
    engineSound->setEnabled(engineOn);
    if (!engineOn) engineSound->stop();
  }
  if (auto* rb = body_.get() ? body_.get() : object().getComponent<engine::Rigidbody>()) {
    bool traffic = trafficStatus == kTrafficAI;
    rb->setKinematic(traffic);
    rb->useGravity = !traffic;
    if (!traffic) rb->wakeUp();
  }
  if (trafficStatus != kTrafficAI) speed_ = 0.0f;
}

}  // namespace platform
