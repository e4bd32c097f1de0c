// Sources, listener and the audio system's playback clock and record.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;

namespace {

// 0.1 s of silence at 44.1 kHz.
std::shared_ptr<AudioClip> clipOf(const char* name, int frames = 4410) {
  // The frame count sets the length: 4410 / 44100 is 0.1 s, and 44100 frames make one second. The
  // samples are zero because these tests watch the playback clock, not the sound.
  return std::make_shared<AudioClip>(name, 44100, 1,
                                     std::vector<int16_t>(static_cast<size_t>(frames)));
}

struct AudioTest : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  // Declared after rt, so that the runtime exists by the time the system is looked up.
  AudioSystem& audio = AudioSystem::get();

  AudioSource& source(const char* name, std::shared_ptr<AudioClip> clip = nullptr) {
    auto& o = rt.scene().createObject(name);
    auto& s = o.addComponent<AudioSource>();
    // Switched off so that a sound starts only when the test calls play().
    s.playOnAwake = false;
    s.clip = std::move(clip);
    return s;
  }
  // Frames (the play frame included) during which the source reports playing.
  int framesPlaying(AudioSource& s, int limit = 200) {
    int n = 0;
    // Looks before it steps, so the frame in which play() was called counts too. The limit ends
    // the loop for a source that would not stop by itself.
    while (s.isPlaying() && n < limit) {
      ++n;
      rt.frame();
    }
    return n;
  }
};

TEST_F(AudioTest, HeadlessRunsUseTheSilentBackend) {
  EXPECT_EQ(audio.backendName(), "silent");
}

TEST_F(AudioTest, PlaysForTheClipLengthOverPitch) {
  struct Case {
    float pitch;
    int frames;  // 20 ms frames for a 0.1 s clip
  };
  // The count is the clip length over pitch in 0.02 s frames, rounded up: at pitch 2 the clip
  // lasts 0.05 s, which is 2.5 frames and so 3; at 1.25 it lasts 0.08 s, exactly 4.
  for (Case c : {Case{1.0f, 5}, Case{2.0f, 3}, Case{0.5f, 10}, Case{1.25f, 4}}) {
    AudioSource& s = source("speaker", clipOf("beep"));
    s.pitch = c.pitch;
    s.play();
    EXPECT_EQ(framesPlaying(s), c.frames) << "pitch " << c.pitch;
    // The voice is released in the same frame that isPlaying() turns false, so nothing piles up
    // from one case to the next.
    EXPECT_EQ(audio.voiceCount(), 0u);
  }
}

TEST_F(AudioTest, PlaybackFollowsRealTimeNotTheTimeScale) {
  AudioSource& s = source("speaker", clipOf("beep"));
  // At a quarter of normal speed, a clock that followed scaled time would need 20 frames instead
  // of 5.
  rt.setTimeScale(0.25f);
  s.play();
  EXPECT_EQ(framesPlaying(s), 5);
}

TEST_F(AudioTest, LoopingKeepsPlayingAndWrapsItsTime) {
  AudioSource& s = source("engine", clipOf("hum"));
  s.loop = true;
  s.play();
  for (int i = 0; i < 7; ++i) rt.frame();
  EXPECT_TRUE(s.isPlaying());
  // 7 frames are 0.14 s, which wraps to 0.04 in a 0.1 s clip.
  EXPECT_NEAR(s.time(), 0.04f, 1e-4f);
  // Clearing the loop lets the current pass finish.
  s.loop = false;
  // The remaining 0.06 s take 3 frames.
  EXPECT_EQ(framesPlaying(s), 3);
}

TEST_F(AudioTest, PlayRestartsStopEndsAndPauseHolds) {
  AudioSource& s = source("speaker", clipOf("beep"));
  s.play();
  rt.frame();
  rt.frame();
  EXPECT_NEAR(s.time(), 0.04f, 1e-5f);
  // Playing a source that is already playing starts it over from 0.
  s.play();
  EXPECT_EQ(s.time(), 0.0f);
  rt.frame();
  s.pause();
  EXPECT_FALSE(s.isPlaying());
  for (int i = 0; i < 10; ++i) rt.frame();
  EXPECT_NEAR(s.time(), 0.02f, 1e-5f) << "paused time stands still";
  s.unPause();
  // 0.02 s were played before the pause, so 0.08 s or 4 frames are left; the ten paused frames
  // used up nothing.
  EXPECT_EQ(framesPlaying(s), 4);
  s.play();
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioTest, RecordsWhatPlayedAndOneShotsDoNotCountAsPlaying) {
  AudioSource& horn = source("Taxi", clipOf("horn"));
  horn.volume = 0.5f;
  // Three frames pass first, so that the recorded start time of 0.06 can be told from zero.
  for (int i = 0; i < 3; ++i) rt.frame();
  horn.playOneShot(clipOf("crash", 44100), 0.8f);
  EXPECT_FALSE(horn.isPlaying());
  // The one-shot holds a voice of its own although the source does not report playing.
  EXPECT_EQ(audio.voiceCount(), 1u);
  horn.play();
  rt.frame();
  ASSERT_EQ(audio.played().size(), 2u);
  const auto& first = audio.played()[0];
  EXPECT_EQ(first.object, "Taxi");
  EXPECT_EQ(first.clip, "crash");
  EXPECT_TRUE(first.oneShot);
  // The record keeps the volume after both factors: the source's 0.5 times the one-shot's 0.8.
  EXPECT_FLOAT_EQ(first.volume, 0.4f);
  EXPECT_NEAR(first.time, 0.06, 1e-6);
  EXPECT_EQ(audio.played()[1].clip, "horn");
  EXPECT_FALSE(audio.played()[1].oneShot);
  EXPECT_EQ(audio.countPlayed("horn"), 1);
  // The one-shot outlives the main clip; stop() ends both.
  for (int i = 0; i < 6; ++i) rt.frame();
  EXPECT_FALSE(horn.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 1u);
  horn.stop();
  EXPECT_EQ(audio.voiceCount(), 0u);
  // A source without a clip plays nothing and records nothing.
  source("empty").play();
  EXPECT_EQ(audio.played().size(), 2u);
}

TEST_F(AudioTest, ActivationPlaysOnAwakeAndDeactivationOrDestructionStops) {
  auto& o = rt.scene().createObject("radio");
  // Inactive before the component is added, so that play on awake has to wait for the activation
  // below.
  o.setActive(false);
  auto& s = o.addComponent<AudioSource>();
  s.clip = clipOf("music", 44100 * 10);
  // Looping keeps the clip from ending by itself, so a stop seen below has to come from
  // deactivation, disabling or destruction.
  s.loop = true;
  EXPECT_EQ(audio.played().size(), 0u);
  o.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  o.setActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0u);
  {
    engine::Log::Capture cap;
    s.play();
    EXPECT_FALSE(s.isPlaying()) << "an inactive source stays silent";
    EXPECT_TRUE(cap.contains("disabled audio source"));
  }
  o.setActive(true);
  s.setEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  s.setEnabled(true);
  EXPECT_TRUE(s.isPlaying());
  // Two activations and one re-enabling each started the clip; the refused play() left no record.
  EXPECT_EQ(audio.countPlayed("music"), 3);
  rt.scene().destroy(o);
  // The check on voices comes after a frame, which gives the destruction time to take effect.
  rt.frame();
  EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioTest, SpatialSourcesFadeWithDistanceAndPanFromTheListener) {
  auto& ears = rt.scene().createObject("camera");
  ears.addComponent<engine::AudioListener>();
  AudioSource& s = source("siren", clipOf("siren", 44100 * 5));
  s.spatial = true;
  s.minDistance = 2.0f;
  s.maxDistance = 40.0f;
  s.play();
  struct Case {
    engine::Vec3 at;
    float left, right;
  };
  // The gain is the minimum distance over the actual one, with the distance held between 2 and 40:
  // at 10 it is 2 / 10 = 0.2, and 100 counts as 40 and gives 2 / 40 = 0.05. A source straight to
  // one side is silent in the other ear.
  const Case cases[] = {
      {{0, 0, 1}, 1.0f, 1.0f},      // inside the minimum distance
      {{0, 0, 10}, 0.2f, 0.2f},     // ahead: 2 / 10 in both ears
      {{0, 0, -8}, 0.25f, 0.25f},   // behind
      {{10, 0, 0}, 0.0f, 0.2f},     // hard right
      {{-4, 0, 0}, 0.5f, 0.0f},     // hard left
      {{0, 0, 100}, 0.05f, 0.05f},  // held at the maximum distance
  };
  for (const Case& c : cases) {
    s.transform().setPosition(c.at);
    // Asked for directly after the move with no frame between, so the gains must follow the
    // current positions; x is the left ear and y the right.
    engine::Vec2 g = audio.gainsOf(s);
    EXPECT_NEAR(g.x, c.left, 1e-4f) << c.at.x << "," << c.at.z;
    EXPECT_NEAR(g.y, c.right, 1e-4f) << c.at.x << "," << c.at.z;
  }
  // The listener's orientation decides left and right.
  ears.transform().setEulerAngles({0, 180, 0});
  s.transform().setPosition({10, 0, 0});
  EXPECT_NEAR(audio.gainsOf(s).x, 0.2f, 1e-4f);
  EXPECT_NEAR(audio.gainsOf(s).y, 0.0f, 1e-4f);

  // Master volume, global mute and the source's mute.
  s.spatial = false;
  s.volume = 0.8f;
  audio.setMasterVolume(0.5f);
  // Without the spatial part, distance no longer counts: 0.8 * 0.5 = 0.4.
  EXPECT_NEAR(audio.gainsOf(s).x, 0.4f, 1e-6f);
  audio.setMuted(true);
  EXPECT_EQ(audio.gainsOf(s).x, 0.0f);
  EXPECT_TRUE(s.isPlaying()) << "muted sounds keep their time";
  audio.setMuted(false);
  s.mute = true;
  EXPECT_EQ(audio.gainsOf(s).y, 0.0f);
}

TEST_F(AudioTest, LastActivatedListenerHears) {
  auto& a = rt.scene().createObject("a");
  auto& la = a.addComponent<engine::AudioListener>();
  auto& b = rt.scene().createObject("b");
  auto& lb = b.addComponent<engine::AudioListener>();
  // Both listeners are active, and the one activated later is used. Losing it falls back to the
  // other, and losing both leaves none.
  EXPECT_EQ(audio.activeListener(), &lb);
  b.setActive(false);
  EXPECT_EQ(audio.activeListener(), &la);
  rt.scene().destroy(a);
  rt.frame();
  EXPECT_EQ(audio.activeListener(), nullptr);
}

TEST_F(AudioTest, SceneFieldsLoadClipsByPath) {
  namespace fs = std::filesystem;
  test::TempDir temp("curbside-audio");
  const fs::path& dir = temp.path();
  // Lets the scene name its clips by bare file name, resolved in the temporary directory.
  test::ScopedContentRoot content(dir);
  {
    // The enclosing block closes both files before the scene that reads them is loaded.
    std::ofstream(dir / "beep.sfx.json")
        << R"({"parts": [{"freq": 880, "duration": 0.15, "envelope": {"release": 0.05}}]})";
    std::ofstream(dir / "broken.sfx.json") << R"({"parts": [{"wave": "kazoo"}]})";
  }
  std::string scene = R"({"objects": [{"id": "s", "name": "Speaker", "components": [
      {"type": "AudioSource", "clip": "beep.sfx.json", "volume": 0.7, "loop": false,
       "playOnAwake": true}]}]})";
  std::string err;
  ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), scene, "audio.json", err)) << err;
  auto* src = rt.scene().findComponent<AudioSource>();
  ASSERT_TRUE(src && src->clip);
  EXPECT_EQ(src->clip->name(), "beep");
  // The release comes on top of the duration: 0.15 + 0.05 = 0.2 s, which are the 10 frames counted
  // below.
  EXPECT_NEAR(src->clip->length(), 0.2f, 1e-3f);
  EXPECT_FLOAT_EQ(src->volume, 0.7f);
  EXPECT_TRUE(src->isPlaying()) << "played on awake";
  EXPECT_EQ(framesPlaying(*src), 10);

  std::string bad =
      R"({"objects": [{"id": "s", "components": [{"type": "AudioSource", "clip": "broken.sfx.json"}]}]})";
  // A scene of its own, so the failing load does not touch the one holding the speaker.
  engine::Scene other;
  EXPECT_FALSE(engine::loadSceneFromString(other, bad, "bad.json", err));
  // The fault lies inside the clip file, and its path there must survive into the scene loader's
  // error.
  EXPECT_NE(err.find("parts[0].wave"), std::string::npos) << err;
}

// Windowed runs open the sound device; with no device at all SDL's dummy
// driver stands in, and playback keeps the same clock.
TEST(AudioDeviceTest, OpensTheDeviceOrFallsBackToTheDummyDriver) {
  // No SDL driver has this name, so opening fails in the same way on any machine, with or without
  // a sound card.
  test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  {
    engine::Runtime rt({.headless = false, .fixedFrameTime = 0.02});
    engine::Log::Capture cap;
    AudioSystem& audio = AudioSystem::get();
    EXPECT_EQ(audio.backendName(), "device");
    // The backend is already named "device" before opening has finished, so the log and the driver
    // can be checked only after this call.
    audio.finishOpeningDevice();
    EXPECT_TRUE(cap.contains("dummy"));
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    auto& o = rt.scene().createObject("speaker");
    auto& s = o.addComponent<AudioSource>();
    s.clip = clipOf("beep");
    s.play();
    int frames = 0;
    while (s.isPlaying() && frames < 100) {
      rt.frame();
      ++frames;
    }
    // 0.1 s in 0.02 s frames, the same count as with the silent backend.
    EXPECT_EQ(frames, 5);
  }
  // SDL keeps hints for the whole process, so a driver hint set during the fallback could
  // otherwise reach later tests.
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

// The mix reaches the device as 16-bit samples: SDL's disk driver writes
// what the device is given to a file.
TEST(AudioDeviceTest, TheMixReachesTheDevice) {
  test::TempDir dir("curbside-audio");
  const std::string out = dir.file("device.raw");
  test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  // Both variables have to be set before the backend opens, since SDL reads them when it picks and
  // starts the driver.
  test::ScopedEnv file("SDL_DISKAUDIOFILE", out);
  {
    auto device = engine::openDeviceAudioBackend();
    device->finishOpening();
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    std::vector<int16_t> square(4410);
    // The sign flips every 50 samples, so each sample has the full magnitude of 16000 and the wave
    // is easy to tell from silence.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? 16000 : -16000;
    engine::MixVoice v;
    v.id = 1;
    v.clip = std::make_shared<AudioClip>("square", 44100, 1, std::move(square));
    // The clip lasts just 0.1 s, so it has to loop to fill the wait below.
    v.loop = true;
    device->submit(std::span(&v, 1));
    // Real time has to pass here, because the device takes samples at its own pace and not by
    // frames. The block then closes the device before its file is read.
    SDL_Delay(300);
  }
  std::ifstream in(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(bytes.size(), 4096u) << "the device wrote nothing";
  const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
  size_t loud = 0;
  // Adds 1 for each sample above 8000, half the wave's magnitude; silence written before the voice
  // starts adds nothing.
  for (size_t i = 0; i < bytes.size() / 2; ++i) loud += std::abs(samples[i]) > 8000;
  EXPECT_GT(loud, bytes.size() / 8) << "most samples carry the square wave";
}

// Without a sound card the sound library prints every driver it probes to
// stderr; the terminal should show the game's own warning and nothing else.
// ALSA is asked for by name so it is probed whatever else the machine has.
TEST(AudioDeviceTest, NoSoundCardLeavesOnlyTheGamesOwnLineOnStderr) {
  test::TempDir dir("curbside-audio");
  const std::string errFile = dir.file("stderr.txt");
  // Runs in a child process because changing the environment and redirecting stderr would
  // otherwise affect the tests that follow.
  std::string err = test::inChild(
      [&] {
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Replaces the file descriptor itself and not just the std::cerr stream, so output that C
        // libraries write straight to stderr is caught as well.
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) return std::string("cannot redirect stderr");
        // The game's own warning has to be printed for the test to find it.
        engine::Log::setQuiet(false);
        {
          // The inner block destroys the device before the file is read, so anything printed while
          // closing is included.
          auto device = engine::openDeviceAudioBackend();
          device->finishOpening();
        }
        std::cerr.flush();
        std::ifstream in(errFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
      },
      false);
  if (err.find("No sound device") == std::string::npos && err.find("Sound is off") == std::string::npos)
    GTEST_SKIP() << "a sound device opened, so there was nothing to probe past: " << err;
  std::istringstream lines(err);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    ++count;
    EXPECT_NE(line.find("No sound device ("), std::string::npos) << "not the game's line: " << line;
  }
  // Together with the check on each line, this demands exactly one line on stderr, and that line
  // must be the game's.
  EXPECT_EQ(count, 1) << err;
}

}  // namespace
