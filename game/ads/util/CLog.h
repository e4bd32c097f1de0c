#pragma once
// The package's switchable logger. Lines go to the engine log as
// "ZOR>" [tag ">"] [time ">"] message, and only while IsEnabled: in the
// editor, or on a device once device logging is switched on.
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace zor {

class CLog {
 public:
  static constexpr const char* TIME_FORMAT = "hh:mm:ss.FFF";
  static bool IncludeTime;

  static void Log(std::string_view message) { Write(0, {}, message); }
  static void Warn(std::string_view message) { Write(1, {}, message); }
  static void Err(std::string_view message) { Write(2, {}, message); }
  // Tagged forms; the tag is the short class name of the object that logs.
  static void Log(std::string_view tag, std::string_view message) { Write(0, tag, message); }
  static void Warn(std::string_view tag, std::string_view message) { Write(1, tag, message); }
  static void Err(std::string_view tag, std::string_view message) { Write(2, tag, message); }
  template <class T>
  requires(!std::is_convertible_v<const T&, std::string_view>) static void Log(
      const T& object, std::string_view message) {
    Write(0, ShortName(object), message);
  }
  template <class T>
  requires(!std::is_convertible_v<const T&, std::string_view>) static void Warn(
      const T& object, std::string_view message) {
    Write(1, ShortName(object), message);
  }
  template <class T>
  requires(!std::is_convertible_v<const T&, std::string_view>) static void Err(
      const T& object, std::string_view message) {
    Write(2, ShortName(object), message);
  }

  static void SetEnableLog(bool enabled);
  static void SetEnabledDeviceLog(bool enabled);
  static bool EnabledLog() { return enabledLog_; }
  static bool EnabledDeviceLog() { return enabledDeviceLog_; }
  static bool IsEnabled() { return isEnabled_; }
  static std::string NowText();
  static std::string FullMessage(std::string_view tag, std::string_view message);

  // Whether this run counts as the editor (logs without device logging).
  // Desktop builds are devices; tools and tests may say otherwise.
  static void SetRunningInEditor(bool inEditor);
  static bool RunningInEditor() { return inEditor_; }
  // Back to the switches of process start. Tests only.
  static void ResetSwitches();

  // The class name without namespaces, of a component or any object.
  template <class T>
  static std::string ShortName(const T& object) {
    if constexpr (std::is_base_of_v<engine::Component, T>)
      return ComponentName(object);
    else if constexpr (std::is_base_of_v<engine::Transform, T>)
      return "Transform";
    else
      return ShortTypeName(typeid(object).name());
  }
  static std::string ComponentName(const engine::Component& component);
  static std::string ShortTypeName(const char* mangled);
  static std::string DemangledName(const char* mangled);

 private:
  static void UpdateEnable();
  static void Write(int level, std::string_view tag, std::string_view message);

  static bool enabledLog_;
  static bool enabledDeviceLog_;
  static bool isEnabled_;
  static bool inEditor_;
};

// Extension forms: log tagged with the behaviour's (or transform's) class.
inline void Log(const engine::Behaviour& b, std::string_view message) {
  CLog::Log(b, message);
}
inline void Warn(const engine::Behaviour& b, std::string_view message) {
  CLog::Warn(b, message);
}
inline void Err(const engine::Behaviour& b, std::string_view message) {
  CLog::Err(b, message);
}
inline void Log(const engine::Transform& t, std::string_view message) {
  CLog::Log(t, message);
}
inline void Warn(const engine::Transform& t, std::string_view message) {
  CLog::Warn(t, message);
}
inline void Err(const engine::Transform& t, std::string_view message) {
  CLog::Err(t, message);
}

}  // namespace zor
