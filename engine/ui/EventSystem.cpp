/*
 * Turns pointer events and key presses into hover, press, drag, click and selection changes on
 * canvas controls, and shares pointer input with panels drawn in the immediate-mode pass. Pointer
 * calls find a handler by raycast and keep a record per pointer id, which the later move and
 * release of that id depend on. Releases that the canvas did not take wait in `clicks_` until
 * consumeClick takes them or endGuiPass drops them. Claims gathered during one pass are swapped in
 * at its end, so hit tests use those of the last finished pass.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// `interactable` is not checked: a control that is enabled but not interactable still stops the
// search here, so a press on it does not fall through to a parent.
bool isHandler(SceneObject& o) {
  for (auto& c : o.components()) {
    if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) return true;
    if (auto* t = dynamic_cast<EventTrigger*>(c.get()); t && t->isActiveAndEnabled()) return true;
  }
  return false;
}

// The nearest object from the hit graphic upwards that handles pointers.
SceneObject* handlerFor(Graphic* g) {
  if (!g) return nullptr;
  for (Transform* t = &g->transform(); t; t = t->parent())
    if (isHandler(t->object())) return &t->object();
  return nullptr;
}

// Accepts null, so callers can pass an empty hover or press target straight in.
template <class Fn>
void forSelectables(SceneObject* o, Fn fn) {
  if (!o) return;
  for (auto& c : o->components())
    if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) fn(*s);
}

void fireTriggers(SceneObject* o, EventTriggerType type, const PointerEventData& d) {
  if (!o) return;
  for (auto& c : o->components())
    if (auto* t = dynamic_cast<EventTrigger*>(c.get()); t && t->isActiveAndEnabled())
      t->fire(type, d);
}

// An affine map keeps midpoints, so averaging two opposite corners gives the centre even when the
// control is rotated or scaled. Without a RectTransform the result is the origin.
Vec2 centreOf(Selectable& s) {
  if (auto* rt = s.object().getComponent<RectTransform>()) {
    Vec2 c[4];
    const Affine2& m = rt->toScreen();
    Rect r = rt->rect();
    c[0] = m.apply({r.x, r.y});
    c[2] = m.apply({r.x + r.width, r.y + r.height});
    return (c[0] + c[2]) * 0.5f;
  }
  return {};
}

}  // namespace

EventSystem& EventSystem::get() {
  return Runtime::current().service<EventSystem>();
}

// Adding an id may reallocate `pointers_`, so a reference from an earlier call must not be used
// after a new id has been added.
EventSystem::Pointer& EventSystem::pointer(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back({id, {}, {}});
  return pointers_.back();
}

void EventSystem::setSelected(Selectable* s) {
  selected_ = s;
}

void EventSystem::sceneUnloading() {
  selected_.reset();
  firstSelected_.reset();
  pointers_.clear();
  clicks_.clear();
  claims_.clear();
  nextClaims_.clear();
}

// A blocked canvas or a claim counts as hitting nothing, so whatever was hovered gets its exit
// here. Exit is sent before enter, and neither is sent while the handler stays the same.
void EventSystem::updateHover(Pointer& p) {
  SceneObject* now = canvasBlocked_ || claimLayerAt(p.position) >= 0
                         ? nullptr
                         : handlerFor(UiSystem::get().raycast(p.position));
  SceneObject* before = p.hovered.get();
  if (now == before) return;
  PointerEventData d{p.id, p.position, {}, p.pressPosition, p.dragging, p.pressed.get()};
  forSelectables(before, [](Selectable& s) { s.hovered_ = false; });
  fireTriggers(before, EventTriggerType::PointerExit, d);
  p.hovered = now;
  forSelectables(now, [](Selectable& s) { s.hovered_ = true; });
  fireTriggers(now, EventTriggerType::PointerEnter, d);
}

void EventSystem::pointerDown(int id, Vec2 pos) {
  UiSystem& ui = UiSystem::get();
  ui.updateLayout();
  Pointer& p = pointer(id);
  p.position = pos;
  p.pressPosition = pos;
  p.down = true;
  p.dragging = false;
  SceneObject* target =
      canvasBlocked_ || claimLayerAt(pos) >= 0 ? nullptr : handlerFor(ui.raycast(pos));
  p.pressed = target;
  // Kept apart from `pressed`, so the release still belongs to the canvas if `pressed` has become
  // empty by then.
  p.canvasPress = target != nullptr;
  // A touch has no hover before it lands, so it gains one with the press; negative ids get theirs
  // from moves.
  if (id >= 0) updateHover(p);
  PointerEventData d{id, pos, {}, pos, false, target};
  // Each interactable Selectable on the target is pressed, but only the first becomes the
  // selection. It is set after the handlers have run, so it replaces a selection made inside them.
  Selectable* chosen = nullptr;
  forSelectables(target, [&](Selectable& s) {
    if (!s.interactable) return;
    s.pressed_ = true;
    if (!chosen) chosen = &s;
    s.pointerDown(d);
  });
  // A press elsewhere clears the selection, as on every desktop UI.
  setSelected(chosen);
  focusShown_ = false;
  fireTriggers(target, EventTriggerType::PointerDown, d);
}

void EventSystem::pointerMove(int id, Vec2 pos) {
  Pointer& p = pointer(id);
  Vec2 delta = pos - p.position;
  p.position = pos;
  // Negative ids hover without a button held; a finger hovers only while it is down.
  if (id < 0 || p.down) {
    UiSystem::get().updateLayout();
    updateHover(p);
  }
  // There is no distance threshold: the first non-zero move of a held press starts a drag.
  if (p.down && p.pressed && (delta.x != 0 || delta.y != 0)) {
    p.dragging = true;
    PointerEventData d{id, pos, delta, p.pressPosition, true, p.pressed.get()};
    fireTriggers(p.pressed.get(), EventTriggerType::Drag, d);
  }
}

void EventSystem::pointerUp(int id, Vec2 pos) {
  UiSystem& ui = UiSystem::get();
  ui.updateLayout();
  Pointer& p = pointer(id);
  Vec2 delta = pos - p.position;
  p.position = pos;
  // The canvas control that took the press owns its release too: a panel
  // opened by that click must not also take it.
  if (!p.down || !p.canvasPress) clicks_.push_back({pos, claimLayerAt(pos)});
  if (!p.down) return;
  p.down = false;
  SceneObject* pressed = p.pressed.get();
  PointerEventData d{id, pos, delta, p.pressPosition, p.dragging, pressed};
  // `pressed_` is cleared even if the control stopped being interactable during the press, so it
  // cannot stay stuck down; only the click below needs `interactable`.
  forSelectables(pressed, [&](Selectable& s) {
    s.pressed_ = false;
    s.pointerUp(d);
  });
  fireTriggers(pressed, EventTriggerType::PointerUp, d);
  // Released over what took the press: a click.
  if (pressed && handlerFor(ui.raycast(pos)) == pressed) {
    forSelectables(pressed, [&](Selectable& s) {
      if (s.interactable) s.pointerClick(d);
    });
    // Reads the reference again instead of using `pressed`, since the click handlers just run may
    // have changed what it refers to.
    fireTriggers(p.pressed.get(), EventTriggerType::PointerClick, d);
  }
  p.pressed.reset();
  p.dragging = false;
  if (id >= 0) {
    // Touches end where they lift: nothing stays highlighted.
    forSelectables(p.hovered.get(), [](Selectable& s) { s.hovered_ = false; });
    p.hovered.reset();
  }
  ui.updateLayout();
}

void EventSystem::navigate(MoveDirection dir) {
  if (canvasBlocked_) return;
  UiSystem& ui = UiSystem::get();
  ui.updateLayout();
  Selectable* cur = selected_.get();
  if (!cur || !cur->isActiveAndEnabled()) {
    Selectable* first = firstSelected_.get();
    // Arrows also drive cars: with nothing selected they only pick the
    // scene's first control, when it names one.
    if (first && first->isActiveAndEnabled() && first->interactable) {
      setSelected(first);
      focusShown_ = true;
    }
    ui.updateLayout();
    return;
  }
  // Canvas positions grow upwards, so Up is +1 in y.
  Vec2 d{dir == MoveDirection::Left    ? -1.0f
         : dir == MoveDirection::Right ? 1.0f
                                       : 0.0f,
         dir == MoveDirection::Down ? -1.0f
         : dir == MoveDirection::Up ? 1.0f
                                    : 0.0f};
  Vec2 from = centreOf(*cur);
  Selectable* best = nullptr;
  float bestCost = 0;
  for (Selectable* s : ui.selectablesInOrder()) {
    if (s == cur || !s->interactable) continue;
    Vec2 v = centreOf(*s) - from;
    float along = v.x * d.x + v.y * d.y;
    // Drops controls behind the current one and those exactly sideways from it.
    if (along <= 0) continue;
    // Nearest in that direction, a sideways step costing three times a
    // straight one: right from a button goes to the one beside it, not to
    // a closer one half a row down.
    float across = std::fabs(v.x * d.y - v.y * d.x);
    // Going right, a control at offset (100, 0) costs 100, while one at (60, 20) costs about 63.2
    // + 60 = 123.2, so the farther but level one wins. On equal cost the earlier in drawing order
    // stays.
    float cost = std::sqrt(along * along + across * across) + 3.0f * across;
    if (!best || cost < bestCost) {
      bestCost = cost;
      best = s;
    }
  }
  if (best) setSelected(best);
  focusShown_ = true;
  ui.updateLayout();
}

void EventSystem::selectNext(bool backwards) {
  if (canvasBlocked_) return;
  UiSystem& ui = UiSystem::get();
  ui.updateLayout();
  const auto& order = ui.selectablesInOrder();
  if (order.empty()) return;
  size_t n = order.size();
  // `n` stands for no selection in the list: the search then begins at the first entry, or at the
  // last when going backwards.
  size_t start = n;
  for (size_t i = 0; i < n; ++i)
    if (order[i] == selected_.get()) start = i;
  // Wraps round at both ends: with four controls, forwards from 3 gives (3 + 1) % 4 = 0 and
  // backwards from 0 gives (0 + 4 - 1) % 4 = 3. The last step returns to the start, so a lone
  // interactable control stays selected.
  for (size_t k = 1; k <= n; ++k) {
    size_t i = start == n ? (backwards ? n - k : k - 1)
                          : (backwards ? (start + n - k) % n : (start + k) % n);
    if (order[i]->interactable) {
      setSelected(order[i]);
      focusShown_ = true;
      break;
    }
  }
  ui.updateLayout();
}

void EventSystem::submit() {
  if (canvasBlocked_) return;
  Selectable* s = selected_.get();
  if (s && s->isActiveAndEnabled() && s->interactable) s->submit();
  UiSystem::get().updateLayout();
}

// Any graphic the raycast hits counts, even one with no handler above it, unlike the test for a
// press.
bool EventSystem::isPointerOverUi(Vec2 position) const {
  return canvasBlocked_ || claimLayerAt(position) >= 0 ||
         UiSystem::get().raycast(position) != nullptr;
}

int EventSystem::activePointers() const {
  int n = 0;
  for (const Pointer& p : pointers_)
    if (p.down && p.pressed) ++n;
  return n;
}

// A release over a claim of layer 1 is refused to layer 0, while one over no claim has layer -1
// and is open to layer 0 and up. Taking it removes it, so one release works one button.
bool EventSystem::consumeClick(const Rect& r, int layer) {
  for (size_t i = 0; i < clicks_.size(); ++i)
    if (clicks_[i].layer <= layer && r.contains(clicks_[i].position)) {
      clicks_.erase(clicks_.begin() + std::ptrdiff_t(i));
      return true;
    }
  return false;
}

void EventSystem::claim(const Rect& r, int layer) {
  nextClaims_.push_back({r, layer});
}

// A panel has to claim again in every pass: claims not renewed are gone after the swap.
void EventSystem::endGuiPass() {
  clicks_.clear();
  claims_.swap(nextClaims_);
  nextClaims_.clear();
}

int EventSystem::claimLayerAt(Vec2 position) const {
  int layer = -1;
  for (const Claim& c : claims_)
    if (c.layer > layer && c.rect.contains(position)) layer = c.layer;
  return layer;
}

void EventSystem::readInput() {
  Input& in = Input::get();
  if (in.emulatesTouchesWithMouse()) {
    // The mouse shows up as finger 0 while pressed; hover follows the cursor.
    Pointer& hover = pointer(-1);
    if (hover.position != in.mousePosition()) {
      hover.position = in.mousePosition();
      UiSystem::get().updateLayout();
      updateHover(hover);
    }
  } else {
    Vec2 m = in.mousePosition();
    Pointer& mouse = pointer(-1);
    // Press, move, release is the order that matters: the move brings the last motion to the
    // pressed control as a drag before the release ends it, and a press and release within one
    // frame still make a click.
    if (in.getMouseButtonDown(0)) pointerDown(-1, m);
    if (m != mouse.position) pointerMove(-1, m);
    if (in.getMouseButtonUp(0)) pointerUp(-1, m);
  }
  for (const Touch& t : in.touches()) {
    switch (t.phase) {
      case TouchPhase::Began:
        pointerDown(t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        pointerMove(t.fingerId, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        // Moves to the final position first, so a last change of place is still sent as a drag
        // before the touch ends.
        pointerMove(t.fingerId, t.position);
        pointerUp(t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
    }
  }
  // Keys are handled after pointers, so navigation starts from the selection a press made in this
  // same frame.
  bool shift = in.getKey("left shift") || in.getKey("right shift");
  if (in.getKeyDown("tab")) selectNext(shift);
  if (in.getKeyDown("up") || in.gamepadButtonDown(GamepadButton::DpadUp))
    navigate(MoveDirection::Up);
  if (in.getKeyDown("down") || in.gamepadButtonDown(GamepadButton::DpadDown))
    navigate(MoveDirection::Down);
  if (in.getKeyDown("left") || in.gamepadButtonDown(GamepadButton::DpadLeft))
    navigate(MoveDirection::Left);
  if (in.getKeyDown("right") || in.gamepadButtonDown(GamepadButton::DpadRight))
    navigate(MoveDirection::Right);
  if (in.getKeyDown("return") || in.getKeyDown("keypad enter") ||
      in.gamepadButtonDown(GamepadButton::A))
    submit();
}

void EventSystem::beginFrame() {
  // Each pointer event lays the UI out before it hit-tests.
  if (readInput_ && Runtime::exists()) readInput();
}

void EventSystem::endGui() {
  Selectable* s = selected_.get();
  if (!focusShown_ || canvasBlocked_ || !s || !s->isActiveAndEnabled()) return;
  auto* rt = s->object().getComponent<RectTransform>();
  auto* ui = Runtime::current().findService<UiSystem>();
  if (!rt || !ui || !ui->inGuiPass()) return;
  // The selection tint alone is too faint to follow: a gold ring around it.
  constexpr float kGap = 4, kLine = 3;
  const Rect r = rt->screenRect();
  const float x = r.x - kGap - kLine, w = r.width + 2 * (kGap + kLine);
  // screenRect measures y from the bottom and the boxes from the top, so y is flipped. With a
  // screen 720 high, r.y 100 and r.height 40, top is 720 - 100 - 40 - 4 - 3 = 573 and h is 40 + 14
  // = 54.
  const float top = static_cast<float>(ui->screenHeight()) - r.y - r.height - kGap - kLine;
  const float h = r.height + 2 * (kGap + kLine);
  const Color gold{1.0f, 0.84f, 0.2f, 1};
  gui::box({x, top, w, kLine}, gold);
  gui::box({x, top + h - kLine, w, kLine}, gold);
  gui::box({x, top, kLine, h}, gold);
  gui::box({x + w - kLine, top, kLine, h}, gold);
}

void EventSystem::refreshTints() {
  UiSystem::get().updateLayout();
}

}  // namespace engine
