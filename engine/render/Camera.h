#pragma once
// A view into the scene. Enabled cameras draw in order of `depth` (lowest
// first); the main camera is the first enabled one tagged "MainCamera".
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
  Vec3 origin;
  Vec3 direction;
  Vec3 point(float t) const { return origin + direction * t; }
};

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  Vec4 rect{0, 0, 1, 1};  // viewport: x, y, width, height as screen fractions
  int cullingMask = -1;   // layers drawn

  // The first enabled, active camera tagged "MainCamera", or null.
  static Camera* main();
  // Enabled and active cameras in drawing order.
  static std::vector<Camera*> allCameras();

  // Width / height; follows the viewport until set.
  float aspect() const;
  void setAspect(float aspect) { aspect_ = aspect; }
  void resetAspect() { aspect_ = 0.0f; }

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

  // Screen points are pixels from the bottom-left corner; z is the distance
  // along the view direction.
  Vec3 worldToScreenPoint(Vec3 world) const;
  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec3 screenToWorldPoint(Vec3 screen) const;
  Ray screenPointToRay(Vec2 screen) const;
  // Viewport size in pixels.
  float pixelWidth() const;
  float pixelHeight() const;

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

 private:
  float aspect_ = 0.0f;
};

}  // namespace engine
