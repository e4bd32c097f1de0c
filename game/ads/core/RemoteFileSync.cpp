/*
 * Holds the parts of the sync component that don't depend on the record type: finding the single
 * instance, keeping text in the preference store and filling records through the type registry.
 * After a download the header's templates store the text, read it back and pass it to Fill, so
 * fresh and cached data take the same path. Fill works on an untyped pointer and relies on the
 * registered fields to know what lies at each address.
 */
#include "game/ads/core/RemoteFileSync.h"

#include <cstdint>
#include <optional>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/ads/core/KeyValueText.h"
#include "game/ads/util/CLog.h"

namespace zor::ad {

engine::Ref<RemoteFileSync> RemoteFileSync::_instance;

// Looks for a component already in the scene before creating one. Setting `_instance` here also
// lets the component recognise itself in onFirstFrame instead of being destroyed as a duplicate.
RemoteFileSync* RemoteFileSync::Instance() {
  if (_instance) return _instance.get();
  engine::Scene& scene = engine::Runtime::current().scene();
  RemoteFileSync* found = scene.findComponent<RemoteFileSync>();
  if (!found) found = &scene.createObject("RemoteFileSync").addComponent<RemoteFileSync>();
  _instance = found;
  return found;
}

void RemoteFileSync::onFirstFrame() {
  if (!_instance) {
    _instance = this;
  } else if (_instance.get() != this) {
    // A duplicate takes its whole object with it, including other components on it, and returns
    // before being marked to survive scene changes.
    object().scene().destroy(object());
    return;
  }
  object().markSurviveSceneChange();
}

void RemoteFileSync::LogLoading(const std::string& url) const {
  CLog::Log(*this, "Loading " + url);
}

std::optional<std::string> RemoteFileSync::StoredText(const std::string& key) {
  auto& prefs = engine::Runtime::current().service<engine::PreferenceStore>();
  // Tells a missing key from stored empty text: the first makes GetData return none, the second
  // gives a record with its initial values.
  if (!prefs.hasKey(key)) return std::nullopt;
  return prefs.getString(key);
}

void RemoteFileSync::Store(const std::string& key, const std::string& text) {
  engine::Runtime::current().service<engine::PreferenceStore>().setString(key, text);
}

// The result is part of the preference key, so renaming a type means text stored under the old
// name is no longer found. An unregistered zor::ad::Tuning becomes "zor.ad.Tuning".
std::string RemoteFileSync::FullName(const std::type_info& type) {
  if (const engine::TypeInfo* info = engine::TypeRegistry::instance().find(type)) return info->name;
  std::string full = CLog::DemangledName(type.name());
  std::string out;
  for (size_t i = 0; i < full.size(); ++i) {
    if (full.compare(i, 2, "::") == 0) {
      out += '.';
      ++i;
    } else {
      out += full[i];
    }
  }
  return out;
}

namespace {
constexpr const char* kTag = "RemoteFileSync";

// Optional fields are registered as records, so the exact C++ type must match before the address
// is cast.
template <class V>
bool isRecordOf(const engine::FieldType& t) {
  return t.kind == engine::FieldKind::Record && t.recordType && *t.recordType == typeid(V);
}
}  // namespace

// `record` must point to an object of exactly `type`. Fields without a line in the text keep their
// values.
void RemoteFileSync::Fill(const std::type_info& type, void* record, const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs = ParseKeyValueText(text);
  const engine::TypeInfo* info = engine::TypeRegistry::instance().find(type);
  if (!info) {
    CLog::Err(kTag, "Has not data for " + FullName(type));
    return;
  }
  // Fields in declared order, bases first.
  std::vector<const engine::TypeInfo*> chain;
  // Walks from the derived type to its bases, inserting at the front so that the root base ends up
  // first.
  for (const engine::TypeInfo* t = info; t; t = t->base()) chain.insert(chain.begin(), t);
  for (const engine::TypeInfo* t : chain) {
    for (const engine::FieldInfo& field : t->fields) {
      const std::string* value = nullptr;
      // The parser has already dropped repeated names, so the first match is the only one.
      for (const auto& [name, v] : pairs)
        if (name == field.name) {
          value = &v;
          break;
        }
      if (!value) continue;
      void* address = field.address(record);
      const engine::FieldType& ft = *field.type;
      std::string error;
      bool ok = true;
      if (ft.kind == engine::FieldKind::Bool) {
        if (auto b = ParseBoolValue(*value, error))
          *static_cast<bool*>(address) = *b;
        else
          ok = false;
      } else if (isRecordOf<std::optional<bool>>(ft)) {
        // The optional is assigned only after a successful parse; a bad value doesn't clear it.
        if (auto b = ParseBoolValue(*value, error))
          *static_cast<std::optional<bool>*>(address) = *b;
        else
          ok = false;
      } else if (ft.kind == engine::FieldKind::String) {
        *static_cast<std::string*>(address) = *value;
      } else if (ft.kind == engine::FieldKind::Float) {
        if (auto f = ParseFloatValue(*value, error))
          *static_cast<float*>(address) = *f;
        else
          ok = false;
      } else if (isRecordOf<std::optional<float>>(ft)) {
        if (auto f = ParseFloatValue(*value, error))
          *static_cast<std::optional<float>*>(address) = *f;
        else
          ok = false;
      } else if (ft.kind == engine::FieldKind::Int) {
        if (auto i = ParseIntValue(*value, error))
          *static_cast<int32_t*>(address) = *i;
        else
          ok = false;
      } else if (isRecordOf<std::optional<int32_t>>(ft)) {
        if (auto i = ParseIntValue(*value, error))
          *static_cast<std::optional<int32_t>*>(address) = *i;
        else
          ok = false;
      } else {
        // Reached only when a line names the field but its type isn't supported; fields without a
        // line were skipped above without a warning.
        CLog::Warn(kTag, "Has not data for " + field.name);
        continue;
      }
      // A bad value costs only its own field, and the remaining fields are still filled.
      if (!ok) CLog::Err(kTag, field.name + ": " + error);
    }
  }
}

ENGINE_REGISTER_TYPE(RemoteFileSync, "zor.ad.RemoteFileSync") {
  (void)type;
}

}  // namespace zor::ad
