/*
 * Stores a surface's named properties and answers lookups by name. Floats and texture slots sit in
 * small vectors searched from the front; setters add a missing entry, while getters return a
 * default and add nothing. The main texture and the two colours are plain public members, and the
 * by-name functions route to them.
 */
#include "engine/render/Material.h"

#include "engine/core/Registry.h"
#include "engine/render/Texture.h"

namespace engine {

bool Material::shaderExists(const std::string& name) {
  // Names must match exactly, including case. setShader() stores a name without asking here.
  return name == "Standard" || name == "Mobile/Diffuse" || name == "Unlit/Color" ||
         name == "Unlit/Texture" || name == "Transparent/Diffuse" ||
         name == "Transparent/Unlit" || name == "Transparent/Water" ||
         name == "Legacy Shaders/Diffuse";
}

void Material::setFloat(const std::string& property, float value) {
  for (auto& [k, v] : floats_)
    if (k == property) {
      v = value;
      return;
    }
  floats_.emplace_back(property, value);
}

float Material::getFloat(const std::string& property, float fallback) const {
  for (auto& [k, v] : floats_)
    if (k == property) return v;
  return fallback;
}

bool Material::hasFloat(const std::string& property) const {
  for (auto& kv : floats_)
    if (kv.first == property) return true;
  return false;
}

Material::TexProp& Material::texProp(const std::string& name) {
  for (auto& t : textures_)
    if (t.name == name) return t;
  // A new slot starts with no texture, offset 0 and scale 1, the same defaults the getters give
  // for a missing slot. The returned reference holds only until another slot is added, since the
  // vector may move.
  textures_.push_back({name, nullptr, {0, 0}, {1, 1}});
  return textures_.back();
}

const Material::TexProp* Material::findTexProp(const std::string& name) const {
  for (auto& t : textures_)
    if (t.name == name) return &t;
  return nullptr;
}

void Material::setTextureOffset(const std::string& property, Vec2 offset) {
  texProp(property).offset = offset;
}
Vec2 Material::textureOffset(const std::string& property) const {
  const TexProp* t = findTexProp(property);
  return t ? t->offset : Vec2{0, 0};
}
void Material::setTextureScale(const std::string& property, Vec2 scale) {
  texProp(property).scale = scale;
}
Vec2 Material::textureScale(const std::string& property) const {
  const TexProp* t = findTexProp(property);
  return t ? t->scale : Vec2{1, 1};
}
void Material::setTexture(const std::string& property, std::shared_ptr<Texture> texture) {
  // Kept in both places, but texture() reads the member, so a direct assignment to mainTexture
  // also counts. The copy must come before the move below.
  if (property == "_MainTex") mainTexture = texture;
  texProp(property).texture = std::move(texture);
}
std::shared_ptr<Texture> Material::texture(const std::string& property) const {
  if (property == "_MainTex") return mainTexture;
  const TexProp* t = findTexProp(property);
  return t ? t->texture : nullptr;
}

void Material::setColor(const std::string& property, Color c) {
  // Any other name, not just "_Color", sets the base colour.
  if (property == "_EmissionColor")
    emission = c;
  else
    color = c;
}
Color Material::getColor(const std::string& property) const {
  return property == "_EmissionColor" ? emission : color;
}

std::shared_ptr<Material> Material::clone() const {
  auto m = std::make_shared<Material>();
  // The copy has its own floats, colours and texture slots but shares the Texture objects.
  m->name = name + " (Instance)";
  m->shader = shader;
  m->color = color;
  m->mainTexture = mainTexture;
  m->emission = emission;
  m->floats_ = floats_;
  m->textures_ = textures_;
  return m;
}

std::shared_ptr<Material> Material::defaultMaterial() {
  // Built on the first call and shared by all callers, so an edit shows wherever it is used;
  // clone() gives a private copy.
  static std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>();
    d->name = "Default";
    d->color = {0.8f, 0.8f, 0.8f, 1};
    return d;
  }();
  return m;
}

bool Material::transparent() const {
  // True only when the name starts with the prefix.
  return shader.rfind("Transparent/", 0) == 0;
}

namespace {
std::shared_ptr<Material> loadMaterialAsset(const std::string& path, std::string& error) {
  return Material::load(path, error);
}
}  // namespace
ENGINE_REGISTER_ASSET(Material, loadMaterialAsset)

}  // namespace engine
