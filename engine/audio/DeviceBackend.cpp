#include <SDL.h>
#include <SDL_mixer.h>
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

class DeviceAudioBackend final : public AudioBackend {
 public:
  DeviceAudioBackend(int rate, int channels, std::string driver)
      : mixer_(rate, channels), driver_(std::move(driver)) {
    scratch_.resize(static_cast<size_t>(kChunk) * 4 * channels);
    Mix_HookMusic(&DeviceAudioBackend::fill, this);
  }
  ~DeviceAudioBackend() override {
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::string_view name() const override { return "device"; }
  const std::string& driver() const { return driver_; }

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
  std::string driver_;
  std::vector<float> scratch_;
  std::mutex mutex_;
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

bool tryOpen(std::string& error) {
  static const bool quieted = (quietSoundLibrary(), true);
  (void)quieted;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Exactly this format: SDL converts for devices that want another.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, kChunk, nullptr, 0) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

std::unique_ptr<AudioBackend> openDevice(std::string& notice, std::string& error) {
  std::string why;
  if (!tryOpen(why)) {
    notice = "No sound device (" + why + "); using the dummy audio driver";
    // Override: an SDL_AUDIODRIVER naming a driver that failed must not win.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string again;
    if (!tryOpen(again)) {
      error = why + "; dummy driver: " + again;
      return nullptr;
    }
  }
  int rate = kRate, channels = kChannels;
  Uint16 format = AUDIO_S16SYS;
  Mix_QuerySpec(&rate, &format, &channels);
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::make_unique<DeviceAudioBackend>(rate, channels, driver ? driver : "");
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
