#pragma once
// Where the mix goes: the sound device (SDL audio) or nowhere. Playback
// time is kept by AudioSystem in either case, so a silent run behaves like
// one with sound.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/Mixer.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;
  // Once a frame: the voices that should sound now, sorted by id.
  virtual void submit(std::span<const MixVoice> voices) = 0;
  // Blocks until a device still opening is open (or has failed).
  virtual void finishOpening() {}
};

class SilentAudioBackend final : public AudioBackend {
 public:
  std::string_view name() const override { return "silent"; }
  void submit(std::span<const MixVoice>) override {}
};

// Starts opening the default sound device on a worker; when that fails,
// SDL's dummy driver (SDL does not fall back by itself). When neither opens,
// the backend stays silent and says so in the log.
std::unique_ptr<AudioBackend> openDeviceAudioBackend();

}  // namespace engine
