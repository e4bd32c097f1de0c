#pragma once
// Sounds: clips and the sources that play them.
// (Interface agreed with game code; the audio module implements it.)
//
// A source plays one clip at a time (play/stop/pause) plus any number of
// one-shots on top. Volume, pitch, loop, mute and the spatial settings are
// read every frame, so changes apply to what is already playing. A spatial
// source is attenuated by distance from the active AudioListener: full
// volume within minDistance, then minDistance / distance, held at its value
// at maxDistance beyond it; it is also panned left or right.
// Deactivating or disabling a source stops it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {

class AudioClip;  // loaded from WAV/OGG or a synth description (.sfx.json)
class AudioSystem;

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

  // Starts `clip` from its beginning (restarting it when already playing).
  void play();
  // Stops the clip and every one-shot.
  void stop();
  void pause();
  void unPause();
  bool isPlaying() const;
  // Plays `clip` once over whatever this source plays.
  void playOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
  float time() const;  // seconds into the clip

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;
  uint64_t voice_ = 0;
};

}  // namespace engine
