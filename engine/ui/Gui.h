#pragma once
// Immediate-mode drawing for behaviours' onGui: each call draws this frame
// only, over every canvas. Rectangles are in screen pixels with the origin
// at the top-left corner. Calls outside onGui are ignored (with a warning).
#include <memory>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiTypes.h"

namespace engine {
class Texture;
}

namespace engine::gui {

void label(const Rect& rect, std::string_view text, int fontSize = 14, Color color = Color::white(),
           TextAnchor alignment = TextAnchor::UpperLeft);
void box(const Rect& rect, Color color);
void drawTexture(const Rect& rect, const std::shared_ptr<Texture>& texture,
                 Color tint = Color::white());
// A box with a centred label; true in the frame a click is released on it.
bool button(const Rect& rect, std::string_view text, int fontSize = 14);

}  // namespace engine::gui
