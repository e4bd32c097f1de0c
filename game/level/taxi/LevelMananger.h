#pragma once
// The taxi city's mission cycle: picks the mission to offer, times it, pays
// its reward, and opens the complete and fail panels. It holds no references
// to zones, passengers or crash detectors: they reach it through the shared
// static flags below, which it polls every frame tick.
#include <array>
#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

struct TaxiTestAccess;

class LevelMananger : public engine::Behaviour {
 public:
  static constexpr int kMissionCount = 50;

  engine::Ref<engine::Text> MoneyText;
  engine::Ref<engine::SceneObject> CoinAn;
  engine::Ref<engine::SceneObject> Timer;
  // Mission N is element N - 1: "Level<N>Time", "Level<N>Goal", "MoneyLevel<N>".
  std::array<float, kMissionCount> LevelTime{};
  std::array<engine::Ref<engine::SceneObject>, kMissionCount> LevelGoal;
  std::array<int32_t, kMissionCount> MoneyLevel{};

  static inline bool Lose = false;
  static inline bool LosePre = false;
  static inline float TimerTime = 0.0f;
  static inline bool MoneyLevelCom = false;
  static inline int32_t Money = 0;

  engine::Ref<engine::AudioSource> FailSound;
  engine::Ref<engine::AudioSource> ComSound;

  static inline bool SecOver = false;

  engine::Ref<engine::AudioSource> SecSound;
  engine::Ref<engine::AudioSource> ComSound2;
  engine::Ref<engine::AudioSource> ButtonSound;
  engine::Ref<engine::SceneObject> FailGui;
  engine::Ref<engine::SceneObject> ComGui;
  // "LoseManSound1" ... "LoseManSound5", "ComManSound1" ... "ComManSound5".
  std::array<engine::Ref<engine::AudioSource>, 5> LoseManSound;
  std::array<engine::Ref<engine::AudioSource>, 5> ComManSound;

 private:
  bool RamdomLevelTrue = false;

 public:
  int32_t AllLevel = 0;

 private:
  int32_t RandomLevel = -1;
  int32_t Level = 0;
  bool CanShow = false;

 public:
  static inline bool Parking = false;
  static inline bool CrashOver = false;
  static inline bool CrashADCan = false;

 private:
  bool a = false;
  bool canman = false;
  bool comman = false;
  bool b = false;
  bool c = false;

 public:
  bool LevelText = false;

  void onFirstFrame() override;
  void onFrameTick() override;

  // Bound to the countdown's time-up event and the panels' buttons.
  void TimeLose();
  void CrashLose();
  void LoseCTime();
  void LoseTrue();
  void LevelComOk();
  void ButtonS();
  void rate();
  void AD01();
  void DeleData();

  // The reward of the mission in progress (0 when none is): what the
  // complete panel reports as the fare.
  int32_t currentReward() const;
  // The mission number in progress, 1 ... 50, 51 past the table, 0 before the first.
  int32_t currentLevel() const { return Level; }

 private:
  friend struct TaxiTestAccess;
  // Plays one of five voices unless one is already running, then the voice sequence.
  void playVoice(bool& flag, const std::array<engine::Ref<engine::AudioSource>, 5>& voices);
  engine::Sequence voiceSequence();
};
