#pragma once
// The taxi city's crash rule for the driven vehicle, applied by the vehicle
// controller's collision handler. The controller owns the state (its `canman`
// flag, its crash notice `adOB`, its sounds); this applies the rule to it.
#include <array>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

struct VehicleCrashParts {
  engine::Behaviour* owner = nullptr;  // runs the penalty sequence
  bool* canman = nullptr;
  engine::Ref<engine::SceneObject>* adOB = nullptr;
  std::array<engine::AudioSource*, 5> voices{};  // CrashMan01 ... CrashMan05
  engine::AudioSource* crash = nullptr;
  float speed = 0.0f;  // the vehicle's speed, scene units per second
};

// Crash volume for a vehicle speed: speed / 10 clamped to 0.1 ... 1.0.
float crashVolumeForSpeed(float speed);

void applyVehicleCrashRule(const VehicleCrashParts& parts, const engine::Collision& collision);
