#pragma once
// Input from SDL events (windowed runs): keyboard, mouse, touch fingers and
// the first connected game controller. Input pumps the events and passes
// each one to translate(); see Input.h for sharing the pump with the window.
#include <cstdint>
#include <vector>

#include "engine/input/InputSource.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class SdlInputSource final : public InputSource {
 public:
  SdlInputSource();
  ~SdlInputSource() override;
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  void poll(Input& input) override;
  void windowEvent(Input& input, const SDL_Event& event) override { translate(input, event); }
  void translate(Input& input, const SDL_Event& event);

 private:
  int fingerSlot(int64_t sdlFinger, bool create);
  _SDL_GameController* pad_ = nullptr;
  int32_t padInstance_ = -1;
  bool initialised_ = false;
  bool eventsOnly_ = false;
  std::vector<int64_t> fingers_;  // slot -> SDL finger id, 0 for free
};

}  // namespace engine
