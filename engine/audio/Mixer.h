#pragma once
// Software mixer behind the device backend: resamples each voice to the
// output rate (pitch included), applies its gains and loops it. The device
// thread calls render(); the main thread calls update() once a frame. The
// caller serialises the two (the device backend holds a lock).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class AudioClip;

struct MixVoice {
  uint64_t id = 0;  // a new id starts from startSeconds; a known id keeps its position
  std::shared_ptr<const AudioClip> clip;
  float gainLeft = 1.0f, gainRight = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool paused = false;
  double startSeconds = 0.0;
};

class Mixer {
 public:
  explicit Mixer(int sampleRate, int channels = 2);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }

  // The voices to play from now on, sorted by id.
  void update(std::span<const MixVoice> voices);
  // Writes `frames` frames of interleaved output in -1 .. 1 (not clipped).
  void render(float* out, int frames);
  // Voices that have not run out.
  size_t playingCount() const;

 private:
  struct Active {
    MixVoice v;
    double cursor = 0.0;              // in clip frames
    float left = 0.0f, right = 0.0f;  // gains reached by the last render
    bool fresh = true;
    bool done = false;
  };
  int sampleRate_;
  int channels_;
  std::vector<Active> active_, next_;
};

}  // namespace engine
