#include "engine/data/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/data/Spawn.h"

namespace engine {

using json = nlohmann::json;

struct TemplateData {
  std::string path;
  json root;
};

namespace {

bool readFile(const std::string& path, std::string& out, std::string& error) {
  std::string why;
  if (readWholeFile(path, out, &why)) return true;
  error = path + ": " + why;
  return false;
}

// Line and column (from 1) of a byte offset into `text`.
std::string whereInText(std::string_view text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool parseJson(std::string_view text, const std::string& label, json& out, std::string& error) {
  try {
    out = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                      /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    // The error's byte is one past where reading stopped.
    error = label + ": not valid JSON at " + whereInText(text, e.byte > 0 ? e.byte - 1 : 0);
    return false;
  }
  return true;
}

std::string kindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "something else";
  }
}

bool isObjectMember(const std::string& key) {
  static const char* const kMembers[] = {"id",       "name",     "tag",   "layer",      "active",
                                         "position", "rotation", "scale", "components", "children"};
  return std::find(std::begin(kMembers), std::end(kMembers), key) != std::end(kMembers);
}

std::unordered_map<std::string, std::shared_ptr<TemplateData>>& templateCache() {
  static std::unordered_map<std::string, std::shared_ptr<TemplateData>> cache;
  return cache;
}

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

// Builds objects from JSON in two passes: every object and component first,
// then every field, so references can point anywhere in the file.
class Builder {
 public:
  Builder(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}

  std::string error;

  bool buildObject(const json& j, Transform* parent, const std::string& scope, int depth,
                   SceneObject*& out);
  bool fillAll();
  // Removes everything built so far (a failed load leaves nothing behind).
  void discard() {
    std::vector<SceneObject*> mine;
    for (auto& r : built_)
      if (SceneObject* o = r.get()) mine.push_back(o);
    auto isMine = [&](Transform* t) {
      return t && std::find(mine.begin(), mine.end(), &t->object()) != mine.end();
    };
    for (auto it = built_.rbegin(); it != built_.rend(); ++it)
      if (SceneObject* o = it->get(); o && !isMine(o->transform().parent())) scene_.destroyImmediate(*o);
    built_.clear();
  }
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
      error = file_ + ": object '" + objectId + "'" + (source.empty() ? "" : " (in " + source + ")") +
              ": " + what;
    return false;
  }
  bool fail(const std::string& objectId, const std::string& what) {
    return failIn(source(), objectId, what);
  }
  std::string source() const { return sources_.empty() ? std::string() : sources_.back(); }
  bool checkMembers(const json& j, const std::string& id, bool placed);
  bool buildChildren(const json& j, Transform& parent, const std::string& id,
                     const std::string& scope, int depth);
  bool applyProperties(SceneObject& o, const json& j, const std::string& id);
  bool addComponents(SceneObject& o, const json& list, const std::string& id,
                     const std::string& scope);
  bool assign(const FieldType* t, void* addr, const json& v, const std::string& scope,
              std::string& err);
  bool assignRecord(const TypeInfo& type, void* addr, const json& v, const std::string& scope,
                    std::string& err);
  SceneObject* resolve(const std::string& scope, const std::string& id) const;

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

bool readNumbers(const json& v, float* out, size_t n) {
  if (v.is_array()) {
    if (v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!v[i].is_number()) return false;
      out[i] = v[i].get<float>();
    }
    return true;
  }
  if (v.is_object()) {
    static const char* names[] = {"x", "y", "z", "w"};
    for (size_t i = 0; i < n; ++i) {
      auto it = v.find(names[i]);
      if (it == v.end() || !it->is_number()) return false;
      out[i] = it->get<float>();
    }
    return true;
  }
  return false;
}

bool readVec3(const json& v, Vec3& out) {
  float f[3];
  if (!readNumbers(v, f, 3)) return false;
  out = {f[0], f[1], f[2]};
  return true;
}

bool readColor(const json& v, Color& out) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned value = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      char c = s[i];
      int d = (c >= '0' && c <= '9') ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) return false;
      value = value * 16 + static_cast<unsigned>(d);
    }
    if (s.size() == 7) value = (value << 8) | 0xff;
    out = {((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f,
           ((value >> 8) & 0xff) / 255.0f, (value & 0xff) / 255.0f};
    return true;
  }
  float f[4] = {1, 1, 1, 1};
  if (v.is_array() && v.size() == 3 && readNumbers(v, f, 3)) {
    out = {f[0], f[1], f[2], 1.0f};
    return true;
  }
  if (readNumbers(v, f, 4)) {
    out = {f[0], f[1], f[2], f[3]};
    return true;
  }
  return false;
}

bool readValue(const json& v, Value& out) {
  if (v.is_null()) return out = Value(), true;
  if (v.is_boolean()) return out = Value(v.get<bool>()), true;
  if (v.is_number_integer() || v.is_number_unsigned()) {
    auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
    return out = Value(static_cast<int32_t>(i)), true;
  }
  if (v.is_number_float()) return out = Value(v.get<float>()), true;
  if (v.is_string()) return out = Value(v.get<std::string>()), true;
  return false;
}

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
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 31)
      return fail(id, "field 'layer': expected an integer 0 to 31");
    o.setLayer(it->get<int>());
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (!it->is_boolean()) return fail(id, "field 'active': expected true or false, got " + kindOf(*it));
    o.setActive(it->get<bool>());
  }
  Vec3 v;
  if (auto it = j.find("position"); it != j.end()) {
    if (!readVec3(*it, v)) return fail(id, "field 'position': expected [x, y, z]");
    o.transform().setLocalPosition(v);
  }
  if (auto it = j.find("rotation"); it != j.end()) {
    float q[4];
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
      if (!e->is_boolean()) return fail(id, "component '" + typeName + "', field 'enabled': expected true or false");
      if (auto* b = dynamic_cast<Behaviour*>(&comp)) b->setEnabled(e->get<bool>());
    }
    pending_.push_back({&comp, type, &c, id, scope, source()});
  }
  return true;
}

bool Builder::buildObject(const json& j, Transform* parent, const std::string& scope, int depth,
                          SceneObject*& out) {
  if (!j.is_object()) return fail(scope + "?", "expected an object, got " + kindOf(j));
  auto idField = j.find("id");
  if (idField != j.end() && !idField->is_string())
    return fail(scope + "?", "field 'id': expected a string, got " + kindOf(*idField));
  std::string id = idField != j.end() ? idField->get<std::string>() : "";
  if (depth > 32) return fail(id, "templates nest too deeply (a template placing itself?)");
  if (nesting_ > loadLimits().maxNesting)
    return fail(scope + id, "objects nest more than " + std::to_string(loadLimits().maxNesting) +
                                " deep (children and placed templates)");
  std::string fullId = scope + id;
  if (!checkMembers(j, fullId, j.contains("template"))) return false;

  if (auto t = j.find("template"); t != j.end()) {
    if (!t->is_string()) return fail(fullId, "field 'template': expected a content path");
    if (id.empty()) return fail("?", "a placed template needs an \"id\"");
    std::string terr;
    auto data = templateFor(t->get<std::string>(), terr);
    if (!data) return fail(fullId, "field 'template': " + terr);
    templates_.push_back(data);
    std::string inner = fullId + "/";
    SceneObject* root = nullptr;
    sources_.push_back(data->path);
    ++nesting_;
    bool built = buildObject(data->root, parent, inner, depth + 1, root);
    --nesting_;
    sources_.pop_back();
    if (!built) return false;
    ids_[fullId] = root;
    if (!applyProperties(*root, j, fullId)) return false;
    if (auto c = j.find("components"); c != j.end() && !addComponents(*root, *c, fullId, scope))
      return false;
    if (!buildChildren(j, root->transform(), fullId, scope, depth)) return false;
    if (auto ov = j.find("overrides"); ov != j.end()) {
      if (!ov->is_object()) return fail(fullId, "field 'overrides': expected an object");
      for (auto& [localId, changes] : ov->items()) {
        SceneObject* target = localId.empty() ? root : resolve(inner, localId);
        if (!target) return fail(fullId, "overrides: the template has no object '" + localId + "'");
        if (!changes.is_object()) return fail(fullId, "overrides of '" + localId + "': expected an object");
        for (auto& [key, value] : changes.items())
          if (key == "id" || key == "children" || !isObjectMember(key))
            return fail(fullId, "overrides of '" + localId + "': unknown member '" + key + "'");
        if (!applyProperties(*target, changes, inner + localId)) return false;
        if (auto comps = changes.find("components"); comps != changes.end()) {
          if (!comps->is_object())
            return fail(inner + localId, "overrides: 'components' maps type names to fields");
          for (auto& [typeName, fields] : comps->items()) {
            const TypeInfo* type = TypeRegistry::instance().find(typeName);
            Component* found = nullptr;
            for (auto& c : target->components())
              if (type && c->typeInfo() && c->typeInfo()->isA(*type)) {
                found = c.get();
                break;
              }
            if (!found) return fail(inner + localId, "overrides: no component '" + typeName + "'");
            pending_.push_back({found, found->typeInfo(), &fields, inner + localId, scope, source()});
          }
        }
      }
    }
    out = root;
    return true;
  }

  std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                     : id.empty()                                 ? "Object"
                                                                  : id;
  if (++created_ > loadLimits().maxObjects)
    return fail(fullId, "one load creates more than " + std::to_string(loadLimits().maxObjects) +
                            " objects (templates placing each other?)");
  SceneObject& o = scene_.createUnborn(name);
  built_.emplace_back(&o);
  if (parent)
    o.transform().setParent(parent, false);
  else
    roots_.push_back(&o);
  if (!id.empty()) {
    if (ids_.count(fullId)) return fail(fullId, "the id is used twice in this file");
    ids_[fullId] = &o;
  }
  if (!applyProperties(o, j, fullId)) return false;
  if (auto c = j.find("components"); c != j.end() && !addComponents(o, *c, fullId, scope)) return false;
  if (!buildChildren(j, o.transform(), fullId, scope, depth)) return false;
  out = &o;
  return true;
}

bool Builder::buildChildren(const json& j, Transform& parent, const std::string& id,
                            const std::string& scope, int depth) {
  auto ch = j.find("children");
  if (ch == j.end()) return true;
  if (!ch->is_array()) return fail(id, "field 'children': expected a list");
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

SceneObject* Builder::resolve(const std::string& scope, const std::string& id) const {
  // Innermost scope first, then each enclosing one.
  std::string s = scope;
  while (true) {
    if (auto it = ids_.find(s + id); it != ids_.end()) return it->second;
    if (s.empty()) return nullptr;
    s.pop_back();
    size_t slash = s.rfind('/');
    s = slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
  }
}

bool Builder::assignRecord(const TypeInfo& type, void* addr, const json& v, const std::string& scope,
                           std::string& err) {
  if (!v.is_object()) {
    err = "expected an object (" + type.name + "), got " + kindOf(v);
    return false;
  }
  for (auto& [key, value] : v.items()) {
    const FieldInfo* f = type.findField(key);
    if (!f) {
      err = type.name + " has no field '" + key + "'";
      return false;
    }
    std::string inner;
    if (!assign(f->type, f->address(addr), value, scope, inner)) {
      err = key + ": " + inner;
      return false;
    }
  }
  return true;
}

bool Builder::assign(const FieldType* t, void* addr, const json& v, const std::string& scope,
                     std::string& err) {
  switch (t->kind) {
    case FieldKind::Bool:
      if (v.is_boolean()) return *static_cast<bool*>(addr) = v.get<bool>(), true;
      err = "expected true or false, got " + kindOf(v);
      return false;
    case FieldKind::Int:
      if (v.is_number_integer() || v.is_number_unsigned()) {
        auto i = v.get<int64_t>();
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
          return *static_cast<int32_t*>(addr) = static_cast<int32_t>(i), true;
        err = "the integer is out of the 32-bit range";
        return false;
      }
      err = "expected an integer, got " + kindOf(v);
      return false;
    case FieldKind::Float:
      if (v.is_number()) return *static_cast<float*>(addr) = v.get<float>(), true;
      err = "expected a number, got " + kindOf(v);
      return false;
    case FieldKind::String:
      if (v.is_string()) return *static_cast<std::string*>(addr) = v.get<std::string>(), true;
      err = "expected a string, got " + kindOf(v);
      return false;
    case FieldKind::Vec2: {
      float f[2];
      if (readNumbers(v, f, 2)) return *static_cast<Vec2*>(addr) = {f[0], f[1]}, true;
      err = "expected [x, y]";
      return false;
    }
    case FieldKind::Vec3:
      if (readVec3(v, *static_cast<Vec3*>(addr))) return true;
      err = "expected [x, y, z]";
      return false;
    case FieldKind::Vec4: {
      float f[4];
      if (readNumbers(v, f, 4)) return *static_cast<Vec4*>(addr) = {f[0], f[1], f[2], f[3]}, true;
      err = "expected [x, y, z, w]";
      return false;
    }
    case FieldKind::Color:
      if (readColor(v, *static_cast<Color*>(addr))) return true;
      err = "expected a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\"";
      return false;
    case FieldKind::Quat: {
      Vec3 e;
      float q[4];
      if (readVec3(v, e)) return *static_cast<Quat*>(addr) = Quat::euler(e), true;
      if (readNumbers(v, q, 4)) return *static_cast<Quat*>(addr) = Quat{q[0], q[1], q[2], q[3]}.normalized(), true;
      err = "expected Euler degrees [x, y, z]";
      return false;
    }
    case FieldKind::Enum: {
      const EnumInfo* info = TypeRegistry::instance().findEnum(*t->enumType);
      if (v.is_number_integer()) return t->enumAssign(addr, v.get<int>()), true;
      int value = 0;
      if (v.is_string() && info && info->lookup(v.get<std::string>(), value))
        return t->enumAssign(addr, value), true;
      err = "expected one of";
      if (info)
        for (auto& [n, val] : info->values) err += " \"" + n + "\"";
      else
        err += " the enum's integers";
      return false;
    }
    case FieldKind::Ref: {
      if (v.is_null()) return t->refAssign(addr, nullptr), true;
      if (!v.is_string() || v.get<std::string>().rfind('@', 0) != 0) {
        err = "expected a reference \"@id\" or null, got " + kindOf(v);
        return false;
      }
      std::string id = v.get<std::string>().substr(1);
      SceneObject* o = resolve(scope, id);
      if (!o) {
        err = "no object with id '" + id + "' in this file";
        return false;
      }
      Object* picked = t->refPick(*o);
      if (!picked) {
        err = "object '" + id + "' has no component of the field's type";
        return false;
      }
      t->refAssign(addr, picked);
      return true;
    }
    case FieldKind::Template: {
      auto* ref = static_cast<TemplateRef*>(addr);
      if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return *ref = {}, true;
      if (!v.is_string()) {
        err = "expected a template path, got " + kindOf(v);
        return false;
      }
      std::string terr;
      auto data = templateFor(v.get<std::string>(), terr);
      if (!data) {
        err = terr;
        return false;
      }
      ref->path = v.get<std::string>();
      ref->data = data;
      return true;
    }
    case FieldKind::Asset:
      if (v.is_null()) return true;
      if (!v.is_string()) {
        err = "expected a content path, got " + kindOf(v);
        return false;
      }
      if (!checkContentPath(v.get<std::string>(), err)) return false;
      return t->assetAssign(addr, v.get<std::string>(), err);
    case FieldKind::List: {
      if (!v.is_array()) {
        err = "expected a list, got " + kindOf(v);
        return false;
      }
      t->listResize(addr, v.size());
      for (size_t i = 0; i < v.size(); ++i) {
        std::string inner;
        if (!assign(t->element, t->listAt(addr, i), v[i], scope, inner)) {
          err = "[" + std::to_string(i) + "]: " + inner;
          return false;
        }
      }
      return true;
    }
    case FieldKind::Record: {
      const TypeInfo* rt = TypeRegistry::instance().find(*t->recordType);
      if (!rt) {
        err = "the record type is not registered";
        return false;
      }
      return assignRecord(*rt, addr, v, scope, err);
    }
    case FieldKind::Actions: {
      if (!v.is_array()) {
        err = "expected a list of actions";
        return false;
      }
      auto* list = static_cast<ActionList*>(addr);
      list->entries.clear();
      for (size_t i = 0; i < v.size(); ++i) {
        const json& a = v[i];
        std::string where = "[" + std::to_string(i) + "]: ";
        if (!a.is_object() || !a.contains("method") || !a["method"].is_string()) {
          err = where + "an action is {\"target\": \"@id\", \"method\": \"Name\"}";
          return false;
        }
        ActionEntry e;
        e.method = a["method"].get<std::string>();
        if (auto c = a.find("component"); c != a.end()) {
          if (!c->is_string() ||
              (c->get<std::string>() != "SceneObject" && !TypeRegistry::instance().find(c->get<std::string>()))) {
            err = where + "unknown component type in 'component'";
            return false;
          }
          e.component = c->get<std::string>();
        }
        std::string inner;
        if (!assign(fieldTypeOf<Ref<SceneObject>>(), &e.target, a.value("target", json()), scope, inner)) {
          err = where + "target: " + inner;
          return false;
        }
        if (!e.target.get()) {
          err = where + "an action needs a target";
          return false;
        }
        if (auto arg = a.find("arg");
            arg != a.end() && arg->is_string() && arg->get<std::string>().starts_with("@")) {
          if (!assign(fieldTypeOf<Ref<SceneObject>>(), &e.objectArgument, *arg, scope, inner)) {
            err = where + "arg: " + inner;
            return false;
          }
        } else if (arg != a.end() && !readValue(*arg, e.argument)) {
          err = where + "arg: expected a boolean, number or string";
          return false;
        }
        list->entries.push_back(std::move(e));
      }
      return true;
    }
  }
  err = "unsupported field";
  return false;
}

bool Builder::fillAll() {
  for (size_t i = 0; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    for (auto& [key, value] : p.fields->items()) {
      if (key == "type" || key == "enabled") continue;
      const FieldInfo* f = p.type->findField(key);
      if (!f)
        return failIn(p.source, p.objectId,
                      "component '" + p.type->name + "' has no field '" + key + "'");
      std::string err;
      if (!assign(f->type, f->address(p.component), value, p.scope, err))
        return failIn(p.source, p.objectId,
                      "component '" + p.type->name + "', field '" + key + "': " + err);
    }
  }
  return true;
}

bool buildFromJson(Scene& scene, const json& doc, const std::string& label, std::string& error,
                   std::vector<SceneObject*>* roots) {
  if (!doc.is_object()) {
    error = label + ": expected an object with \"objects\"";
    return false;
  }
  Builder b(scene, label);
  if (auto n = doc.find("name"); n != doc.end() && n->is_string() && scene.name().empty())
    scene.setName(n->get<std::string>());
  auto objects = doc.find("objects");
  if (objects == doc.end() || !objects->is_array()) {
    error = label + ": expected an \"objects\" list";
    return false;
  }
  bool ok = true;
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
  out.clear();
  for (const json& s : *scenes) {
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

// ---- spawning ----

void clearTemplateCache() { templateCache().clear(); }

TemplateRef loadTemplate(const std::string& path, std::string& error) {
  auto data = templateFor(path, error);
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
  static uint64_t serial = 0;
  std::string scope = "spawn" + std::to_string(++serial) + "/";
  Builder b(scene, templ.path);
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
  root->transform().setPosition(position);
  root->transform().setRotation(rotation);
  scene.goLive(*root);
  return root;
}

SceneObject* spawn(const TemplateRef& templ) {
  if (templ.empty() || !templ.data) return spawn(templ, {}, {});
  // Keep the template's own pose.
  Vec3 p;
  Quat r;
  const json& root = templ.data->root;
  if (auto it = root.find("position"); it != root.end()) readVec3(*it, p);
  Vec3 e;
  if (auto it = root.find("rotation"); it != root.end() && readVec3(*it, e)) r = Quat::euler(e);
  return spawn(templ, p, r);
}

SceneObject* spawnTemplate(const std::string& path, Vec3 position, Quat rotation, Transform* parent) {
  std::string error;
  TemplateRef ref = loadTemplate(path, error);
  if (ref.empty()) {
    Log::error(error);
    return nullptr;
  }
  return spawn(ref, position, rotation, parent);
}

}  // namespace engine
