#pragma once
// A picture (sprite) or a plain colour on a UI rectangle. Sliced images keep
// the sprite's border unstretched (rounded panels and buttons); filled ones
// show `fillAmount` of the picture (progress bars).
#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;
class Material;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
 public:
  Image() { uiRoles_ |= kUiImage; }
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;  // scene field "imageType"
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.0f;
  int fillOrigin = 0;  // 0: left / bottom, 1: right / top
  bool preserveAspect = false;
  // Optional: a material's "_MainTex" offset and scale shift the picture
  // (scrolling backgrounds); its texture stands in for a missing sprite.
  std::shared_ptr<Material> sharedMaterial;  // scene field "material"

  // This image's own material, made on first use.
  Material& material();
  void setSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }

 private:
  bool ownsMaterial_ = false;
};

}  // namespace engine
