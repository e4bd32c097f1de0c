/*
 * Sums the noise of the running shakes into one position and one rotation offset per frame and
 * puts it on the camera for a while. render advances each CameraShakeInstance, drops those that
 * have ended, saves the camera's local pose and writes the shaken one; restore, reached from
 * endGui or sceneUnloading, puts the saved pose back. The two must alternate: a second render
 * without a restore would save the shaken pose as the rest pose, and the offsets would pile up.
 */
#include "platform/camera_shake/CameraShaker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace platform {

namespace {

// Each step, an xor with a right shift or a multiplication by an odd constant, can be undone
// modulo 2^32, so different inputs give different results.
uint32_t hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Smooth 1-D gradient noise in about -1 ... 1.
float noise(float t, uint32_t seed) {
  const float cell = std::floor(t);
  const float f = t - cell;
  const auto i = static_cast<int32_t>(cell);
  // The low 16 bits, 0 to 65535, map onto -1 to 1. The same k and seed give the same slope, so
  // neighbouring cells join at their shared point.
  auto gradient = [seed](int32_t k) {
    return static_cast<float>(hash(static_cast<uint32_t>(k) * 0x9e3779b9U ^ seed) & 0xffffU) /
               32767.5f -
           1.0f;
  };
  const float g0 = gradient(i) * f;
  const float g1 = gradient(i + 1) * (f - 1.0f);
  const float s = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  // The result is 0 at whole t. Halfway, s is 0.5, so gradients 1 and -1 blend to 0.5, which the
  // factor 2 lifts to 1.
  return 2.0f * (g0 + (g1 - g0) * s);
}

}  // namespace

// Negative fade times count as 0. Without a fade-in the shake starts at full strength and goes
// straight to its fade-out.
CameraShakeInstance::CameraShakeInstance(float magnitude_, float roughness_, float fadeInTime,
                                         float fadeOutTime, engine::Vec3 positionInfluence_,
                                         engine::Vec3 rotationInfluence_, uint32_t seed)
    : magnitude(magnitude_),
      roughness(roughness_),
      positionInfluence(positionInfluence_),
      rotationInfluence(rotationInfluence_),
      fadeInTime_(std::max(0.0f, fadeInTime)),
      fadeOutTime_(std::max(0.0f, fadeOutTime)),
      fade_(fadeInTime > 0.0f ? 0.0f : 1.0f),
      fadingIn_(fadeInTime > 0.0f),
      seed_(seed) {}

engine::Vec3 CameraShakeInstance::update(float dt) {
  if (finished_) return {};
  // Sample at the current fade first, so a shake with no fade-in is felt on
  // its first frame.
  const float amount = magnitude * fade_;
  const engine::Vec3 sample{noise(tick_, seed_) * amount,
                            noise(tick_ + 31.7f, seed_ ^ 0x5bd1e995U) * amount,
                            noise(tick_ + 67.3f, seed_ ^ 0x27d4eb2dU) * amount};
  // The noise runs slower while the fade is low; the floor of 0.05 keeps it moving on the first
  // step of a fade-in, where fade_ is still 0.
  tick_ += dt * roughness * std::max(fade_, 0.05f);

  // fadingIn_ is set only for a positive fade-in time, so the division is never by 0. With 0.5 s
  // and a dt of 0.1 the fade climbs 0.2 per step. With both times 0 the shake gives one full
  // sample and ends.
  if (fadingIn_) {
    fade_ += dt / fadeInTime_;
    if (fade_ >= 1.0f) {
      fade_ = 1.0f;
      fadingIn_ = false;
    }
  } else if (fadeOutTime_ > 0.0f) {
    fade_ -= dt / fadeOutTime_;
    if (fade_ <= 0.0f) {
      fade_ = 0.0f;
      finished_ = true;
    }
  } else {
    fade_ = 0.0f;
    finished_ = true;
  }
  return sample;
}

CameraShaker& CameraShaker::instance() {
  return engine::Runtime::current().service<CameraShaker>();
}

CameraShakeInstance& CameraShaker::shakeOnce(float magnitude, float roughness, float fadeInTime,
                                             float fadeOutTime) {
  return shakeOnce(magnitude, roughness, fadeInTime, fadeOutTime, kDefaultPositionInfluence,
                   kDefaultRotationInfluence);
}

// The returned reference points into shakes_, so it must not be kept: another shakeOnce can move
// the elements, and render or stopAll can remove them.
CameraShakeInstance& CameraShaker::shakeOnce(float magnitude, float roughness, float fadeInTime,
                                             float fadeOutTime, engine::Vec3 positionInfluence,
                                             engine::Vec3 rotationInfluence) {
  auto seed = static_cast<uint32_t>(engine::Runtime::current().random().range(0, 1 << 30));
  shakes_.emplace_back(magnitude, roughness, fadeInTime, fadeOutTime, positionInfluence,
                       rotationInfluence, seed);
  return shakes_.back();
}

void CameraShaker::render() {
  positionOffset_ = {};
  rotationOffset_ = {};
  if (shakes_.empty()) return;
  const float dt = engine::Time::deltaTime();
  for (auto& s : shakes_) {
    const engine::Vec3 n = s.update(dt);
    positionOffset_ += engine::scale(n, s.positionInfluence);
    rotationOffset_ += engine::scale(n, s.rotationInfluence);
  }
  // Ended shakes go only after the sum, so their last sample still counts in this frame.
  shakes_.erase(std::remove_if(shakes_.begin(), shakes_.end(),
                               [](const CameraShakeInstance& s) { return s.finished(); }),
                shakes_.end());

  engine::SceneObject* camera = engine::Runtime::current().scene().findWithTag("MainCamera");
  if (!camera) return;
  engine::Transform& t = camera->transform();
  shaken_ = &t;
  restPosition_ = t.localPosition();
  restRotation_ = t.localRotation();
  t.setLocalPosition(restPosition_ + positionOffset_);
  t.setLocalRotation(restRotation_ * engine::Quat::euler(rotationOffset_));
  // Read back rather than recomputed, so restore compares against exactly what the transform
  // reports, even if a setter adjusts the value.
  appliedPosition_ = t.localPosition();
  appliedRotation_ = t.localRotation();
}

// Clearing shaken_ first makes a repeated call do nothing. Position and rotation must both still
// match; if either was changed, neither is put back.
void CameraShaker::restore() {
  engine::Transform* t = shaken_.get();
  shaken_.reset();
  if (!t) return;
  // Only undo our own change: a pose set since then is someone else's.
  if (t->localPosition() == appliedPosition_ && t->localRotation() == appliedRotation_) {
    t->setLocalPosition(restPosition_);
    t->setLocalRotation(restRotation_);
  }
}

void CameraShaker::endGui() {
  restore();
}

void CameraShaker::sceneUnloading() {
  restore();
  shakes_.clear();
}

}  // namespace platform
