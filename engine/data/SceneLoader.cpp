/*
 * Turns scene JSON into scene objects and gives the runtime the means to do so. Text passes from
 * readFile to parseJson to buildFromJson, where a Builder creates the objects and then fills their
 * fields; a failure along the way ends in false and a message. The build functions leave the new
 * objects waiting, while the load functions also make them live. The build list is read separately
 * and handed to the scene manager along with a loader.
 */
#include "engine/data/SceneLoader.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/Builder.h"

namespace engine {

using json = nlohmann::json;
using loader::parseJson;
using loader::readFile;

namespace {

bool buildFromJson(Scene& scene, const json& doc, const std::string& label, std::string& error,
                   std::vector<SceneObject*>* roots) {
  if (!doc.is_object()) {
    error = label + ": expected an object with \"objects\"";
    return false;
  }
  loader::Builder b(scene, label);
  // A name the scene already has wins over the one in the file.
  if (auto n = doc.find("name"); n != doc.end() && n->is_string() && scene.name().empty())
    scene.setName(n->get<std::string>());
  auto objects = doc.find("objects");
  if (objects == doc.end() || !objects->is_array()) {
    error = label + ": expected an \"objects\" list";
    return false;
  }
  bool ok = true;
  // Two passes: the whole list is built before fillAll() sets fields, so a field can refer to an
  // object further down. JSON conversions may throw, and the catch turns that into an ordinary
  // failure so the cleanup below still runs.
  try {
    for (const json& o : *objects) {
      SceneObject* built = nullptr;
      if (!b.buildObject(o, nullptr, "", 0, built)) {
        ok = false;
        break;
      }
    }
    ok = ok && b.fillAll();
  } catch (const std::exception& e) {
    if (b.error.empty()) b.error = label + ": " + e.what();
    ok = false;
  }
  if (!ok) {
    error = b.error;
    b.discard();
    return false;
  }
  if (roots) *roots = b.roots();
  return true;
}

}  // namespace

bool buildSceneFromString(Scene& scene, std::string_view text, const std::string& label,
                          std::string& error) {
  json doc;
  if (!parseJson(text, label, doc, error)) return false;
  return buildFromJson(scene, doc, label, error, nullptr);
}

bool buildSceneFromFile(Scene& scene, const std::string& path, std::string& error) {
  std::string text;
  if (!readFile(path, text, error)) return false;
  return buildSceneFromString(scene, text, path, error);
}

bool loadSceneFromString(Scene& scene, std::string_view json, const std::string& label,
                         std::string& error) {
  if (!buildSceneFromString(scene, json, label, error)) return false;
  scene.goLivePending();
  return true;
}

bool loadSceneFromFile(Scene& scene, const std::string& path, std::string& error) {
  if (!buildSceneFromFile(scene, path, error)) return false;
  scene.goLivePending();
  return true;
}

bool loadBuildList(const std::string& buildFile, std::vector<BuildEntry>& out, std::string& error) {
  std::string text;
  if (!readFile(buildFile, text, error)) return false;
  json doc;
  if (!parseJson(text, buildFile, doc, error)) return false;
  auto scenes = doc.is_object() ? doc.find("scenes") : doc.end();
  if (!doc.is_object() || scenes == doc.end() || !scenes->is_array()) {
    error = buildFile + ": expected {\"scenes\": [{\"name\": ..., \"path\": ...}]}";
    return false;
  }
  // Cleared only once the list itself is valid. A bad entry later leaves the earlier ones in
  // `out`, so use it only when this returns true.
  out.clear();
  for (const json& s : *scenes) {
    // contains() comes first because operator[] on a const json must not be given a missing key.
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("path") ||
        !s["path"].is_string()) {
      error = buildFile + ": each scene needs a \"name\" and a \"path\"";
      return false;
    }
    out.push_back({s["name"].get<std::string>(), s["path"].get<std::string>()});
  }
  return true;
}

bool installContent(Runtime& runtime, std::string& error) {
  std::vector<BuildEntry> entries;
  if (!loadBuildList(contentPath("build.json"), entries, error)) return false;
  runtime.scenes().setBuildList(std::move(entries));
  runtime.scenes().setContentDir(contentRoot());
  // Builds without going live. The bool result has no room for the message, so it is logged here.
  runtime.scenes().setLoader([](Scene& scene, const std::string& path) {
    std::string err;
    if (!buildSceneFromFile(scene, contentPath(path), err)) {
      Log::error(err);
      return false;
    }
    return true;
  });
  return true;
}

}  // namespace engine
