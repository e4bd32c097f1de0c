/*
 * Reads mouse and keys each frame and applies them straight to two transforms: the object itself
 * turns sideways and moves, while the camera in FPSCam tilts and zooms. Speeds are scaled by the
 * frame time, but zoom goes in fixed steps. The first frame supplies a camera and speeds where
 * none were set, and without a camera the object can still turn and move.
 */
#include "game/cameras/FPS_Camera.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

using engine::Vec3;

void FPS_Camera::onFirstFrame() {
  if (!FPSCam) FPSCam = engine::Camera::main();
  // Zero counts as unset, so a speed cannot be switched off by setting it to 0 in the scene.
  if (HSpeed == 0.0f) HSpeed = 15.0f;
  if (VSpeed == 0.0f) VSpeed = 15.0f;
  if (Speed == 0.0f) Speed = 5.0f;
}

void FPS_Camera::onFrameTick() {
  auto& in = engine::Input::get();
  const float dt = engine::Time::deltaTime();
  // Recomputed each frame, so invert can be toggled while running and a value stored in i has no
  // effect.
  i = invert ? -1.0f : 1.0f;
  engine::Camera* cam = FPSCam.get();
  transform().rotate({0, HSpeed * in.getAxis("Mouse X") * dt, 0});
  if (cam) cam->transform().rotate({i * VSpeed * in.getAxis("Mouse Y") * dt, 0, 0});
  // Diagonal moves use the full step on both axes: at speed 5 and a 0.02 s frame, s is 0.1 and a
  // diagonal covers about 0.14.
  const float s = Speed * dt;
  if (in.getMouseButton(0)) transform().translate({0, s, 0});
  if (in.getMouseButton(1)) transform().translate({0, -s, 0});
  // Comes after the rise and sink steps, so the fixed height wins when buttons are held together.
  if (in.getMouseButton(2)) {
    Vec3 p = transform().position();
    transform().setPosition({p.x, 6.0f, p.z});
  }
  float scroll = in.getAxis("Mouse ScrollWheel");
  // Just the sign of the scroll counts: one degree per frame, however fast the wheel turns.
  if (cam && scroll > 0) cam->fieldOfView -= 1.0f;
  if (cam && scroll < 0) cam->fieldOfView += 1.0f;
  const bool up = in.getKey("w") || in.getKey("up");
  const bool left = in.getKey("a") || in.getKey("left");
  const bool right = in.getKey("d") || in.getKey("right");
  // First matching rule only: S with Down moves back once.
  if (up && left)
    transform().translate({-s, 0, s});
  else if (up && right)
    transform().translate({s, 0, s});
  else if ((in.getKey("s") || in.getKey("down")) && left)
    transform().translate({-s, 0, -s});
  else if ((in.getKey("s") || in.getKey("down")) && right)
    transform().translate({s, 0, -s});
  else if (up)
    transform().translate({0, 0, s});
  else if (in.getKey("s"))
    transform().translate({0, 0, -s});
  else if (in.getKey("down"))
    transform().translate({0, 0, -s});
  else if (left)
    transform().translate({-s, 0, 0});
  else if (right)
    transform().translate({s, 0, 0});
}

ENGINE_REGISTER_TYPE(FPS_Camera, "FPS_Camera") {
  type.field("FPSCam", &FPS_Camera::FPSCam)
      .field("HSpeed", &FPS_Camera::HSpeed)
      .field("VSpeed", &FPS_Camera::VSpeed)
      .field("invert", &FPS_Camera::invert)
      .field("Speed", &FPS_Camera::Speed)
      .field("h", &FPS_Camera::h)
      .field("v", &FPS_Camera::v)
      .field("i", &FPS_Camera::i);
}
