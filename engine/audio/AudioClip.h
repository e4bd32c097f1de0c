#pragma once
// A sound decoded to 16-bit PCM at load, so its length is known and any
// backend (device or silent) can play it.
//
// Sources: WAV (PCM 8/16/24/32-bit or float, mono or stereo), Ogg Vorbis,
// and synth descriptions (*.sfx.json, see Synth.h) read at load and
// rendered when first mixed.
// Scene fields of type std::shared_ptr<AudioClip> take a content path:
//   "clip": "audio/horn.sfx.json"
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);
  // Samples made on first use (by whichever thread asks first), so a run
  // that never mixes (headless) never renders them; `frames` per channel.
  using Render = std::function<std::vector<int16_t>()>;
  AudioClip(std::string name, int sampleRate, int channels, int64_t frames, Render render);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // Samples per channel.
  int64_t frames() const { return frames_; }
  // Seconds at pitch 1.
  float length() const { return static_cast<float>(lengthSeconds()); }
  double lengthSeconds() const { return static_cast<double>(frames_) / sampleRate_; }
  // Interleaved samples (channels() per frame).
  const std::vector<int16_t>& samples() const;

  // By content-relative path (what the asset loader uses), by file path, or
  // from memory. Null with `error` set on failure; the name is the file name
  // without its extensions.
  static std::shared_ptr<AudioClip> loadContent(const std::string& path, std::string& error);
  static std::shared_ptr<AudioClip> loadFile(const std::string& path, std::string& error);
  static std::shared_ptr<AudioClip> fromWav(std::span<const uint8_t> bytes, std::string name,
                                            std::string& error);
  static std::shared_ptr<AudioClip> fromOgg(std::span<const uint8_t> bytes, std::string name,
                                            std::string& error);
  // Float samples in -1 .. 1, clipped.
  static std::shared_ptr<AudioClip> fromFloats(std::string name, int sampleRate, int channels,
                                               std::span<const float> samples);

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  int64_t frames_;
  mutable std::vector<int16_t> samples_;
  mutable Render render_;
  mutable std::once_flag rendered_;
};

// Float samples in -1 .. 1 to 16-bit PCM, clipped.
std::vector<int16_t> pcmFromFloats(std::span<const float> samples);

// "audio/horn.sfx.json" -> "horn".
std::string clipNameFromPath(std::string_view path);

}  // namespace engine
