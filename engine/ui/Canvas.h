#pragma once
// Root of a UI tree. Scales its reference resolution to the screen,
// blending between matching the width (0) and the height (1) in log space;
// canvases draw in `sortingOrder`, then in activation order, over the 3D view.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas : public Behaviour {
 public:
  Canvas() { uiRoles_ |= kUiCanvas; }
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  bool scaleWithScreenSize = true;  // false: one canvas unit per pixel
  int sortingOrder = 0;

  // Pixels per canvas unit for a screen size.
  float scaleFactorFor(int screenWidth, int screenHeight) const;
  float scaleFactor() const;

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;
};

}  // namespace engine
