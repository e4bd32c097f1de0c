#pragma once
// The look of a scene: sky gradient, ambient light, fog and (at night)
// the moon, stars and lit windows. A scene holds one; the last one activated is used.
// `look` picks a preset when the object is created ("Day" or "Night"),
// replacing the colour fields; "Custom" keeps the fields as written.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Light.h"

namespace engine {

enum class FogMode { Off, Linear, Exponential, ExponentialSquared };

class RenderSettings : public Behaviour {
 public:
  std::string look = "Day";
  Color skyTopColor{0.25f, 0.47f, 0.82f, 1};
  Color skyHorizonColor{0.72f, 0.83f, 0.93f, 1};
  Color skyGroundColor{0.38f, 0.37f, 0.35f, 1};
  Color ambientSkyColor{0.55f, 0.62f, 0.72f, 1};
  Color ambientGroundColor{0.32f, 0.29f, 0.26f, 1};
  float ambientIntensity = 1.0f;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.72f, 0.8f, 0.88f, 1};
  float fogDensity = 0.006f;
  float fogStartDistance = 50.0f;
  float fogEndDistance = 400.0f;
  float sunSize = 0.04f;  // sun disc in the sky (cosine distance)
  float starIntensity = 0.0f;
  float moonIntensity = 0.0f;  // the moon's disc in the sky (night)
  Vec3 moonRotation{14, 183, 0};  // as a light shining from it: low, to be seen over the streets
  float windowGlow = 0.0f;  // emission of lit windows (texture alpha masks)
  float exposure = 1.0f;
  Ref<Light> sun;  // optional: the presets also set its colour and intensity
  // Used when the scene has no directional light of its own.
  Vec3 fallbackSunRotation{50, -30, 0};
  Color fallbackSunColor{1.0f, 0.95f, 0.86f, 1};
  float fallbackSunIntensity = 1.15f;

  // The scene's settings, or null (a default day look is used then).
  static RenderSettings* active();

  void applyDay();
  void applyNight();
  // Applies the preset named by `look` ("Day", "Night"); other names keep the fields.
  void applyLook();
  void setLook(std::string name);
  // Night look when true, day look when false (for toggles).
  void setNight(bool night);

  void onCreate() override { applyLook(); }
  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;
};

}  // namespace engine
