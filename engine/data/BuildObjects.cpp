// The builder's first pass: objects, their properties, components and
// children, and the ids references are resolved against.
#include <algorithm>
#include <iterator>

#include "engine/core/Content.h"
#include "engine/data/Builder.h"

namespace engine::loader {

// "template" and "overrides" are left out on purpose: checkMembers() accepts those two only on an
// object that places a template.
bool isObjectMember(const std::string& key) {
  static const char* const kMembers[] = {"id",       "name",     "tag",   "layer",      "active",
                                         "position", "rotation", "scale", "components", "children"};
  return std::find(std::begin(kMembers), std::end(kMembers), key) != std::end(kMembers);
}

// Each member is optional, and an absent one leaves the object's current value alone. The first
// bad member ends the call, with those before it already applied.
bool Builder::applyProperties(SceneObject& o, const json& j, const std::string& id) {
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string()) return fail(id, "field 'name': expected a string, got " + kindOf(*it));
    o.setName(it->get<std::string>());
  }
  if (auto it = j.find("tag"); it != j.end()) {
    if (!it->is_string()) return fail(id, "field 'tag': expected a string, got " + kindOf(*it));
    o.setTag(it->get<std::string>());
  }
  if (auto it = j.find("layer"); it != j.end()) {
    // The type test must come first, because get<int64_t>() throws on a string or list. A float
    // such as 2.0 is refused too.
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 31)
      return fail(id, "field 'layer': expected an integer 0 to 31");
    o.setLayer(it->get<int>());
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (!it->is_boolean())
      return fail(id, "field 'active': expected true or false, got " + kindOf(*it));
    o.setActive(it->get<bool>());
  }
  Vec3 v;
  if (auto it = j.find("position"); it != j.end()) {
    if (!readVec3(*it, v)) return fail(id, "field 'position': expected [x, y, z]");
    o.transform().setLocalPosition(v);
  }
  if (auto it = j.find("rotation"); it != j.end()) {
    float q[4];
    // In list form the length decides: three numbers are Euler degrees, four are a quaternion in
    // x, y, z, w order, which setLocalRotation() normalizes.
    if (readVec3(*it, v))
      o.transform().setLocalEulerAngles(v);
    else if (readNumbers(*it, q, 4))
      o.transform().setLocalRotation(Quat{q[0], q[1], q[2], q[3]});
    else
      return fail(id, "field 'rotation': expected Euler degrees [x, y, z]");
  }
  if (auto it = j.find("scale"); it != j.end()) {
    if (!readVec3(*it, v)) return fail(id, "field 'scale': expected [x, y, z]");
    o.transform().setLocalScale(v);
  }
  return true;
}

// Creates the components right away but only queues their fields, since a field may refer to an
// object that isn't built yet. fillAll() works through the queue afterwards.
bool Builder::addComponents(SceneObject& o, const json& list, const std::string& id,
                            const std::string& scope) {
  if (!list.is_array()) return fail(id, "field 'components': expected a list");
  for (const json& c : list) {
    if (!c.is_object()) return fail(id, "field 'components': each entry must be an object");
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) return fail(id, "a component without a \"type\"");
    std::string typeName = t->get<std::string>();
    const TypeInfo* type = TypeRegistry::instance().find(typeName);
    if (!type || !type->isComponent) return fail(id, "unknown component type '" + typeName + "'");
    if (!type->addTo) return fail(id, "component type '" + typeName + "' cannot be created");
    Component& comp = type->addTo(o);
    if (auto e = c.find("enabled"); e != c.end()) {
      if (!e->is_boolean())
        return fail(id, "component '" + typeName + "', field 'enabled': expected true or false");
      // For a component that isn't a Behaviour, "enabled" is still checked for its type but has no
      // effect.
      if (auto* b = dynamic_cast<Behaviour*>(&comp)) b->setEnabled(e->get<bool>());
    }
    // `&c` points into the parsed document, which therefore has to stay alive and unchanged until
    // fillAll() is done. The source is copied now because the stack of templates being built will
    // have moved on by then.
    pending_.push_back({&comp, type, &c, id, scope, source()});
  }
  return true;
}

// Builds one object and, through buildChildren(), everything below it. `out` is set at the very
// end, so it means something only when the result is true. After a failure the objects made so far
// stay listed in built_ for discard().
bool Builder::buildObject(const json& j, Transform* parent, const std::string& scope, int depth,
                          SceneObject*& out) {
  if (!j.is_object()) return fail(scope + "?", "expected an object, got " + kindOf(j));
  auto idField = j.find("id");
  if (idField != j.end() && !idField->is_string())
    return fail(scope + "?", "field 'id': expected a string, got " + kindOf(*idField));
  std::string id = idField != j.end() ? idField->get<std::string>() : "";
  // The two limits count different things: buildChildren() hands `depth` on unchanged, so plain
  // children don't use it up, while nesting_ rises with each level of children.
  if (depth > 32) return fail(id, "templates nest too deeply (a template placing itself?)");
  if (nesting_ > loadLimits().maxNesting)
    return fail(scope + id, "objects nest more than " + std::to_string(loadLimits().maxNesting) +
                                " deep (children and placed templates)");
  // A scope ends in '/', so scope "house/" and id "door" give "house/door", the key used in ids_
  // and in error messages.
  std::string fullId = scope + id;
  if (!checkMembers(j, fullId, j.contains("template"))) return false;

  if (auto t = j.find("template"); t != j.end())
    return placeTemplate(j, *t, id, fullId, parent, scope, depth, out);

  // The name falls back to the id and then to "Object". A name that isn't a string also falls back
  // here, and applyProperties() then reports it.
  std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                     : id.empty()                                ? "Object"
                                                                 : id;
  // Counted before the object is made, so with a limit of 1000 the 1001st is refused without being
  // created.
  if (++created_ > loadLimits().maxObjects)
    return fail(fullId, "one load creates more than " + std::to_string(loadLimits().maxObjects) +
                            " objects (templates placing each other?)");
  SceneObject& o = scene_.createUnborn(name);
  // Recorded straight after creation, so that discard() finds the object whichever later step
  // fails.
  built_.emplace_back(&o);
  // The pose in the file is local to the parent, hence `false`: keeping the world pose would
  // rewrite the local values.
  if (parent)
    o.transform().setParent(parent, false);
  else
    roots_.push_back(&o);
  if (!id.empty()) {
    // Uniqueness is per full id, so the same id may appear again under another scope.
    if (ids_.count(fullId)) return fail(fullId, "the id is used twice in this file");
    ids_[fullId] = &o;
  }
  if (!applyProperties(o, j, fullId)) return false;
  if (auto c = j.find("components"); c != j.end() && !addComponents(o, *c, fullId, scope))
    return false;
  if (!buildChildren(j, o.transform(), fullId, scope, depth)) return false;
  out = &o;
  return true;
}

bool Builder::buildChildren(const json& j, Transform& parent, const std::string& id,
                            const std::string& scope, int depth) {
  auto ch = j.find("children");
  if (ch == j.end()) return true;
  if (!ch->is_array()) return fail(id, "field 'children': expected a list");
  // Siblings share one level: nesting_ goes up once for the whole list and comes back down after
  // it.
  ++nesting_;
  for (const json& child : *ch) {
    SceneObject* built = nullptr;
    if (!buildObject(child, &parent, scope, depth, built)) return false;
  }
  --nesting_;
  return true;
}

// A member the loader does not know is a misspelling ("postion"), not
// something to skip quietly.
bool Builder::checkMembers(const json& j, const std::string& id, bool placed) {
  for (auto& [key, value] : j.items()) {
    bool known = isObjectMember(key) || (placed && (key == "template" || key == "overrides"));
    if (!known) return fail(id, "unknown member '" + key + "'");
  }
  return true;
}

// With scope "a/b/" and id "door" this tries "a/b/door", "a/door" and then "door". The nearest
// match wins, and null means that no enclosing scope has the id.
SceneObject* Builder::resolve(const std::string& scope, const std::string& id) const {
  // Innermost scope first, then each enclosing one.
  std::string s = scope;
  while (true) {
    if (auto it = ids_.find(s + id); it != ids_.end()) return it->second;
    if (s.empty()) return nullptr;
    // Drops the closing slash first. Otherwise rfind() would find that same slash again and the
    // scope would never get shorter.
    s.pop_back();
    size_t slash = s.rfind('/');
    s = slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
  }
}

void Builder::discard() {
  // The objects still alive are gathered before anything is destroyed. Only those whose parent
  // isn't among them, the tops of what was built, are then destroyed directly, latest first. The
  // list is compared by address alone, so entries for objects already gone do no harm there.
  std::vector<SceneObject*> mine;
  for (auto& r : built_)
    if (SceneObject* o = r.get()) mine.push_back(o);
  auto isMine = [&](Transform* t) {
    return t && std::find(mine.begin(), mine.end(), &t->object()) != mine.end();
  };
  for (auto it = built_.rbegin(); it != built_.rend(); ++it)
    if (SceneObject* o = it->get(); o && !isMine(o->transform().parent()))
      scene_.destroyImmediate(*o);
  built_.clear();
}

}  // namespace engine::loader
