#pragma once
// Routes pointers and keys to the UI: the topmost raycast-target graphic
// under a press hands it to the nearest control or event trigger among its
// own object and parents; drags and the release go to whatever took the
// press; a release over the same control clicks it. Keyboard and gamepad
// move the selection (arrows / d-pad to the nearest control that way, tab
// and shift-tab in drawing order) and press the selected one (return or
// gamepad A). With nothing selected, arrows pick only the first-selected
// control (they drive cars too); tab picks the first control.
//
// Panels drawn in the immediate-mode pass claim their rectangles each pass;
// until the next pass a pointer inside a claim reaches no canvas control, and
// its release is an immediate-mode click only for the topmost layer claiming
// it. A release whose press a canvas control took is no immediate-mode click.
//
// Pointers come from engine::Input every frame (mouse, touches); tests and
// tools may also inject them, which applies at once.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiTypes.h"
#include "engine/core/SystemOrder.h"

namespace engine {

class Selectable;
class Graphic;

enum class MoveDirection { Left, Right, Up, Down };

class EventSystem : public System {
 public:
  static EventSystem& get();

  int order() const override { return system_order::kEventSystem; }  // after input, before behaviours
  void beginFrame() override;
  void sceneUnloading() override;
  // Rings the selected control while keys or the gamepad move the selection.
  void endGui() override;

  Selectable* selected() const { return selected_.get(); }
  // True while the selection was last moved by keys or the gamepad (a
  // pointer press ends it): the selected control is ringed on screen.
  bool focusShown() const { return focusShown_; }
  void setSelected(Selectable* s);
  // Chosen by the first navigation key when nothing is selected.
  void setFirstSelected(Selectable* s) { firstSelected_ = s; }

  // Reads engine::Input each frame (on by default).
  void setReadInput(bool on) { readInput_ = on; }

  // Injected pointer events (pixels, origin bottom-left).
  void pointerDown(int pointerId, Vec2 position);
  void pointerMove(int pointerId, Vec2 position);
  void pointerUp(int pointerId, Vec2 position);
  void click(Vec2 position, int pointerId = -1) {
    pointerDown(pointerId, position);
    pointerUp(pointerId, position);
  }
  // Injected navigation.
  void navigate(MoveDirection direction);
  void selectNext(bool backwards = false);
  void submit();

  // True while a pointer is over a raycast-target UI graphic (on-screen
  // controls use it to ignore touches meant for buttons).
  bool isPointerOverUi(Vec2 position) const;
  // Pointers currently pressed on some object.
  int activePointers() const;

  // Releases of this frame, for immediate-mode buttons of `layer` (bottom-left pixels).
  bool consumeClick(const Rect& rect, int layer = 0);
  // Taken by an immediate-mode panel of `layer` for the next frame (bottom-left pixels).
  void claim(const Rect& rect, int layer = 0);
  // The pass is over: its claims take effect and unclaimed releases lapse.
  void endGuiPass();
  // Highest layer claiming `position`, or -1.
  int claimLayerAt(Vec2 position) const;

  // A panel drawn in the immediate-mode pass covers the canvas: while set,
  // pointers, navigation and submit reach no canvas control (releases still
  // count for immediate-mode buttons). The panel clears it when it closes.
  void setCanvasBlocked(bool blocked) { canvasBlocked_ = blocked; }
  bool canvasBlocked() const { return canvasBlocked_; }

 private:
  struct Pointer {
    int id;
    Vec2 position;
    Vec2 pressPosition;
    bool down = false;
    bool dragging = false;
    bool canvasPress = false;  // a canvas control took the press
    Ref<SceneObject> pressed;
    Ref<SceneObject> hovered;
  };
  Pointer& pointer(int id);
  void updateHover(Pointer& p);
  void refreshTints();
  void readInput();

  Ref<Selectable> selected_;
  Ref<Selectable> firstSelected_;
  std::vector<Pointer> pointers_;
  bool readInput_ = true;
  bool canvasBlocked_ = false;
  bool focusShown_ = false;
  struct Click {
    Vec2 position;
    int layer;  // of the topmost claim there, or -1
  };
  struct Claim {
    Rect rect;
    int layer;
  };
  std::vector<Click> clicks_;
  std::vector<Claim> claims_;
  std::vector<Claim> nextClaims_;
};

}  // namespace engine
