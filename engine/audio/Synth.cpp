/*
 * Turns a JSON sound description into a mono clip. synthesizeClip() parses the text and flattens
 * both "parts" and "notes" into one list of Part values, checking settings as it reads them. From
 * that list it works out the clip length, then gives AudioClip a callable that renders and mixes
 * the parts. The readers report a bad setting by throwing Error, which synthesizeClip() turns into
 * its error string and a null result. One noise generator runs through all the parts, so their
 * order affects the noise they get.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/data/JsonFields.h"

namespace engine {

namespace {

using json = nlohmann::json;
constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// One sound event with its defaults; times are in seconds and frequencies in Hz. A negative
// freqEnd means no sweep, and 0 for lowpass or highpass turns that filter off.
struct Part {
  double start = 0, duration = 0.2;
  Wave wave = Wave::Sine;
  double freq = 440, freqEnd = -1;
  bool exponential = false;
  double duty = 0.5;
  std::vector<double> harmonics{1.0};
  double volume = 1.0;
  double attack = 0.005, decay = 0.0, sustain = 1.0, release = 0.01;
  double vibratoRate = 0, vibratoDepth = 0, tremoloRate = 0, tremoloDepth = 0;
  double lowpass = 0, highpass = 0;
  int repeat = 1;
  double interval = 0;
  double length() const { return duration + release; }
};

using Error = JsonFieldError;

double num(const json& j, const char* key, double fallback, const std::string& where) {
  return jsonNumber(j, key, fallback, where);
}

// The isfinite test also catches NaN, which passes the comparison with 0.
double nonNegative(const json& j, const char* key, double fallback, const std::string& where) {
  double v = num(j, key, fallback, where);
  if (v < 0 || !std::isfinite(v)) throw Error{where + "." + key + ": expected a number >= 0"};
  return v;
}

// Keys that are absent leave the value in p as it was, so the defaults come from the caller's
// Part. With timing false, the start, duration, pitch and repeat keys are not read, because
// readNotes() sets those for each note.
void readPartSettings(const json& j, Part& p, const std::string& where, bool timing) {
  if (!j.is_object()) throw Error{where + ": expected an object"};
  if (timing) {
    p.start = nonNegative(j, "start", p.start, where);
    p.duration = nonNegative(j, "duration", p.duration, where);
  }
  if (auto it = j.find("wave"); it != j.end()) {
    // A value that is not a string becomes empty and so ends in the same error as an unknown name.
    std::string w = it->is_string() ? it->get<std::string>() : "";
    if (w == "sine")
      p.wave = Wave::Sine;
    else if (w == "square")
      p.wave = Wave::Square;
    else if (w == "triangle")
      p.wave = Wave::Triangle;
    else if (w == "saw")
      p.wave = Wave::Saw;
    else if (w == "noise")
      p.wave = Wave::Noise;
    else
      throw Error{where + ".wave: expected one of sine, square, triangle, saw, noise"};
  }
  if (timing) p.freq = nonNegative(j, "freq", p.freq, where);
  // No sign check here, because a negative value is how a part says it has no sweep.
  p.freqEnd = timing ? num(j, "freqEnd", p.freqEnd, where) : p.freqEnd;
  if (auto it = j.find("sweep"); it != j.end()) {
    std::string s = it->is_string() ? it->get<std::string>() : "";
    if (s != "linear" && s != "exponential")
      throw Error{where + ".sweep: expected \"linear\" or \"exponential\""};
    p.exponential = s == "exponential";
  }
  p.duty = std::clamp(num(j, "duty", p.duty, where), 0.01, 0.99);
  if (auto it = j.find("harmonics"); it != j.end()) {
    if (!it->is_array() || it->empty()) throw Error{where + ".harmonics: expected a list of gains"};
    // The list replaces the default single fundamental instead of adding to it.
    p.harmonics.clear();
    for (const auto& h : *it) {
      if (!h.is_number()) throw Error{where + ".harmonics: expected a list of gains"};
      p.harmonics.push_back(h.get<double>());
    }
  }
  p.volume = nonNegative(j, "volume", p.volume, where);
  if (auto it = j.find("envelope"); it != j.end()) {
    std::string w = where + ".envelope";
    if (!it->is_object()) throw Error{w + ": expected an object"};
    p.attack = nonNegative(*it, "attack", p.attack, w);
    p.decay = nonNegative(*it, "decay", p.decay, w);
    p.sustain = std::clamp(num(*it, "sustain", p.sustain, w), 0.0, 1.0);
    p.release = nonNegative(*it, "release", p.release, w);
  }
  for (auto [key, rate, depth] : {std::tuple{"vibrato", &p.vibratoRate, &p.vibratoDepth},
                                  std::tuple{"tremolo", &p.tremoloRate, &p.tremoloDepth}}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    std::string w = where + "." + key;
    if (!it->is_object()) throw Error{w + ": expected an object"};
    *rate = nonNegative(*it, "rate", 0, w);
    *depth = nonNegative(*it, "depth", 0, w);
  }
  p.lowpass = nonNegative(j, "lowpass", p.lowpass, where);
  p.highpass = nonNegative(j, "highpass", p.highpass, where);
  if (timing) {
    double r = num(j, "repeat", 1, where);
    if (r < 1 || r > 1000 || r != std::floor(r))
      throw Error{where + ".repeat: expected a whole number >= 1"};
    p.repeat = static_cast<int>(r);
    // Must come after duration and envelope are read: the default interval is the part's full
    // length, release included, which puts the repeats end to end.
    p.interval = nonNegative(j, "interval", p.length(), where);
  }
}

// "C5", "F#3", "Bb4" -> Hz (A4 = 440); negative when not a note name.
double noteFrequency(std::string_view n) {
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (n.empty()) return -1;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
  if (letter < 'A' || letter > 'G') return -1;
  int semi = kSemitone[letter - 'A'];
  size_t i = 1;
  if (i < n.size() && (n[i] == '#' || n[i] == 'b')) {
    semi += n[i] == '#' ? 1 : -1;
    ++i;
  }
  // The octave is required, so "C" or "F#" alone is not a note.
  if (i >= n.size()) return -1;
  bool negative = n[i] == '-';
  if (negative) ++i;
  if (i >= n.size()) return -1;
  int octave = 0;
  for (; i < n.size(); ++i) {
    if (n[i] < '0' || n[i] > '9') return -1;
    octave = octave * 10 + (n[i] - '0');
  }
  if (negative) octave = -octave;
  // Middle C, "C4", is 60. For "C5" semi is 0, giving 72, and 440 * 2^(3/12) is about 523.25 Hz. A
  // flat may step below the octave: "Cb4" gives 59, the same as "B3".
  int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Reads the shared settings once into base, then appends a copy of it for each note in the
// sequence. Rests add no part and just move the time on.
void readNotes(const json& j, std::vector<Part>& parts, const std::string& where) {
  Part base;
  readPartSettings(j, base, where, false);
  double t = nonNegative(j, "start", 0, where);
  double beat = nonNegative(j, "beat", 0.2, where);
  double gap = nonNegative(j, "gap", 0, where);
  auto seq = j.find("sequence");
  if (seq == j.end() || !seq->is_string())
    throw Error{where + ".sequence: expected a string of notes"};
  std::string s = seq->get<std::string>();
  size_t pos = 0;
  while (pos < s.size()) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos >= s.size()) break;
    size_t end = pos;
    while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    std::string token = s.substr(pos, end - pos);
    pos = end;
    std::string name = token;
    double beats = 1;
    if (size_t colon = token.find(':'); colon != std::string::npos) {
      name = token.substr(0, colon);
      char* stop = nullptr;
      std::string b = token.substr(colon + 1);
      beats = std::strtod(b.c_str(), &stop);
      // Rejects an empty count, trailing characters, zero, negatives and NaN; the negated
      // comparison is what catches NaN.
      if (b.empty() || *stop || !(beats > 0))
        throw Error{where + ".sequence: bad beat count in \"" + token + "\""};
    }
    double length = beats * beat;
    if (name != "-" && name != "R" && name != "r") {
      double f = noteFrequency(name);
      if (f <= 0)
        throw Error{where + ".sequence: \"" + name + "\" is not a note (like C5, F#3, Bb4 or -)"};
      Part p = base;
      p.start = t;
      // With beat 0.15 and gap 0.02, "G5:2" takes 0.3 s and is held for 0.28 s. A gap longer than
      // the note gives a duration of 0, leaving just the release.
      p.duration = std::max(0.0, length - gap);
      p.freq = f;
      p.freqEnd = -1;
      p.repeat = 1;
      parts.push_back(p);
    }
    // Moves on by the whole length, without the gap or release, so the tail of one note may sound
    // over the next.
    t += length;
  }
}

// A linear congruential generator that relies on unsigned wraparound at 32 bits. The top 24 bits
// of the state are scaled to the range -1 up to just below 1, so the same seed gives the same
// noise.
struct Noise {
  uint32_t state;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

// Attack, decay and sustain, as if the note were still held at `t`.
double heldLevel(const Part& p, double t) {
  if (t < p.attack) return p.attack > 0 ? t / p.attack : 1.0;
  // With attack 0.1, decay 0.2 and sustain 0.5, the level at 0.2 s is 1 - 0.5 * 0.1 / 0.2 = 0.75.
  if (t < p.attack + p.decay) return 1.0 - (1.0 - p.sustain) * (t - p.attack) / p.decay;
  return p.sustain;
}

double envelope(const Part& p, double t) {
  if (t <= p.duration) return heldLevel(p, t);
  // Release from wherever the envelope stood when the note let go.
  if (p.release <= 0) return 0.0;
  // A note let go at level 0.5 with a release of 0.1 stands at 0.25 after 0.05 s. This also covers
  // notes that end before the attack is complete.
  return std::max(0.0, heldLevel(p, p.duration) * (1.0 - (t - p.duration) / p.release));
}

// Phase is counted in cycles, not radians, and just its fraction matters. Noise returns 0 because
// render() draws it from the generator.
double oscillator(Wave w, double phase, double duty) {
  double f = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine:
      return std::sin(kTwoPi * f);
    case Wave::Square:
      return f < duty ? 1.0 : -1.0;
    case Wave::Triangle:
      return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
    case Wave::Saw:
      return 2.0 * f - 1.0;
    case Wave::Noise:
      return 0.0;
  }
  return 0.0;
}

// Adds one pass of the part into out, starting at offset seconds. Phase and filter states start
// from zero on each call, so repeats do not carry over each other's tails; the noise state does
// carry on.
void render(const Part& p, double offset, int rate, Noise& noise, std::vector<double>& out) {
  int64_t first = static_cast<int64_t>(std::llround(offset * rate));
  int64_t count = static_cast<int64_t>(std::ceil(p.length() * rate));
  double phase = 0;
  double lp = 0, hpIn = 0, hpOut = 0;
  double dt = 1.0 / rate;
  double lpA = p.lowpass > 0 ? 1.0 - std::exp(-kTwoPi * p.lowpass * dt) : 1.0;
  double hpA = p.highpass > 0 ? 1.0 / (1.0 + kTwoPi * p.highpass * dt) : 0.0;
  double f0 = p.freq, f1 = p.freqEnd >= 0 ? p.freqEnd : p.freq;
  double total = p.length() > 0 ? p.length() : 1.0;
  for (int64_t i = 0; i < count; ++i) {
    int64_t at = first + i;
    // Rounding can put the last sample past the end: a start at 0.5 samples and a length of 1.2
    // give first 1 and count 2, while the buffer holds ceil(1.7) = 2.
    if (at < 0 || at >= static_cast<int64_t>(out.size())) continue;
    double t = static_cast<double>(i) * dt;
    double u = std::clamp(t / total, 0.0, 1.0);
    // Halfway from 440 to 220, the exponential sweep is at about 311 Hz and the linear one at 330.
    // A zero at either end has no usable ratio, so it falls back to linear.
    double f = (p.exponential && f0 > 0 && f1 > 0) ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
    if (p.vibratoDepth > 0) f *= 1.0 + p.vibratoDepth * std::sin(kTwoPi * p.vibratoRate * t);
    double s = 0;
    if (p.wave == Wave::Noise) {
      s = noise.next();
    } else {
      for (size_t h = 0; h < p.harmonics.size(); ++h)
        s += p.harmonics[h] * oscillator(p.wave, phase * static_cast<double>(h + 1), p.duty);
    }
    // Summing small steps keeps the wave continuous while the frequency changes; computing f * t
    // would make it jump.
    phase += f * dt;
    // Dropping whole cycles keeps precision on long sounds. The harmonics use whole multiples of
    // the phase, so they are not disturbed.
    if (phase > 1e6) phase -= std::floor(phase);
    if (p.lowpass > 0) s = lp += lpA * (s - lp);
    if (p.highpass > 0) {
      double y = hpA * (hpOut + s - hpIn);
      hpIn = s;
      s = hpOut = y;
    }
    double gain = p.volume * envelope(p, t);
    // A depth of 0.3 swings the gain between 0.7 and 1, so tremolo lowers the volume and does not
    // raise it.
    if (p.tremoloDepth > 0)
      gain *= 1.0 - p.tremoloDepth * 0.5 * (1.0 + std::sin(kTwoPi * p.tremoloRate * t));
    out[static_cast<size_t>(at)] += s * gain;
  }
}

}  // namespace

std::shared_ptr<AudioClip> synthesizeClip(std::string_view text, std::string name,
                                          std::string& error) {
  // The last two arguments make a syntax error return a discarded value instead of throwing, and
  // allow comments in the text.
  json doc = json::parse(text, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  try {
    double rateD = num(doc, "sampleRate", 22050, "sound");
    if (rateD < 4000 || rateD > 192000) throw Error{"sampleRate: expected 4000 .. 192000"};
    int rate = static_cast<int>(rateD);
    double gain = nonNegative(doc, "gain", 1.0, "sound");
    bool normalize = doc.value("normalize", false);
    Noise noise{static_cast<uint32_t>(num(doc, "seed", 1, "sound"))};

    std::vector<Part> parts;
    if (auto it = doc.find("parts"); it != doc.end()) {
      if (!it->is_array()) throw Error{"parts: expected a list"};
      for (size_t i = 0; i < it->size(); ++i) {
        Part p;
        readPartSettings((*it)[i], p, "parts[" + std::to_string(i) + "]", true);
        parts.push_back(p);
      }
    }
    if (auto it = doc.find("notes"); it != doc.end()) {
      if (!it->is_array()) throw Error{"notes: expected a list"};
      for (size_t i = 0; i < it->size(); ++i)
        readNotes((*it)[i], parts, "notes[" + std::to_string(i) + "]");
    }
    if (parts.empty()) throw Error{"a sound needs \"parts\" or \"notes\""};

    double end = 0;
    // The last repeat decides the end: 3 repeats at interval 0.5 with a length of 0.4 end at 1.4
    // s.
    for (const Part& p : parts)
      end = std::max(end, p.start + (p.repeat - 1) * p.interval + p.length());
    // Checked before the frame count is computed, which bounds the size of the mix buffer.
    if (end > 600) throw Error{"sound longer than 10 minutes"};
    const size_t frames = static_cast<size_t>(std::ceil(end * rate));
    // Everything is captured by value because AudioClip holds this callable after the local
    // variables are gone. It is mutable since rendering advances the noise state.
    auto renderAll = [parts = std::move(parts), frames, rate, gain, normalize, noise]() mutable {
      std::vector<double> mix(frames, 0.0);
      for (const Part& p : parts)
        for (int r = 0; r < p.repeat; ++r) render(p, p.start + r * p.interval, rate, noise, mix);
      double scale = gain;
      if (normalize) {
        double peak = 0;
        for (double s : mix) peak = std::max(peak, std::fabs(s));
        // A silent mix has no peak to divide by and keeps the plain gain. A peak of 0.25 with gain
        // 1 gives a scale of 4.
        if (peak > 0) scale = gain / peak;
      }
      std::vector<float> samples(mix.size());
      for (size_t i = 0; i < mix.size(); ++i) samples[i] = static_cast<float>(mix[i] * scale);
      return pcmFromFloats(samples);
    };
    return std::make_shared<AudioClip>(std::move(name), rate, 1, static_cast<int64_t>(frames),
                                       std::move(renderAll));
  } catch (const Error& e) {
    error = e.message;
    return nullptr;
  } catch (const json::exception& e) {
    // Reached when the library itself rejects a type, such as a string given for "normalize".
    error = e.what();
    return nullptr;
  }
}

}  // namespace engine
