#pragma once
// Camera shake: one-off shakes that fade in, then fade out, applied to the
// active camera (the active object tagged "MainCamera") as an offset of its
// local position and rotation.
//
//   platform::CameraShaker::instance().shakeOnce(magnitude, roughness, fadeIn, fadeOut);
//
// The offset is put on after every behaviour's late tick, just before the
// frame is drawn, and taken off again once it is drawn, so camera code always
// reads and writes the camera's unshaken pose. Shakes advance with scaled
// frame time and so stand still while the game is paused.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/SystemOrder.h"

namespace platform {

// One shake: its strength follows a fade-in ramp up to 1, then a fade-out ramp
// down to 0, after which it is over.
class CameraShakeInstance {
 public:
  CameraShakeInstance(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                      engine::Vec3 positionInfluence, engine::Vec3 rotationInfluence,
                      uint32_t seed);

  // Moves on by `dt` seconds and returns the noise sample of this step, each
  // axis in -1 ... 1, already scaled by magnitude and the current fade.
  engine::Vec3 update(float dt);
  bool finished() const { return finished_; }
  float currentFade() const { return fade_; }

  float magnitude;
  float roughness;
  engine::Vec3 positionInfluence;
  engine::Vec3 rotationInfluence;

 private:
  float fadeInTime_;
  float fadeOutTime_;
  float fade_;
  bool fadingIn_;
  bool finished_ = false;
  float tick_ = 0.0f;
  uint32_t seed_;
};

class CameraShaker final : public engine::System {
 public:
  static constexpr engine::Vec3 kDefaultPositionInfluence{0.15f, 0.15f, 0.15f};
  static constexpr engine::Vec3 kDefaultRotationInfluence{1.0f, 1.0f, 1.0f};

  // The shared shaker of the current runtime.
  static CameraShaker& instance();

  // Magnitude in scene units (scaled by the position influence) and degrees
  // (rotation influence); roughness is how fast the shake moves; fade times in seconds.
  CameraShakeInstance& shakeOnce(float magnitude, float roughness, float fadeInTime,
                                 float fadeOutTime);
  CameraShakeInstance& shakeOnce(float magnitude, float roughness, float fadeInTime,
                                 float fadeOutTime, engine::Vec3 positionInfluence,
                                 engine::Vec3 rotationInfluence);

  size_t activeShakes() const { return shakes_.size(); }
  // Offsets of the last frame drawn (zero when nothing shakes).
  engine::Vec3 positionOffset() const { return positionOffset_; }
  engine::Vec3 rotationOffset() const { return rotationOffset_; }
  void stopAll() { shakes_.clear(); }

  // Before the renderer draws.
  int order() const override { return engine::system_order::kCameraShake; }
  void render() override;
  void endGui() override;
  void sceneUnloading() override;

 private:
  void restore();

  std::vector<CameraShakeInstance> shakes_;
  engine::Vec3 positionOffset_{};
  engine::Vec3 rotationOffset_{};
  // The camera we moved and its pose before we did.
  engine::Ref<engine::Transform> shaken_;
  engine::Vec3 restPosition_{};
  engine::Quat restRotation_{};
  engine::Vec3 appliedPosition_{};
  engine::Quat appliedRotation_{};
};

}  // namespace platform
