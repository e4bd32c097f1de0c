/*
 * Provides plain value types for vectors, colours, rotations and matrices, with short operations
 * inline and longer ones in Math.cpp. Products of Quat and of Mat4 both read right to left: in a *
 * b, b acts first. Default values are neutral for vectors (zero), rotations and matrices
 * (identity), and some functions rely on that. Rotation code expects unit quaternions and does not
 * check for them.
 */
#pragma once
// Small value types for positions, rotations and colours.
// World convention: +X right, +Y up, +Z forward (left-handed); Euler angles in
// degrees, applied Z first, then X, then Y.
#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // The divisor is not checked, so normalized and moveTowards test the length before they divide.
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  // Compares the components exactly; for computed values use a distance or mathf::approximately.
  constexpr bool operator==(const Vec3&) const = default;
  // An index other than 0 or 1 reads z, with no range check.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float lengthSquared() const { return x * x + y * y + z * z; }
  // Vectors no longer than 1e-8 become zero instead of being blown up from noise, and lookRotation
  // uses that result to detect a missing direction.
  Vec3 normalized() const {
    float l = length();
    return l > 1e-8f ? *this / l : Vec3{};
  }
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order sets the sign: cross(up, forward) is right, (1, 0, 0), and swapping the arguments
// gives its opposite.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// t is not clamped, unlike in mathf::lerp, so 1.5 goes half the distance past b.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vec4&) const = default;
};

// Linear RGBA colour, components 0..1.
struct Color {
  // The default is opaque white, which leaves other colours unchanged when multiplied in.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  // Alpha is kept, so dimming a colour does not make it more transparent. Results are not limited
  // to 1.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// A rotation stored as the axis times the sine of half the angle in x, y, z, and the cosine of
// half the angle in w.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // q and -q turn things alike but compare as different here; use angle to compare rotations.
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat identity() { return {}; }
  // The axis may have any length but zero, which would leave only w and no unit quaternion. 90
  // degrees about Y gives (0, 0.707, 0, 0.707).
  static Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Z, then X, then Y.
  static Quat euler(Vec3 degrees) {
    // The rightmost factor acts first, so Z stands last. eulerAngles inverts exactly this order,
    // and the two must change together.
    return angleAxis(degrees.y, Vec3::up()) * angleAxis(degrees.x, Vec3::right()) *
           angleAxis(degrees.z, Vec3::forward());
  }
  static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
  // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
  // The smallest turn that carries the direction of from onto that of to.
  static Quat fromToRotation(Vec3 from, Vec3 to);

  constexpr Quat operator*(Quat q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Gives the same result as q * v * inverse(q) with fewer multiplications, for a unit q. For 90
  // degrees about Y and v = (0, 0, 1), t is (1.414, 0, 0), and the sum is (0, 0, 1) + (1, 0, 0) +
  // (0, 0, -1) = (1, 0, 0).
  constexpr Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  // Flipping the axis undoes the turn, but this is the true inverse only at unit length.
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  // Repeated products drift from unit length, and this restores it; a quaternion near zero becomes
  // the identity.
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-8f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
};
constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
float angle(Quat a, Quat b);  // degrees between two rotations
Quat slerp(Quat a, Quat b, float t);
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

// Column-major 4x4 matrix (OpenGL layout).
struct Mat4 {
  // Starts as the identity. orthographic and ortho2d fill in only what differs, and inverse
  // returns it untouched on failure.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 identity() { return {}; }
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
  static Mat4 orthographic(float halfHeight, float aspect, float nearZ, float farZ);
  static Mat4 ortho2d(float left, float right, float bottom, float top);
  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const;
  Vec3 transformVector(Vec3 v) const;
  Mat4 inverse() const;
};

// Scalar helpers with the behaviour game code expects.
namespace mathf {
// lo must not exceed hi. NaN fails both tests and passes through.
constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverseLerp(float a, float b, float v);
// `t` wrapped into [0, length).
float repeat(float t, float length);
// Bounces `t` between 0 and `length`.
float pingPong(float t, float length);
// Shortest signed difference from `current` to `target` in degrees, in (-180, 180].
float deltaAngle(float current, float target);
// Interpolates along the short arc.
float lerpAngle(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);
// Critically damped spring toward `target`; `velocity` carries between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = INFINITY);
// Zero counts as positive, so the result is never 0.
constexpr float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
bool approximately(float a, float b);
}  // namespace mathf

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = INFINITY);

}  // namespace engine
