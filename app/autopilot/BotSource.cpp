#include "app/autopilot/BotSource.h"

#include <SDL_events.h>

#include "engine/core/Runtime.h"
#include "engine/input/SdlInputSource.h"

namespace autopilot {

BotSource::BotSource() {
  if (engine::Runtime::exists() && !engine::Runtime::current().options().headless)
    pointer_ = std::make_unique<engine::SdlInputSource>();
}

BotSource::~BotSource() = default;

void BotSource::windowEvent(engine::Input& input, const SDL_Event& event) {
  if (!pointer_) return;
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      pointer_->translate(input, event);
      break;
    default:
      break;
  }
}

}  // namespace autopilot
