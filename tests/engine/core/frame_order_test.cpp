// When a behaviour switched on in the middle of a frame gets its first calls:
// switched on before the first-frame step (input, physics events) it starts
// in that frame; switched on after it (ticks, sequences) it is held until the
// next frame, whose first-frame step comes before its first tick.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Sequence.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Window.h"
#include "engine/ui/UiSystem.h"

namespace {

using Strings = std::vector<std::string>;
Strings gJournal;
int64_t gSwitchFrame = -1;

// "+<frames since the switch> <hook>"
void note(const char* hook) {
  int64_t f = engine::Runtime::current().frameCount();
  gJournal.push_back("+" + std::to_string(f - gSwitchFrame) + " " + hook);
}

// The behaviour being switched on: every per-frame hook and a sequence that
// steps at the first chance it gets.
class Probe : public engine::Behaviour {
 public:
  void onActivate() override {
    note("activate");
    startSequence(stepOnce());
  }
  void onFirstFrame() override { note("first"); }
  void onFrameTick() override { note("tick"); }
  void onLateTick() override { note("late"); }
  void onGui() override { note("gui"); }

 private:
  engine::Sequence stepOnce() {
    co_await engine::waitSeconds(0.0f);
    note("sequence");
  }
};

// Switches `target` on (activates it, or enables its probe) from the hook
// named by `from`, once. It comes before the target in the file, so an
// ordinary pass would reach the target after it.
class Switcher : public engine::Behaviour {
 public:
  std::string from;
  engine::Ref<engine::SceneObject> target;
  bool enable = false;

  void onActivate() override {
    if (from == "sequence") startSequence(afterAFrame());
  }
  void onFrameTick() override {
    if (from == "tick" && engine::Runtime::current().frameCount() == 2) SwitchOn();
  }
  void onLateTick() override {
    if (from == "late" && engine::Runtime::current().frameCount() == 2) SwitchOn();
  }
  void onTriggerEnter(engine::Collider&) override {
    if (from == "trigger") SwitchOn();
  }
  void SwitchOn() {
    if (done_ || !target) return;
    done_ = true;
    gSwitchFrame = engine::Runtime::current().frameCount();
    if (enable)
      target->getComponent<Probe>()->setEnabled(true);
    else
      target->setActive(true);
  }

 private:
  bool done_ = false;
  engine::Sequence afterAFrame() {
    co_await engine::nextFrame();
    SwitchOn();
  }
};

}  // namespace

ENGINE_REGISTER_TYPE(Probe, "test.FrameProbe") {}
ENGINE_REGISTER_TYPE(Switcher, "test.Switcher") {
  type.field("from", &Switcher::from)
      .field("target", &Switcher::target)
      .field("enable", &Switcher::enable)
      .method("SwitchOn", &Switcher::SwitchOn);
}

namespace {

struct FrameOrderCase {
  const char* name;
  const char* from;
  bool enable;
  Strings expected;
};

const Strings kStartsThisFrame = {"+0 activate", "+0 first", "+0 tick", "+0 sequence", "+0 late",
                                  "+0 gui",      "+1 tick",  "+1 late", "+1 gui"};
const Strings kHeldToNextFrame = {"+0 activate", "+1 first", "+1 tick",
                                  "+1 sequence", "+1 late",  "+1 gui"};

const FrameOrderCase kCases[] = {
    {"activated from a frame tick", "tick", false, kHeldToNextFrame},
    {"enabled from a frame tick", "tick", true, kHeldToNextFrame},
    {"activated from a late tick", "late", false, kHeldToNextFrame},
    {"activated from a sequence", "sequence", false, kHeldToNextFrame},
    {"activated from a trigger event", "trigger", false, kStartsThisFrame},
    {"activated by a button's action", "button", false, kStartsThisFrame},
};

void PrintTo(const FrameOrderCase& c, std::ostream* os) {
  *os << c.name;
}

class FrameOrder : public ::testing::TestWithParam<FrameOrderCase> {};

std::string sceneFor(const FrameOrderCase& c) {
  std::string probe = c.enable ? R"({"id": "target", "components": [
                                     {"type": "test.FrameProbe", "enabled": false}]})"
                               : R"({"id": "target", "active": false, "components": [
                                     {"type": "test.FrameProbe"}]})";
  std::string switcher = std::string(R"({"type": "test.Switcher", "from": ")") + c.from +
                         R"(", "target": "@target", "enable": )" + (c.enable ? "true" : "false") +
                         "}";
  // The trigger case: a body resting inside a trigger volume.
  std::string physics = R"(,
    {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
    {"id": "body", "components": [{"type": "BoxCollider"},
                                  {"type": "Rigidbody", "isKinematic": true}]})";
  // The button case: a full-screen button bound to the switcher.
  std::string button = R"(]},
    {"id": "canvas", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                                    {"type": "Canvas"}],
     "children": [{"id": "button", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}, {"type": "Image"},
       {"type": "Button", "onClick": [{"target": "@switcher", "method": "SwitchOn", "arg": 0}]}]}]})";
  std::string tail = std::string(c.from) == "trigger"  ? physics
                     : std::string(c.from) == "button" ? button
                                                       : "]}";
  return R"({"objects": [{"id": "switcher", "components": [)" + switcher + tail + "," + probe +
         "]}";
}

TEST_P(FrameOrder, FirstCallsOfABehaviourSwitchedOnMidFrame) {
  const FrameOrderCase& c = GetParam();
  gJournal.clear();
  gSwitchFrame = -1;
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  engine::Log::setQuiet(true);
  engine::Window::get().setResolution(1280, 720, false);
  std::string err;
  ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), sceneFor(c), "frame_order.json", err)) << err;
  rt.frame();
  if (std::string(c.from) == "button") {
    engine::Input& in = engine::Input::get();
    in.injectMousePosition({640, 360});
    in.injectMouseButton(0, true);
    rt.frame();
    in.injectMouseButton(0, false);  // the click, read at the start of the next frame
  }
  for (int i = 0; i < 3; ++i) rt.frame();
  ASSERT_GE(gSwitchFrame, 0) << "the target was never switched on";
  // The frame of the switch and the next one.
  Strings firstCalls;
  for (const std::string& e : gJournal)
    if (e.rfind("+0 ", 0) == 0 || e.rfind("+1 ", 0) == 0) firstCalls.push_back(e);
  EXPECT_EQ(firstCalls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Engine, FrameOrder, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
