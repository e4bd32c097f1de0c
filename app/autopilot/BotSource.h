#pragma once
// What both bots' input sources share. The bot owns the keys, sticks and
// pedals; in a windowed run the real pointer (mouse and touches) still
// reaches the game, so the watcher can use the menus and the on-screen
// buttons, and a full-screen ad's X gets pressed even when nobody does.
#include <memory>

#include "app/autopilot/AdCloser.h"
#include "engine/input/InputSource.h"

namespace engine {
class SdlInputSource;
}

namespace autopilot {

class BotSource : public engine::InputSource {
 public:
  BotSource();
  ~BotSource() override;
  void windowEvent(engine::Input& input, const SDL_Event& event) override;

 protected:
  AdCloser adCloser_;

 private:
  std::unique_ptr<engine::SdlInputSource> pointer_;  // windowed runs only
};

}  // namespace autopilot
