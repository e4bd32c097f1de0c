#pragma once
// Layout of a UI object inside its parent's rectangle. Anchors are
// fractions of the parent rectangle; the object's rectangle is the anchor
// rectangle grown by `sizeDelta`, and its pivot sits `anchoredPosition`
// away from the pivot's point in the anchor rectangle. The transform's
// rotation and scale turn and scale it about the pivot.
//
// Units are canvas units: the canvas maps its reference resolution
// (1280 x 720) onto the screen. Screen points are pixels, origin at the
// bottom-left corner.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class RectTransform : public Behaviour {
 public:
  RectTransform() { uiRoles_ |= kUiRect; }
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};

  // The rectangle in its own space (origin at the pivot), canvas units.
  Rect rect() const;
  // Corners on screen in pixels: bottom-left, top-left, top-right, bottom-right.
  void getWorldCorners(Vec2 corners[4]) const;
  // Axis-aligned screen rectangle around the corners.
  Rect screenRect() const;
  Vec2 screenCenter() const;
  bool containsScreenPoint(Vec2 screen) const;
  Vec2 screenToLocal(Vec2 screen) const;

  // Layout results, refreshed by the UI system every frame (and on demand).
  void setLayout(const Rect& local, const Affine2& toScreen) {
    rect_ = local;
    toScreen_ = toScreen;
  }
  const Affine2& toScreen() const { return toScreen_; }

 private:
  Rect rect_;
  Affine2 toScreen_;
};

}  // namespace engine
