/*
 * Folds the logging switches into one cached flag and writes lines through the engine log. The
 * setters store their switch and call UpdateEnable, so Write has a single flag to test. The
 * logging overloads all end in Write, which builds the line with FullMessage and picks the engine
 * call by level. An object's tag comes from its registered type name or, failing that, its
 * demangled C++ name.
 */
#include "game/ads/util/CLog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "game/ads/util/TimeUtil.h"

namespace zor {

bool CLog::IncludeTime = false;
bool CLog::enabledLog_ = true;
bool CLog::enabledDeviceLog_ = false;
bool CLog::isEnabled_ = false;
bool CLog::inEditor_ = false;

namespace {
// Class start-up: the master switch on, then the platform decides.
const bool kStarted = [] {
  CLog::ResetSwitches();
  return true;
}();
}  // namespace

void CLog::ResetSwitches() {
  IncludeTime = false;
  enabledLog_ = true;
  enabledDeviceLog_ = false;
  inEditor_ = false;
  // Replaced at once by UpdateEnable, which gives false here because the editor and device
  // switches are both off.
  isEnabled_ = true;
  UpdateEnable();
}

void CLog::UpdateEnable() {
  isEnabled_ = enabledLog_ && (inEditor_ || enabledDeviceLog_);
}

void CLog::SetEnableLog(bool enabled) {
  enabledLog_ = enabled;
  UpdateEnable();
}

void CLog::SetEnabledDeviceLog(bool enabled) {
  enabledDeviceLog_ = enabled;
  // Turns the master switch on even when enabled is false, which undoes an earlier
  // SetEnableLog(false).
  enabledLog_ = true;
  UpdateEnable();
}

void CLog::SetRunningInEditor(bool inEditor) {
  inEditor_ = inEditor;
  UpdateEnable();
}

std::string CLog::NowText() {
  return TimeUtil::NowText();
}

std::string CLog::FullMessage(std::string_view tag, std::string_view message) {
  std::string out = "ZOR>";
  // An empty tag drops its separator too: tag "Shop" with "ok" gives "ZOR>Shop>ok", no tag gives
  // "ZOR>ok".
  if (!tag.empty()) {
    out += tag;
    out += '>';
  }
  if (IncludeTime) {
    out += NowText();
    out += '>';
  }
  out += message;
  return out;
}

void CLog::Write(int level, std::string_view tag, std::string_view message) {
  (void)kStarted;
  if (!isEnabled_) return;
  std::string line = FullMessage(tag, message);
  switch (level) {
    case 0:
      engine::Log::info(line);
      break;
    case 1:
      engine::Log::warning(line);
      break;
    default:
      engine::Log::error(line);
      break;
  }
}

std::string CLog::ComponentName(const engine::Component& component) {
  std::string_view registered = component.typeName();
  if (!registered.empty()) {
    // Keeps what follows the last dot: "zor.ad.AdsMasterSample" becomes "AdsMasterSample".
    size_t dot = registered.rfind('.');
    return std::string(dot == std::string_view::npos ? registered : registered.substr(dot + 1));
  }
  return ShortTypeName(typeid(component).name());
}

std::string CLog::DemangledName(const char* mangled) {
  int status = 0;
  // The demangler allocates its result with malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string CLog::ShortTypeName(const char* mangled) {
  std::string name = DemangledName(mangled);
  // Drop template arguments, then namespaces.
  if (size_t lt = name.find('<'); lt != std::string::npos) name.erase(lt);
  // Needs the arguments gone first: in "a::Box<b::Item>" the last "::" would otherwise lie inside
  // the brackets.
  if (size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

}  // namespace zor
