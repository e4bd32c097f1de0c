#pragma once
// Directional, point and spot lights. The brightest enabled directional
// light is the sun: it casts shadows when the quality level has them. Point
// and spot lights reach `range` metres; spots light a cone of `spotAngle`
// degrees along the object's forward axis.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;  // scene field "lightType"
  Color color = Color::white();
  float intensity = 1.0f;
  float range = 10.0f;      // point lights
  float spotAngle = 30.0f;  // spot lights, degrees
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 0.9f;

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;
};

}  // namespace engine
