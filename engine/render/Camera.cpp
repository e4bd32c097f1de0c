/*
 * Turns camera settings and the object's transform into view and projection matrices, maps points
 * between world, viewport and window pixels, and builds rays from pixels. Nothing is cached, so a
 * change to rect, the window size or the transform shows at the next call. Activation adds a
 * camera to the Renderer's list, which main() and allCameras() read, and deactivation takes it
 * out. Without a Runtime those two find no cameras and the viewport is sized from a 1280 by 720
 * window.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace engine {

Camera* Camera::main() {
  if (!Runtime::exists()) return nullptr;
  Renderer* r = Runtime::current().findService<Renderer>();
  if (!r) return nullptr;
  // Registration order is activation order; the first tagged one wins.
  for (Camera* c : r->cameras())
    if (c->compareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (!Runtime::exists()) return out;
  if (Renderer* r = Runtime::current().findService<Renderer>()) out = r->cameras();
  // Sorts a copy, so the renderer keeps the registration order that main() relies on. Being
  // stable, the sort leaves cameras of equal depth in that order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

float Camera::pixelWidth() const {
  float w = Runtime::exists() ? float(Window::get().width()) : 1280.0f;
  // At least one pixel, which keeps a zero height out of the division in aspect().
  return std::max(1.0f, rect.z * w);
}
float Camera::pixelHeight() const {
  float h = Runtime::exists() ? float(Window::get().height()) : 720.0f;
  return std::max(1.0f, rect.w * h);
}

float Camera::aspect() const {
  return aspect_ > 0 ? aspect_ : pixelWidth() / pixelHeight();
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // Unit scale keeps the object's own scaling out of the view.
  return Mat4::trs(t.position(), t.rotation(), Vec3::one()).inverse();
}

Mat4 Camera::projectionMatrix() const {
  return orthographic ? Mat4::orthographic(orthographicSize, aspect(), nearClipPlane, farClipPlane)
                      : Mat4::perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  Vec3 local = viewMatrix().transformPoint(world);
  Mat4 p = projectionMatrix();
  float x = p.m[0] * local.x + p.m[4] * local.y + p.m[8] * local.z + p.m[12];
  float y = p.m[1] * local.x + p.m[5] * local.y + p.m[9] * local.z + p.m[13];
  float w = p.m[3] * local.x + p.m[7] * local.y + p.m[11] * local.z + p.m[15];
  // In perspective a point level with the camera has w near 0; the small value keeps the divisions
  // finite.
  if (std::fabs(w) < 1e-6f) w = 1e-6f;
  return {(x / w) * 0.5f + 0.5f, (y / w) * 0.5f + 0.5f, local.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec3 v = worldToViewportPoint(world);
  // Dividing by rect undoes the factor in pixelWidth() and gives the whole window: 640 / 0.5 =
  // 1280.
  float W = pixelWidth() / rect.z, H = pixelHeight() / rect.w;
  return {(rect.x + v.x * rect.z) * W, (rect.y + v.y * rect.w) * H, v.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
  Ray r = screenPointToRay({screen.x, screen.y});
  // z is the distance along the view direction, not along the ray.
  float along = dot(r.direction, transform().forward());
  // In perspective, a ray whose forward part is 0.8 must run 10 units to reach a depth of 8.
  return r.point(along > 1e-6f ? screen.z / along : screen.z);
}

Ray Camera::screenPointToRay(Vec2 screen) const {
  float W = pixelWidth() / rect.z, H = pixelHeight() / rect.w;
  // Window pixels to viewport fractions: with rect x 0.5, width 0.5 and a 1280 window, pixel 960
  // gives (0.75 - 0.5) / 0.5 = 0.5, the viewport's centre.
  float vx = (screen.x / W - rect.x) / rect.z, vy = (screen.y / H - rect.y) / rect.w;
  float nx = vx * 2 - 1, ny = vy * 2 - 1;
  const Transform& t = transform();
  if (orthographic) {
    float hh = orthographicSize, hw = orthographicSize * aspect();
    Vec3 o =
        t.position() + t.right() * (nx * hw) + t.up() * (ny * hh) + t.forward() * nearClipPlane;
    return {o, t.forward()};
  }
  float th = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  Vec3 local{nx * th * aspect(), ny * th, 1.0f};
  Vec3 dir = t.rotation() * local.normalized();
  return {t.position(), dir};
}

void Camera::onActivate() {
  Renderer::get().add(*this);
}
void Camera::onDeactivate() {
  // The runtime or renderer may already be gone, so both are checked first.
  if (Runtime::exists())
    if (Renderer* r = Runtime::current().findService<Renderer>()) r->remove(*this);
}
void Camera::onDestroy() {
  onDeactivate();
}

ENGINE_REGISTER_ENUM(CameraClearFlags, "CameraClearFlags") {
  type.value("Skybox", CameraClearFlags::Skybox)
      .value("SolidColor", CameraClearFlags::SolidColor)
      .value("Depth", CameraClearFlags::Depth)
      .value("Nothing", CameraClearFlags::Nothing);
}

ENGINE_REGISTER_TYPE(Camera, "Camera") {
  type.field("fieldOfView", &Camera::fieldOfView)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("rect", &Camera::rect)
      .field("cullingMask", &Camera::cullingMask)
      .method("ResetAspect", &Camera::resetAspect);
}

}  // namespace engine
