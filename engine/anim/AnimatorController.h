#pragma once
// An animation state machine as data (content/animators/*.json):
//
// {
//   "parameters": [{"name": "GetOut", "type": "bool", "default": false},
//                  {"name": "CarStatus", "type": "int"}, {"name": "Speed", "type": "float"},
//                  {"name": "Open", "type": "trigger"}],
//   "layers": [{
//     "name": "Base Layer",
//     "entry": "Idle",                       // default: the first state
//     "states": [{
//       "name": "Idle", "length": 1.0,       // seconds for one pass (normalized time 0 .. 1)
//       "loop": true, "speed": 1.0, "speedParameter": "Speed",   // optional multiplier
//       "behaviours": ["passencarin"],       // registered StateBehaviour types
//       "events": [{"time": 0.5, "method": "Step", "arg": 1}],   // message to the object
//       "tracks": [{"path": "Door/Hinge",    // "" is the animator's own object
//                   "interpolation": "linear",                 // or "step"
//                   "position": [[0, 0, 0, 0], [1.0, 0, 0, 1]],  // [seconds, x, y, z], local
//                   "rotation": [[0, 0, 0, 0], [1.0, 0, 90, 0]]  // [seconds, euler degrees]
//       }]
//     }],
//     "transitions": [{
//       "from": "Idle",                      // or "Any"
//       "to": "Walk",
//       "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}],
//                     // modes: If, IfNot (bool, trigger), Greater, Less (float, int),
//                     //        Equals, NotEqual (int); short form ["Speed", "Greater", 0.1]
//       "hasExitTime": false, "exitTime": 0.9,   // normalized time the state must reach
//       "duration": 0.1,                      // seconds of pose blending
//       "offset": 0.0,                        // normalized time the new state starts at
//       "canTransitionToSelf": false          // "Any" transitions only
//     }]
//   }]
// }
// A single-layer controller may put "entry", "states" and "transitions" at the top.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  float duration = 0.0f;
  float offset = 0.0f;
  bool canTransitionToSelf = false;
};

struct PositionKey {
  float time = 0.0f;
  Vec3 value;
};
struct RotationKey {
  float time = 0.0f;
  Quat value;
};

struct AnimationTrack {
  std::string path;
  int target = 0;  // index into AnimatorController::trackPaths
  bool step = false;
  std::vector<PositionKey> position;  // sorted by time
  std::vector<RotationKey> rotation;
};

struct AnimationEvent {
  float time = 0.0f;  // normalized, 0 .. 1 within each pass
  std::string method;
  Value arg;
};

struct AnimatorState {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  float speed = 1.0f;
  int speedParameter = -1;
  std::vector<std::string> behaviours;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;
};

struct AnimatorLayer {
  std::string name;
  int entry = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int findState(std::string_view name) const;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  // Every distinct track path, so animators resolve each target once.
  std::vector<std::string> trackPaths;

  int findParameter(std::string_view name) const;
  int findLayer(std::string_view name) const;

  // Null with `error` naming the layer, state or transition at fault.
  static std::shared_ptr<AnimatorController> parse(std::string_view json, std::string name,
                                                   std::string& error);
  static std::shared_ptr<AnimatorController> loadFile(const std::string& path, std::string& error);
  // Content-relative path ("animators/door.json"); the asset loader's entry.
  static std::shared_ptr<AnimatorController> loadContent(const std::string& path,
                                                         std::string& error);
};

// Pose of a track at `seconds` into its state.
bool sampleTrackPosition(const AnimationTrack& track, float seconds, Vec3& out);
bool sampleTrackRotation(const AnimationTrack& track, float seconds, Quat& out);

}  // namespace engine
