/*
 * Turns a JSON settings document into an AdsMasterSetting, either from text or from a content
 * file. The file loader only reads the text, passes it to the JSON reader and puts the path in
 * front of any problem found. Members that are absent keep the defaults of the class, and members
 * with other names are ignored. One member of the wrong type rejects the whole document, so
 * callers get a complete object or null.
 */
#include "game/ads/core/AdsMasterSetting.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Registry.h"
#include "game/ads/core/AdConfigJsonDetail.h"

namespace zor::ad {

namespace {
using nlohmann::json;

// A missing member counts as success and leaves `out` untouched, so the default stands. Nothing is
// converted: 1, "true" and null are all errors.
bool readBool(const json& doc, const char* name, bool& out, std::string& error) {
  auto it = doc.find(name);
  if (it == doc.end()) return true;
  if (!it->is_boolean()) {
    error = std::string(name) + ": expected true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

bool readString(const json& doc, const char* name, std::string& out, std::string& error) {
  auto it = doc.find(name);
  if (it == doc.end()) return true;
  if (!it->is_string()) {
    error = std::string(name) + ": expected a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}
}  // namespace

std::shared_ptr<AdsMasterSetting> ReadAdsMasterSettingJson(std::string_view text,
                                                           std::string& error) {
  // With exceptions off, malformed text comes back as a discarded value, which has to be tested
  // before the document is used.
  json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                         /*ignore_comments=*/true);
  if (doc.is_discarded()) {
    error = "not a JSON document";
    return nullptr;
  }
  if (!doc.is_object()) {
    error = "expected an object";
    return nullptr;
  }
  auto s = std::make_shared<AdsMasterSetting>();
  if (auto it = doc.find("localConfig"); it != doc.end()) {
    if (!detail::ReadAdConfigValue(*it, s->localConfig)) {
      error = "localConfig: not an ad configuration (a member has the wrong type)";
      return nullptr;
    }
  }
  // The chain stops at the first failure, so `error` names a single member.
  if (!readBool(doc, "_isAdmobActived", s->_isAdmobActived, error) ||
      !readBool(doc, "_isChartBoostActived", s->_isChartBoostActived, error) ||
      !readBool(doc, "_isLudoAdActived", s->_isLudoAdActived, error) ||
      !readBool(doc, "_isVungleActived", s->_isVungleActived, error) ||
      !readBool(doc, "_isFbAdActived", s->_isFbAdActived, error) ||
      !readBool(doc, "AdMobDebug", s->AdMobDebug, error) ||
      !readBool(doc, "LudoAdDebug", s->LudoAdDebug, error) ||
      !readBool(doc, "ActiveRemoteConfig", s->ActiveRemoteConfig, error) ||
      !readString(doc, "RemoteConfigUrl", s->RemoteConfigUrl, error) ||
      !readBool(doc, "ActiveZeroTimeScale", s->ActiveZeroTimeScale, error) ||
      !readString(doc, "AdMobTestDeviceId", s->AdMobTestDeviceId, error))
    return nullptr;
  return s;
}

std::shared_ptr<AdsMasterSetting> LoadAdsMasterSetting(const std::string& path,
                                                       std::string& error) {
  std::string text;
  if (!engine::readWholeFile(engine::contentPath(path), text)) {
    error = "cannot read " + path;
    return nullptr;
  }
  std::string problem;
  auto settings = ReadAdsMasterSettingJson(text, problem);
  // `error` is written only on failure, for example "ads.json: AdMobDebug: expected true or false"
  // for the path ads.json.
  if (!settings) error = path + ": " + problem;
  return settings;
}

ENGINE_REGISTER_ASSET(AdsMasterSetting, LoadAdsMasterSetting)

}  // namespace zor::ad
