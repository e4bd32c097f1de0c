#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunk = 1024;

// The game mixes for itself, so SDL's own audio device is all it needs (a
// sound library on top would load two dozen codec libraries at start).
class DeviceAudioBackend final : public AudioBackend {
 public:
  DeviceAudioBackend() : mixer_(kRate, kChannels) {
    scratch_.resize(static_cast<size_t>(kChunk) * 4 * kChannels);
  }
  ~DeviceAudioBackend() override {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Exactly this format: SDL converts for devices that want another. False
  // with SDL's reason; the audio subsystem is up either way (see ~).
  bool open(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kChunk;
    want.callback = &DeviceAudioBackend::fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) {
      error = SDL_GetError();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  std::string_view name() const override { return "device"; }

  void submit(std::span<const MixVoice> voices) override {
    std::lock_guard lock(mutex_);
    mixer_.update(voices);
  }

 private:
  static void fill(void* self, Uint8* stream, int bytes) {
    static_cast<DeviceAudioBackend*>(self)->fill(reinterpret_cast<int16_t*>(stream),
                                                 bytes / static_cast<int>(sizeof(int16_t)));
  }
  void fill(int16_t* out, int samples) {
    const int channels = mixer_.channels();
    std::lock_guard lock(mutex_);
    while (samples > 0) {
      int frames = std::min(samples / channels, static_cast<int>(scratch_.size()) / channels);
      if (frames <= 0) break;
      mixer_.render(scratch_.data(), frames);
      for (int i = 0; i < frames * channels; ++i) {
        float v = std::clamp(scratch_[static_cast<size_t>(i)], -1.0f, 1.0f);
        out[i] = static_cast<int16_t>(v * 32767.0f);
      }
      out += frames * channels;
      samples -= frames * channels;
    }
  }

  Mixer mixer_;
  std::vector<float> scratch_;
  std::mutex mutex_;
  SDL_AudioDeviceID device_ = 0;
};

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, the sound library prints each driver it probes to
// stderr before the fallback; the game's own warning says what matters. SDL
// opens the same library later, so its messages go to this handler.
void quietSoundLibrary() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return;
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler")))
    set(&ignoreAlsaMessage);
}

std::unique_ptr<DeviceAudioBackend> tryOpen(std::string& error) {
  static const bool quieted = (quietSoundLibrary(), true);
  (void)quieted;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto device = std::make_unique<DeviceAudioBackend>();
  if (!device->open(error)) return nullptr;
  return device;
}

std::unique_ptr<AudioBackend> openDevice(std::string& notice, std::string& error) {
  std::string why;
  auto device = tryOpen(why);
  if (!device) {
    notice = "No sound device (" + why + "); using the dummy audio driver";
    // Override: an SDL_AUDIODRIVER naming a driver that failed must not win.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string again;
    device = tryOpen(again);
    if (!device) error = why + "; dummy driver: " + again;
  }
  return device;
}

// Probing sound drivers takes a tenth of a second where there is no sound
// card, so the device opens on a worker while the game starts; the mix goes
// to it from the first frame after it is open. What the worker has to say
// is logged on the main thread.
class OpeningDeviceBackend final : public AudioBackend {
 public:
  OpeningDeviceBackend()
      : opening_(std::async(std::launch::async, [this] {
          auto device = openDevice(notice_, error_);
          SDL_TLSCleanup();  // SDL's per-thread error text; this thread is not SDL's own
          return device;
        })) {}
  ~OpeningDeviceBackend() override { finishOpening(); }

  std::string_view name() const override { return "device"; }

  void finishOpening() override {
    if (!opening_.valid()) return;
    device_ = opening_.get();
    if (!notice_.empty()) Log::warning(notice_);
    if (!device_) Log::warning("Sound is off: " + error_);
  }

  void submit(std::span<const MixVoice> voices) override {
    if (opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      finishOpening();
    if (device_) device_->submit(voices);
  }

 private:
  std::string notice_, error_;
  std::future<std::unique_ptr<AudioBackend>> opening_;
  std::unique_ptr<AudioBackend> device_;
};

}  // namespace

std::unique_ptr<AudioBackend> openDeviceAudioBackend() {
  return std::make_unique<OpeningDeviceBackend>();
}

}  // namespace engine
