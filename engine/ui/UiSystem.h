#pragma once
// Lays out and draws every canvas (after the 3D view), and the
// immediate-mode pass (engine::gui) on top. A drawn frame lays out once;
// clicks, navigation and rectangle queries lay out on demand, so headless
// runs lay out only when something asks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiTypes.h"
#include "engine/core/SystemOrder.h"

namespace engine {

class Canvas;
class Graphic;
class Selectable;
class Texture;
class RectTransform;

class UiSystem : public System {
 public:
  UiSystem();
  ~UiSystem() override;
  static UiSystem& get();

  int order() const override { return system_order::kUi; }  // draws after the renderer
  void render() override;
  void beginGui() override;
  void endGui() override;

  // Recomputes every rectangle and the draw order for the current screen.
  void updateLayout();
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }

  // Graphics in drawing order (last on top), as of the last layout.
  struct Entry {
    Graphic* graphic;
    Canvas* canvas;
    Affine2 toScreen;
    Rect rect;  // local rectangle
  };
  const std::vector<Entry>& drawList() const { return draw_; }
  // Topmost raycast-target graphic under a screen point, or null.
  Graphic* raycast(Vec2 screen) const;
  // The selectables in drawing order (for navigation).
  const std::vector<Selectable*>& selectablesInOrder() const { return selectableOrder_; }

  // Registration (active, enabled components).
  void add(Canvas& c);
  void remove(Canvas& c);
  void add(Graphic& g);
  void remove(Graphic& g);
  void add(Selectable& s);
  void remove(Selectable& s);
  const std::vector<Selectable*>& selectables() const { return selectables_; }

  // ---- immediate mode (engine::gui) ----
  struct GuiCommand {
    enum Kind { Label, Box, TextureBox } kind;
    Rect rect;  // pixels, origin top-left
    uint32_t textBegin = 0, textLength = 0;
    int fontSize = 0;
    Color color;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::shared_ptr<Texture> texture;
  };
  bool inGuiPass() const { return inGui_; }
  void addGuiCommand(GuiCommand c, std::string_view text = {});
  const std::vector<GuiCommand>& guiCommands() const { return gui_; }
  std::string_view guiText(const GuiCommand& c) const {
    return std::string_view(guiText_.data() + c.textBegin, c.textLength);
  }
  // Clicks seen by immediate buttons of the current layer this frame (released inside).
  bool consumeGuiClick(const Rect& topLeftPixels);
  // Takes the rectangle from the canvas until the next pass (engine::gui::claim).
  void claimGuiRect(const Rect& topLeftPixels);
  void setGuiLayer(int layer) { guiLayer_ = layer; }

 private:
  struct Gpu;
  void layoutNode(class Transform& t, Canvas* canvas, const Rect& parentRect,
                  const Affine2& parentToScreen);
  // Adds an object's graphics and selectables to the draw and navigation orders.
  void collect(class SceneObject& o, Canvas* canvas, const Rect& rect, const Affine2& toScreen);
  void drawCanvases();
  void drawGui();

  std::vector<Canvas*> canvases_;
  std::vector<Graphic*> graphics_;
  std::vector<Selectable*> selectables_;
  std::vector<Selectable*> selectableOrder_;
  std::vector<Entry> draw_;
  std::vector<Canvas*> rootScratch_;
  int screenW_ = 1280, screenH_ = 720;
  bool inGui_ = false;
  int guiLayer_ = 0;
  std::vector<GuiCommand> gui_;
  std::vector<char> guiText_;
  std::unique_ptr<Gpu> gpu_;
};

}  // namespace engine
