#pragma once
// The ad package's settings asset: the local configuration and the switches.
#include <memory>
#include <string>
#include <string_view>

#include "game/ads/core/AdConfig.h"

namespace zor::ad {

class AdsMasterSetting {
 public:
  AdConfig localConfig;
  bool _isAdmobActived = false;
  bool _isChartBoostActived = false;
  bool _isLudoAdActived = false;
  bool _isVungleActived = false;
  bool _isFbAdActived = false;
  bool AdMobDebug = false;
  bool LudoAdDebug = false;
  bool ActiveRemoteConfig = false;
  std::string RemoteConfigUrl;
  bool ActiveZeroTimeScale = false;
  // Device id sent with debug requests besides the emulator marker.
  std::string AdMobTestDeviceId;

  bool IsAdmobActived() const { return _isAdmobActived; }
  void IsAdmobActived(bool v) { setIfChanged(_isAdmobActived, v); }
  bool IsChartBoostActived() const { return _isChartBoostActived; }
  void IsChartBoostActived(bool v) { setIfChanged(_isChartBoostActived, v); }
  bool IsLudoAdActived() const { return _isLudoAdActived; }
  void IsLudoAdActived(bool v) { setIfChanged(_isLudoAdActived, v); }
  bool IsVungleActived() const { return _isVungleActived; }
  void IsVungleActived(bool v) { setIfChanged(_isVungleActived, v); }
  bool IsFbAdActived() const { return _isFbAdActived; }
  void IsFbAdActived(bool v) { setIfChanged(_isFbAdActived, v); }
  bool TestMode() const { return AdMobDebug || LudoAdDebug; }

 private:
  static void setIfChanged(bool& field, bool v) {
    if (field != v) field = v;
  }
};

// Reads a settings file's text; null (with `error` set) when it is not a
// settings document. Never throws.
std::shared_ptr<AdsMasterSetting> ReadAdsMasterSettingJson(std::string_view text,
                                                           std::string& error);
// Loads a settings file by its content-relative path.
std::shared_ptr<AdsMasterSetting> LoadAdsMasterSetting(const std::string& path, std::string& error);

}  // namespace zor::ad
