// The software mixer filling one device buffer, and the audio system's
// per-frame bookkeeping for many sources.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

// Makes one second of sound at 44.1 kHz. The sine steps 0.05 radians per sample, about 351 Hz in
// mono. The index counts samples rather than frames, so the vector for two channels is twice as
// long.
std::shared_ptr<engine::AudioClip> tone(int channels) {
  std::vector<float> s(static_cast<size_t>(44100 * channels));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
  return engine::AudioClip::fromFloats("tone", 44100, channels, s);
}

// 1024 frames is one 23 ms device buffer at 44.1 kHz.
void BM_MixBuffer(benchmark::State& state) {
  // The mixer runs at the clips' own rate of 44100, so the voices' pitch is what makes their
  // playback speeds differ.
  engine::Mixer mixer(44100, 2);
  auto mono = tone(1), stereo = tone(2);
  std::vector<engine::MixVoice> voices;
  // Even voices are mono and odd ones stereo, with ids counted from 1. Pitch climbs by 0.01 per
  // voice, from 0.8 to 1.11 for the last of 32. Looping keeps the one-second clips sounding
  // however many buffers are rendered.
  for (int i = 0; i < state.range(0); ++i)
    voices.push_back({.id = static_cast<uint64_t>(i + 1),
                      .clip = i % 2 ? stereo : mono,
                      .gainLeft = 0.5f,
                      .gainRight = 0.4f,
                      .pitch = 0.8f + 0.01f * static_cast<float>(i),
                      .loop = true});
  // The voices are handed over once, before the loop, so the figure covers render() alone.
  mixer.update(voices);
  // 1024 frames of two channels need 2048 floats; change this together with the frame count passed
  // to render().
  std::vector<float> out(2048);
  for (auto _ : state) {
    mixer.render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  // One item is one voice for one frame, so 32 voices give 32768 items per buffer.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 1024);
}
BENCHMARK(BM_MixBuffer)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_AudioFrame(benchmark::State& state) {
  engine::Log::setQuiet(true);
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  auto& audio = engine::AudioSystem::get();
  rt.scene().createObject("camera").addComponent<engine::AudioListener>();
  auto clip = tone(1);
  for (int i = 0; i < state.range(0); ++i) {
    auto& o = rt.scene().createObject("car");
    // The cars stand in a row at z = 10, with x from 0 to 59 for 60 sources, so no two share a
    // position.
    o.transform().setPosition({static_cast<float>(i), 0, 10});
    auto& s = o.addComponent<engine::AudioSource>();
    s.spatial = true;
    s.loop = true;
    s.clip = clip;
    s.play();
  }
  for (auto _ : state) {
    audio.beginFrame();
    audio.endFrame();
  }
}
BENCHMARK(BM_AudioFrame)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
