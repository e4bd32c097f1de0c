/*
 * Builds content as ordered JSON values from small functions that nest: component makers return a
 * typed object, add and child hang components and children on an object, and the UI helpers
 * combine these into whole buttons and hold controls. Numbers from vectors, colours and keys pass
 * through r3, and optional keys are mostly written only when they differ from the default, which
 * keeps the output short. Materials collects its files in memory, and they reach the output only
 * when write is called.
 */
#pragma once
// Building blocks of the generated content: scene objects and components as
// JSON, materials, wheels, figures, animation tracks and UI elements. Shared
// by the taxi city and the free-roam district.
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/citygen/Emit.h"
#include "engine/core/Math.h"

namespace citygen {

using J = nlohmann::ordered_json;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

// Rounds in double, so 0.1f is written as 0.1 and not as the longer decimal that the float really
// holds.
inline double r3(float v) {
  double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
  // A small negative such as -0.0004 rounds to -0.0, which compares equal to 0.0 and is replaced
  // by it.
  return r == 0.0 ? 0.0 : r;  // no "-0.0"
}
inline J v3(Vec3 v) { return J::array({r3(v.x), r3(v.y), r3(v.z)}); }
inline J rgba(Color c) { return J::array({r3(c.r), r3(c.g), r3(c.b), r3(c.a)}); }
inline std::string ref(const std::string& id) { return "@" + id; }

// The JSON type keeps insertion order, so id and name come first in the written object.
inline J object(const std::string& id, const std::string& name) {
  J o;
  o["id"] = id;
  o["name"] = name;
  return o;
}
// Position is written even when it is zero; rotation and scale are left out when they are zero and
// one.
inline void place(J& o, Vec3 p, Vec3 rot = {}, Vec3 scale = Vec3::one()) {
  o["position"] = v3(p);
  if (!(rot == Vec3{})) o["rotation"] = v3(rot);
  if (!(scale == Vec3::one())) o["scale"] = v3(scale);
}
// The first push turns the missing "components" entry into an array. The returned reference points
// into that array, so a later add to the same object may leave it dangling; use it before adding
// more.
inline J& add(J& o, J component) {
  o["components"].push_back(std::move(component));
  return o["components"].back();
}
// The child is moved in by value: finish it first or change it through the returned reference,
// which lasts only until the next child is added to the same parent.
inline J& child(J& o, J c) {
  o["children"].push_back(std::move(c));
  return o["children"].back();
}
inline J comp(const std::string& type) {
  J c;
  c["type"] = type;
  return c;
}
inline J meshRenderer(const std::string& mesh, const std::string& material, bool shadows = true) {
  J c = comp("MeshRenderer");
  c["mesh"] = mesh;
  c["material"] = material;
  if (!shadows) c["castShadows"] = false;
  return c;
}
inline J boxCollider(Vec3 size, Vec3 center = {}, bool trigger = false) {
  J c = comp("BoxCollider");
  c["size"] = v3(size);
  if (!(center == Vec3{})) c["center"] = v3(center);
  if (trigger) c["isTrigger"] = true;
  return c;
}
// A visual box: a child scaled to its size, so colliders elsewhere stay unscaled.
inline J visualBox(const std::string& id, const std::string& name, Vec3 center, Vec3 size,
            const std::string& material, Vec3 rot = {}, const std::string& mesh = "builtin/box",
            bool shadows = true) {
  J o = object(id, name);
  place(o, center, rot, size);
  add(o, meshRenderer(mesh, material, shadows));
  return o;
}
inline J audio(const std::string& id, const std::string& name, const std::string& clip, float volume,
        bool loop = false, bool spatial = false) {
  J o = object(id, name);
  place(o, {});
  J c = comp("AudioSource");
  c["clip"] = clip;
  c["volume"] = r3(volume);
  if (loop) c["loop"] = true;
  // Written in both cases: a looping source starts by itself, while a one-shot is marked not to.
  c["playOnAwake"] = loop;
  if (spatial) {
    c["spatial"] = true;
    c["minDistance"] = 4.0;
    c["maxDistance"] = 80.0;
  }
  add(o, c);
  return o;
}
inline J action(const std::string& target, const std::string& component, const std::string& method) {
  J a;
  a["target"] = ref(target);
  a["component"] = component;
  a["method"] = method;
  return a;
}


// Material files, written once each however often they are added.
class Materials {
 public:
  // Returns the path to use as a material reference. The name alone decides the path, so adding a
  // name again with other values replaces the earlier material for everyone who uses it.
  std::string add(const std::string& name, Color color, const std::string& shader = "Standard",
                  const std::string& texture = {}, float worldUV = 0.0f, Color emission = Color::black(),
                  float gloss = -1.0f) {
    J m;
    m["shader"] = shader;
    m["color"] = rgba(color);
    if (!texture.empty()) m["texture"] = texture;
    if (worldUV > 0) m["worldUV"] = r3(worldUV);
    if (!(emission == Color::black())) m["emission"] = J::array({r3(emission.r), r3(emission.g), r3(emission.b)});
    // Zero is a real gloss value and is written; the negative default leaves the key out.
    if (gloss >= 0) m["glossiness"] = r3(gloss);
    std::string path = "materials/" + name + ".json";
    files_[path] = m;
    return path;
  }
  void write(Files& out) const {
    // The map is sorted by path, so the files are emitted in the same order however they were
    // added.
    for (auto& [path, m] : files_) out[path] = m.dump(2) + "\n";
  }

 private:
  std::map<std::string, J> files_;
};





// The channel argument becomes the JSON key that holds the list of keys, each an array of four
// rounded numbers.
inline J track(const std::string& path, std::initializer_list<std::array<float, 4>> keys, const char* channel = "position") {
  J t;
  t["path"] = path;
  J k = J::array();
  for (const auto& key : keys) k.push_back({r3(key[0]), r3(key[1]), r3(key[2]), r3(key[3])});
  t[channel] = k;
  return t;
}

inline J rect(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  J r = comp("RectTransform");
  r["anchorMin"] = {r3(anchorMin.x), r3(anchorMin.y)};
  r["anchorMax"] = {r3(anchorMax.x), r3(anchorMax.y)};
  r["pivot"] = {r3(pivot.x), r3(pivot.y)};
  r["anchoredPosition"] = {r3(pos.x), r3(pos.y)};
  r["sizeDelta"] = {r3(size.x), r3(size.y)};
  return r;
}
// Anchored at one point of the parent (0..1 both ways), pivot on the same point.
inline J at(Vec2 anchor, Vec2 pos, Vec2 size) { return rect(anchor, anchor, anchor, pos, size); }
// Anchors on opposite corners with no offset and no extra size make the element cover its parent.
inline J fill() { return rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); }

// The RectTransform goes in as the first component, ahead of whatever the caller adds afterwards.
inline J uiObject(const std::string& id, const std::string& name, J rectTransform, bool active = true) {
  J o = object(id, name);
  o["layer"] = 5;
  if (!active) o["active"] = false;
  add(o, std::move(rectTransform));
  return o;
}
inline J image(Color c, const std::string& sprite = "") {
  J i = comp("Image");
  i["color"] = rgba(c);
  if (!sprite.empty()) {
    i["sprite"] = sprite;
  }
  return i;
}
inline J text(const std::string& value, int size, Color c, const std::string& align = "MiddleCenter", bool bold = false) {
  J t = comp("Text");
  t["text"] = value;
  t["fontSize"] = size;
  t["color"] = rgba(c);
  t["alignment"] = align;
  if (bold) t["fontStyle"] = "Bold";
  t["outline"] = true;
  return t;
}
inline J label(const std::string& id, const std::string& value, int size, Color c, const std::string& align = "MiddleCenter",
        bool bold = false) {
  J o = uiObject(id, "Label", fill());
  add(o, text(value, size, c, align, bold));
  return o;
}
inline J button(const std::string& id, const std::string& name, J rt, const std::string& caption, Color c, J clicks) {
  J o = uiObject(id, name, std::move(rt));
  add(o, image(c, "builtin/pill"));
  J b = comp("Button");
  b["onClick"] = std::move(clicks);
  add(o, b);
  // The label's id is derived from the button's, so "play" also takes up "playLabel"; no other
  // object should use that id.
  child(o, label(id + "Label", caption, 30, Color::white(), "MiddleCenter", true));
  return o;
}
// A hold control: pointer down presses it, pointer up lets go.
inline J holdControl(const std::string& id, const std::string& name, J rt, const std::string& caption, Color c, J control) {
  J o = uiObject(id, name, std::move(rt));
  add(o, image(c, "builtin/circle"));
  // Read the type before the next line moves the control away. The control must carry a string
  // "type", as those made by comp do, or the conversion throws.
  std::string type = control["type"];
  add(o, std::move(control));
  J trig = comp("EventTrigger");
  // The events point back at this same object by its id and name the control's own type as the
  // component, so the control has to offer PointerDown and PointerUp.
  trig["PointerDown"] = J::array({action(id, type, "PointerDown")});
  trig["PointerUp"] = J::array({action(id, type, "PointerUp")});
  add(o, trig);
  child(o, label(id + "Label", caption, 26, Color::white(), "MiddleCenter", true));
  return o;
}
inline J axisControl(const std::string& axis, float value) {
  J c = comp("TouchAxisButton");
  c["axis"] = axis;
  c["value"] = r3(value);
  return c;
}

}  // namespace citygen
