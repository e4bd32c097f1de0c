#pragma once
// Every preference-store key the game uses, with its value type and the value
// an absent key reads as. Writers and readers name keys only through these
// constants so a typo cannot split one setting into two.
//
//   engine::Prefs::getInt(kMoneyPre.name, kMoneyPre.def)
//
// Numbered keys are a prefix followed by a decimal index without leading
// zeros: numberedKey(kCarMinutesPrefix, 12) is "CarMinutes12".
#include <cstdint>
#include <string>
#include <string_view>

struct IntKey {
  const char* name;
  int32_t def;
};
struct FloatKey {
  const char* name;
  float def;
};
struct StringKey {
  const char* name;
  const char* def;
};

// Yes/no values: the taxi city writes 1 for yes; the parking mode, showroom
// and options write 3 for yes and 0 for no, and read anything but 3 as no.
inline constexpr int32_t kTaxiYes = 1;
inline constexpr int32_t kYes = 3;
inline constexpr int32_t kNo = 0;

// ---- taxi city ----
inline constexpr IntKey kMoneyPre{"MoneyPre", 0};  // taxi money
inline constexpr IntKey kPassen{"Passen", 0};      // delivered count; also the leaderboard score
// The write group of a delivery: the destination zone opens it before it
// counts the delivery, the level manager closes it once the reward is
// stored, so "Passen" and "MoneyPre" land together or not at all.
inline constexpr const char* kDeliveryWrites = "delivery";
inline constexpr IntKey kCarSelectChoose{"CarSelectChoose", 0};  // 0..3, in-world garage choice
inline constexpr IntKey kCarBuyMember2{"CarBuyMember2", 0};      // 1 = taxi 2 bought
inline constexpr IntKey kCarBuyMember3{"CarBuyMember3", 0};
inline constexpr IntKey kCarBuyMember4{"CarBuyMember4", 0};
inline constexpr IntKey kCarBuy{"CarBuy", 0};          // 0..3, taxi the next city level uses
inline constexpr IntKey kCUIRmember{"CUIRmember", 0};  // control layout 0..2; above 2 counts as 0

// ---- parking mode and showroom ----
inline constexpr IntKey kCoins{"Coins", 0};
inline constexpr int32_t kStartingCoins = 1400;  // first run, unless the scene sets another amount
inline constexpr IntKey kFirstRun{"FirstRun", 0};  // 3 once the first-run values are stored
// Model n of a type owned (3): "Car"+n, "Bus"+n, "Truck"+n.
inline constexpr const char* kCarPrefix = "Car";
inline constexpr const char* kBusPrefix = "Bus";
inline constexpr const char* kTruckPrefix = "Truck";
inline constexpr IntKey kCarID{"CarID", 0};
inline constexpr IntKey kBusID{"BusID", 0};
inline constexpr IntKey kTruckID{"TruckID", 0};
// Paint 0..7 of model id: "CarColor"+id, ...
inline constexpr const char* kCarColorPrefix = "CarColor";
inline constexpr const char* kBusColorPrefix = "BusColor";
inline constexpr const char* kTruckColorPrefix = "TruckColor";
// Rims of car model id: id+"Ring"+n (3 = owned), id+"RingID" (rim shown).
inline constexpr const char* kRingInfix = "Ring";
inline constexpr const char* kRingIDSuffix = "RingID";
inline constexpr IntKey kCarLevelNum{"CarLevelNum", 0};  // unlocked levels; first run stores 1
inline constexpr IntKey kBusLevelNum{"BusLevelNum", 0};
inline constexpr IntKey kTruckLevelNum{"TruckLevelNum", 0};
inline constexpr IntKey kCarLevelID{"CarLevelID", 0};  // level to play
inline constexpr IntKey kBusLevelID{"BusLevelID", 0};
inline constexpr IntKey kTruckLevelID{"TruckLevelID", 0};
// Best remaining time of level i (floats): "CarMinutes"+i, "CarSeconds"+i, ...
inline constexpr const char* kCarMinutesPrefix = "CarMinutes";
inline constexpr const char* kCarSecondsPrefix = "CarSeconds";
inline constexpr const char* kBusMinutesPrefix = "BusMinutes";
inline constexpr const char* kBusSecondsPrefix = "BusSeconds";
inline constexpr const char* kTruckMinutesPrefix = "TruckMinutes";
inline constexpr const char* kTruckSecondsPrefix = "TruckSeconds";
inline constexpr float kBestTimeDefault = 0.0f;
inline constexpr IntKey kNightMode{"NightMode", 0};  // 3 = night
// Scene the loading screen loads next; absent or empty means "MainMenu".
inline constexpr StringKey kSceneToLoad{"sceneToLoad", ""};
inline constexpr const char* kSceneToLoadFallback = "MainMenu";
inline constexpr IntKey kControll{"Controll", 0};  // 0 arrows, 1 wheel, 2 neither
// The series (VehicleType) whose level menu was used last: the parking level
// scene holds all three series and plays this one.
inline constexpr IntKey kParkingSeries{"ParkingSeries", 0};

// ---- options ----
inline constexpr IntKey kAmbientSound{"AmbientSound", 0};  // first run stores 3
inline constexpr IntKey kSea{"Sea", 0};                    // first run stores 3
inline constexpr IntKey kAmplifyColor{"amplifyColor", 0};
inline constexpr IntKey kQuality{"Quality", 0};
inline constexpr IntKey kResolution{"Resolution", 0};  // the options panel stores 720 when 0
inline constexpr int32_t kResolutionFallback = 720;

// ---- generic options and save-slot screens (only those screens use them) ----
inline constexpr IntKey kToggleHud{"toggleHud", 0};
inline constexpr StringKey kHUDName{"HUD_name", ""};
inline constexpr FloatKey kContrastValue{"contrastValue", 0.0f};
inline constexpr FloatKey kBrightnessValue{"brightnessValue", 0.0f};
inline constexpr FloatKey kMusicValue{"musicValue", 0.0f};
inline constexpr FloatKey kSoundValue{"soundValue", 0.0f};
inline constexpr IntKey kToggleFullscreen{"toggleFullscreen", 0};
inline constexpr IntKey kToggleAnisoFilt{"toggleAnisoFilt", 0};
inline constexpr IntKey kToggleVsync{"toggleVsync", 0};
inline constexpr IntKey kToggleShadows{"toggleShadows", 0};
inline constexpr IntKey kToggleTextureQuality{"toggleTextureQuality", 0};
inline constexpr IntKey kToggleAntiAlias{"toggleAntiAlias", 0};
inline constexpr IntKey kCurrentScreenResolutionCount{"currentScreenResolutionCount", 0};
inline constexpr IntKey kQuickSaveSlot{"quickSaveSlot", 0};
inline constexpr IntKey kSlotLoaded{"slotLoaded_", 0};
inline constexpr IntKey kQuickSaveDataIsPresent{"QuickSaveDataIsPresent", 0};
inline constexpr FloatKey kPlayerPositionX{"player.position.x", 0.0f};
inline constexpr FloatKey kPlayerPositionY{"player.position.y", 0.0f};
inline constexpr FloatKey kPlayerPositionZ{"player.position.z", 0.0f};

// ---- owned by packages and platform pieces; no other use is made of them ----
inline constexpr const char* kAdRemoteConfig = "zor.ad.remote_config";
inline constexpr const char* kAdRemoteConfigFirstOpen = "zor.ad.remote_configFirstOpen";
inline constexpr const char* kRemoteFileSyncPrefix = "RemoteFileSync_";  // + full record type name
inline constexpr const char* kLeaderboardPrefix = "__LEADERBOARDID";

// prefix + decimal index without leading zeros ("CarMinutes12").
inline std::string numberedKey(std::string_view prefix, int32_t index) {
  std::string key(prefix);
  key += std::to_string(index);
  return key;
}
// id + "Ring" + n.
inline std::string ringKey(int32_t modelId, int32_t rim) {
  return std::to_string(modelId) + kRingInfix + std::to_string(rim);
}
// id + "RingID".
inline std::string ringIdKey(int32_t modelId) {
  return std::to_string(modelId) + kRingIDSuffix;
}
