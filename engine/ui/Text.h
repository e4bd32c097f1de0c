#pragma once
// UI text: a string in a TrueType font laid out in its rectangle.
// (Game code uses text, fontSize, color and setText.)
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class FontStyle { Normal, Bold };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  Text() { uiRoles_ |= kUiText; }
  std::string text;
  int fontSize = 24;
  std::string font = "DejaVuSans";
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  float lineSpacing = 1.0f;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  bool outline = false;
  Color outlineColor{0, 0, 0, 0.5f};
  float outlineDistance = 1.0f;
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.5f};
  Vec2 shadowDistance{1, -1};

  void setText(std::string value) { text = std::move(value); }

  // The font face this text uses (name plus style).
  std::string fontName() const;
  // Size in canvas units the text needs without wrapping.
  Vec2 preferredSize() const;
};

}  // namespace engine
