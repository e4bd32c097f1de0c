// Templates: the parsed files, placing one inside a scene or another
// template (with overrides), and spawning copies into the running scene.
#include <unordered_map>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/Builder.h"
#include "engine/data/Spawn.h"

namespace engine::loader {

namespace {

std::unordered_map<std::string, std::shared_ptr<TemplateData>>& templateCache() {
  static std::unordered_map<std::string, std::shared_ptr<TemplateData>> cache;
  return cache;
}

}  // namespace

// Returns the cached template, or reads, parses and checks the file. Only a template that passes
// the checks is stored, so a failed path is tried again at the next call.
std::shared_ptr<TemplateData> templateFor(const std::string& path, std::string& error) {
  if (!checkContentPath(path, error)) return nullptr;
  std::string full = contentPath(path);
  auto& cache = templateCache();
  if (auto it = cache.find(full); it != cache.end()) return it->second;
  std::string text, why;
  if (!readWholeFile(full, text, &why)) {
    error = path + ": " + why;
    return nullptr;
  }
  auto data = std::make_shared<TemplateData>();
  data->path = path;
  if (!parseJson(text, path, data->root, error)) return nullptr;
  if (!data->root.is_object()) {
    error = path + ": a template file holds one object";
    return nullptr;
  }
  cache[full] = data;
  return data;
}

// Builds the template's root first, then lays the placement over it: its own properties, extra
// components and children, and last the overrides, which look up objects that must already exist.
bool Builder::placeTemplate(const json& j, const json& path, const std::string& id,
                            const std::string& fullId, Transform* parent, const std::string& scope,
                            int depth, SceneObject*& out) {
  if (!path.is_string()) return fail(fullId, "field 'template': expected a content path");
  if (id.empty()) return fail("?", "a placed template needs an \"id\"");
  std::string terr;
  auto data = templateFor(path.get<std::string>(), terr);
  if (!data) return fail(fullId, "field 'template': " + terr);
  // Queued fields point into parsed JSON, so this share keeps it alive until they are filled, even
  // if the cache is cleared meanwhile.
  templates_.push_back(data);
  // Ids inside the template get the placement's id in front: "body" in "taxi1" becomes
  // "taxi1/body".
  std::string inner = fullId + "/";
  SceneObject* root = nullptr;
  sources_.push_back(data->path);
  ++nesting_;
  bool built = buildObject(data->root, parent, inner, depth + 1, root);
  // Restored before the result is checked, so the keys handled below count as the placing file's
  // again.
  --nesting_;
  sources_.pop_back();
  if (!built) return false;
  // The placement's id names the template's root, so "@taxi1" reaches it from the placing file.
  ids_[fullId] = root;
  if (!applyProperties(*root, j, fullId)) return false;
  if (auto c = j.find("components"); c != j.end() && !addComponents(*root, *c, fullId, scope))
    return false;
  if (!buildChildren(j, root->transform(), fullId, scope, depth)) return false;
  if (auto ov = j.find("overrides");
      ov != j.end() && !applyOverrides(*ov, *root, inner, fullId, scope))
    return false;
  out = root;
  return true;
}

bool Builder::applyOverrides(const json& overrides, SceneObject& root, const std::string& inner,
                             const std::string& fullId, const std::string& scope) {
  if (!overrides.is_object()) return fail(fullId, "field 'overrides': expected an object");
  for (auto& [localId, changes] : overrides.items()) {
    // An empty id means the root; others are looked up among the ids under `inner`.
    SceneObject* target = localId.empty() ? &root : resolve(inner, localId);
    if (!target) return fail(fullId, "overrides: the template has no object '" + localId + "'");
    if (!changes.is_object())
      return fail(fullId, "overrides of '" + localId + "': expected an object");
    // The keys are all checked before one is applied. Ids and children can't be changed from here.
    for (auto& [key, value] : changes.items())
      if (key == "id" || key == "children" || !isObjectMember(key))
        return fail(fullId, "overrides of '" + localId + "': unknown member '" + key + "'");
    if (!applyProperties(*target, changes, inner + localId)) return false;
    if (auto comps = changes.find("components"); comps != changes.end()) {
      if (!comps->is_object())
        return fail(inner + localId, "overrides: 'components' maps type names to fields");
      for (auto& [typeName, fields] : comps->items()) {
        // The name may be that of a base type: the first component that is or derives from it is
        // taken. An unknown type name ends in the same error as a missing component.
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        Component* found = nullptr;
        for (auto& c : target->components())
          if (type && c->typeInfo() && c->typeInfo()->isA(*type)) {
            found = c.get();
            break;
          }
        if (!found) return fail(inner + localId, "overrides: no component '" + typeName + "'");
        // Queued for fillAll() with the component's real type, so its own fields are found too,
        // and with the placement's scope rather than `inner`.
        pending_.push_back({found, found->typeInfo(), &fields, inner + localId, scope, source()});
      }
    }
  }
  return true;
}

}  // namespace engine::loader

namespace engine {

// A TemplateRef made earlier shares ownership of its data and goes on using the old content.
void clearTemplateCache() {
  loader::templateCache().clear();
}

TemplateRef loadTemplate(const std::string& path, std::string& error) {
  auto data = loader::templateFor(path, error);
  if (!data) return {};
  return TemplateRef{path, data};
}

SceneObject* spawn(const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent) {
  SceneObject* root = nullptr;
  if (templ.empty() || !templ.data) {
    Log::error("Spawn: the template is empty");
    return nullptr;
  }
  Scene& scene = Runtime::current().scene();
  // Each spawn gets its own id prefix, "spawn1/", "spawn2/" and so on, so copies of one template
  // don't share ids.
  static uint64_t serial = 0;
  std::string scope = "spawn" + std::to_string(++serial) + "/";
  loader::Builder b(scene, templ.path);
  bool ok = false;
  try {
    ok = b.buildObject(templ.data->root, parent, scope, 0, root) && b.fillAll();
  } catch (const std::exception& e) {
    b.error = templ.path + ": " + e.what();
  }
  if (!ok) {
    Log::error(b.error);
    b.discard();
    return nullptr;
  }
  // Posed before going live, so the creation hooks see the final position and rotation.
  root->transform().setPosition(position);
  root->transform().setRotation(rotation);
  scene.goLive(*root);
  return root;
}

SceneObject* spawn(const TemplateRef& templ) {
  // The full overload logs the error; going on here would read through a null `data`.
  if (templ.empty() || !templ.data) return spawn(templ, {}, {});
  // Keep the template's own pose.
  Vec3 p;
  Quat r;
  const loader::json& root = templ.data->root;
  if (auto it = root.find("position"); it != root.end()) loader::readVec3(*it, p);
  Vec3 e;
  if (auto it = root.find("rotation"); it != root.end() && loader::readVec3(*it, e))
    r = Quat::euler(e);
  return spawn(templ, p, r);
}

SceneObject* spawnTemplate(const std::string& path, Vec3 position, Quat rotation,
                           Transform* parent) {
  std::string error;
  TemplateRef ref = loadTemplate(path, error);
  if (ref.empty()) {
    Log::error(error);
    return nullptr;
  }
  return spawn(ref, position, rotation, parent);
}

}  // namespace engine
