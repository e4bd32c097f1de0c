#pragma once
// UI elements used by game code. (Interface agreed with game code; the UI
// module implements it and adds RectTransform, Image, Button, Toggle, ...)
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Text : public Behaviour {
 public:
  std::string text;
  int fontSize = 24;
  Color color = Color::white();

  void setText(std::string value) { text = std::move(value); }
};

}  // namespace engine
