#pragma once
// Where raw input comes from. Input asks its source once per frame, at the
// start of the frame, to report everything that happened since the last
// poll through Input's inject* calls. The windowed source reads SDL events;
// the scripted source replays what a test or the autopilot asked for.
union SDL_Event;

namespace engine {

class Input;

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void poll(Input& input) = 0;
  // Each event the window pumped since the last frame, just before poll.
  // Only a source that reads the window (or part of it) does anything.
  virtual void windowEvent(Input& /*input*/, const SDL_Event& /*event*/) {}
};

}  // namespace engine
