#pragma once
// Runs one parking level: decides when the vehicle is parked (all six spot
// flags), holds it for four seconds, scores the level by its obstacle hits,
// pays coins, keeps the best remaining time, unlocks the next level, and
// runs the optional time limit. Tagged "Manager".
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/garage/VehicleType.h"

class ParkingManager : public engine::Behaviour {
 public:
  bool t1 = false, t2 = false, t3 = false, t0 = false;
  bool tFront = false, tBack = false;
  engine::Ref<engine::SceneObject> FinishMenu;
  engine::Ref<engine::SceneObject> TimerCountMen;
  engine::Ref<engine::SceneObject> Controller;
  engine::Ref<engine::SceneObject> FailedMenu;
  int32_t CollisionScore0 = 3;
  int32_t CollisionScore1 = 2;
  int32_t CollisionScore2 = 1;
  int32_t CollisionScore3 = 0;

 private:
  bool isFinish = false;
  bool FinisheD = false;
  bool Score = false;
  bool canLoadinnn = true;
  float endTime = 0.0f;

 public:
  engine::Ref<engine::Text> CountDownText;
  engine::Ref<engine::Text> CollistionCountText;
  engine::Ref<engine::Text> FinishScoreText;
  int32_t CollisionCount = 0;
  engine::Ref<engine::MeshRenderer> ParkRenderer;
  engine::Ref<engine::SceneObject> Helper;
  engine::Ref<engine::AudioSource> AlarmSound;
  engine::Ref<engine::SceneObject> star1;
  engine::Ref<engine::SceneObject> star2;
  engine::Ref<engine::SceneObject> star3;
  std::shared_ptr<engine::AudioClip> clipSucces;
  std::shared_ptr<engine::AudioClip> clipLost;

 private:
  engine::Ref<engine::AudioSource> As;

 public:
  bool timeLimit = false;
  engine::Ref<engine::SceneObject> TimeDownMenu;
  engine::Ref<engine::Text> bestTime;
  engine::Ref<engine::Text> currentTime;
  VehicleType vType = VehicleType::Car;
  engine::Ref<engine::Text> _text;
  float seconds = 59.0f;
  float minutes = 0.0f;

  void onFirstFrame() override;
  void onFrameTick() override;

  void TimeDown();
  void TimeFailed();
  std::string ReadBestTime() const;
  std::string ReadCurrentTIme() const;

  bool parked() const { return t0 && t1 && t2 && t3 && tFront && tBack; }
  bool finished() const { return FinisheD; }
  // Plays a jingle on the manager's own 2D source.
  void playJingle(const std::shared_ptr<engine::AudioClip>& clip);
  // Freezes the driven vehicle (tag "Player") where it stands.
  void freezePlayer();

 private:
  friend struct ParkingTestAccess;
  engine::Sequence startUp();
  engine::Sequence finishCheck();
  void score();
  void updateBestRecord();
};
