#pragma once
// Small types shared by the UI module.
#include "engine/core/Math.h"

namespace engine {

class SceneObject;

// A rectangle: x, y of its minimum corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + width, y + height}; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vec2 size() const { return {width, height}; }
  constexpr bool contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};

// 2D affine map: p' = a * p.x + b * p.y + t.
struct Affine2 {
  Vec2 a{1, 0}, b{0, 1}, t{0, 0};
  Vec2 apply(Vec2 p) const { return a * p.x + b * p.y + t; }
  Vec2 applyVector(Vec2 v) const { return a * v.x + b * v.y; }
  Affine2 operator*(const Affine2& o) const {
    return {applyVector(o.a), applyVector(o.b), apply(o.t)};
  }
  bool invert(Affine2& out) const {
    float det = a.x * b.y - b.x * a.y;
    if (std::fabs(det) < 1e-12f) return false;
    float id = 1.0f / det;
    Vec2 ia{b.y * id, -a.y * id}, ib{-b.x * id, a.x * id};
    out.a = ia;
    out.b = ib;
    out.t = (ia * t.x + ib * t.y) * -1.0f;
    return true;
  }
  // Length of a unit x step (uniform scale of canvases).
  float scaleX() const { return a.length(); }
};

// What a pointer handler is told.
struct PointerEventData {
  int pointerId = 0;  // -1: the mouse; touches: their finger id
  Vec2 position;      // screen pixels, origin bottom-left
  Vec2 delta;         // since the previous event of this pointer
  Vec2 pressPosition;
  bool dragging = false;
  SceneObject* pressed = nullptr;  // the object that took the press
};

}  // namespace engine
