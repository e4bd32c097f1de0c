#pragma once
// Plays what AudioSources ask for and keeps their playback time.
//
// Time: every voice advances by the frame's unscaled time (times its pitch)
// at the start of each frame, so a clip of length L at pitch p stays
// playing for L / p seconds whether a device is open or not. Headless runs
// (and runs where no device opens, not even SDL's dummy driver) use the
// silent backend; the others mix in software into an SDL audio device.
//
// Every play is recorded (played()) so tests and tools can see what sounded.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SystemOrder.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;

struct PlayRecord {
  std::string object;     // the source's object name
  std::string clip;       // the clip's name
  double time = 0.0;      // scaled game time
  double realTime = 0.0;  // real time since start
  bool oneShot = false;
  float volume = 1.0f;  // the source's volume times the one-shot scale
  int64_t frame = 0;    // the frame it started in
};

class AudioSystem final : public System {
 public:
  AudioSystem();
  // With a chosen backend (tests).
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;

  static AudioSystem& get();
  static AudioSystem* find();

  int order() const override { return system_order::kAudio; }
  void beginFrame() override;
  void endFrame() override;

  std::string_view backendName() const { return backend_->name(); }
  AudioBackend& backend() const { return *backend_; }
  // The sound device opens while the game starts; this waits for it.
  void finishOpeningDevice() { backend_->finishOpening(); }

  // Master volume (0 .. 1) and mute for everything (the options use them).
  float masterVolume() const { return masterVolume_; }
  void setMasterVolume(float volume);
  bool muted() const { return muted_; }
  void setMuted(bool muted) { muted_ = muted; }

  // What played, oldest first (the most recent 4096 plays).
  const std::vector<PlayRecord>& played() const { return played_; }
  int countPlayed(std::string_view clipName) const;
  void clearPlayed() { played_.clear(); }

  // Voices now sounding (one-shots included).
  size_t voiceCount() const { return voices_.size(); }
  // Left and right gain the source's main voice gets this frame (0 when silent).
  Vec2 gainsOf(const AudioSource& source) const;
  AudioListener* activeListener() const;

  // --- used by AudioSource and AudioListener ---
  using VoiceId = uint64_t;
  VoiceId startVoice(AudioSource& source, std::shared_ptr<AudioClip> clip, bool oneShot,
                     float volumeScale);
  void stopVoice(VoiceId id);
  void stopAllOf(const AudioSource& source);
  void setPaused(VoiceId id, bool paused);
  bool isPlaying(VoiceId id) const;
  double timeOf(VoiceId id) const;
  void addListener(AudioListener& listener);
  void removeListener(AudioListener& listener);

 private:
  struct Voice {
    VoiceId id = 0;
    Ref<AudioSource> source;
    const AudioSource* owner = nullptr;
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1.0f;
    double position = 0.0;  // seconds into the clip
    bool oneShot = false;
    bool paused = false;
  };
  const Voice* findVoice(VoiceId id) const;
  Voice* findVoice(VoiceId id);
  Vec2 gains(const Voice& v) const;

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;  // by id
  std::vector<MixVoice> mix_;
  std::vector<Ref<AudioListener>> listeners_;
  std::vector<PlayRecord> played_;
  VoiceId nextId_ = 1;
  float masterVolume_ = 1.0f;
  bool muted_ = false;
};

}  // namespace engine
