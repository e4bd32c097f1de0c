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
// It claims its rectangle.
bool button(const Rect& rect, std::string_view text, int fontSize = 14);

// Takes `rect` from the canvas below until the next pass: a pointer there
// reaches no canvas control. A panel claims its whole area.
void claim(const Rect& rect);

// Layers order panels for clicks: later calls of this pass are on `layer`
// (each pass starts on 0), and a click inside a claim of a higher layer is
// left to that layer, whatever the order the layers are drawn in.
constexpr int kOverlayLayer = 1;  // drawn over every panel (full-screen ads)
void setLayer(int layer);

}  // namespace engine::gui
