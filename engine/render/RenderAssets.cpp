// JSON render assets: material files and primitive-part model files.
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

using nlohmann::json;

// Takes a hex string, with or without the '#', or an array of three or four numbers. `out` is
// written only on success, and `error` starts with `what`, the key being read.
bool parseColor(const json& j, Color& out, std::string& error, const char* what) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    if (s.size() != 6 && s.size() != 8) {
      error = std::string(what) + ": expected \"#rrggbb\" or \"#rrggbbaa\"";
      return false;
    }
    unsigned v = 0;
    try {
      v = unsigned(std::stoul(s, nullptr, 16));
    } catch (...) {
      error = std::string(what) + ": not a hex colour";
      return false;
    }
    // Six digits carry no alpha, so they move up a byte and an opaque one fills the gap: ff8000
    // becomes ff8000ff, which unpacks to about (1, 0.502, 0, 1).
    if (s.size() == 6) v = (v << 8) | 0xff;
    out = {float((v >> 24) & 0xff) / 255.0f, float((v >> 16) & 0xff) / 255.0f,
           float((v >> 8) & 0xff) / 255.0f, float(v & 0xff) / 255.0f};
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (auto& e : j)
      if (!e.is_number()) {
        error = std::string(what) + ": expected numbers";
        return false;
      }
    // Array components are stored unclamped, so values above 1 pass through, which the hex form
    // cannot express.
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
           j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
  }
  error = std::string(what) + ": expected [r, g, b(, a)] or \"#rrggbb\"";
  return false;
}

// The array must hold exactly `n` numbers, and `out` must have room for them. Elements are written
// as they are checked, so a failure part way leaves the earlier ones overwritten.
bool parseVec(const json& j, int n, float* out, std::string& error, const char* what) {
  if (!j.is_array() || int(j.size()) != n) {
    error = std::string(what) + ": expected " + std::to_string(n) + " numbers";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!j[size_t(i)].is_number()) {
      error = std::string(what) + ": expected numbers";
      return false;
    }
    out[i] = j[size_t(i)].get<float>();
  }
  return true;
}

}  // namespace

// Starts from a default material and overrides only the keys present; keys not looked up here are
// ignored. The first bad value drops the whole material, with `error` naming its key.
std::shared_ptr<Material> Material::parse(const std::string& text, std::string& error) {
  // The last two arguments turn exceptions off, so bad syntax yields a discarded value to test
  // for, and let the file contain comments.
  json j = json::parse(text, nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  if (j.contains("name")) m->name = j["name"].get<std::string>();
  if (j.contains("shader")) {
    if (!j["shader"].is_string()) {
      error = "shader: expected a name";
      return nullptr;
    }
    m->shader = j["shader"].get<std::string>();
    if (!shaderExists(m->shader)) {
      error = "shader: unknown shader \"" + m->shader + "\"";
      return nullptr;
    }
  }
  if (j.contains("color") && !parseColor(j["color"], m->color, error, "color")) return nullptr;
  if (j.contains("emission") && !parseColor(j["emission"], m->emission, error, "emission"))
    return nullptr;
  if (j.contains("texture")) {
    if (!j["texture"].is_string()) {
      error = "texture: expected a path";
      return nullptr;
    }
    // A rejected path skips the load, so the one null test below catches both failures, with the
    // reason in `e`.
    std::string e;
    if (checkContentPath(j["texture"].get<std::string>(), e))
      m->mainTexture = Texture::load(j["texture"].get<std::string>(), e);
    if (!m->mainTexture) {
      error = "texture: " + e;
      return nullptr;
    }
  }
  float v2[2];
  if (j.contains("textureScale")) {
    if (!parseVec(j["textureScale"], 2, v2, error, "textureScale")) return nullptr;
    m->setTextureScale("_MainTex", {v2[0], v2[1]});
  }
  if (j.contains("textureOffset")) {
    if (!parseVec(j["textureOffset"], 2, v2, error, "textureOffset")) return nullptr;
    m->setTextureOffset("_MainTex", {v2[0], v2[1]});
  }
  if (j.contains("glossiness")) {
    if (!j["glossiness"].is_number()) {
      error = "glossiness: expected a number";
      return nullptr;
    }
    m->setFloat("_Glossiness", j["glossiness"].get<float>());
  }
  if (j.contains("worldUV")) {
    if (!j["worldUV"].is_number()) {
      error = "worldUV: expected a number";
      return nullptr;
    }
    m->setFloat("_WorldUV", j["worldUV"].get<float>());
  }
  if (j.contains("floats")) {
    if (!j["floats"].is_object()) {
      error = "floats: expected {\"_Name\": number}";
      return nullptr;
    }
    // These are set after glossiness and worldUV, so a "_Glossiness" or "_WorldUV" given here
    // comes last.
    for (auto& [k, v] : j["floats"].items()) {
      if (!v.is_number()) {
        error = "floats." + k + ": expected a number";
        return nullptr;
      }
      m->setFloat(k, v.get<float>());
    }
  }
  return m;
}

// Reads the file and leaves the content to parse(), whose message gains the path so that the log
// tells which file is at fault.
std::shared_ptr<Material> Material::load(const std::string& path, std::string& error) {
  std::string text;
  if (!readWholeFile(contentPath(path), text)) {
    error = "cannot open material \"" + path + "\"";
    return nullptr;
  }
  auto m = parse(text, error);
  if (!m) {
    error = "material \"" + path + "\": " + error;
    return nullptr;
  }
  if (m->name.empty()) m->name = path;
  return m;
}

// Bakes all parts into one mesh, so a model of many primitives is a single mesh to its users. One
// bad part fails the whole file.
std::shared_ptr<Mesh> loadModelJson(const std::string& path, std::string& error) {
  std::string text;
  if (!readWholeFile(contentPath(path), text)) {
    error = "cannot open model \"" + path + "\"";
    return nullptr;
  }
  json j = json::parse(text, nullptr, false, true);
  if (j.is_discarded() || !j.is_object() || !j.contains("parts") || !j["parts"].is_array()) {
    error = "model \"" + path + "\": expected {\"parts\": [...]}";
    return nullptr;
  }
  auto out = std::make_shared<Mesh>();
  out->name = path;
  size_t index = 0;
  for (auto& part : j["parts"]) {
    // Parts are counted from 0 in messages, in file order.
    std::string where = "model \"" + path + "\" part " + std::to_string(index++) + ": ";
    if (!part.is_object() || !part.contains("mesh") || !part["mesh"].is_string()) {
      error = where + "expected {\"mesh\": \"box\", ...}";
      return nullptr;
    }
    auto prim = Mesh::primitive(part["mesh"].get<std::string>());
    if (!prim) {
      error = where + "unknown primitive \"" + part["mesh"].get<std::string>() + "\"";
      return nullptr;
    }
    // A part that gives only "mesh" keeps these defaults: at the origin, unrotated, at its
    // built-in size and untinted.
    float p[3] = {0, 0, 0}, r[3] = {0, 0, 0}, s[3] = {1, 1, 1};
    Color c = Color::white();
    std::string e;
    // Evaluation stops at the first key that is present and malformed, so `e` describes that one.
    if ((part.contains("position") && !parseVec(part["position"], 3, p, e, "position")) ||
        (part.contains("rotation") && !parseVec(part["rotation"], 3, r, e, "rotation")) ||
        (part.contains("scale") && !parseVec(part["scale"], 3, s, e, "scale")) ||
        (part.contains("color") && !parseColor(part["color"], c, e, "color"))) {
      error = where + e;
      return nullptr;
    }
    out->append(
        *prim, Mat4::trs({p[0], p[1], p[2]}, Quat::euler(r[0], r[1], r[2]), {s[0], s[1], s[2]}), c);
  }
  // An empty "parts" list passes the checks above and is turned away here.
  if (out->vertices.empty()) {
    error = "model \"" + path + "\": no parts";
    return nullptr;
  }
  return out;
}

}  // namespace engine
