#pragma once
// Alpha of any element with a `color` (image, sprite renderer, UI text, 3D
// text mesh), and the orthographic fit of a camera to an object.
#include <algorithm>

#include "engine/core/Math.h"
#include "engine/platform/Device.h"

namespace zor {

template <class Element>
void SetAlpha(Element& element, float alpha) {
  engine::Color c = element.color;
  c.a = alpha;
  element.color = c;
}

template <class Image>
void SetFade(Image& image, float alpha) {
  SetAlpha(image, alpha);
}

class CameraExtension {
 public:
  // Half the visible height in world units (100 pixels per unit) that shows
  // an object of objWidth x objHeight pixels over the given shares of the screen.
  static float OrthographicSizeFor(float screenWidth, float screenHeight, float objWidth,
                                   float objHeight, float fillWidthPercent,
                                   float fillHeightPercent) {
    float byHeight = objHeight / (fillHeightPercent * 200.0f);
    float byWidth = (screenHeight * objWidth) / (fillWidthPercent * 200.0f * screenWidth);
    return std::max(byHeight, byWidth);
  }
  // Sets an orthographic camera's size for the current screen.
  template <class Camera>
  static void MatchObjectBySize(Camera& camera, float objWidth, float objHeight,
                                float fillWidthPercent, float fillHeightPercent) {
    camera.orthographicSize =
        OrthographicSizeFor(static_cast<float>(engine::Device::screenWidth()),
                            static_cast<float>(engine::Device::screenHeight()), objWidth, objHeight,
                            fillWidthPercent, fillHeightPercent);
  }
};

}  // namespace zor
