/*
 * Drives a parking level from its frame tick: while all six spot flags are set it shows a
 * countdown and starts delayed finish checks, and otherwise it resets both. A check that ends with
 * the vehicle still in the spot calls score(), which pays coins, updates the saved records and
 * opens the finish panel. The optional clock runs in the same tick and ends in TimeFailed().
 * Scoring sets FinisheD, which stops the tick's work, so minutes and seconds keep the time that
 * was left.
 */
#include "game/level/parking/ParkingManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "game/garage/BestTime.h"
#include "game/garage/SeriesKeys.h"

namespace {

void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (auto* p = o.get()) p->setActive(active);
}
void setText(const engine::Ref<engine::Text>& t, std::string value) {
  if (auto* p = t.get()) p->setText(std::move(value));
}
// Switches the whole object that carries the text, not just the text component.
void setTextObjectActive(const engine::Ref<engine::Text>& t, bool active) {
  if (auto* p = t.get()) p->object().setActive(active);
}
const engine::Color kSpotFree = engine::Color::white();
const engine::Color kSpotTaken{0.2f, 0.9f, 0.3f, 1.0f};

void paint(const engine::Ref<engine::MeshRenderer>& r, engine::Color c) {
  if (auto* p = r.get()) p->material().color = c;
}
// Adds in 64 bits and caps the result, so a full purse cannot wrap to a negative number:
// 2147483647 + 3 gives 2147483647.
int32_t addCoins(int32_t coins, int32_t award) {
  const int64_t sum = int64_t{coins} + int64_t{award};
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(sum);
}

}  // namespace

void ParkingManager::onFirstFrame() {
  startSequence(startUp());
}

engine::Sequence ParkingManager::startUp() {
  setActive(TimeDownMenu, timeLimit);
  // The same four seconds that finishCheck() waits, so the countdown and the check run side by
  // side.
  endTime = engine::Time::timeSinceLevelLoad() + 4.0f;
  setText(CountDownText, "3");
  auto& as = object().addComponent<engine::AudioSource>();
  as.spatial = false;
  as.playOnAwake = false;
  as.loop = false;
  // Kept for playJingle(), which stays silent until this is set.
  As = &as;
  co_await engine::waitSeconds(0.03f);
}

void ParkingManager::onFrameTick() {
  // Also skips TimeDown() below, so the clock stands still once the level is scored.
  if (FinisheD) return;
  const float now = engine::Time::timeSinceLevelLoad();
  if (!parked()) {
    isFinish = false;
    setActive(TimerCountMen, false);
    // Pushed forward on each frame outside the spot, so the countdown starts from the moment the
    // vehicle is parked.
    endTime = now + 4.0f;
    setText(CountDownText, "3");
    paint(ParkRenderer, kSpotFree);
  } else {
    startSequence(finishCheck());
    isFinish = true;
    paint(ParkRenderer, kSpotTaken);
    if (canLoadinnn) {
      setActive(TimerCountMen, true);
      setTextObjectActive(CountDownText, true);
      // The cast drops the fraction: 3.98 seconds left shows 3, and 0.6 shows 0. The lower bound
      // keeps a late frame from showing a negative number.
      const int left = std::max(0, static_cast<int>(endTime - now));
      setText(CountDownText, std::to_string(left));
    }
  }
  if (timeLimit) TimeDown();
}

engine::Sequence ParkingManager::finishCheck() {
  co_await engine::waitSeconds(4.0f);
  // Each parked frame starts a check, so several can be waiting at once. Score lets only one of
  // them count, and isFinish rejects those that end while the vehicle is out of the spot.
  if (isFinish && !Score) score();
}

void ParkingManager::score() {
  Score = true;
  FinisheD = true;
  // Keeps the hit count within the four entries of the tables below.
  if (CollisionCount <= 3) {
    const int32_t awards[] = {CollisionScore0, CollisionScore1, CollisionScore2, CollisionScore3};
    // Indexed by hits: none lights star3, one star2, two star1, and three hits light no star,
    // which the null entry marks.
    const engine::Ref<engine::SceneObject>* stars[] = {&star3, &star2, &star1, nullptr};
    const int32_t award = awards[CollisionCount];
    engine::Prefs::setInt(kCoins.name,
                          addCoins(engine::Prefs::getInt(kCoins.name, kCoins.def), award));
    if (stars[CollisionCount]) setActive(*stars[CollisionCount], true);
    setText(FinishScoreText, "Awarded Coins : " + std::to_string(award));
    // Three hits still finish the level, but with the losing jingle.
    playJingle(CollisionCount < 3 ? clipSucces : clipLost);
    // Runs before the texts are filled, so a new record already shows as the best time.
    updateBestRecord();
    setText(bestTime, ReadBestTime());
    setText(currentTime, ReadCurrentTIme());
    freezePlayer();
  }
  const SeriesKeys& keys = seriesKeys(vType);
  const int32_t num = engine::Prefs::getInt(keys.levelNum.name, keys.levelNum.def);
  // Only finishing the newest open level opens another: with levelID 4 and levelNum 5, 4 + 1
  // equals 5 and levelNum becomes 6. Replaying levelID 2 changes nothing.
  if (engine::Prefs::getInt(keys.levelID.name, keys.levelID.def) + 1 == num)
    engine::Prefs::setInt(keys.levelNum.name, num + 1);
  setActive(FinishMenu, true);
  setActive(TimerCountMen, false);
  setTextObjectActive(CountDownText, false);
  setActive(Controller, false);
}

// Compares time left on the clock, so more is better. With a saved 1:20, finishing at 1:35
// replaces only the seconds, and finishing at 2:05 replaces both values; 0:50 leaves the record
// alone.
void ParkingManager::updateBestRecord() {
  const SeriesKeys& keys = seriesKeys(vType);
  const int32_t level = engine::Prefs::getInt(keys.levelID.name, keys.levelID.def);
  const float m = engine::Prefs::getFloat(keys.minutes(level), kBestTimeDefault);
  const float s = engine::Prefs::getFloat(keys.seconds(level), kBestTimeDefault);
  if (m == minutes && s != seconds && s < seconds)
    engine::Prefs::setFloat(keys.seconds(level), seconds);
  if (m < minutes) {
    engine::Prefs::setFloat(keys.minutes(level), minutes);
    engine::Prefs::setFloat(keys.seconds(level), seconds);
  }
}

void ParkingManager::TimeDown() {
  // Borrows a minute once the seconds are used up: 1 minute and 0 seconds become 0 minutes and 59
  // seconds. With no whole minute left, both are set to zero and the check at the end fails the
  // level.
  if (seconds <= 0.0f) {
    seconds = 59.0f;
    if (minutes >= 1.0f) {
      minutes -= 1.0f;
    } else {
      minutes = seconds = 0.0f;
      setText(_text, "0:00");
    }
  } else {
    seconds -= engine::Time::deltaTime();
    // The last frame of a minute can take the seconds just below zero; the
    // display never shows a negative number.
    setText(_text, besttime::clock(minutes, std::max(0.0f, seconds)));
  }
  // Sees the seconds pass zero in the same frame, so the last minute ends without waiting for
  // another tick.
  if (minutes <= 0.0f && seconds <= 0.0f) TimeFailed();
}

void ParkingManager::TimeFailed() {
  playJingle(clipLost);
  setActive(FailedMenu, true);
  setActive(TimerCountMen, false);
  setTextObjectActive(CountDownText, false);
  setActive(Controller, false);
  // Stops the frame tick; otherwise the next one would find the clock still at zero and fail the
  // level again.
  setEnabled(false);
  // Switched off, the manager still runs its sequences: a finish check
  // started while the vehicle stood in the spot must not score a failed level.
  stopAllSequences();
  setText(_text, "00:00");
  freezePlayer();
}

std::string ParkingManager::ReadBestTime() const {
  const SeriesKeys& keys = seriesKeys(vType);
  const int32_t level = engine::Prefs::getInt(keys.levelID.name, keys.levelID.def);
  const float m = engine::Prefs::getFloat(keys.minutes(level), kBestTimeDefault);
  const float s = engine::Prefs::getFloat(keys.seconds(level), kBestTimeDefault);
  // Cuts the fraction off first, so a saved 41.9 seconds counts as 41.
  return "Best Time : " + besttime::twoDigits(m) + ":" + besttime::twoDigits(std::trunc(s));
}

std::string ParkingManager::ReadCurrentTIme() const {
  return "CurrentTime : " + besttime::clock(minutes, seconds);
}

// All jingles share one source, so a new clip takes the place of the last. A missing clip or
// source plays nothing.
void ParkingManager::playJingle(const std::shared_ptr<engine::AudioClip>& clip) {
  if (auto* as = As.get(); as && clip) {
    as->clip = clip;
    as->play();
  }
}

// A kinematic body no longer answers to forces or collisions, so the vehicle stops without its
// controls being touched. Does nothing when the tagged object or its rigid body is missing.
void ParkingManager::freezePlayer() {
  if (engine::SceneObject* player = object().scene().findWithTag("Player"))
    if (auto* rb = player->getComponent<engine::Rigidbody>()) rb->setKinematic(true);
}

ENGINE_REGISTER_TYPE(ParkingManager, "ParkingManager") {
  type.field("t1", &ParkingManager::t1)
      .field("t2", &ParkingManager::t2)
      .field("t3", &ParkingManager::t3)
      .field("t0", &ParkingManager::t0)
      .field("tFront", &ParkingManager::tFront)
      .field("tBack", &ParkingManager::tBack)
      .field("FinishMenu", &ParkingManager::FinishMenu)
      .field("TimerCountMen", &ParkingManager::TimerCountMen)
      .field("Controller", &ParkingManager::Controller)
      .field("FailedMenu", &ParkingManager::FailedMenu)
      .field("CollisionScore0", &ParkingManager::CollisionScore0)
      .field("CollisionScore1", &ParkingManager::CollisionScore1)
      .field("CollisionScore2", &ParkingManager::CollisionScore2)
      .field("CollisionScore3", &ParkingManager::CollisionScore3)
      .field("CountDownText", &ParkingManager::CountDownText)
      .field("CollistionCountText", &ParkingManager::CollistionCountText)
      .field("FinishScoreText", &ParkingManager::FinishScoreText)
      .field("CollisionCount", &ParkingManager::CollisionCount)
      .field("ParkRenderer", &ParkingManager::ParkRenderer)
      .field("Helper", &ParkingManager::Helper)
      .field("AlarmSound", &ParkingManager::AlarmSound)
      .field("star1", &ParkingManager::star1)
      .field("star2", &ParkingManager::star2)
      .field("star3", &ParkingManager::star3)
      .field("clipSucces", &ParkingManager::clipSucces)
      .field("clipLost", &ParkingManager::clipLost)
      .field("timeLimit", &ParkingManager::timeLimit)
      .field("TimeDownMenu", &ParkingManager::TimeDownMenu)
      .field("bestTime", &ParkingManager::bestTime)
      .field("currentTime", &ParkingManager::currentTime)
      .field("vType", &ParkingManager::vType)
      .field("_text", &ParkingManager::_text)
      .field("seconds", &ParkingManager::seconds)
      .field("minutes", &ParkingManager::minutes)
      .method("TimeDown", &ParkingManager::TimeDown)
      .method("TimeFailed", &ParkingManager::TimeFailed);
}
