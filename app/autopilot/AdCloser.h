#pragma once
// Nobody need be watching a windowed bot run, so a full-screen ad would
// wait for good. Once its close button shows, the bot clicks it as a player
// would: the pointer on the X, the left button down
// for one frame and up the next. Headless, the network closes its ads by
// itself and this does nothing.
namespace engine {
class Input;
}

namespace autopilot {

class AdCloser {
 public:
  // Called from the bot's source as it polls, before the frame's UI.
  void writeInput(engine::Input& in);

 private:
  bool pressed_ = false;
};

}  // namespace autopilot
