/*
 * Gives sources and listeners their registered fields and methods, and forwards what they do to
 * AudioSystem. A source holds only the id of its main voice, with 0 for none; the system keeps the
 * position and clears the id when the clip ends. Starting goes through get(), while stopping and
 * queries go through find() and cope with there being no system.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

ENGINE_REGISTER_TYPE(AudioSource, "AudioSource") {
  type.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("spatial", &AudioSource::spatial)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .field("mute", &AudioSource::mute)
      .method("Play", &AudioSource::play)
      .method("Stop", &AudioSource::stop)
      .method("Pause", &AudioSource::pause)
      .method("UnPause", &AudioSource::unPause);
}

ENGINE_REGISTER_TYPE(AudioListener, "AudioListener") {
  (void)type;
}

void AudioSource::play() {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    Log::warning("Cannot play a disabled audio source on '" + object().name() + "'");
    return;
  }
  AudioSystem& sys = AudioSystem::get();
  // The old voice must go before voice_ is overwritten, or its id is lost and both sound.
  // One-shots are left playing.
  sys.stopVoice(voice_);
  voice_ = sys.startVoice(*this, clip, false, 1.0f);
}

void AudioSource::stop() {
  AudioSystem* sys = AudioSystem::find();
  if (sys) sys->stopAllOf(*this);
  voice_ = 0;
}

void AudioSource::pause() {
  if (AudioSystem* sys = AudioSystem::find()) sys->setPaused(voice_, true);
}

void AudioSource::unPause() {
  if (AudioSystem* sys = AudioSystem::find()) sys->setPaused(voice_, false);
}

// False while paused, and one-shots do not count.
bool AudioSource::isPlaying() const {
  AudioSystem* sys = AudioSystem::find();
  return sys && voice_ != 0 && sys->isPlaying(voice_);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!isActiveAndEnabled()) {
    Log::warning("Cannot play a disabled audio source on '" + object().name() + "'");
    return;
  }
  // The id is not kept, so pause() and time() do not reach a one-shot; stop() still ends it early.
  AudioSystem::get().startVoice(*this, oneShot, true, volumeScale);
}

float AudioSource::time() const {
  AudioSystem* sys = AudioSystem::find();
  return sys && voice_ ? static_cast<float>(sys->timeOf(voice_)) : 0.0f;
}

void AudioSource::onActivate() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDeactivate() {
  stop();
}

// Repeats the stop made on deactivation; a second one finds no voices and changes nothing.
void AudioSource::onDestroy() {
  stop();
}

void AudioListener::onActivate() {
  AudioSystem::get().addListener(*this);
}

void AudioListener::onDeactivate() {
  if (AudioSystem* sys = AudioSystem::find()) sys->removeListener(*this);
}

void AudioListener::onDestroy() {
  onDeactivate();
}

}  // namespace engine
