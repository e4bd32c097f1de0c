/*
 * Turns plain values into the JSON pieces of a scene: small builders each return one object,
 * component, rectangle or track, and larger ones nest them. A caller starts an object, gives it a
 * placement or rectangle, then appends components and children; the finished tree is passed on by
 * value. Numbers from vectors, colours and key times go through one rounding helper, so equal
 * input gives equal text. Objects refer to each other by id with an "@" prefix, so ids have to
 * match between the builder and whoever names the target. Materials are the one thing gathered in
 * shared state, and they reach the output when they are written at the end.
 */
#include "app/citygen/SceneJson.h"

namespace citygen {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// Works in double so that 0.1f, which widens to 0.10000000149, comes out as 0.1 in the file. An
// input of -0.0004f rounds to -0.0, which compares equal to 0.0 and is replaced by it.
double r3(float v) {
  double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0"
}
J v3(Vec3 v) { return J::array({r3(v.x), r3(v.y), r3(v.z)}); }
J rgba(Color c) { return J::array({r3(c.r), r3(c.g), r3(c.b), r3(c.a)}); }
std::string ref(const std::string& id) { return "@" + id; }

// The ordered JSON type keeps keys in the order they were set, so id and name lead each object.
J object(const std::string& id, const std::string& name) {
  J o;
  o["id"] = id;
  o["name"] = name;
  return o;
}
// Position is written even when zero; rotation and scale are left out at their defaults to keep
// the files short.
void place(J& o, Vec3 p, Vec3 rot, Vec3 scale) {
  o["position"] = v3(p);
  if (!(rot == Vec3{})) o["rotation"] = v3(rot);
  if (!(scale == Vec3::one())) o["scale"] = v3(scale);
}
// The first push turns the missing "components" entry into an array. The returned reference points
// into that array, so use it before the next add to the same object, which may move the elements.
J& add(J& o, J component) {
  o["components"].push_back(std::move(component));
  return o["components"].back();
}
// The tree holds its own value of the child: changes to the caller's variable afterwards don't
// reach it. The returned reference lasts until the next child is added.
J& child(J& o, J c) {
  o["children"].push_back(std::move(c));
  return o["children"].back();
}
J comp(const std::string& type) {
  J c;
  c["type"] = type;
  return c;
}
J meshRenderer(const std::string& mesh, const std::string& material, bool shadows) {
  J c = comp("MeshRenderer");
  c["mesh"] = mesh;
  c["material"] = material;
  if (!shadows) c["castShadows"] = false;
  return c;
}
J boxCollider(Vec3 size, Vec3 center, bool trigger) {
  J c = comp("BoxCollider");
  c["size"] = v3(size);
  if (!(center == Vec3{})) c["center"] = v3(center);
  if (trigger) c["isTrigger"] = true;
  return c;
}
J visualBox(const std::string& id, const std::string& name, Vec3 center, Vec3 size,
            const std::string& material, Vec3 rot, const std::string& mesh, bool shadows) {
  J o = object(id, name);
  place(o, center, rot, size);
  add(o, meshRenderer(mesh, material, shadows));
  return o;
}
J audio(const std::string& id, const std::string& name, const std::string& clip, float volume,
        bool loop, bool spatial) {
  J o = object(id, name);
  place(o, {});
  J c = comp("AudioSource");
  c["clip"] = clip;
  c["volume"] = r3(volume);
  if (loop) c["loop"] = true;
  // Loops start by themselves; a one-shot sound waits to be triggered.
  c["playOnAwake"] = loop;
  if (spatial) {
    c["spatial"] = true;
    c["minDistance"] = 4.0;
    c["maxDistance"] = 80.0;
  }
  add(o, c);
  return o;
}
J lightObject(const std::string& id, const std::string& name, Vec3 pos, Vec3 rot,
              const std::string& type, Color c, float intensity, float range, float spotAngle,
              bool shadows) {
  J o = object(id, name);
  place(o, pos, rot);
  J l = comp("Light");
  l["lightType"] = type;
  l["color"] = rgba(c);
  l["intensity"] = r3(intensity);
  l["range"] = r3(range);
  if (spotAngle > 0) l["spotAngle"] = r3(spotAngle);
  if (shadows) l["shadows"] = "Soft";
  add(o, l);
  return o;
}

// Takes the bare id and adds the "@" itself.
J action(const std::string& target, const std::string& component, const std::string& method) {
  J a;
  a["target"] = ref(target);
  a["component"] = component;
  a["method"] = method;
  return a;
}

J action(const std::string& target, const std::string& component, const std::string& method, J arg) {
  J a = action(target, component, method);
  a["arg"] = std::move(arg);
  return a;
}

// The name decides the path, so "city/cloud" gives "materials/city/cloud.json", and adding a name
// twice keeps the later material. Defaults mark values to leave out: gloss and intensity are
// skipped below 0, so an explicit 0 is still written, while worldUV is skipped at 0.
std::string Materials::add(const std::string& name, Color color, const std::string& shader,
                           const std::string& texture, float worldUV, Color emission, float gloss, float intensity) {
  J m;
  m["shader"] = shader;
  m["color"] = rgba(color);
  if (!texture.empty()) m["texture"] = texture;
  if (worldUV > 0) m["worldUV"] = r3(worldUV);
  if (!(emission == Color::black())) m["emission"] = J::array({r3(emission.r), r3(emission.g), r3(emission.b)});
  if (gloss >= 0) m["glossiness"] = r3(gloss);
  // The double braces make a key and value pair, so this becomes the object {"_Intensity": value},
  // not a list.
  if (intensity >= 0) m["floats"] = {{"_Intensity", r3(intensity)}};
  std::string path = "materials/" + name + ".json";
  files_[path] = m;
  return path;
}

// Nothing reaches the output before this runs, so call it after the last add.
void Materials::write(Files& out) const {
  for (auto& [path, m] : files_) out[path] = m.dump(2) + "\n";
}


J rect(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  J r = comp("RectTransform");
  r["anchorMin"] = {r3(anchorMin.x), r3(anchorMin.y)};
  r["anchorMax"] = {r3(anchorMax.x), r3(anchorMax.y)};
  r["pivot"] = {r3(pivot.x), r3(pivot.y)};
  r["anchoredPosition"] = {r3(pos.x), r3(pos.y)};
  r["sizeDelta"] = {r3(size.x), r3(size.y)};
  return r;
}
// One point serves as both anchors and the pivot, so `pos` is the gap from that point: anchor {1,
// 0} with pos {-20, 20} insets the element 20 units from that corner.
J at(Vec2 anchor, Vec2 pos, Vec2 size) { return rect(anchor, anchor, anchor, pos, size); }
// With the anchors on opposite corners, size is the difference from the parent's size, so zero
// means exactly as large.
J fill() { return rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); }
// A smart banner is 50 px high up to 720 p and 90 px above: 60 canvas units at 1080 p.
J aboveBanner() { return rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 30}, {0, -60}); }

// The rectangle places the object, so no position is written here.
J uiObject(const std::string& id, const std::string& name, J rectTransform, bool active) {
  J o = object(id, name);
  o["layer"] = 5;
  if (!active) o["active"] = false;
  add(o, std::move(rectTransform));
  return o;
}
J canvasRoot(const std::string& id, const std::string& name) {
  J o = uiObject(id, name, fill());
  J canvas = comp("Canvas");
  canvas["referenceResolution"] = {1280, 720};
  canvas["matchWidthOrHeight"] = 0.5;
  add(o, canvas);
  return o;
}
J image(Color c, const std::string& sprite) {
  J i = comp("Image");
  i["color"] = rgba(c);
  if (!sprite.empty()) {
    i["sprite"] = sprite;
    // Stretched whole, a rounded sprite turns into an ellipse on a wide
    // button and a blob on a panel; sliced, its corners keep their radius.
    if (sprite == "builtin/pill" || sprite == "builtin/rounded") i["imageType"] = "Sliced";
  }
  return i;
}
J text(const std::string& value, int size, Color c, const std::string& align, bool bold) {
  J t = comp("Text");
  t["text"] = value;
  t["fontSize"] = size;
  t["color"] = rgba(c);
  t["alignment"] = align;
  if (bold) t["fontStyle"] = "Bold";
  t["outline"] = true;
  return t;
}
J label(const std::string& id, const std::string& value, int size, Color c, const std::string& align,
        bool bold) {
  J o = uiObject(id, "Label", fill());
  add(o, text(value, size, c, align, bold));
  return o;
}
// `clicks` is an array of actions. The caption becomes a child whose id is the button's plus
// "Label" ("gearD" gives "gearDLabel"), so keep that id free.
J button(const std::string& id, const std::string& name, J rt, const std::string& caption, Color c, J clicks,
         int fontSize) {
  J o = uiObject(id, name, std::move(rt));
  add(o, image(c, "builtin/pill"));
  J b = comp("Button");
  b["onClick"] = std::move(clicks);
  add(o, b);
  child(o, label(id + "Label", caption, fontSize, Color::white(), "MiddleCenter", true));
  return o;
}
// The ids "gear", "gearD" and "gearR" are fixed and the actions refer to them, so a second toggle
// in one scene would clash.
J gearToggle(J rt, const J& alsoOnClick) {
  J gear = uiObject("gear", "Gears", std::move(rt));
  J gc = comp("GearChange");
  gc["GearDD"] = "@gearD";
  gc["GearRR"] = "@gearR";
  add(gear, gc);
  auto clicks = [&](const char* method) {
    // An explicit array, so that a lone action still forms a list; the gear change comes first and
    // the extra actions follow in their order.
    J list = J::array({action("gear", "GearChange", method)});
    for (const J& a : alsoOnClick) list.push_back(a);
    return list;
  };
  child(gear, button("gearD", "DriveGear", fill(), "D", {0.15f, 0.45f, 0.8f, 0.85f}, clicks("GearDClick")));
  J gr = button("gearR", "ReverseGear", fill(), "R", {0.85f, 0.45f, 0.1f, 0.85f}, clicks("GearRClick"));
  gr["active"] = false;
  child(gear, gr);
  return gear;
}
J holdControl(const std::string& id, const std::string& name, J rt, const std::string& caption, Color c, J control,
              const std::string& sprite, int fontSize) {
  J o = uiObject(id, name, std::move(rt));
  add(o, image(c, sprite));
  // Read before the control is moved away below; the pointer actions need its type to address the
  // component on this same object. The control must therefore carry a "type", as those built by
  // comp() do.
  std::string type = control["type"];
  add(o, std::move(control));
  J trig = comp("EventTrigger");
  trig["PointerDown"] = J::array({action(id, type, "PointerDown")});
  trig["PointerUp"] = J::array({action(id, type, "PointerUp")});
  add(o, trig);
  child(o, label(id + "Label", caption, fontSize, Color::white(), "MiddleCenter", true));
  return o;
}
J keyControl(const std::string& key) {
  J c = comp("TouchKeyButton");
  c["key"] = key;
  return c;
}
J axisControl(const std::string& axis, float value) {
  J c = comp("TouchAxisButton");
  c["axis"] = axis;
  c["value"] = r3(value);
  return c;
}
J track(const std::string& path, std::initializer_list<std::array<float, 4>> keys, const char* channel) {
  J t;
  t["path"] = path;
  // Starts as an array so that an empty key list is written as [] and not null.
  J k = J::array();
  // Times are rounded as well: a key at 1/3 s is stored as 0.333, and keys less than a millisecond
  // apart can land on the same time.
  for (const auto& key : keys) k.push_back({r3(key[0]), r3(key[1]), r3(key[2]), r3(key[3])});
  t[channel] = k;
  return t;
}

}  // namespace citygen
