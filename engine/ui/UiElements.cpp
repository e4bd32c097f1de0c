// RectTransform, Canvas and the UI elements, with their registrations.
#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// For paths that may run when the UI is already gone, such as deactivation during shutdown. It
// gives null without a runtime, and callers test the result.
UiSystem* uiIfAny() {
  return Runtime::exists() ? Runtime::current().findService<UiSystem>() : nullptr;
}
}  // namespace

// ---- RectTransform ----
Rect RectTransform::rect() const {
  // Returns the rectangle of the last layout pass. Unlike the screen queries below, it does not
  // bring the layout up to date first.
  return rect_;
}

void RectTransform::getWorldCorners(Vec2 c[4]) const {
  // Anchors or sizes may have changed since the last pass, so the layout is refreshed before its
  // results are read.
  if (UiSystem* ui = uiIfAny()) ui->updateLayout();
  c[0] = toScreen_.apply({rect_.x, rect_.y});
  c[1] = toScreen_.apply({rect_.x, rect_.y + rect_.height});
  c[2] = toScreen_.apply({rect_.x + rect_.width, rect_.y + rect_.height});
  c[3] = toScreen_.apply({rect_.x + rect_.width, rect_.y});
}

// For a rotated element this is larger than the element itself: a 100 x 100 square turned by 45
// degrees gives about 141 x 141.
Rect RectTransform::screenRect() const {
  Vec2 c[4];
  getWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x), x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y), y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::screenCenter() const {
  Vec2 c[4];
  getWorldCorners(c);
  // An affine transform keeps midpoints, so the middle of one diagonal is the centre even when the
  // element is rotated or scaled.
  return (c[0] + c[2]) * 0.5f;
}

// Uses the stored transform as it is; containsScreenPoint refreshes the layout before calling
// this. A transform that cannot be inverted, such as one with zero scale, gives a default Vec2.
Vec2 RectTransform::screenToLocal(Vec2 screen) const {
  Affine2 inv;
  if (!toScreen_.invert(inv)) return {};
  return inv.apply(screen);
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
  if (UiSystem* ui = uiIfAny()) ui->updateLayout();
  // Testing in local space makes the hit area follow the element's rotation, which the
  // axis-aligned screenRect would not.
  return rect_.contains(screenToLocal(screen));
}

// ---- Canvas ----
float Canvas::scaleFactorFor(int w, int h) const {
  // A reference side of zero or less would break the divisions and logarithms below, so it counts
  // as no scaling.
  if (!scaleWithScreenSize || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  // Blends the width and height ratios as logarithms, so that doubling one and halving the other
  // cancel out at a match of 0.5. A 2560 x 720 window against 1280 x 720 gives lw = 1 and lh = 0,
  // so a match of 0 yields 2, 0.5 about 1.41 and 1 yields 1. The max with 1 keeps log2 finite for
  // a window of size 0.
  float lw = std::log2(float(std::max(w, 1)) / referenceResolution.x);
  float lh = std::log2(float(std::max(h, 1)) / referenceResolution.y);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scaleFactor() const {
  Window& w = Window::get();
  return scaleFactorFor(w.width(), w.height());
}

void Canvas::onActivate() {
  UiSystem::get().add(*this);
}
void Canvas::onDeactivate() {
  // Goes through uiIfAny rather than UiSystem::get, because the system may be gone before the
  // canvas is.
  if (UiSystem* ui = uiIfAny()) ui->remove(*this);
}
// Repeats the removal so that a destroyed canvas does not stay registered, whichever way it ends.
// Graphic and Selectable follow the same pattern.
void Canvas::onDestroy() {
  onDeactivate();
}

// ---- Graphic ----
void Graphic::onActivate() {
  UiSystem::get().add(*this);
}
void Graphic::onDeactivate() {
  // Takes the element out of the UI system, if there still is one.
  if (UiSystem* ui = uiIfAny()) ui->remove(*this);
}
void Graphic::onDestroy() {
  onDeactivate();
}

// ---- Image ----
Material& Image::material() {
  // The first call replaces sharedMaterial with a private copy, or with a new unlit material if
  // there was none. Changing the offset or scale through the returned reference then leaves other
  // images with the same material alone. Later calls return that copy without cloning again.
  if (!ownsMaterial_) {
    auto m = sharedMaterial ? sharedMaterial->clone() : std::make_shared<Material>();
    if (!sharedMaterial) {
      m->name = "UI";
      m->shader = "Unlit/Texture";
    }
    sharedMaterial = std::move(m);
    ownsMaterial_ = true;
  }
  return *sharedMaterial;
}

// ---- Text ----
std::string Text::fontName() const {
  // "DejaVuSans" becomes "DejaVuSans-Bold". A .ttf path already names one exact face, and a name
  // that ends in "-Bold" must not get the suffix twice.
  if (fontStyle == FontStyle::Bold && !font.ends_with(".ttf") && !font.ends_with("-Bold"))
    return font + "-Bold";
  return font;
}

// Measures at fontSize without the canvas scale, which is why the result is in canvas units. The
// best-fit sizes play no part, and without any font the result is a default Vec2.
Vec2 Text::preferredSize() const {
  auto f = Font::get(fontName());
  if (!f) return {};
  return f->measure(text, fontSize, lineSpacing);
}

// ---- Selectable ----
bool Selectable::isInteractable() const {
  return interactable;
}
void Selectable::setInteractable(bool on) {
  interactable = on;
  // A control disabled in the middle of a press would otherwise show as pressed when enabled
  // again. The hover flag is kept, so it can return as highlighted. Writing `interactable`
  // directly skips this reset.
  if (!on) pressed_ = false;
}

// The order of the tests is the priority: disabled hides everything else, and a pressed control
// stays pressed while the pointer is over it. Focus is held by the event system rather than here,
// so it is looked up last, and without a runtime nothing counts as selected.
SelectionState Selectable::state() const {
  if (!interactable) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_) return SelectionState::Highlighted;
  if (Runtime::exists())
    if (auto* es = Runtime::current().findService<EventSystem>(); es && es->selected() == this)
      return SelectionState::Selected;
  return SelectionState::Normal;
}

Color Selectable::currentTint() const {
  Color c = normalColor;
  switch (state()) {
    case SelectionState::Normal:
      c = normalColor;
      break;
    case SelectionState::Highlighted:
      c = highlightedColor;
      break;
    case SelectionState::Pressed:
      c = pressedColor;
      break;
    case SelectionState::Selected:
      c = selectedColor;
      break;
    case SelectionState::Disabled:
      c = disabledColor;
      break;
  }
  // The multiplier applies to alpha as well, and each channel is capped at 1: with 1.5, the
  // default disabled colour goes from 0.78 and alpha 0.5 to 1 and alpha 0.75.
  float k = colorMultiplier;
  return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k),
          std::min(1.0f, c.a * k)};
}

// An explicit target wins over the Graphic on the same object. Either may be missing, so callers
// must handle null.
Graphic* Selectable::tintTarget() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return object().getComponent<Graphic>();
}

void Selectable::onActivate() {
  UiSystem::get().add(*this);
}
void Selectable::onDeactivate() {
  // Clears the pointer state and the tint together, so the graphic does not keep a pressed or
  // highlighted colour while the control is off, and the control does not come back in that state.
  hovered_ = pressed_ = false;
  if (Graphic* g = tintTarget()) g->setStateTint(Color::white());
  if (UiSystem* ui = uiIfAny()) ui->remove(*this);
}
void Selectable::onDestroy() {
  onDeactivate();
}

// ---- Button ----
void Button::press() {
  // Clicks, submit and direct calls all pass through here, so this one test covers them all. Scene
  // actions run before the C++ listeners.
  if (!isActiveAndEnabled() || !interactable) return;
  onClick.invoke();
  // Index loop: a listener may add listeners.
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second();
}

// Ids start at 1 and count up per button. A removed id is not handed out again, so an old id
// cannot remove someone else's listener.
int Button::addListener(std::function<void()> fn) {
  int id = nextId_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}
void Button::removeListener(int id) {
  // An unknown id matches nothing and has no effect.
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// ---- Toggle ----
void Toggle::setIsOn(bool on) {
  // Setting the same value tells nobody, which also stops two toggles that mirror each other from
  // calling back and forth forever.
  if (isOn == on) return;
  // State and check mark are updated before anyone is told, so actions and listeners that read the
  // toggle see the new value.
  isOn = on;
  refreshGraphic();
  onValueChanged.invoke(Value(on));
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second(on);
}

// For syncing the toggle from stored data without triggering the reactions to a user's change.
void Toggle::setIsOnWithoutNotify(bool on) {
  isOn = on;
  refreshGraphic();
}

void Toggle::refreshGraphic() {
  // Hides the mark through the alpha multiplier, which leaves its own colour and active state
  // untouched. A toggle without a mark is allowed.
  if (Graphic* g = graphic.get()) g->setAlphaMultiplier(isOn ? 1.0f : 0.0f);
}

void Toggle::onActivate() {
  Selectable::onActivate();
  // isOn can be written directly, as the scene field is, without passing through setIsOn; the mark
  // has to be matched to it here.
  refreshGraphic();
}

int Toggle::addListener(std::function<void(bool)> fn) {
  int id = nextId_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}
void Toggle::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// ---- EventTrigger ----
int EventTrigger::addListener(EventTriggerType type, Callback fn) {
  // One sequence of ids serves all event types, so removeListener needs no type.
  int id = nextId_++;
  listeners_.push_back({id, type, std::move(fn)});
  return id;
}
void EventTrigger::removeListener(int id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

// Tells whether an event of this type has an action or a listener to receive it. It does not look
// at whether the trigger is active; fire does.
bool EventTrigger::handles(EventTriggerType type) const {
  // Indexed by the enum value, so the order must match EventTriggerType: PointerClick is 3 and
  // picks the fourth entry. The table in fire needs the same order.
  const ActionList* lists[] = {&PointerDown,  &Drag,         &PointerUp,
                               &PointerClick, &PointerEnter, &PointerExit};
  if (!lists[int(type)]->empty()) return true;
  for (const Entry& e : listeners_)
    if (e.type == type) return true;
  return false;
}

void EventTrigger::fire(EventTriggerType type, const PointerEventData& data) {
  if (!isActiveAndEnabled()) return;
  const ActionList* lists[] = {&PointerDown,  &Drag,         &PointerUp,
                               &PointerClick, &PointerEnter, &PointerExit};
  // Scene actions are invoked without the pointer data; only the C++ callbacks receive it. The
  // loop below uses an index for the same reason as in Button::press, and a listener added during
  // the event is reached in the same pass if its type matches.
  lists[int(type)]->invoke();
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (listeners_[i].type == type) listeners_[i].fn(data);
}

// ---- registrations ----
ENGINE_REGISTER_TYPE(RectTransform, "RectTransform") {
  // The strings are the names used in scene files. They are separate from the member names, so a
  // member can be renamed without touching scenes as long as its string stays.
  type.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("sizeDelta", &RectTransform::sizeDelta)
      .field("anchoredPosition", &RectTransform::anchoredPosition);
}

ENGINE_REGISTER_TYPE(Canvas, "Canvas") {
  type.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
      .field("sortingOrder", &Canvas::sortingOrder);
}

ENGINE_REGISTER_TYPE(Graphic, "Graphic") {
  type.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

// Scenes refer to enumerators by these names. A new enumerator needs an entry here before it can
// be named there.
ENGINE_REGISTER_ENUM(ImageType, "ImageType") {
  type.value("Simple", ImageType::Simple)
      .value("Sliced", ImageType::Sliced)
      .value("Filled", ImageType::Filled);
}
ENGINE_REGISTER_ENUM(FillMethod, "FillMethod") {
  type.value("Horizontal", FillMethod::Horizontal).value("Vertical", FillMethod::Vertical);
}

ENGINE_REGISTER_TYPE(Image, "Image") {
  // Takes in the fields registered for Graphic, colour and raycastTarget, so they are not
  // repeated. Two names differ from their members: "imageType" sets `type` and "material" sets
  // sharedMaterial.
  type.base<Graphic>()
      .field("sprite", &Image::sprite)
      .field("imageType", &Image::type)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmount)
      .field("fillOrigin", &Image::fillOrigin)
      .field("preserveAspect", &Image::preserveAspect)
      .field("material", &Image::sharedMaterial);
}

ENGINE_REGISTER_ENUM(TextAnchor, "TextAnchor") {
  // Names map to enumerators directly, so the order of this list is free; the order in the enum
  // itself is not, because Font::layout computes with it.
  type.value("UpperLeft", TextAnchor::UpperLeft)
      .value("UpperCenter", TextAnchor::UpperCenter)
      .value("UpperRight", TextAnchor::UpperRight)
      .value("MiddleLeft", TextAnchor::MiddleLeft)
      .value("MiddleCenter", TextAnchor::MiddleCenter)
      .value("MiddleRight", TextAnchor::MiddleRight)
      .value("LowerLeft", TextAnchor::LowerLeft)
      .value("LowerCenter", TextAnchor::LowerCenter)
      .value("LowerRight", TextAnchor::LowerRight);
}
ENGINE_REGISTER_ENUM(FontStyle, "FontStyle") {
  type.value("Normal", FontStyle::Normal).value("Bold", FontStyle::Bold);
}
ENGINE_REGISTER_ENUM(HorizontalWrapMode, "HorizontalWrapMode") {
  type.value("Wrap", HorizontalWrapMode::Wrap).value("Overflow", HorizontalWrapMode::Overflow);
}
ENGINE_REGISTER_ENUM(VerticalWrapMode, "VerticalWrapMode") {
  type.value("Truncate", VerticalWrapMode::Truncate).value("Overflow", VerticalWrapMode::Overflow);
}

ENGINE_REGISTER_TYPE(Text, "Text") {
  type.base<Graphic>()
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("font", &Text::font)
      .field("fontStyle", &Text::fontStyle)
      .field("alignment", &Text::alignment)
      .field("horizontalOverflow", &Text::horizontalOverflow)
      .field("verticalOverflow", &Text::verticalOverflow)
      .field("lineSpacing", &Text::lineSpacing)
      .field("resizeTextForBestFit", &Text::resizeTextForBestFit)
      .field("resizeTextMinSize", &Text::resizeTextMinSize)
      .field("resizeTextMaxSize", &Text::resizeTextMaxSize)
      .field("outline", &Text::outline)
      .field("outlineColor", &Text::outlineColor)
      .field("outlineDistance", &Text::outlineDistance)
      .field("shadow", &Text::shadow)
      .field("shadowColor", &Text::shadowColor)
      .field("shadowDistance", &Text::shadowDistance)
      .method("SetText", &Text::setText);
}

ENGINE_REGISTER_TYPE(Selectable, "Selectable") {
  // Only settings are registered. The hover and press flags are left out, as they belong to the
  // running session.
  type.field("interactable", &Selectable::interactable)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("normalColor", &Selectable::normalColor)
      .field("highlightedColor", &Selectable::highlightedColor)
      .field("pressedColor", &Selectable::pressedColor)
      .field("selectedColor", &Selectable::selectedColor)
      .field("disabledColor", &Selectable::disabledColor)
      .field("colorMultiplier", &Selectable::colorMultiplier)
      .method("SetInteractable", &Selectable::setInteractable);
}

ENGINE_REGISTER_TYPE(Button, "Button") {
  type.base<Selectable>().field("onClick", &Button::onClick).method("Press", &Button::press);
}

ENGINE_REGISTER_TYPE(Toggle, "Toggle") {
  // "isOn" writes the member directly and notifies nobody, while the "SetIsOn" and "Toggle"
  // methods go through the notifying path.
  type.base<Selectable>()
      .field("isOn", &Toggle::isOn)
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged)
      .method("SetIsOn", &Toggle::setIsOn)
      .method("Toggle", &Toggle::toggle);
}

ENGINE_REGISTER_TYPE(EventTrigger, "EventTrigger") {
  // Only the action lists are exposed; callbacks added with addListener exist in C++ alone.
  type.field("PointerDown", &EventTrigger::PointerDown)
      .field("Drag", &EventTrigger::Drag)
      .field("PointerUp", &EventTrigger::PointerUp)
      .field("PointerClick", &EventTrigger::PointerClick)
      .field("PointerEnter", &EventTrigger::PointerEnter)
      .field("PointerExit", &EventTrigger::PointerExit);
}

}  // namespace engine
