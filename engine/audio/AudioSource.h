#pragma once
// Sounds: clips and the sources that play them.
// (Interface agreed with game code; the audio module implements it.)
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {

class AudioClip;  // loaded from WAV/OGG or a synth description (.sfx.json)

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = true;  // play when the object is activated
  bool spatial = false;     // 3D: attenuated by distance from the listener
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  bool mute = false;

  void play();
  void stop();
  void pause();
  bool isPlaying() const;
  // Plays `clip` once over whatever this source plays.
  void playOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
  float time() const;  // seconds into the clip
};

}  // namespace engine
