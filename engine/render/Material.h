#pragma once
// Surface description used by mesh renderers and UI images.
//
// Shaders by name: "Standard" (lit, specular, shadows), "Mobile/Diffuse"
// (lit, no specular, cheap), "Unlit/Color", "Unlit/Texture",
// "Transparent/Diffuse" (alpha blended), "Transparent/Unlit" (alpha blended,
// colour as it stands: glows, light pools), "Transparent/Water" (waves that
// reflect the sky; at the lowest levels only per vertex). Texture properties "_MainTex" and
// "_BumpMap" carry an offset and a scale; named floats ("_Intensity",
// "_Glossiness", ...) are free-form. "_Intensity" scales the emission, so
// lamp materials glow brighter as it grows.
//
// Material files (content/materials/*.json):
//   {"shader": "Standard", "color": [r, g, b, a] or "#rrggbb", "texture": "builtin/asphalt",
//    "emission": [r, g, b], "glossiness": 0.4, "textureScale": [4, 4], "textureOffset": [0, 0],
//    "worldUV": 0.25, "floats": {"_Intensity": 0.1}}
// "worldUV" > 0 maps the texture in world space (that many repeats per metre),
// so stretched boxes keep their texture scale.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

class Material {
 public:
  std::string name;
  std::string shader = "Standard";
  Color color = Color::white();
  std::shared_ptr<Texture> mainTexture;
  Color emission = Color::black();

  // Known shader names.
  static bool shaderExists(const std::string& name);
  void setShader(const std::string& name) { shader = name; }

  void setFloat(const std::string& property, float value);
  float getFloat(const std::string& property, float fallback = 0.0f) const;
  bool hasFloat(const std::string& property) const;

  // "_MainTex" or "_BumpMap" (any name is kept).
  void setTextureOffset(const std::string& property, Vec2 offset);
  Vec2 textureOffset(const std::string& property) const;
  void setTextureScale(const std::string& property, Vec2 scale);
  Vec2 textureScale(const std::string& property) const;
  void setTexture(const std::string& property, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> texture(const std::string& property) const;
  Vec2 mainTextureOffset() const { return textureOffset("_MainTex"); }
  void setMainTextureOffset(Vec2 o) { setTextureOffset("_MainTex", o); }

  // "_Color" and "_EmissionColor" by name.
  void setColor(const std::string& property, Color c);
  Color getColor(const std::string& property) const;

  std::shared_ptr<Material> clone() const;

  static std::shared_ptr<Material> load(const std::string& path, std::string& error);
  static std::shared_ptr<Material> parse(const std::string& json, std::string& error);
  // One shared default material per process (white, Standard).
  static std::shared_ptr<Material> defaultMaterial();

  bool transparent() const;

 private:
  struct TexProp {
    std::string name;
    std::shared_ptr<Texture> texture;
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
  };
  TexProp& texProp(const std::string& name);
  const TexProp* findTexProp(const std::string& name) const;
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<TexProp> textures_;
};

}  // namespace engine
