#pragma once
// Builders for the JSON of scene and template files, shared by the content
// generators: objects, components, UI elements and material files.
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Math.h"

namespace contentgen {

using J = nlohmann::ordered_json;
// Content-relative path -> file text.
using Files = std::map<std::string, std::string>;

// Rounded to millimetres, never "-0.0".
double r3(float v);
J v3(engine::Vec3 v);
J v2(engine::Vec2 v);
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
J audio(const std::string& id, const std::string& name, const std::string& clip, float volume, bool loop = false,
        bool spatial = false);
J action(const std::string& target, const std::string& component, const std::string& method);
J action(const std::string& target, const std::string& component, const std::string& method, J arg);

// ---- UI ----
J rect(engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot, engine::Vec2 pos, engine::Vec2 size);
// Anchored at one point of the parent (0..1 both ways), pivot on the same point.
J at(engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size);
J fill();
J uiObject(const std::string& id, const std::string& name, J rectTransform, bool active = true);
J image(engine::Color c, const std::string& sprite = "");
J text(const std::string& value, int size, engine::Color c, const std::string& align = "MiddleCenter",
       bool bold = false);
J label(const std::string& id, const std::string& value, int size, engine::Color c,
        const std::string& align = "MiddleCenter", bool bold = false);
J button(const std::string& id, const std::string& name, J rt, const std::string& caption, engine::Color c,
         J clicks, int fontSize = 30);
// A hold control: pointer down presses it, pointer up lets go.
J holdControl(const std::string& id, const std::string& name, J rt, const std::string& caption, engine::Color c,
              J control);
J axisControl(const std::string& axis, float value);
J keyControl(const std::string& key);

// Material files, written once each.
class Materials {
 public:
  std::string add(const std::string& name, engine::Color color, const std::string& shader = "Standard",
                  const std::string& texture = {}, float worldUV = 0.0f, engine::Color emission = engine::Color::black(),
                  float gloss = -1.0f, float intensity = -1.0f);
  void write(Files& out) const;

 private:
  std::map<std::string, J> files_;
};

}  // namespace contentgen
