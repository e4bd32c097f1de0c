#pragma once
// Synthesized sounds: a small JSON description (*.sfx.json) rendered to PCM
// at load, so jingles, horns, crashes and beeps need no recorded files.
//
// {
//   "sampleRate": 22050,        // default 22050
//   "gain": 1.0,                // applied to the mix
//   "normalize": false,         // scale so the loudest sample reaches `gain`
//   "seed": 1,                  // noise is repeatable
//   "parts": [                  // mixed together
//     { "start": 0.0,           // seconds
//       "duration": 0.3,        // seconds held, before the release tail
//       "wave": "square",       // sine | square | triangle | saw | noise
//       "freq": 440, "freqEnd": 220, "sweep": "exponential",  // or "linear"
//       "duty": 0.5,            // square only
//       "harmonics": [1, 0.5],  // partial gains: fundamental, 2x, 3x ...
//       "volume": 0.8,
//       "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.7, "release": 0.1},
//       "vibrato": {"rate": 6, "depth": 0.01},  // relative pitch wobble
//       "tremolo": {"rate": 8, "depth": 0.3},   // volume wobble, 0 .. 1
//       "lowpass": 2000, "highpass": 80,        // one-pole filters, Hz
//       "repeat": 3, "interval": 0.5 }          // the part again every interval seconds
//   ],
//   "notes": [                  // melodies: notes laid end to end
//     { "start": 0, "beat": 0.15, "gap": 0.02,  // seconds per beat, silence cut from each note
//       "sequence": "C5 E5 G5:2 -:1 C6:4",      // name[#|b]octave[:beats]; "-" rests
//       "wave": "triangle", "volume": 0.5, "envelope": {...}, ... any part setting }
//   ]
// }
//
// A part lasts duration + release; the clip lasts until the last part ends.
// A sweep runs over the part's whole length.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip;

// Null with `error` saying which setting is wrong.
std::shared_ptr<AudioClip> synthesizeClip(std::string_view json, std::string name,
                                          std::string& error);

}  // namespace engine
