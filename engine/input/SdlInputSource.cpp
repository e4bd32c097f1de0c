/*
 * Translates SDL events into Input's inject calls, converting positions to bottom-left pixels and
 * key names to codes. Events arrive one at a time through windowEvent, which forwards to
 * translate, so poll has nothing to do. Between events the source remembers only which fingers
 * hold which slots and which single controller is open. The constructor records which SDL
 * subsystems it started, and the destructor gives back just those.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// Window size in pixels, for flipping y to a bottom-left origin and scaling
// logical mouse coordinates on high-density displays.
struct WindowMetrics {
  float scaleX = 1, scaleY = 1, pixelHeight = 0, pixelWidth = 0;
};

WindowMetrics metrics(uint32_t windowId) {
  WindowMetrics m;
  // An event without a window id falls back to the window with keyboard focus, then mouse focus.
  // With no window at all the scale stays 1 and the pixel sizes 0.
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : SDL_GetKeyboardFocus();
  if (!w) w = SDL_GetMouseFocus();
  if (!w) return m;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  if (ww > 0 && wh > 0) {
    m.scaleX = static_cast<float>(pw) / static_cast<float>(ww);
    m.scaleY = static_cast<float>(ph) / static_cast<float>(wh);
  }
  m.pixelWidth = static_cast<float>(pw);
  m.pixelHeight = static_cast<float>(ph);
  return m;
}

Vec2 mouseToScreen(uint32_t windowId, int x, int y) {
  WindowMetrics m = metrics(windowId);
  // In an 800x600 window with 1600x1200 pixels the scale is 2, so a mouse at (100, 50) becomes
  // (200, 1200 - 100) = (200, 1100).
  return {static_cast<float>(x) * m.scaleX, m.pixelHeight - static_cast<float>(y) * m.scaleY};
}

// SDL numbers the middle button before the right one, so the index cannot be had by subtracting 1.
// Buttons unknown here give -1, which translate drops.
int mouseButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

SdlInputSource::SdlInputSource() {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::warning(std::string("Game controllers unavailable: ") + SDL_GetError());
    // Without controller support, keyboard, mouse and touch can still work on events alone. SDL
    // counts subsystem starts, so the two flags make the destructor quit exactly what succeeded.
    eventsOnly_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  } else {
    initialised_ = true;
  }
  fingers_.assign(16, 0);
}

SdlInputSource::~SdlInputSource() {
  // The controller has to be closed while its subsystem is still running.
  if (pad_) SDL_GameControllerClose(pad_);
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
  if (eventsOnly_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlInputSource::poll(Input& /*input*/) {
  // Everything arrives as events, pumped by Input before this call.
}

int SdlInputSource::fingerSlot(int64_t sdlFinger, bool create) {
  // SDL finger ids are arbitrary; touches get small stable ids instead. Slot
  // values store id + 1 so that 0 marks a free slot.
  int64_t key = sdlFinger + 1;
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == key) return static_cast<int>(i);
  if (!create) return -1;
  // The lowest free slot is taken: with slots 0 and 1 in use, lifting the first finger lets the
  // next new one become 0. The list grows when all slots are busy and does not shrink.
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == 0) {
      fingers_[i] = key;
      return static_cast<int>(i);
    }
  fingers_.push_back(key);
  return static_cast<int>(fingers_.size() - 1);
}

void SdlInputSource::translate(Input& input, const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // SDL repeats key-down events while a key is held; only the first is a real press.
      if (e.key.repeat) break;
      KeyCode k = keyCode(SDL_GetKeyName(e.key.keysym.sym));
      if (k != kNoKey) input.injectKey(k, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEMOTION:
      input.injectMousePosition(mouseToScreen(e.motion.windowID, e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The position goes first, so the press or release is reported at the event's own point even
      // if no motion event preceded it.
      input.injectMousePosition(mouseToScreen(e.button.windowID, e.button.x, e.button.y));
      int b = mouseButtonIndex(e.button.button);
      if (b >= 0) input.injectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports inverted values; the sign undoes that.
      float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.injectScroll({e.wheel.preciseX * dir, e.wheel.preciseY * dir});
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      WindowMetrics m = metrics(e.tfinger.windowID);
      // Finger coordinates run 0 to 1 from the top left: y 0.25 in a window 1200 pixels high gives
      // 900.
      Vec2 p{e.tfinger.x * m.pixelWidth, (1.0f - e.tfinger.y) * m.pixelHeight};
      // A lift never claims a slot, so one for an unknown finger is ignored.
      int slot = fingerSlot(e.tfinger.fingerId, e.type != SDL_FINGERUP);
      if (slot < 0) break;
      TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                  : TouchPhase::Moved;
      input.injectTouch(slot, phase, p);
      // Freed only after the Ended report, which still needs the slot as its finger id.
      if (e.type == SDL_FINGERUP) fingers_[static_cast<size_t>(slot)] = 0;
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (!pad_) {
        pad_ = SDL_GameControllerOpen(e.cdevice.which);
        if (pad_) {
          // The added event carries a device index, but later controller events carry an instance
          // id, so that is kept for matching them. Further controllers are ignored while one is
          // open.
          padInstance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
          input.injectGamepadConnected(true);
          Log::info(std::string("Game controller: ") + SDL_GameControllerName(pad_));
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad_ && e.cdevice.which == padInstance_) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        padInstance_ = -1;
        input.injectGamepadConnected(false);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      // SDL values reach -32768, which divides to slightly below -1, hence the clamp. The casts
      // here and for buttons rely on the enums keeping SDL's order.
      if (pad_ && e.caxis.which == padInstance_ && e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
        input.injectGamepadAxis(
            static_cast<GamepadAxis>(e.caxis.axis),
            std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Buttons past the enum's end are dropped, keeping the index below Count.
      if (pad_ && e.cbutton.which == padInstance_ &&
          e.cbutton.button < static_cast<uint8_t>(GamepadButton::Count))
        input.injectGamepadButton(static_cast<GamepadButton>(e.cbutton.button),
                                  e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      // Keys released while another window had focus never reach us.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.releaseAll();
      break;
    default:
      break;
  }
}

}  // namespace engine
