// The builder's second pass: every component field from its JSON value,
// references resolved against the ids of the whole file.
#include <limits>

#include "engine/core/ActionList.h"
#include "engine/core/Content.h"
#include "engine/data/Builder.h"

namespace engine::loader {

// Must run after all objects are built, so that each id is already in ids_. Fields the JSON
// doesn't mention keep the value the component already has. The first error ends the pass,
// reported with the source saved in the queue entry, not the current one.
bool Builder::fillAll() {
  for (size_t i = 0; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    for (auto& [key, value] : p.fields->items()) {
      // addComponents() has already dealt with these two.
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

// Writes one JSON value into the field at `addr`, calling itself through the list, record and
// action helpers. `addr` must point to a live object of just the type `t` describes, as the casts
// check nothing. `err` says only what is wrong, and each level puts its place in front, as in
// "[2]: speed: expected a number, got a string".
bool Builder::assign(const FieldType* t, void* addr, const json& v, const std::string& scope,
                     std::string& err) {
  switch (t->kind) {
    case FieldKind::Bool:
      if (v.is_boolean()) return *static_cast<bool*>(addr) = v.get<bool>(), true;
      err = "expected true or false, got " + kindOf(v);
      return false;
    case FieldKind::Int:
      // JSON tells 3 from 3.0, and the latter is a float that an integer field refuses.
      if (v.is_number_integer() || v.is_number_unsigned()) {
        // Read as 64 bits first, so that 3000000000 is reported as out of range and not cut down
        // to 32 bits.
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
      // readVec3() writes its target only on success, so a bad value leaves the field as it was.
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
      // A list of three numbers is taken as Euler degrees and a list of four as a quaternion,
      // normalized here because it goes straight into the field.
      if (readVec3(v, e)) return *static_cast<Quat*>(addr) = Quat::euler(e), true;
      if (readNumbers(v, q, 4))
        return *static_cast<Quat*>(addr) = Quat{q[0], q[1], q[2], q[3]}.normalized(), true;
      err = "expected Euler degrees [x, y, z]";
      return false;
    }
    case FieldKind::Enum:
      return assignEnum(t, addr, v, err);
    case FieldKind::Ref:
      return assignRef(t, addr, v, scope, err);
    case FieldKind::Template:
      return assignTemplate(addr, v, err);
    case FieldKind::Asset:
      // Null keeps whatever the field already holds, unlike a reference or template field, which
      // null clears.
      if (v.is_null()) return true;
      if (!v.is_string()) {
        err = "expected a content path, got " + kindOf(v);
        return false;
      }
      // The path is checked before assetAssign() gets it, and both report their own reason through
      // `err`.
      if (!checkContentPath(v.get<std::string>(), err)) return false;
      return t->assetAssign(addr, v.get<std::string>(), err);
    case FieldKind::List:
      return assignList(t, addr, v, scope, err);
    case FieldKind::Record: {
      // Looked up by name while loading, so a record type has to be registered by the time a file
      // uses it.
      const TypeInfo* rt = TypeRegistry::instance().find(*t->recordType);
      if (!rt) {
        err = "the record type is not registered";
        return false;
      }
      return assignRecord(*rt, addr, v, scope, err);
    }
    case FieldKind::Actions:
      return assignActions(addr, v, scope, err);
  }
  // Each case above returns, so only a kind the switch doesn't list gets here.
  err = "unsupported field";
  return false;
}

// Takes an integer directly or a name through the registry. An enum that isn't registered has no
// names to look up, so it accepts integers only, and the error text then says so.
bool Builder::assignEnum(const FieldType* t, void* addr, const json& v, std::string& err) {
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

bool Builder::assignRef(const FieldType* t, void* addr, const json& v, const std::string& scope,
                        std::string& err) {
  if (v.is_null()) return t->refAssign(addr, nullptr), true;
  // rfind() with position 0 can match only at the very start, which makes this a "begins with '@'"
  // test.
  if (!v.is_string() || v.get<std::string>().rfind('@', 0) != 0) {
    err = "expected a reference \"@id\" or null, got " + kindOf(v);
    return false;
  }
  std::string id = v.get<std::string>().substr(1);
  // Resolved from the component's own scope outwards, so inside a placed template "@door" finds
  // the template's own door before one with the same id further out.
  SceneObject* o = resolve(scope, id);
  if (!o) {
    err = "no object with id '" + id + "' in this file";
    return false;
  }
  // refPick() chooses what the field can hold from the object found. Null means the object exists
  // but lacks such a component, which gets a different message from an unknown id.
  Object* picked = t->refPick(*o);
  if (!picked) {
    err = "object '" + id + "' has no component of the field's type";
    return false;
  }
  t->refAssign(addr, picked);
  return true;
}

bool Builder::assignTemplate(void* addr, const json& v, std::string& err) {
  auto* ref = static_cast<TemplateRef*>(addr);
  // Null and the empty string both reset the field to no template.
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
  // Set only once the template has loaded, so a failure leaves the old path and data together.
  ref->path = v.get<std::string>();
  ref->data = data;
  return true;
}

bool Builder::assignList(const FieldType* t, void* addr, const json& v, const std::string& scope,
                         std::string& err) {
  if (!v.is_array()) {
    err = "expected a list, got " + kindOf(v);
    return false;
  }
  // Sized once, before any element is filled, because each element is written in place at the
  // address listAt() gives. If one fails, those before it stay written.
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

bool Builder::assignRecord(const TypeInfo& type, void* addr, const json& v,
                           const std::string& scope, std::string& err) {
  if (!v.is_object()) {
    err = "expected an object (" + type.name + "), got " + kindOf(v);
    return false;
  }
  // Members missing from the JSON keep their current value, while an unknown one is an error, the
  // same rule fillAll() applies to components.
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

bool Builder::assignActions(void* addr, const json& v, const std::string& scope, std::string& err) {
  if (!v.is_array()) {
    err = "expected a list of actions";
    return false;
  }
  auto* list = static_cast<ActionList*>(addr);
  // The file's list replaces the entries that were there; it doesn't add to them.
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
      // "SceneObject" is let through by name, without asking the registry, and any other name must
      // be a registered type.
      if (!c->is_string() || (c->get<std::string>() != "SceneObject" &&
                              !TypeRegistry::instance().find(c->get<std::string>()))) {
        err = where + "unknown component type in 'component'";
        return false;
      }
      e.component = c->get<std::string>();
    }
    std::string inner;
    // A missing target is read as null, which assignRef() accepts as an empty reference. The check
    // below then rejects both cases with one message.
    if (!assign(fieldTypeOf<Ref<SceneObject>>(), &e.target, a.value("target", json()), scope,
                inner)) {
      err = where + "target: " + inner;
      return false;
    }
    if (!e.target.get()) {
      err = where + "an action needs a target";
      return false;
    }
    // A string that begins with '@' is an object reference, any other a plain value: "@door" goes
    // to objectArgument, "open" to argument. So plain text for an action can't begin with '@'.
    // With no "arg" at all, both keep their defaults.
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
    // Added only when complete, so a faulty action never gets into the list, though the ones
    // before it stay.
    list->entries.push_back(std::move(e));
  }
  return true;
}

}  // namespace engine::loader
