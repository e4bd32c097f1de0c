/*
 * Finds types and enums at run time by name or C++ type, and loads assets by type and path.
 * Registration fills the maps as the program starts; the name maps own the entries and the type
 * maps only point at them. Field and method searches climb from a type through its registered
 * bases, and invokeMethod() relies on that. Assets come from per-type loaders through a cache that
 * shares their ownership.
 */
#include "engine/core/Registry.h"

#include "engine/core/Log.h"

namespace engine {

bool EnumInfo::lookup(std::string_view n, int& out) const {
  for (auto& [name, v] : values)
    if (name == n) return out = v, true;
  return false;
}

const TypeInfo* TypeInfo::base() const {
  // Resolved on each call, so a base may be registered after the types derived from it.
  return baseType ? TypeRegistry::instance().find(*baseType) : nullptr;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  // The nearest type is searched first, so a derived field hides a base field of the same name.
  for (const TypeInfo* t = this; t; t = t->base())
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const MethodInfo& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base())
    if (t == &other) return true;
  return false;
}

TypeRegistry& TypeRegistry::instance() {
  // Built on first use, so registrations in any .cpp can run in whatever order static
  // initialisation takes.
  static TypeRegistry r;
  return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(const std::type_info& type) const {
  auto it = byType_.find(std::type_index(type));
  return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::findEnum(const std::type_info& type) const {
  auto it = enumsByType_.find(std::type_index(type));
  return it == enumsByType_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::findEnum(std::string_view name) const {
  auto it = enumsByName_.find(std::string(name));
  return it == enumsByName_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : byName_) out.push_back(t.get());
  return out;
}

TypeInfo& TypeRegistry::addType(std::string name, const std::type_info& type) {
  auto& slot = byName_[name];
  if (slot) Log::warning("type '" + name + "' registered twice; the last registration wins");
  slot = std::make_unique<TypeInfo>();
  slot->name = std::move(name);
  slot->cppType = &type;
  byType_[std::type_index(type)] = slot.get();
  return *slot;
}

EnumInfo& TypeRegistry::addEnum(std::string name, const std::type_info& type) {
  auto& slot = enumsByName_[name];
  slot = std::make_unique<EnumInfo>();
  slot->name = std::move(name);
  enumsByType_[std::type_index(type)] = slot.get();
  return *slot;
}

const TypeInfo* typeInfoFor(const std::type_info& type) { return TypeRegistry::instance().find(type); }

bool hasMethod(const Component& target, std::string_view method) {
  return target.typeInfo() && target.typeInfo()->findMethod(method);
}

bool invokeMethod(Component& target, std::string_view method, const Value& arg, std::string* error) {
  const TypeInfo* t = target.typeInfo();
  const MethodInfo* m = t ? t->findMethod(method) : nullptr;
  if (!m) {
    if (error) *error = "no method " + std::string(method) + " on " + (t ? t->name : "an unregistered type");
    return false;
  }
  std::string e;
  // The registered callable casts this void* back to Component* before casting to the class, so
  // exactly a Component* must be passed.
  bool ok = m->call(&target, arg, e);
  if (!ok && error) *error = e;
  return ok;
}

AssetLoaders& AssetLoaders::instance() {
  static AssetLoaders a;
  return a;
}

void AssetLoaders::releaseUnused() {
  // Freeing one asset may drop the last outside hold on another. If A holds B and B is visited
  // first, B counts 2 and stays; erasing A lowers it to 1, and the next pass frees it.
  for (bool released = true; released;) {
    released = false;
    for (auto it = cache_.begin(); it != cache_.end();) {
      if (it->second.use_count() == 1) {
        it = cache_.erase(it);
        released = true;
      } else {
        ++it;
      }
    }
  }
}

std::shared_ptr<void> AssetLoaders::load(const std::type_info& type, const std::string& path,
                                         std::string& error) {
  // The type is part of the key because load<T>() casts without checking; one path loaded as two
  // types needs two entries.
  std::string key = std::string(type.name()) + '|' + path;
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto it = loaders_.find(std::type_index(type));
  if (it == loaders_.end()) {
    error = "no loader for assets of this type";
    return nullptr;
  }
  auto loaded = it->second(path, error);
  // Failures are not cached, so a later request tries the loader again.
  if (loaded) cache_[key] = loaded;
  return loaded;
}

}  // namespace engine
