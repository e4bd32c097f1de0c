#pragma once
// The scene loader's builder: objects from JSON in two passes, every object
// and component first (BuildObjects.cpp, placed templates in Templates.cpp),
// then every field (FieldBinding.cpp), so references can point anywhere in
// the file. Used only inside engine/data.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/data/JsonRead.h"

namespace engine {

struct TemplateData {
  std::string path;
  nlohmann::json root;
};

}  // namespace engine

namespace engine::loader {

// The parsed template at a content path, read once and cached.
std::shared_ptr<TemplateData> templateFor(const std::string& path, std::string& error);
// The members an object may have ("id", "name", ..., "children").
bool isObjectMember(const std::string& key);

class Builder {
 public:
  Builder(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}

  std::string error;

  bool buildObject(const json& j, Transform* parent, const std::string& scope, int depth,
                   SceneObject*& out);
  bool fillAll();
  // Removes everything built so far (a failed load leaves nothing behind).
  void discard();
  std::vector<SceneObject*> roots() const { return roots_; }

 private:
  struct Pending {
    Component* component;
    const TypeInfo* type;
    const json* fields;
    std::string objectId;
    std::string scope;
    std::string source;  // the template file the fields come from, if any
  };

  // The error names the file, the object, the template file it comes from
  // (when inside one) and what is wrong.
  bool failIn(const std::string& source, const std::string& objectId, const std::string& what) {
    if (error.empty())
      error = file_ + ": object '" + objectId + "'" +
              (source.empty() ? "" : " (in " + source + ")") + ": " + what;
    return false;
  }
  bool fail(const std::string& objectId, const std::string& what) {
    return failIn(source(), objectId, what);
  }
  std::string source() const { return sources_.empty() ? std::string() : sources_.back(); }

  // Objects (BuildObjects.cpp).
  bool checkMembers(const json& j, const std::string& id, bool placed);
  bool buildChildren(const json& j, Transform& parent, const std::string& id,
                     const std::string& scope, int depth);
  bool applyProperties(SceneObject& o, const json& j, const std::string& id);
  bool addComponents(SceneObject& o, const json& list, const std::string& id,
                     const std::string& scope);
  SceneObject* resolve(const std::string& scope, const std::string& id) const;

  // Placed templates (Templates.cpp).
  bool placeTemplate(const json& j, const json& path, const std::string& id,
                     const std::string& fullId, Transform* parent, const std::string& scope,
                     int depth, SceneObject*& out);
  bool applyOverrides(const json& overrides, SceneObject& root, const std::string& inner,
                      const std::string& fullId, const std::string& scope);

  // Fields (FieldBinding.cpp).
  bool assign(const FieldType* t, void* addr, const json& v, const std::string& scope,
              std::string& err);
  bool assignEnum(const FieldType* t, void* addr, const json& v, std::string& err);
  bool assignRef(const FieldType* t, void* addr, const json& v, const std::string& scope,
                 std::string& err);
  bool assignTemplate(void* addr, const json& v, std::string& err);
  bool assignList(const FieldType* t, void* addr, const json& v, const std::string& scope,
                  std::string& err);
  bool assignRecord(const TypeInfo& type, void* addr, const json& v, const std::string& scope,
                    std::string& err);
  bool assignActions(void* addr, const json& v, const std::string& scope, std::string& err);

  Scene& scene_;
  std::string file_;
  std::unordered_map<std::string, SceneObject*> ids_;
  std::vector<Pending> pending_;
  std::vector<Ref<SceneObject>> built_;
  std::vector<SceneObject*> roots_;
  std::vector<std::shared_ptr<TemplateData>> templates_;  // keeps documents alive
  std::vector<std::string> sources_;                      // templates being built, innermost last
  int nesting_ = 0;
  size_t created_ = 0;
};

}  // namespace engine::loader
