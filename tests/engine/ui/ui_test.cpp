// UI layout and event routing, headless (nothing is drawn unless asked).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

// Receives actions bound in scene files.
class UiProbe : public Behaviour {
 public:
  // Method names in the order they were called. Tests compare the whole list, so a missing,
  // repeated or misplaced call fails.
  std::vector<std::string> calls;
  void Clicked() { calls.push_back("Clicked"); }
  void Changed(bool on) { calls.push_back(on ? "Changed:on" : "Changed:off"); }
  void Down() { calls.push_back("Down"); }
  void Dragged() { calls.push_back("Drag"); }
  void Up() { calls.push_back("Up"); }
};
ENGINE_REGISTER_TYPE(UiProbe, "UiProbe") {
  // Scene files bind to the strings given here, not to the C++ names: Dragged is reached as
  // "Drag".
  type.method("Clicked", &UiProbe::Clicked)
      .method("Changed", &UiProbe::Changed)
      .method("Down", &UiProbe::Down)
      .method("Drag", &UiProbe::Dragged)
      .method("Up", &UiProbe::Up);
}

namespace {

// GoogleTest builds a new fixture for each test, so scene, input and selection start over with a
// new Runtime. As a member, rt exists before the constructor body fetches the window.
struct UiFixture : ::testing::Test {
  Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  UiFixture() {
    Log::setQuiet(true);
    // At 1280x720 the canvas scale is 1, so canvas units equal pixels and an object at anchored
    // position 0,0 sits at pixel 640,360. The click positions in the tests depend on this.
    Window::get().setResolution(1280, 720, false);
  }
  // Takes comma-separated scene objects and wraps them in a scene. A failed ASSERT leaves only
  // this helper, not the test that called it.
  void load(const std::string& objects) {
    std::string json = R"({"name": "UiTest", "objects": [)" + objects + "]}";
    std::string err;
    ASSERT_TRUE(loadSceneFromString(rt.scene(), json, "ui_test.json", err)) << err;
    // One frame lets the layout settle before a test asks for rectangles or clicks on anything.
    rt.frame();
  }
  template <class T>
  T* get(const char* name) {
    SceneObject* o = rt.scene().findByName(name);
    // EXPECT, not ASSERT, because ASSERT can't be used in a function that returns a value. The
    // name in the message tells which lookup failed.
    EXPECT_NE(o, nullptr) << name;
    return o ? o->getComponent<T>() : nullptr;
  }
  Rect screenRect(const char* name) { return get<RectTransform>(name)->screenRect(); }
  // Dereferences the result at once, so it is only for scenes built with canvas(), which adds the
  // probe.
  UiProbe& probe() { return *rt.scene().findComponent<UiProbe>(); }
};

// An object with a RectTransform; `extra` adds components (JSON).
std::string node(const std::string& id, std::string rect, const std::string& extra = "",
                 const std::string& children = "") {
  // The id doubles as the name, so "@check" in the JSON and get("check") in a test mean the same
  // object. The rect text is spliced in as bare fields without braces, while extra holds whole
  // component objects.
  std::string s = R"({"id": ")" + id + R"(", "name": ")" + id +
                  R"(", "components": [{"type": "RectTransform", )" + rect + "}";
  if (!extra.empty()) s += ", " + extra;
  s += "]";
  if (!children.empty()) s += R"(, "children": [)" + children + "]";
  return s + "}";
}
std::string canvas(const std::string& children) {
  // Yields two root objects, the probe and then the canvas, for load() to place in its list. Bound
  // actions find the probe as "@probe".
  return R"({"id": "probe", "name": "probe", "components": [{"type": "UiProbe"}]},)" +
         node("canvas", R"("anchorMin": [0, 0], "anchorMax": [1, 1])", R"({"type": "Canvas"})",
              children);
}
// Gives a node an area the pointer can hit: raycast returns the Image itself. Buttons, toggles and
// triggers in these scenes are paired with one.
const char* kImage = R"({"type": "Image"})";

TEST_F(UiFixture, AnchorsFollowTheScreenAtTwoSizes) {
  load(canvas(
      node(
          "corner",
          R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-10, -10], "sizeDelta": [100, 50])",
          kImage) +
      "," +
      node("stretch", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20])",
           kImage) +
      "," +
      node(
          "bottomBar",
          R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 5], "sizeDelta": [-40, 30])",
          kImage,
          node("inner",
               R"("anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [20, 10])",
               kImage))));
  struct Case {
    // The sizes cover the reference size, the same shape scaled up, a wider screen and a narrower
    // one, so width and height pull the scale in different directions.
    int w, h;
  } cases[] = {{1280, 720}, {1920, 1080}, {2560, 1080}, {640, 480}};
  for (const Case& c : cases) {
    Window::get().setResolution(c.w, c.h, false);
    // The new size shows in the rectangles after a frame has run the layout again.
    rt.frame();
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // Half width, half height matching between the two axes, in log space.
    float s = std::sqrt((c.w / 1280.0f) * (c.h / 720.0f));
    Rect r = screenRect("corner");
    // The right edge is inset by 10 and the width is 100, hence 110. At 1920x1080 the scale is
    // 1.5, so x is 1920 - 165 = 1755. Y is measured from the bottom of the screen, as the bar
    // below also shows.
    EXPECT_NEAR(r.x, c.w - 110 * s, 0.01f);
    EXPECT_NEAR(r.y, c.h - 60 * s, 0.01f);
    EXPECT_NEAR(r.width, 100 * s, 0.01f);
    r = screenRect("stretch");
    // With stretched anchors a size delta of -20 shrinks the rectangle by 20 in all, which leaves
    // 10 on either side.
    EXPECT_NEAR(r.x, 10 * s, 0.01f);
    EXPECT_NEAR(r.width, c.w - 20 * s, 0.02f);
    EXPECT_NEAR(r.height, c.h - 20 * s, 0.02f);
    r = screenRect("bottomBar");
    EXPECT_NEAR(r.y, 5 * s, 0.01f);
    // Anchored across the bottom, the bar takes its width from the screen less 40, while its
    // height would be a plain 30 units.
    EXPECT_NEAR(r.width, c.w - 40 * s, 0.02f);
    // A child centred in its parent.
    Rect in = screenRect("inner");
    EXPECT_NEAR(in.center().x, r.center().x, 0.01f);
    EXPECT_NEAR(in.center().y, r.center().y, 0.01f);
    EXPECT_NEAR(in.width, 20 * s, 0.01f);
  }
}

TEST_F(UiFixture, RotatedAndScaledRectsHitWhereTheyAreDrawn) {
  load(canvas(node("wheel", R"("sizeDelta": [200, 20])", kImage)));
  SceneObject& w = *rt.scene().findByName("wheel");
  w.transform().setLocalEulerAngles({0, 0, 90});  // now tall and thin
  // The scale acts along the object's own x axis before the turn, so the long side becomes 200 *
  // 1.5 = 300 and ends up vertical.
  w.transform().setLocalScale({1.5f, 1, 1});
  rt.frame();
  Rect r = get<RectTransform>("wheel")->screenRect();
  EXPECT_NEAR(r.width, 20, 0.01f);
  EXPECT_NEAR(r.height, 300, 0.01f);
  // The turned shape spans y 210 to 510, so 500 is inside; the unturned one reached only 10 above
  // its centre.
  EXPECT_EQ(UiSystem::get().raycast({640, 360 + 140}), get<Image>("wheel"));
  // 50 to the side would hit the unturned shape but misses the turned one, which is just 10 wide
  // on either side.
  EXPECT_EQ(UiSystem::get().raycast({640 + 50, 360}), nullptr);
}

TEST_F(UiFixture, ClicksGoToTheTopmostControlUnderThePointer) {
  // The binding passes an argument to Clicked, which takes none; the call must go through all the
  // same, as the probe's count further down shows.
  auto button = [](const std::string& id, const std::string& pos, const std::string& extra = "") {
    return node(
        id, R"("anchoredPosition": )" + pos + R"(, "sizeDelta": [200, 100])",
        std::string(kImage) +
            R"(, {"type": "Button", "onClick": [{"target": "@probe", "method": "Clicked", "arg": 0}]})" +
            extra);
  };
  // Order matters here, as later siblings lie on top. "below" spans x 540 to 740 and "above" 640
  // to 840, so they share 640 to 740. "panel" comes after "covered" and is larger on all sides.
  load(canvas(button("below", "[0, 0]") + "," + button("above", "[100, 0]") + "," +
              node("label", R"("anchoredPosition": [0, -200], "sizeDelta": [200, 100])", kImage,
                   node("text", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
                        R"({"type": "Text", "text": "child text"})")) +
              "," + button("covered", "[-300, 0]") + "," +
              node("panel", R"("anchoredPosition": [-300, 0], "sizeDelta": [220, 120])", kImage) +
              "," + button("disabled", "[300, -200]") + "," +
              node("off", R"("anchoredPosition": [300, 200], "sizeDelta": [200, 100])", kImage)));
  int clicksBelow = 0, clicksAbove = 0, clicksCovered = 0, clicksDisabled = 0;
  get<Button>("below")->addListener([&] { ++clicksBelow; });
  get<Button>("above")->addListener([&] { ++clicksAbove; });
  get<Button>("covered")->addListener([&] { ++clicksCovered; });
  get<Button>("disabled")->addListener([&] { ++clicksDisabled; });
  // Switched off in code after loading, with its listener already attached, so a count of 0 comes
  // from the flag and not from a missing listener.
  get<Button>("disabled")->interactable = false;
  rt.scene().findByName("off")->setActive(false);
  auto& es = EventSystem::get();
  const Vec2 c{640, 360};
  es.click(c + Vec2{50, 0});  // overlap: the later sibling is on top
  EXPECT_EQ(clicksAbove, 1);
  EXPECT_EQ(clicksBelow, 0);
  // At x 560, left of the upper button's edge at 640.
  es.click(c + Vec2{-80, 0});  // only the lower one there
  EXPECT_EQ(clicksBelow, 1);
  es.click(c + Vec2{-300, 0});  // a panel drawn over a button takes the press
  EXPECT_EQ(clicksCovered, 0);
  es.click(c + Vec2{300, -200});
  EXPECT_EQ(clicksDisabled, 0);
  es.click(c + Vec2{300, 200});  // inactive objects catch nothing
  // Asks the raycast directly as well, since a click on a plain image would leave no count to
  // check.
  EXPECT_EQ(UiSystem::get().raycast(c + Vec2{300, 200}), nullptr);
  // Actions bound in the file ran once per click.
  EXPECT_EQ(probe().calls.size(), 2u);
  // Press on one button, release on another: no click.
  es.pointerDown(-1, c + Vec2{-80, 0});
  // x 820 lies only on the upper button, so the press and the release have different owners and
  // neither counts a click.
  es.pointerUp(-1, c + Vec2{180, 0});
  EXPECT_EQ(clicksBelow, 1);
  EXPECT_EQ(clicksAbove, 1);
}

TEST_F(UiFixture, ClicksArriveThroughInput) {
  load(canvas(
      node("b", R"("sizeDelta": [200, 100])",
           std::string(kImage) +
               R"(, {"type": "Button", "onClick": [{"target": "@probe", "method": "Clicked"}]})")));
  // Goes through Input rather than the event system, so the press and release need frames to be
  // read and routed; the probe is checked after three.
  Input::get().scripted().click({640, 360});
  rt.frame();
  rt.frame();
  rt.frame();
  EXPECT_EQ(probe().calls, std::vector<std::string>{"Clicked"});
  // A touch works the same way.
  Input::get().scripted().touchBegin(3, {650, 350});
  rt.frame();
  // Begin and end are placed in separate frames, so the touch is down for one frame before it
  // lifts.
  Input::get().scripted().touchEnd(3);
  rt.frame();
  rt.frame();
  EXPECT_EQ(probe().calls.size(), 2u);
}

TEST_F(UiFixture, TogglesNotifyEveryChange) {
  // The child "check" is the toggle's graphic: the toggle shows or hides it through its drawn
  // alpha, which the test reads below.
  load(canvas(node(
      "t", R"("sizeDelta": [200, 40])",
      std::string(kImage) +
          R"(, {"type": "Toggle", "isOn": false, "graphic": "@check", "onValueChanged": [{"target": "@probe", "method": "Changed"}]})",
      node("check", R"("sizeDelta": [20, 20])", kImage))));
  Toggle& t = *get<Toggle>("t");
  Image& check = *get<Image>("check");
  std::vector<bool> seen;
  t.addListener([&](bool on) { seen.push_back(on); });
  EXPECT_EQ(check.drawColor().a, 0.0f) << "check mark hidden while off";
  EventSystem::get().click({640, 360});
  EXPECT_TRUE(t.isOn);
  EXPECT_EQ(check.drawColor().a, 1.0f);
  t.setIsOn(false);  // from code: notifies too
  t.setIsOn(false);  // no change: no notification
  // Updates the value and the check mark but calls neither listeners nor bound actions.
  t.setIsOnWithoutNotify(true);
  EXPECT_EQ(check.drawColor().a, 1.0f);
  t.toggle();
  // True from the click, false from the first setIsOn, then false from toggle() after the silent
  // change back to true. The bound method must see the same three.
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(probe().calls, (std::vector<std::string>{"Changed:on", "Changed:off", "Changed:off"}));
}

TEST_F(UiFixture, KeyboardMovesTheSelectionAndPresses) {
  auto button = [](const std::string& id, const std::string& pos) {
    return node(id, R"("anchoredPosition": )" + pos + R"(, "sizeDelta": [100, 40])",
                std::string(kImage) + R"(, {"type": "Button"})");
  };
  //   a  b  c
  //      d
  load(canvas(button("a", "[-200, 0]") + "," + button("b", "[0, 0]") + "," +
              button("c", "[200, 0]") + "," + button("d", "[0, -120]")));
  std::vector<std::string> pressed;
  for (const char* n : {"a", "b", "c", "d"})
    get<Button>(n)->addListener([&, n] { pressed.push_back(n); });
  auto& es = EventSystem::get();
  // Gives "-" when nothing is selected, so a failed comparison prints a readable name and no null
  // is followed.
  auto sel = [&] { return es.selected() ? es.selected()->object().name() : std::string("-"); };
  auto& keys = Input::get().scripted();
  auto tap = [&](const char* key) {
    // Two frames per tap let the press and the release both be processed before the next key.
    keys.tap(key);
    rt.frame();
    rt.frame();
  };
  tap("right");
  EXPECT_EQ(sel(), "-") << "arrows alone pick nothing (they also steer)";
  tap("tab");
  // With nothing selected, tab starts at the first control in the scene.
  EXPECT_EQ(sel(), "a");
  tap("right");
  EXPECT_EQ(sel(), "b");
  tap("down");
  EXPECT_EQ(sel(), "d");
  // From d at 0,-120 only c lies to the right, though it is also higher up; a is on the left and b
  // straight above.
  tap("right");
  EXPECT_EQ(sel(), "c") << "nearest control to the right";
  tap("return");
  EXPECT_EQ(pressed, std::vector<std::string>{"c"});
  // Held across the tap, so the tab goes backwards, from c to b. It has to be released before the
  // plain tabs below.
  keys.press("left shift");
  tap("tab");
  keys.release("left shift");
  EXPECT_EQ(sel(), "b");
  // Non-interactable controls are skipped.
  get<Button>("d")->interactable = false;
  tap("tab");
  tap("tab");
  EXPECT_EQ(sel(), "a") << "c, then wraps past d to a";
  // The selected look differs from the normal one.
  EXPECT_EQ(get<Button>("a")->state(), SelectionState::Selected);
  EXPECT_EQ(get<Button>("b")->state(), SelectionState::Normal);
  // A control that can't be used reports Disabled, apart from the normal and selected states of
  // the others.
  EXPECT_EQ(get<Button>("d")->state(), SelectionState::Disabled);
}

TEST_F(UiFixture, ArrowsGoToTheControlBesideRatherThanACloserOneBelow) {
  auto button = [](const std::string& id, const std::string& pos) {
    return node(id, R"("anchoredPosition": )" + pos + R"(, "sizeDelta": [80, 40])",
                std::string(kImage) + R"(, {"type": "Button"})");
  };
  //   from           beside
  //         below
  load(canvas(button("from", "[-300, 0]") + "," + button("below", "[-150, -90]") + "," +
              button("beside", "[100, 0]")));
  auto& es = EventSystem::get();
  es.setSelected(get<Button>("from"));
  // "below" is about 175 units away (150 across, 90 down) and "beside" is 400, but "beside" is
  // level with the start, and that has to outweigh distance.
  es.navigate(MoveDirection::Right);
  ASSERT_NE(es.selected(), nullptr);
  EXPECT_EQ(es.selected()->object().name(), "beside");
  // The way back has the same choice: "below" is nearer than "from" but off to the side of the
  // movement.
  es.navigate(MoveDirection::Left);
  EXPECT_EQ(es.selected()->object().name(), "from");
}

// Moved by keys, the selection is ringed so it can be followed; a pointer
// press ends the ring.
TEST_F(UiFixture, AKeyboardSelectionIsRingedUntilThePointerIsUsed) {
  load(canvas(node("b", R"("sizeDelta": [100, 40])", std::string(kImage) + R"(, {"type": "Button"})")));
  auto boxesAround = [&] {
    // The button spans 590..690 x 340..380 (top-left pixels); the ring lies just outside.
    int n = 0;
    // Counts boxes that lie within 15 pixels around the button, leaving out those entirely inside
    // it. The canvas centre is the same from the top or the bottom, so the flipped y needs no
    // conversion here.
    for (const auto& c : UiSystem::get().guiCommands())
      if (c.kind == UiSystem::GuiCommand::Box && c.rect.x >= 575 && c.rect.x + c.rect.width <= 705 &&
          c.rect.y >= 325 && c.rect.y + c.rect.height <= 395 &&
          !(c.rect.x > 590 && c.rect.x + c.rect.width < 690 && c.rect.y > 340 && c.rect.y + c.rect.height < 380))
        ++n;
    return n;
  };
  rt.frame();
  EXPECT_EQ(boxesAround(), 0);
  Input::get().scripted().tap("tab");
  rt.frame();
  rt.frame();
  ASSERT_NE(EventSystem::get().selected(), nullptr);
  // The ring is made of four separate boxes.
  EXPECT_EQ(boxesAround(), 4);
  EventSystem::get().click({640, 360});  // on the button: still selected, by the pointer now
  rt.frame();
  EXPECT_NE(EventSystem::get().selected(), nullptr);
  // The selection outlives the click and only the ring goes, so the two are checked apart.
  EXPECT_EQ(boxesAround(), 0);
}

TEST_F(UiFixture, PressDragAndReleaseGoToWhatTookThePress) {
  load(canvas(
      node(
          "wheel", R"("sizeDelta": [200, 200])",
          std::string(kImage) +
              R"(, {"type": "EventTrigger", "PointerDown": [{"target": "@probe", "method": "Down"}], "Drag": [{"target": "@probe", "method": "Drag"}], "PointerUp": [{"target": "@probe", "method": "Up"}]})") +
      "," +
      node("pedal", R"("anchoredPosition": [400, 0], "sizeDelta": [100, 100])",
           std::string(kImage) + R"(, {"type": "EventTrigger"})")));
  EventTrigger& wheel = *get<EventTrigger>("wheel");
  EventTrigger& pedal = *get<EventTrigger>("pedal");
  std::vector<std::string> log;
  auto record = [&](const char* what) {
    // Holds the log by reference but the label by value, since the parameter is gone once record
    // returns.
    return [&log, what](const PointerEventData& d) {
      log.push_back(std::string(what) + " " + std::to_string(d.pointerId) + " " +
                    std::to_string(int(d.position.x)) + "," + std::to_string(int(d.position.y)));
    };
  };
  wheel.addListener(EventTriggerType::PointerDown, record("down"));
  wheel.addListener(EventTriggerType::Drag, record("drag"));
  wheel.addListener(EventTriggerType::PointerUp, record("up"));
  pedal.addListener(EventTriggerType::PointerDown, record("pedal-down"));
  pedal.addListener(EventTriggerType::PointerUp, record("pedal-up"));
  auto& es = EventSystem::get();
  es.pointerDown(1, {640, 360});
  // Presses are kept per pointer id, so the second finger must not take over or end the first
  // one's drag.
  es.pointerDown(2, {1040, 360});  // a second finger on the pedal
  es.pointerMove(1, {700, 400});
  es.pointerMove(1, {900, 600});  // dragged off the wheel: still the wheel's
  // The second finger lifts first, which shows that its release ends only its own press.
  es.pointerUp(2, {1040, 360});
  es.pointerUp(1, {900, 600});
  es.pointerMove(1, {640, 360});  // no press any more: no drag
  EXPECT_EQ(log,
            (std::vector<std::string>{"down 1 640,360", "pedal-down 2 1040,360", "drag 1 700,400",
                                      "drag 1 900,600", "pedal-up 2 1040,360", "up 1 900,600"}));
  // Only the wheel has actions bound in the file, so the pedal's events leave no trace here. Two
  // moves while pressed give two Drag calls.
  EXPECT_EQ(probe().calls, (std::vector<std::string>{"Down", "Drag", "Drag", "Up"}));
  // The same through input touches.
  log.clear();
  auto& in = Input::get().scripted();
  in.touchBegin(0, {640, 360});
  rt.frame();
  in.touchMove(0, {660, 380});
  rt.frame();
  in.touchEnd(0);
  rt.frame();
  ASSERT_EQ(log.size(), 3u);
  // rfind from position 0 is a test for a prefix. Ids and coordinates are left open on this route;
  // just the kinds and their order count.
  EXPECT_EQ(log[0].rfind("down", 0), 0u);
  EXPECT_EQ(log[1].rfind("drag", 0), 0u);
  EXPECT_EQ(log[2].rfind("up", 0), 0u);
}

// Draws the ad package's debug label.
class DebugLabel : public Behaviour {
 public:
  // Runs in the gui pass, the only time gui::label accepts a command.
  void onGui() override { gui::label({10, 10, 100, 20}, "Debug", 15); }
};

TEST_F(UiFixture, ImmediateLabelsAreDrawnEachGuiPass) {
  auto& o = rt.scene().createObject("debug");
  o.addComponent<DebugLabel>();
  {
    // Captures the log in its own scope, so the message caused by the stray label is read here and
    // the capture ends before the frame below.
    Log::Capture cap;
    gui::label({0, 0, 10, 10}, "outside", 12);  // not in a gui pass: ignored
    EXPECT_TRUE(cap.contains("onGui"));
  }
  rt.frame();
  auto& ui = UiSystem::get();
  // Exactly one: the label from outside the pass must not have been queued for this frame.
  ASSERT_EQ(ui.guiCommands().size(), 1u);
  EXPECT_EQ(ui.guiText(ui.guiCommands()[0]), "Debug");
  EXPECT_EQ(ui.guiCommands()[0].rect, (Rect{10, 10, 100, 20}));
  // Drawn: light pixels inside the label's rectangle (top-left origin), none below it.
  Window::get().setResolution(320, 180, false);
  // The request has to come before the frame that should be kept; lastCapture is read after it.
  Renderer::get().requestCapture();
  rt.frame();
  const PixelImage& img = Renderer::get().lastCapture();
  auto bright = [&](int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (img.at(x, y).r > 0.6f) ++n;
    return n;
  };
  // The smaller screen has not moved the label: immediate gui rectangles are plain pixels and
  // don't follow the canvas scale.
  EXPECT_GT(bright(10, 10, 100, 20), 30);
  EXPECT_EQ(bright(10, 60, 100, 20), 0);
}

// An immediate-mode panel with one button (top-left pixels).
class GuiPanel : public Behaviour {
 public:
  // Measured from the top left, while clicks are given from the bottom left. On a 720 high screen,
  // y 320 with height 40 means pointer y 360 to 400.
  Rect area, buttonRect;
  int layer = 0;
  bool open = true;
  int pressed = 0;
  void onGui() override {
    // A closed panel returns before claim(), so it stops blocking the canvas once a pass has run
    // without it.
    if (!open) return;
    // Set first, because the claim, the box and the button after it belong to the current layer.
    gui::setLayer(layer);
    gui::claim(area);
    gui::box(area, Color::white());
    if (gui::button(buttonRect, "OK")) ++pressed;
  }
};

GuiPanel& addPanel(Runtime& rt, const char* name, Rect area, Rect button, int layer) {
  // The scene owns the component; the returned reference lets a test change the panel and read its
  // count between frames.
  auto& p = rt.scene().createObject(name).addComponent<GuiPanel>();
  p.area = area;
  p.buttonRect = button;
  p.layer = layer;
  return p;
}

TEST_F(UiFixture, ImmediatePanelsTakeClicksBeforeTheCanvasBelow) {
  // Canvas button: 540..740 x 310..410 (bottom-left pixels, as pointers are).
  load(canvas(node("b", R"("sizeDelta": [200, 100])", std::string(kImage) + R"(, {"type": "Button"})")));
  int canvasClicks = 0;
  get<Button>("b")->addListener([&] { ++canvasClicks; });
  // Drawn first but on the lower layer: x 440..640, y 280..440; its button 540..620 x 360..400.
  GuiPanel& lower = addPanel(rt, "lower", {440, 280, 200, 160}, {540, 320, 80, 40}, 0);
  // The overlay, drawn after it: x 600..700, y 370..420; its button covers it all.
  GuiPanel& overlay =
      addPanel(rt, "overlay", {600, 300, 100, 50}, {600, 300, 100, 50}, gui::kOverlayLayer);
  rt.frame();  // the panels' first pass claims their rects
  struct Case {
    Vec2 at;
    // Expected presses for one click. At most one of the three is 1, so no click may reach two
    // controls.
    int canvas, lower, overlay;
  } cases[] = {
      {{580, 380}, 0, 1, 0},  // panel button over the canvas button
      {{600, 330}, 0, 0, 0},  // panel background over the canvas button: nobody
      {{720, 340}, 1, 0, 0},  // canvas button beside the panels
      {{610, 390}, 0, 0, 1},  // both panel buttons there: the overlay's
      {{680, 400}, 0, 0, 1},  // overlay over the canvas button
  };
  for (const Case& c : cases) {
    // The counters add up across cases, so they start again from 0 for each click.
    canvasClicks = lower.pressed = overlay.pressed = 0;
    EventSystem::get().click(c.at);
    // Holds even on the bare panel background, where no control reacts: a claimed area counts as
    // UI.
    EXPECT_EQ(EventSystem::get().isPointerOverUi(c.at), true);
    // The canvas button reacts inside click(), but the panels learn of the press in their next
    // onGui, so the counts are read after a frame.
    rt.frame();
    EXPECT_EQ(canvasClicks, c.canvas) << c.at.x << "," << c.at.y;
    EXPECT_EQ(lower.pressed, c.lower) << c.at.x << "," << c.at.y;
    EXPECT_EQ(overlay.pressed, c.overlay) << c.at.x << "," << c.at.y;
  }
  // Closed panels claim nothing from the next pass on.
  lower.open = overlay.open = false;
  // The claims of the last pass stand until this one replaces them.
  rt.frame();
  canvasClicks = 0;
  // The same point as the first case, which then went to the lower panel's button and now falls
  // through to the canvas.
  EventSystem::get().click({580, 380});
  EXPECT_EQ(canvasClicks, 1);
}

TEST_F(UiFixture, TheClickThatOpensAPanelIsNotAlsoItsButtonsClick) {
  load(canvas(node("b", R"("sizeDelta": [200, 100])", std::string(kImage) + R"(, {"type": "Button"})")));
  // The panel's button lies right where the canvas button was clicked.
  GuiPanel& panel = addPanel(rt, "panel", {0, 0, 1280, 720}, {590, 335, 100, 50}, 0);
  // Closed before the first frame, so it has claimed nothing when the canvas button is clicked.
  panel.open = false;
  int canvasClicks = 0;
  // Opens the panel in the middle of handling the click, the moment when its button could pick up
  // that same press.
  get<Button>("b")->addListener([&] {
    ++canvasClicks;
    panel.open = true;
  });
  rt.frame();
  Input::get().scripted().click({640, 360});
  // Extra frames after the opening give the new button gui passes in which a leftover press would
  // be counted.
  for (int i = 0; i < 3; ++i) rt.frame();
  EXPECT_EQ(canvasClicks, 1);
  EXPECT_TRUE(panel.open);
  EXPECT_EQ(panel.pressed, 0);
  // The next click there is the panel's.
  Input::get().scripted().click({640, 360});
  // By now the panel has claimed the whole screen, so the second click adds to its button and
  // leaves the canvas count at 1.
  for (int i = 0; i < 3; ++i) rt.frame();
  EXPECT_EQ(canvasClicks, 1);
  EXPECT_EQ(panel.pressed, 1);
}

}  // namespace
