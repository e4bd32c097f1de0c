#pragma once
// Building blocks of the generated scene files: objects, components,
// materials and UI elements as JSON, shared by the scene writer's parts.
#include <array>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/citygen/Emit.h"
#include "engine/core/Math.h"

namespace citygen {

using J = nlohmann::ordered_json;

// Rounded to 1/1000 for short, stable output.
double r3(float v);
J v3(engine::Vec3 v);
J rgba(engine::Color c);
std::string ref(const std::string& id);

J object(const std::string& id, const std::string& name);
void place(J& o, engine::Vec3 p, engine::Vec3 rot = {}, engine::Vec3 scale = engine::Vec3::one());
J& add(J& o, J component);
J& child(J& o, J c);
J comp(const std::string& type);
J meshRenderer(const std::string& mesh, const std::string& material, bool shadows = true);
J boxCollider(engine::Vec3 size, engine::Vec3 center = {}, bool trigger = false);
// A visual box: a child scaled to its size, so colliders elsewhere stay unscaled.
J visualBox(const std::string& id, const std::string& name, engine::Vec3 center, engine::Vec3 size,
            const std::string& material, engine::Vec3 rot = {}, const std::string& mesh = "builtin/box",
            bool shadows = true);
J audio(const std::string& id, const std::string& name, const std::string& clip, float volume,
        bool loop = false, bool spatial = false);
// A light of `type` ("Point", "Spot", "Directional"): a cone of `spotAngle`
// degrees when that is above 0, soft shadows when asked.
J lightObject(const std::string& id, const std::string& name, engine::Vec3 pos, engine::Vec3 rot,
              const std::string& type, engine::Color c, float intensity, float range,
              float spotAngle = 0.0f, bool shadows = false);
J action(const std::string& target, const std::string& component, const std::string& method);
J action(const std::string& target, const std::string& component, const std::string& method, J arg);

// Material files, one per name.
class Materials {
 public:
  std::string add(const std::string& name, engine::Color color, const std::string& shader = "Standard",
                  const std::string& texture = {}, float worldUV = 0.0f,
                  engine::Color emission = engine::Color::black(), float gloss = -1.0f, float intensity = -1.0f);
  void write(Files& out) const;

 private:
  std::map<std::string, J> files_;
};

// UI: RectTransforms in canvas units (1280 x 720 reference).
J rect(engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot, engine::Vec2 pos, engine::Vec2 size);
// Anchored at one point of the parent (0..1 both ways), pivot on the same point.
J at(engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size);
J fill();
// The whole canvas but the strip the ad banner keeps at the bottom, so
// on-screen controls there stay visible and clickable.
J aboveBanner();
J uiObject(const std::string& id, const std::string& name, J rectTransform, bool active = true);
// A screen's UI root: it fills the screen and carries the canvas every
// screen uses (laid out for 1280 x 720, scaled by width and height alike).
J canvasRoot(const std::string& id, const std::string& name);
J image(engine::Color c, const std::string& sprite = "");
J text(const std::string& value, int size, engine::Color c, const std::string& align = "MiddleCenter",
       bool bold = false);
J label(const std::string& id, const std::string& value, int size, engine::Color c,
        const std::string& align = "MiddleCenter", bool bold = false);
J button(const std::string& id, const std::string& name, J rt, const std::string& caption, engine::Color c,
         J clicks, int fontSize = 30);
// A hold control: pointer down presses it, pointer up lets go.
J holdControl(const std::string& id, const std::string& name, J rt, const std::string& caption, engine::Color c,
              J control, const std::string& sprite = "builtin/circle", int fontSize = 26);
J axisControl(const std::string& axis, float value);
// An on-screen key ("w", "c", "escape") of the touch-input package.
J keyControl(const std::string& key);
// The drive/reverse toggle: a D and an R button (R hidden at first) over a
// GearChange; `alsoOnClick` runs after each gear click.
J gearToggle(J rt, const J& alsoOnClick = J::array());

// An animation track: keys of [seconds, x, y, z] on "position" or "rotation".
J track(const std::string& path, std::initializer_list<std::array<float, 4>> keys, const char* channel = "position");

}  // namespace citygen
