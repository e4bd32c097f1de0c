#pragma once
// A backend that mixes like the device would and keeps the result: the
// whole run's output as a WAV file, and for each clip how loud it reached
// the output (its own peak times the gains it was mixed with), so a
// headless run can show which sounds a player would have heard.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class RecordingAudioBackend final : public AudioBackend {
 public:
  static constexpr int kSampleRate = 22050;

  struct ClipLevel {
    int64_t voices = 0;      // times it started
    float peak = 0.0f;       // loudest it reached the output, 0 .. 1
    double firstSecond = -1; // when it first sounded, seconds into the recording
    float clipPeak = -1.0f;  // the clip's own loudest sample
  };

  RecordingAudioBackend();
  std::string_view name() const override { return "recording"; }
  // Mixes the voices for the frame just ended (its unscaled length).
  void submit(std::span<const MixVoice> voices) override;

  const std::vector<int16_t>& samples() const { return pcm_; }  // interleaved stereo
  double seconds() const { return static_cast<double>(pcm_.size() / 2) / kSampleRate; }
  const std::map<std::string, ClipLevel>& clips() const { return clips_; }
  // 16-bit stereo PCM WAV; false when the file cannot be written.
  bool writeWav(const std::string& path) const;

 private:
  Mixer mixer_{kSampleRate, 2};
  std::vector<float> scratch_;
  std::vector<int16_t> pcm_;
  double pending_ = 0.0;  // fractional frames carried to the next submit
  std::map<std::string, ClipLevel> clips_;
  std::map<uint64_t, bool> seen_;  // voice ids counted
};

}  // namespace engine
