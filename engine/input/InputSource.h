#pragma once
// Where raw input comes from. Input asks its source once per frame, at the
// start of the frame, to report everything that happened since the last
// poll through Input's inject* calls. The windowed source reads SDL events;
// the scripted source replays what a test or the autopilot asked for.
namespace engine {

class Input;

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void poll(Input& input) = 0;
};

}  // namespace engine
