/*
 * Turns sound files and float buffers into clips of interleaved 16-bit PCM. loadContent resolves a
 * content path for loadFile, which reads the bytes and picks a decoder by extension. The WAV and
 * Ogg decoders convert straight away, while a clip built with a render function holds only its
 * length until samples() is first called. Failure is a null clip plus a reason, to which loadFile
 * adds the path.
 */
#include "engine/audio/AudioClip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/Synth.h"
#include "engine/core/Content.h"
#include "engine/core/Registry.h"

namespace engine {

// frames_ is declared before samples_, so it is computed while the argument still holds its data;
// swapping those members would count a moved-from vector. Seven stereo samples make 7 / 2 = 3
// frames, and the body drops the seventh.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      channels_(channels > 0 ? channels : 1),
      frames_(static_cast<int64_t>(samples.size()) / channels_),
      samples_(std::move(samples)) {
  samples_.resize(static_cast<size_t>(frames_ * channels_));
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, int64_t frames, Render render)
    : name_(std::move(name)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      channels_(channels > 0 ? channels : 1),
      frames_(std::max<int64_t>(0, frames)),
      render_(std::move(render)) {}

// Renders once even when two threads ask together, because call_once makes the other wait. Clips
// built from ready samples have no render function. If rendering throws, the flag stays unset and
// the next call tries again.
const std::vector<int16_t>& AudioClip::samples() const {
  std::call_once(rendered_, [this] {
    if (!render_) return;
    samples_ = render_();
    // Length and playback time already rely on frames_, so the rendered buffer is cut or
    // zero-padded to match it.
    samples_.resize(static_cast<size_t>(frames_ * channels_));
    render_ = nullptr;
  });
  return samples_;
}

std::string clipNameFromPath(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Cuts at the first dot, not the last, so a double extension goes entirely; "step.left.wav"
  // therefore becomes "step".
  size_t dot = file.find('.');
  return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

namespace {

// Only `s` is lowercased, so the suffix must be given in lower case: "HORN.WAV" matches ".wav",
// but nothing matches ".WAV".
bool endsWith(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char a = s[s.size() - suffix.size() + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Scales by 32767 both ways, so -1 gives -32767 and full scale stays symmetric; 0.5 gives 16383.5,
// rounded to 16384. Clamping first keeps the cast in range.
int16_t toS16(float v) {
  v = std::clamp(v, -1.0f, 1.0f);
  return static_cast<int16_t>(std::lround(v * 32767.0f));
}

}  // namespace

std::vector<int16_t> pcmFromFloats(std::span<const float> samples) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) pcm[i] = toS16(samples[i]);
  return pcm;
}

std::shared_ptr<AudioClip> AudioClip::fromFloats(std::string name, int sampleRate, int channels,
                                                 std::span<const float> samples) {
  return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, pcmFromFloats(samples));
}

// Walks the chunks first and converts afterwards, so the format and data chunks may come in either
// order and unknown ones are skipped.
std::shared_ptr<AudioClip> AudioClip::fromWav(std::span<const uint8_t> b, std::string name,
                                              std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return nullptr;
  }
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint8_t* chunk = b.data() + pos;
    uint32_t size = le32(chunk + 4);
    size_t body = pos + 8;
    size_t avail = b.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) {
        error = "WAV format chunk too short";
        return nullptr;
      }
      format = le16(chunk + 8);
      channels = le16(chunk + 10);
      rate = le32(chunk + 12);
      bits = le16(chunk + 22);
      // Extensible format: the real format tag leads the sub-format GUID.
      if (format == 0xFFFE && size >= 40 && avail >= 40) format = le16(chunk + 32);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      // Writers that never finished (or stream) leave a size past the end.
      dataSize = std::min<size_t>(size, avail);
    }
    // RIFF pads odd-sized chunks to an even length without counting the pad byte: a size of 5
    // advances 8 + 5 + 1 = 14 bytes.
    pos = body + size + (size & 1);
  }
  if (!channels || !rate) {
    error = "WAV file has no format chunk";
    return nullptr;
  }
  if (!data) {
    error = "WAV file has no data chunk";
    return nullptr;
  }
  if (channels > 2) {
    error = "WAV files with " + std::to_string(channels) +
            " channels are not supported (mono or stereo)";
    return nullptr;
  }
  bool isFloat = format == 3;
  if (!(format == 1 || (isFloat && bits == 32)) ||
      !(bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
    error = "WAV encoding not supported (format " + std::to_string(format) + ", " +
            std::to_string(bits) + " bits); expected PCM or 32-bit float";
    return nullptr;
  }
  size_t bytesPerSample = bits / 8u;
  size_t count = dataSize / bytesPerSample;
  // Drops a trailing partial frame: 10 bytes of 24-bit stereo hold 3 samples, of which 2 are kept.
  count -= count % channels;
  std::vector<int16_t> pcm(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * bytesPerSample;
    switch (bits) {
      case 8:
        // 8-bit WAV is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        pcm[i] = static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8);
        break;
      case 16:
        pcm[i] = static_cast<int16_t>(le16(p));
        break;
      case 24:
        pcm[i] = static_cast<int16_t>((p[1]) | (p[2] << 8));
        break;
      case 32:
        if (isFloat) {
          float f;
          std::memcpy(&f, p, 4);
          pcm[i] = toS16(f);
        } else {
          pcm[i] = static_cast<int16_t>(le16(p + 2));
        }
        break;
    }
  }
  return std::make_shared<AudioClip>(std::move(name), static_cast<int>(rate), channels,
                                     std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::fromOgg(std::span<const uint8_t> bytes, std::string name,
                                              std::string& error) {
  int channels = 0, rate = 0;
  short* out = nullptr;
  int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels,
                                        &rate, &out);
  if (frames < 0 || !out) {
    error = "not a readable Ogg Vorbis stream";
    return nullptr;
  }
  std::vector<int16_t> pcm;
  if (channels <= 2) {
    pcm.assign(out, out + static_cast<size_t>(frames) * channels);
  } else {
    // Down-mix to stereo: even channels left, odd right.
    pcm.resize(static_cast<size_t>(frames) * 2);
    for (int f = 0; f < frames; ++f) {
      int l = 0, r = 0;
      for (int c = 0; c < channels; ++c) (c % 2 ? r : l) += out[f * channels + c];
      // Each side is divided by its own number of channels, which keeps the average in 16-bit
      // range: with 5 channels, left averages 3 and right 2.
      int half = (channels + 1) / 2;
      pcm[static_cast<size_t>(f) * 2] = static_cast<int16_t>(l / half);
      pcm[static_cast<size_t>(f) * 2 + 1] = static_cast<int16_t>(r / std::max(1, channels / 2));
    }
    channels = 2;
  }
  // The decoder allocates its output with malloc, so it is released here, after the samples have
  // been copied or mixed down.
  std::free(out);
  return std::make_shared<AudioClip>(std::move(name), rate, channels, std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) {
    error = "cannot read sound file " + path;
    return nullptr;
  }
  std::string name = clipNameFromPath(path);
  std::shared_ptr<AudioClip> clip;
  std::string why;
  if (endsWith(path, ".sfx.json")) {
    // The view points into `bytes`, which dies on return, so a clip that renders later must not
    // hold on to it.
    clip = synthesizeClip(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name, why);
  } else if (endsWith(path, ".wav")) {
    clip = fromWav(bytes, name, why);
  } else if (endsWith(path, ".ogg")) {
    clip = fromOgg(bytes, name, why);
  } else {
    why = "unknown sound file type; expected .wav, .ogg or .sfx.json";
  }
  if (!clip) error = path + ": " + why;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::loadContent(const std::string& path, std::string& error) {
  // The path is resolved first, so error messages carry the resolved path rather than the
  // content-relative one.
  auto clip = loadFile(contentPath(path), error);
  return clip;
}

namespace {
std::shared_ptr<AudioClip> loadClipAsset(const std::string& path, std::string& error) {
  return AudioClip::loadContent(path, error);
}
}  // namespace

ENGINE_REGISTER_ASSET(AudioClip, loadClipAsset)

}  // namespace engine
