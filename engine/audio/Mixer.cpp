/*
 * Merges the submitted voice list into the set of sounding voices, then resamples, scales and sums
 * those voices into a float buffer. update() decides what is in active_; render() advances each
 * voice's cursor, gains and done flag there, and playingCount() reads that flag. Both change
 * active_ without a lock of their own, so they must not overlap.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

Mixer::Mixer(int sampleRate, int channels)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), channels_(std::clamp(channels, 1, 2)) {
  active_.reserve(64);
  next_.reserve(64);
}

// Walks both lists in step, which needs ascending ids in each. Active voices missing from the new
// list are dropped. One that has run out stays, marked done, while its id is still sent, so it
// does not restart.
void Mixer::update(std::span<const MixVoice> voices) {
  next_.clear();
  size_t j = 0;
  for (const MixVoice& v : voices) {
    while (j < active_.size() && active_[j].v.id < v.id) ++j;
    if (j < active_.size() && active_[j].v.id == v.id) {
      Active a = std::move(active_[j]);
      a.v = v;
      next_.push_back(std::move(a));
    } else if (v.clip && v.clip->frames() > 0) {
      Active a;
      a.v = v;
      a.cursor = std::clamp(v.startSeconds * v.clip->sampleRate(), 0.0,
                            static_cast<double>(v.clip->frames()));
      next_.push_back(std::move(a));
    }
  }
  active_.swap(next_);
  next_.clear();  // old clip references are released here, on the caller's thread
}

size_t Mixer::playingCount() const {
  size_t n = 0;
  for (const Active& a : active_) n += a.done ? 0 : 1;
  return n;
}

void Mixer::render(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * channels_, 0.0f);
  if (frames <= 0) return;
  for (Active& a : active_) {
    if (a.done || a.v.paused || !a.v.clip) continue;
    const AudioClip& clip = *a.v.clip;
    const int16_t* s = clip.samples().data();
    const int64_t n = clip.frames();
    const int ch = clip.channels();
    // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output and pitch 1 steps 0.5. A
    // negative pitch becomes 0 and holds the cursor still.
    const double step =
        static_cast<double>(clip.sampleRate()) / sampleRate_ * std::max(0.0f, a.v.pitch);
    if (a.fresh) {
      a.left = a.v.gainLeft;
      a.right = a.v.gainRight;
      a.fresh = false;
    }
    // Gains glide across the buffer so volume changes do not click.
    const float dl = (a.v.gainLeft - a.left) / static_cast<float>(frames);
    const float dr = (a.v.gainRight - a.right) / static_cast<float>(frames);
    float gl = a.left, gr = a.right;
    double c = a.cursor;
    for (int i = 0; i < frames; ++i) {
      if (c >= static_cast<double>(n)) {
        if (!a.v.loop) {
          a.done = true;
          break;
        }
        c = std::fmod(c, static_cast<double>(n));
      }
      int64_t i0 = static_cast<int64_t>(c);
      int64_t i1 = i0 + 1;
      // The last frame blends towards frame 0 in a loop, and towards itself otherwise, which keeps
      // the read inside the clip.
      if (i1 >= n) i1 = a.v.loop ? 0 : i0;
      float t = static_cast<float>(c - static_cast<double>(i0));
      float l0 = s[i0 * ch], l1 = s[i1 * ch];
      float left = (l0 + (l1 - l0) * t) * (1.0f / 32768.0f);
      float right = left;
      if (ch == 2) {
        float r0 = s[i0 * ch + 1], r1 = s[i1 * ch + 1];
        right = (r0 + (r1 - r0) * t) * (1.0f / 32768.0f);
      }
      gl += dl;
      gr += dr;
      if (channels_ == 2) {
        out[2 * i] += left * gl;
        out[2 * i + 1] += right * gr;
      } else {
        out[i] += 0.5f * (left * gl + right * gr);
      }
      c += step;
    }
    a.cursor = c;
    // Set to the exact targets so rounding in the summed steps does not build up.
    a.left = a.v.gainLeft;
    a.right = a.v.gainRight;
  }
}

}  // namespace engine
