/*
 * Runs a Mixer in step with unscaled frame time and stores its output as 16-bit stereo samples.
 * submit() first updates the per-clip statistics, then hands the voices to the mixer and renders
 * as many frames as the elapsed time calls for. writeWav() can later write out everything gathered
 * in pcm_.
 */
#include "engine/audio/RecordingBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

float clipPeak(const AudioClip& clip) {
  int peak = 0;
  for (int16_t s : clip.samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return static_cast<float>(peak) / 32767.0f;
}

// Low byte first, as WAV requires, whatever the host's byte order.
void put16(std::FILE* f, uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void put32(std::FILE* f, uint32_t v) {
  put16(f, static_cast<uint16_t>(v & 0xffff));
  put16(f, static_cast<uint16_t>(v >> 16));
}

}  // namespace

RecordingAudioBackend::RecordingAudioBackend() { scratch_.reserve(4096); }

void RecordingAudioBackend::submit(std::span<const MixVoice> voices) {
  double now = seconds();
  for (const MixVoice& v : voices) {
    if (!v.clip || v.paused) continue;
    ClipLevel& level = clips_[v.clip->name()];
    // The lookup adds an unknown id as false, so a voice counts as one start however many frames
    // it is submitted for.
    if (!seen_[v.id]) {
      seen_[v.id] = true;
      ++level.voices;
      if (level.firstSecond < 0) level.firstSecond = now;
    }
    if (level.clipPeak < 0) level.clipPeak = clipPeak(*v.clip);
    level.peak = std::max(level.peak, level.clipPeak * std::max(v.gainLeft, v.gainRight));
  }
  mixer_.update(voices);
  // At 1/60 s this is 367.5 frames: 367 are rendered and 0.5 is carried, so the next call renders
  // 368 and the recording does not drift.
  double want = pending_ + Time::unscaledDeltaTime() * kSampleRate;
  int frames = static_cast<int>(want);
  pending_ = want - frames;
  if (frames <= 0) return;
  scratch_.resize(static_cast<size_t>(frames) * 2);
  mixer_.render(scratch_.data(), frames);
  for (float s : scratch_) pcm_.push_back(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
}

bool RecordingAudioBackend::writeWav(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  uint32_t bytes = static_cast<uint32_t>(pcm_.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36.
  put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 2);
  put32(f, kSampleRate);
  put32(f, kSampleRate * 4);
  put16(f, 4);
  put16(f, 16);
  std::fwrite("data", 1, 4, f);
  put32(f, bytes);
  for (int16_t s : pcm_) put16(f, static_cast<uint16_t>(s));
  return std::fclose(f) == 0;
}

}  // namespace engine
