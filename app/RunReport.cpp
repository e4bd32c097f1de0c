/*
 * Reports a run on standard output and turns interrupt signals into an orderly quit. The periodic
 * work hangs on frame observers, so it happens only while frames run; the recording report and the
 * summary are called once after the run. Output is flushed after each report, so a reader on a
 * pipe sees it at once.
 */
#include "app/RunReport.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/KestrelTimer.h"
#include "game/level/taxi/LevelMananger.h"

namespace app {

namespace {

std::atomic<bool> interrupted{false};

// A signal handler may do very little, so this one only raises the flag; logging and quitting wait
// for the frame observer.
extern "C" void onInterrupt(int) { interrupted.store(true); }

const char* missionState() {
  // The order decides when several flags are set: a finished delivery hides a failure, and both
  // hide a passenger aboard.
  if (GoalCom::LevelComPre) return "delivered, complete panel up";
  if (LevelMananger::LosePre) return "failed, fail panel up";
  if (LevelMananger::Parking) return "passenger aboard";
  return "driving to the pickup";
}

}  // namespace

void quitOnInterrupt(engine::Runtime& runtime) {
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGTERM, onInterrupt);
  runtime.addFrameObserver([&runtime] {
    // exchange reads and clears the flag in one step, so several signals within a frame lead to
    // one quit request.
    if (!interrupted.exchange(false)) return;
    engine::Log::info("Interrupted: saving and leaving");
    runtime.requestQuit(0);
  });
}

std::string statusLine(engine::Runtime& runtime) {
  engine::Scene& scene = runtime.scene();
  char buf[256];
  int n = std::snprintf(buf, sizeof buf, "[%7.1f s] scene %s", runtime.time(), runtime.scenes().activeSceneName().c_str());
  auto* manager = scene.findComponent<LevelMananger>();
  // snprintf returns the length it wanted to write, not what fitted. An n of 256 or more means the
  // text was cut, and going on would write past buf, so the later parts are left out.
  if (manager && n > 0 && n < static_cast<int>(sizeof buf)) {
    n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ", mission %d (%s), money %d, delivered %d",
                       manager->currentLevel(), missionState(), LevelMananger::Money,
                       engine::Prefs::getInt("Passen"));
    for (auto* t : scene.findComponents<Kestrel::Timer::Timer>())
      if (t->isActiveAndEnabled() && n > 0 && n < static_cast<int>(sizeof buf)) {
        n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ", countdown %.0f s", t->gameTime);
        break;
      }
  }
  return buf;
}

void reportStatus(engine::Runtime& runtime, double everySeconds) {
  // Shared so that the due time outlives this call and stays one value even if the observer is
  // copied. The first line is due after everySeconds, not at 0.
  auto next = std::make_shared<double>(everySeconds);
  runtime.addFrameObserver([&runtime, next, everySeconds] {
    // The next line is counted from now, not from the missed due time: with 5 s intervals, a jump
    // from 4 s to 12 s prints one line and the next is due at 17 s.
    if (runtime.time() < *next) return;
    *next = runtime.time() + everySeconds;
    std::printf("status: %s\n", statusLine(runtime).c_str());
    std::fflush(stdout);
  });
}

bool reportRecording(engine::Runtime& runtime, const std::string& wavPath) {
  auto* audio = runtime.findService<engine::AudioSystem>();
  auto* rec = audio ? dynamic_cast<engine::RecordingAudioBackend*>(&audio->backend()) : nullptr;
  // Also false when there is no audio system or its backend does not record.
  if (!rec) return false;
  for (const auto& [clip, level] : rec->clips()) {
    // A peak of 0.5 gives about -6.0 dB. Silence gets -120 because the logarithm of 0 is minus
    // infinity.
    double db = level.peak > 0 ? 20.0 * std::log10(level.peak) : -120.0;
    std::printf("sound: %-14s started %4lld times, first at %7.2f s, loudest %6.1f dBFS\n", clip.c_str(),
                static_cast<long long>(level.voices), level.firstSecond, db);
  }
  std::printf("sound: %zu sounds in %.1f s of mix written to %s\n", rec->clips().size(), rec->seconds(),
              wavPath.c_str());
  std::fflush(stdout);
  if (rec->writeWav(wavPath)) return true;
  engine::Log::error("cannot write " + wavPath);
  return false;
}

void printSummary(engine::Runtime& runtime, int exitCode, double wallSeconds) {
  std::printf("summary: %lld frames, %.1f s of game time in %.1f s, ended in scene %s; delivered %d, money %d; exit %d\n",
              static_cast<long long>(runtime.frameCount()), runtime.time(), wallSeconds,
              runtime.scenes().activeSceneName().c_str(), engine::Prefs::getInt("Passen"),
              engine::Prefs::getInt("MoneyPre"), exitCode);
  std::fflush(stdout);
}

}  // namespace app
