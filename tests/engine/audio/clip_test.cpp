// Clips: WAV decoding, synth rendering and the software mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "tests/support/SourcePath.h"

using engine::AudioClip;

namespace {

// Builds a WAV file in memory. A non-zero declaredDataSize replaces the real size in the data
// chunk's header, so a test can claim more bytes than follow; 0 writes the true size.
std::vector<uint8_t> wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, uint32_t declaredDataSize = 0) {
  std::vector<uint8_t> b;
  auto put = [&](const void* p, size_t n) {
    auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  // Both helpers copy the integer's own bytes, so the header comes out little-endian, as WAV
  // needs, on a little-endian host. le16s below depends on the same thing.
  auto u32 = [&](uint32_t v) { put(&v, 4); };
  auto u16 = [&](uint16_t v) { put(&v, 2); };
  put("RIFF", 4);
  // The RIFF size stays 0, so the tests that expect a clip also need a reader that does not reject
  // the file for it.
  u32(0);
  put("WAVE", 4);
  put("LIST", 4);  // a chunk readers must skip
  u32(3);
  // RIFF chunks start on even offsets, so the declared 3 bytes are followed by one pad byte. A
  // reader that stepped by 3 would look for "fmt " one byte too early.
  put("abc\0", 4);  // odd size: padded
  put("fmt ", 4);
  u32(16);
  u16(format);
  u16(channels);
  u32(rate);
  // Bytes per second, then bytes per frame: 22050 Hz stereo at 16 bits gives 88200 and 4.
  u32(rate * channels * bits / 8);
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(bits);
  put("data", 4);
  u32(declaredDataSize ? declaredDataSize : static_cast<uint32_t>(data.size()));
  put(data.data(), data.size());
  return b;
}

std::vector<uint8_t> le16s(const std::vector<int16_t>& v) {
  std::vector<uint8_t> out(v.size() * 2);
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

TEST(WavTest, DecodesPcmFormatsToSixteenBit) {
  std::string err;
  // Four interleaved samples make two stereo frames. The extremes 32767 and -32768 show that
  // 16-bit data passes through unscaled.
  auto stereo =
      AudioClip::fromWav(wav(1, 2, 22050, 16, le16s({100, -100, 32767, -32768})), "s", err);
  ASSERT_TRUE(stereo) << err;
  EXPECT_EQ(stereo->channels(), 2);
  EXPECT_EQ(stereo->sampleRate(), 22050);
  EXPECT_EQ(stereo->frames(), 2);
  EXPECT_EQ(stereo->samples(), (std::vector<int16_t>{100, -100, 32767, -32768}));

  // 8-bit WAV samples are unsigned with silence at 128: 255 becomes (255 - 128) << 8 = 32512 and 0
  // becomes -128 << 8 = -32768.
  auto eight = AudioClip::fromWav(wav(1, 1, 8000, 8, {128, 255, 0}), "e", err);
  ASSERT_TRUE(eight) << err;
  EXPECT_EQ(eight->samples(), (std::vector<int16_t>{0, 127 << 8, -32768}));
  EXPECT_NEAR(eight->length(), 3.0f / 8000.0f, 1e-7f);

  // 24-bit samples keep their upper 16 bits: the bytes 00 34 12 are 0x123400 and give 0x1234. FF
  // FF FF is -1 and has to stay -1; a division by 256 that rounds towards zero would give 0.
  auto deep =
      AudioClip::fromWav(wav(1, 1, 48000, 24, {0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF}), "d", err);
  ASSERT_TRUE(deep) << err;
  EXPECT_EQ(deep->samples(), (std::vector<int16_t>{0x1234, -1}));

  float f[] = {0.5f, -2.0f};
  std::vector<uint8_t> fb(sizeof f);
  std::memcpy(fb.data(), f, sizeof f);
  // Format 3 is IEEE float, scaled by 32767: 0.5 gives 16383.5, rounded to 16384. -2.0 is held at
  // -1.0 first, hence -32767 and not -32768.
  auto flt = AudioClip::fromWav(wav(3, 1, 44100, 32, fb), "f", err);
  ASSERT_TRUE(flt) << err;
  EXPECT_EQ(flt->samples(), (std::vector<int16_t>{16384, -32767})) << "clipped, not wrapped";
}

TEST(WavTest, DataSizePastTheEndUsesWhatIsThere) {
  std::string err;
  // Five samples are 10 bytes and a stereo frame takes 4, so two whole frames remain whatever the
  // header claims.
  auto clip = AudioClip::fromWav(wav(1, 2, 44100, 16, le16s({1, 2, 3, 4, 5}), 1000000), "t", err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->frames(), 2) << "the half frame at the end is dropped";
}

TEST(WavTest, RejectsWhatItCannotPlay) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // With no samples the file ends in the 8-byte data header, so cutting 8 bytes leaves a file that
  // stops right after its fmt chunk.
  const std::vector<uint8_t> full = wav(1, 1, 44100, 16, {});
  const std::vector<uint8_t> noData(full.begin(), full.end() - 8);  // drops the data chunk header
  const Case cases[] = {
      {{'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, "RIFF"},
      {wav(2, 1, 44100, 4, {1, 2}), "not supported"},
      {wav(1, 6, 44100, 16, le16s({1, 2, 3, 4, 5, 6})), "channels"},
      {noData, "no data chunk"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so that a message left by an earlier one cannot satisfy the
    // search.
    std::string err;
    EXPECT_FALSE(AudioClip::fromWav(c.bytes, "x", err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  std::string err;
  EXPECT_FALSE(AudioClip::fromOgg(std::vector<uint8_t>{1, 2, 3, 4}, "x", err));
  EXPECT_FALSE(err.empty());
}

// A failed EXPECT does not stop the test, and this helper can then return null, so callers assert
// on the clip before they use it.
std::shared_ptr<AudioClip> synth(const std::string& json) {
  std::string err;
  auto clip = engine::synthesizeClip(json, "synth", err);
  EXPECT_TRUE(clip) << err;
  return clip;
}

// Counts sign changes between neighbouring samples in [from, to), with zero counted as positive. A
// plain wave changes sign twice a cycle, so the count is about 2 * frequency * seconds. Indexes
// are samples, which equal frames only because these clips are mono.
int zeroCrossings(const AudioClip& c, int64_t from, int64_t to) {
  int n = 0;
  const auto& s = c.samples();
  for (int64_t i = from + 1; i < to; ++i)
    if ((s[static_cast<size_t>(i - 1)] < 0) != (s[static_cast<size_t>(i)] < 0)) ++n;
  return n;
}

TEST(SynthTest, LengthCoversEveryPartWithItsReleaseAndRepeats) {
  struct Case {
    const char* json;
    double seconds;
  };
  // The length is the latest end of any part: start + duration + release, so 0.5 + 0.25 + 0.05 =
  // 0.8. Repeats start one interval apart: 2 * 0.5 + 0.1 = 1.1. In the melody G5 ends at beat 4,
  // giving 0.4 + 0.05, and the closing rest adds nothing. The last case gives no release, and 1.51
  // allows 0.01 s for it after 1 + 2 * 0.25.
  const Case cases[] = {
      {R"({"parts": [{"duration": 0.3, "envelope": {"release": 0.1}}]})", 0.4},
      {R"({"parts": [{"duration": 0.2, "envelope": {"release": 0}},
                     {"start": 0.5, "duration": 0.25, "envelope": {"release": 0.05}}]})",
       0.8},
      {R"({"parts": [{"duration": 0.1, "envelope": {"release": 0}, "repeat": 3, "interval": 0.5}]})",
       1.1},
      // Notes follow one another: 1 + 1 + 2 beats and a rest, at 0.1 s a beat.
      {R"({"notes": [{"beat": 0.1, "sequence": "C5 E5 G5:2 -:1", "envelope": {"release": 0.05}}]})",
       0.45},
      {R"({"notes": [{"start": 1.0, "beat": 0.25, "sequence": "A4:2"}], "sampleRate": 8000})",
       1.51},
  };
  for (const Case& c : cases) {
    auto clip = synth(c.json);
    ASSERT_TRUE(clip);
    // One frame of tolerance, because a clip holds a whole number of frames.
    EXPECT_NEAR(clip->lengthSeconds(), c.seconds, 1.0 / clip->sampleRate()) << c.json;
    EXPECT_EQ(clip->channels(), 1);
  }
}

TEST(SynthTest, RendersTheRequestedPitchAndSweep) {
  // 441 Hz for one second is 441 cycles, so 882 crossings. Zero attack and release keep the clip
  // at exactly 44100 frames.
  auto tone = synth(R"({"sampleRate": 44100, "parts": [{"wave": "sine", "freq": 441, "duration": 1,
                        "envelope": {"attack": 0, "release": 0}}]})");
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->frames(), 44100);
  EXPECT_NEAR(zeroCrossings(*tone, 0, 44100), 882, 2);

  auto sweep =
      synth(R"({"sampleRate": 44100, "parts": [{"wave": "square", "freq": 200, "freqEnd": 800,
                         "duration": 1, "envelope": {"attack": 0, "release": 0}}]})");
  ASSERT_TRUE(sweep);
  int first = zeroCrossings(*sweep, 0, 4410), last = zeroCrossings(*sweep, 44100 - 4410, 44100);
  EXPECT_NEAR(first, 2 * 0.1 * 230, 6);  // about 230 Hz over the first tenth
  EXPECT_NEAR(last, 2 * 0.1 * 770, 6);

  // A4 and A5 in a melody: the second note has twice the crossings.
  auto notes = synth(R"({"sampleRate": 44100, "notes": [{"beat": 0.5, "sequence": "A4 A5",
                         "envelope": {"attack": 0, "release": 0}}]})");
  ASSERT_TRUE(notes);
  // Each note lasts half a second, 22050 frames: A4 at 440 Hz makes 220 cycles and so 440
  // crossings.
  EXPECT_NEAR(zeroCrossings(*notes, 0, 22050), 440, 3);
  EXPECT_NEAR(zeroCrossings(*notes, 22050, 44100), 880, 3);
}

TEST(SynthTest, EnvelopeShapesAndGainLimitTheLevel) {
  // A square wave at 0 Hz never leaves the high part of its cycle, so the samples trace the
  // envelope itself, times the volume of 0.5. Sustain is then 0.5 * 0.5 = 0.25, and the release
  // runs from 1 s to 1.5 s.
  auto clip = synth(R"({"sampleRate": 8000, "parts": [{"wave": "square", "freq": 0, "duty": 0.99,
                        "duration": 1, "volume": 0.5,
                        "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.5}}]})");
  ASSERT_TRUE(clip);
  auto at = [&](double t) { return clip->samples()[static_cast<size_t>(t * 8000)] / 32767.0; };
  EXPECT_NEAR(at(0.05), 0.25, 0.01);   // half way up the attack
  EXPECT_NEAR(at(0.1), 0.5, 0.01);     // peak
  EXPECT_NEAR(at(0.5), 0.25, 0.01);    // sustain
  EXPECT_NEAR(at(1.25), 0.125, 0.01);  // half way down the release
  EXPECT_NEAR(clip->samples().back() / 32767.0, 0.0, 0.01);

  // The two noise parts add up far beyond full scale. Normalizing brings the peak to 1 and the
  // gain then halves it: 0.5 * 32767 is about 16384.
  auto loud = synth(
      R"({"normalize": true, "gain": 0.5, "parts": [{"wave": "noise", "volume": 7, "duration": 0.1},
                        {"wave": "noise", "volume": 3, "duration": 0.1}]})");
  ASSERT_TRUE(loud);
  int peak = 0;
  for (int16_t s : loud->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_NEAR(peak, 16384, 2);
}

TEST(SynthTest, BadDescriptionsSayWhatIsWrong) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Messages give the path of the bad field with indexes from 0. The second bad part is reported
  // as parts[1], so the empty part before it has to pass on defaults.
  const Case cases[] = {
      {"not json", "JSON"},
      {R"({})", "needs"},
      {R"({"parts": [{"wave": "organ"}]})", "parts[0].wave"},
      {R"({"parts": [{}, {"duration": -1}]})", "parts[1].duration"},
      {R"({"parts": [{"envelope": {"attack": "fast"}}]})", "parts[0].envelope.attack"},
      {R"({"notes": [{"sequence": "C5 H2"}]})", "\"H2\" is not a note"},
      {R"({"notes": [{"sequence": "C5:x"}]})", "beat count"},
      {R"({"notes": [{}]})", "notes[0].sequence"},
      {R"({"sampleRate": 10, "parts": [{}]})", "sampleRate"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(engine::synthesizeClip(c.json, "x", err)) << c.json;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.json << " -> " << err;
  }
}

// Sample i holds i * 100, so a mixed value tells the position it was read from: 650 means 6.5.
// Keep frames at 328 or fewer, or the value no longer fits 16 bits.
std::shared_ptr<const AudioClip> ramp(int frames, int rate = 1000) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(i * 100);
  return std::make_shared<AudioClip>("ramp", rate, 1, std::move(s));
}

TEST(MixerTest, ResamplesForPitchAndKeepsPositionsAcrossUpdates) {
  // The mixer runs at the clip's own rate, so pitch alone sets how far a voice moves per output
  // frame.
  engine::Mixer mixer(1000, 2);
  auto clip = ramp(10);
  engine::MixVoice v{.id = 1, .clip = clip, .gainLeft = 1.0f, .gainRight = 0.5f, .pitch = 2.0f};
  mixer.update({&v, 1});
  float out[2 * 3];
  mixer.render(out, 3);
  // Every other sample at pitch 2; right at half gain.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(out[2 * i] * 32768.0f, 200.0f * i, 0.5f);
    EXPECT_NEAR(out[2 * i + 1] * 32768.0f, 100.0f * i, 0.5f);
  }
  v.pitch = 0.5f;
  mixer.update({&v, 1});  // same id: carries on from sample 6
  mixer.render(out, 2);
  EXPECT_NEAR(out[0] * 32768.0f, 600.0f, 0.5f);
  EXPECT_NEAR(out[2] * 32768.0f, 650.0f, 0.5f) << "interpolated between samples";
  // The voice stands at sample 7 and moves half a sample a frame, so it runs out of its 10 samples
  // well before these 10 frames end.
  float tail[2 * 10];
  mixer.render(tail, 10);
  EXPECT_EQ(mixer.playingCount(), 0u);
  EXPECT_EQ(tail[2 * 9], 0.0f) << "silence after the end";

  // A new id starts at startSeconds: 0.008 s at 1000 Hz is sample 8, followed by 9 and then 0
  // again.
  engine::MixVoice looped{.id = 2, .clip = clip, .loop = true, .startSeconds = 0.008};
  mixer.update({&looped, 1});
  float l[2 * 4];
  mixer.render(l, 4);
  EXPECT_NEAR(l[0] * 32768.0f, 800.0f, 0.5f);
  EXPECT_NEAR(l[2] * 32768.0f, 900.0f, 0.5f);
  EXPECT_NEAR(l[4] * 32768.0f, 0.0f, 0.5f) << "wrapped to the start";
  EXPECT_EQ(mixer.playingCount(), 1u);

  // An update lists the voices that should sound; leaving a looped one out is what stops it, from
  // the very next frame.
  mixer.update({});
  mixer.render(l, 4);
  EXPECT_EQ(l[0], 0.0f);
}

}  // namespace

namespace {

// Every sound shipped with the game renders (content files are data; a
// typo in one would otherwise surface only when the scene plays it).
TEST(ShippedSoundsTest, EveryContentSoundLoads) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(test::contentDir()) / "audio";
  if (!fs::exists(dir)) GTEST_SKIP() << "no content/audio";
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string path = entry.path().string();
    if (!(path.ends_with(".sfx.json") || path.ends_with(".wav") || path.ends_with(".ogg")))
      continue;
    std::string err;
    auto clip = AudioClip::loadFile(path, err);
    // A failure here does not end the loop, so one run reports each broken file.
    EXPECT_TRUE(clip) << err;
    if (clip) {
      EXPECT_GT(clip->frames(), 0) << path;
    }
    ++n;
  }
  EXPECT_GT(n, 0);
}

}  // namespace
