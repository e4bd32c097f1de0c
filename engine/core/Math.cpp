/*
 * Holds the longer rotation, matrix and scalar routines. lookRotation reaches a quaternion by way
 * of matrix axes, eulerAngles undoes Quat::euler, and rotateTowards measures with angle and steps
 * with slerp. Matrices are stored by column, so m[c * 4 + r] is row r of column c. The scalar
 * angle helpers rest on deltaAngle, which rests on repeat. Nothing is kept between calls except
 * the velocity that smoothDamp callers hold and pass back.
 */
#include "engine/core/Math.h"

namespace engine {

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  // normalized turns a tiny vector into zero, so a missing direction gives the identity rotation.
  if (f.lengthSquared() < 1e-12f) return {};
  Vec3 r = cross(up, f);
  if (r.lengthSquared() < 1e-12f) {
    // Forward parallel to up: pick any perpendicular right axis.
    r = cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::right(), f);
  }
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Rotation matrix columns are r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  // Each branch solves first for a component that is large, so that dividing by s stays accurate;
  // s is four times that component. With no rotation the trace is 3, s is 4 and w is 1.
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

// Lengths do not matter. If either vector is zero, the dot and cross products are zero and the
// result is the identity.
Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.normalized(), b = to.normalized();
  float d = dot(a, b);
  if (d > 0.999999f) return {};
  // Opposite vectors have no usable cross product, and any perpendicular axis will do for the half
  // turn. X is tried first, then Y when a itself lies along X.
  if (d < -0.999999f) {
    Vec3 axis = cross(Vec3::right(), a);
    if (axis.lengthSquared() < 1e-6f) axis = cross(Vec3::up(), a);
    return angleAxis(180.0f, axis);
  }
  // The cross product has length sin and 1 + d is 1 + cos of the angle, which normalise to the
  // sine and cosine of half of it. From +X to +Y this is (0, 0, 1, 1), then (0, 0, 0.707, 0.707),
  // a quarter turn about Z.
  Vec3 c = cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

// fmod keeps the sign, so -30 needs the added 360 to become 330. Results within 1e-4 of 360 become
// 0, so rounding noise around zero does not read as almost a full turn.
static float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  return r;
}

Vec3 Quat::eulerAngles() const {
  // Inverse of q = Ry * Rx * Rz.
  Quat q = normalized();
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  // Rounding can push the value just past 1, where asin would return NaN.
  sinX = mathf::clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  // Near an X of 90 degrees the general formulas would give atan2 two values close to zero, and Y
  // and Z would be rounding noise.
  if (std::fabs(sinX) > 0.99999f) {
    // Gimbal lock: fold Z into Y.
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
    ez = 0.0f;
  } else {
    ex = std::asin(sinX) * kRad2Deg;
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
  }
  return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

// q and -q are the same rotation, hence the absolute value. Rotations less than about 0.16 degrees
// apart count as equal, so rotateTowards finishes at that distance.
float angle(Quat a, Quat b) {
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  d = std::min(d, 1.0f);
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat slerp(Quat a, Quat b, float t) {
  t = mathf::clamp01(t);
  float d = dot(a, b);
  // Negating b keeps its rotation but makes the blend take the shorter arc.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) is close to zero and the division below loses accuracy,
  // so a normalised straight blend is used.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

// The allowed step becomes a fraction of the whole angle: 30 degrees out of 90 is a slerp of one
// third. A negative step is clamped by slerp and stays at from.
Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
  float total = angle(from, to);
  if (total <= 0.0f || maxDegrees >= total) return to;  // lands exactly on the target
  return slerp(from, to, maxDegrees / total);
}

// Scales first, then rotates, then moves. The first three columns are the rotated axes, each times
// its own scale; r must have unit length for them to be a pure rotation.
Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
  Mat4 o;
  float x = r.x, y = r.y, z = r.z, w = r.w;
  float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x,
        wy = w * y, wz = w * z;
  o.m[0] = (1 - 2 * (yy + zz)) * s.x;
  o.m[1] = (2 * (xy + wz)) * s.x;
  o.m[2] = (2 * (xz - wy)) * s.x;
  o.m[3] = 0;
  o.m[4] = (2 * (xy - wz)) * s.y;
  o.m[5] = (1 - 2 * (xx + zz)) * s.y;
  o.m[6] = (2 * (yz + wx)) * s.y;
  o.m[7] = 0;
  o.m[8] = (2 * (xz + wy)) * s.z;
  o.m[9] = (2 * (yz - wx)) * s.z;
  o.m[10] = (1 - 2 * (xx + yy)) * s.z;
  o.m[11] = 0;
  o.m[12] = t.x;
  o.m[13] = t.y;
  o.m[14] = t.z;
  o.m[15] = 1;
  return o;
}

// Our world is left-handed (+Z forward); clip space is OpenGL's. The
// projection maps view-space +Z (in front of the camera) to depth.
Mat4 Mat4::perspective(float fovYDegrees, float aspect, float n, float f) {
  Mat4 o;
  float t = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  // A new Mat4 is the identity, and a 1 left in m[15] would spoil the clip w.
  for (float& v : o.m) v = 0;
  o.m[0] = t / aspect;
  o.m[5] = t;
  // With n = 1 and f = 3 these terms are 2 and -3, so after the divide by w a z of 1 gives depth
  // -1 and a z of 3 gives (6 - 3) / 3 = 1.
  o.m[10] = (f + n) / (f - n);
  // Copies view z into w, and the later divide by w is what makes distant things smaller.
  o.m[11] = 1.0f;
  o.m[14] = -2.0f * f * n / (f - n);
  return o;
}

// Sets only the entries that differ from the identity, so w stays 1 and no perspective divide
// applies. A z of n maps to -1 and a z of f to 1.
Mat4 Mat4::orthographic(float halfHeight, float aspect, float n, float f) {
  Mat4 o;
  o.m[0] = 1.0f / (halfHeight * aspect);
  o.m[5] = 1.0f / halfHeight;
  o.m[10] = 2.0f / (f - n);
  o.m[14] = -(f + n) / (f - n);
  return o;
}

// Maps l..r and b..t to -1..1. With l = 0 and r = 800, x is scaled by 0.0025 and shifted by -1, so
// 400 lands on 0.
Mat4 Mat4::ortho2d(float l, float r, float b, float t) {
  Mat4 o;
  o.m[0] = 2.0f / (r - l);
  o.m[5] = 2.0f / (t - b);
  o.m[10] = -1.0f;
  o.m[12] = -(r + l) / (r - l);
  o.m[13] = -(t + b) / (t - b);
  return o;
}

// The product applies b first and this matrix second.
Mat4 Mat4::operator*(const Mat4& b) const {
  Mat4 o;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + r] * b.m[c * 4 + k];
      o.m[c * 4 + r] = s;
    }
  return o;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Affine matrices give a w of 1 and need no divide; a w of 0 cannot be divided by, so the point
  // is returned as it is.
  if (w != 0.0f && w != 1.0f) return {x / w, y / w, z / w};
  return {x, y, z};
}

// Leaves out the translation column, as directions have no position. Scale still changes the
// length.
Vec3 Mat4::transformVector(Vec3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Builds the transposed cofactors, then divides them by the determinant, which is found from the
// first row and the cofactors already computed.
Mat4 Mat4::inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 o;
  // A matrix that cannot be inverted, such as one with a zero scale, returns the identity. So does
  // a tiny scale: 1e-7 on three axes has a determinant of 1e-21.
  if (std::fabs(det) < 1e-20f) return o;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) o.m[i] = inv[i] * det;
  return o;
}

namespace mathf {

float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

// floor makes negative input wrap upwards, so -30 with a length of 360 gives 330; the clamp
// catches rounding at the ends.
float repeat(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Wraps over there and back, then folds: for a length of 3, t = 4 stays 4 and gives 3 - 1 = 2.
float pingPong(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

// From 350 to 10 the difference of -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

// Lands exactly on the target once it is within reach. A negative maxDelta moves away from it.
float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
  float d = deltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // Aims at current + d, the equal angle on the short side: 350 towards 10 by 5 gives 355, not
  // 345.
  return moveTowards(current, current + d, maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // Keeps the division below from meeting zero.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Approximates exp(-x) with a polynomial, and stays between 0 and 1 however long the step is.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees limits its speed; the default infinite maxSpeed changes
  // nothing.
  change = clamp(change, -maxChange, maxChange);
  // The target moves in to the limited distance, which is why the overshoot test uses original.
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Never overshoot the target.
  if ((original - current > 0.0f) == (out > original)) {
    out = original;
    // out equals original here, so the velocity becomes 0; the test avoids a 0 / 0 when no time
    // has passed.
    velocity = deltaTime > 0.0f ? (out - original) / deltaTime : 0.0f;
  }
  return out;
}

// Replaces the target with the equal angle nearest to current, so the spring takes the short way.
// The result can lie outside 0 to 360.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
  target = current + deltaAngle(current, target);
  return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

// The tolerance is a millionth of the larger value but at least 8e-6, so that values near zero can
// still match.
bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

}  // namespace mathf

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance) {
  Vec3 d = target - current;
  float len = d.length();
  // The zero test matters for a negative maxDistance, where the division below would otherwise be
  // by zero.
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}

// Each axis is a separate spring, so maxSpeed limits each component and not the length of the
// combined movement.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
  return {mathf::smoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
          mathf::smoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
          mathf::smoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

}  // namespace engine
