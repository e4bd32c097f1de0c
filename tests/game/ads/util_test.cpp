// The package's utilities: logger, time, random choices, layers, devices, singletons.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/platform/Device.h"
#include "game/ads/util/Attributes.h"
#include "game/ads/util/ColorUtil.h"
#include "game/ads/util/DeviceUtil.h"
#include "game/ads/util/LayerUtil.h"
#include "game/ads/util/ListExtensions.h"
#include "game/ads/util/RandomUtil.h"
#include "game/ads/util/Singletons.h"
#include "game/ads/util/TimeUtil.h"
#include "tests/game/ads/AdsTestSupport.h"

namespace zor {

// The class passes itself as the template argument, so Instance() can return this exact type
// without a cast; the object that carries it is named after the class.
class Counter : public MonoSingleton<Counter> {
 public:
  int value = 0;
};

namespace {

using ad::test::AdsRun;

// The log switches are shared by the whole process. Resetting them here also covers tests that
// leave early through a failed ASSERT.
class AdsUtil : public ::testing::Test {
 protected:
  void TearDown() override { CLog::ResetSwitches(); }
};

TEST_F(AdsUtil, LoggerIsSilentOnADeviceUntilDeviceLoggingIsOn) {
  engine::Log::Capture capture;
  CLog::Log("hidden");
  EXPECT_TRUE(capture.lines().empty());
  CLog::SetEnabledDeviceLog(true);
  AdsRun run;
  // A component or a transform passed as the first argument supplies the tag, which is its type
  // name.
  auto& b = run.rt().scene().createObject("x").addComponent<SampleAttributes>();
  CLog::Log("plain");
  CLog::Warn(b, "tagged");
  Err(b.transform(), "from a transform");
  // The exact count shows that "hidden" was dropped for good and not held back until logging was
  // switched on.
  ASSERT_EQ(capture.lines().size(), 3u);
  EXPECT_EQ(capture.lines()[0].text, "ZOR>plain");
  EXPECT_EQ(capture.lines()[0].level, engine::LogLevel::Info);
  EXPECT_EQ(capture.lines()[1].text, "ZOR>SampleAttributes>tagged");
  EXPECT_EQ(capture.lines()[1].level, engine::LogLevel::Warning);
  EXPECT_EQ(capture.lines()[2].text, "ZOR>Transform>from a transform");
  EXPECT_EQ(capture.lines()[2].level, engine::LogLevel::Error);
}

TEST_F(AdsUtil, MasterSwitchSilencesTheEditorToo) {
  engine::Log::Capture capture;
  // In the editor the logger writes without the device switch, so "editor" gets through; "off" is
  // the one message of the three that is lost.
  CLog::SetRunningInEditor(true);
  CLog::Log("editor");
  CLog::SetEnableLog(false);
  CLog::Log("off");
  CLog::SetEnabledDeviceLog(true);  // turns the master switch back on
  CLog::Log("on again");
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].text, "ZOR>editor");
  EXPECT_EQ(capture.lines()[1].text, "ZOR>on again");
}

TEST_F(AdsUtil, TimeStampsIncludeTheLocalTime) {
  AdsRun run;
  // 2026-01-01 13:05:09.250 local, one hour east of UTC.
  run.clock().setUtcOffset(3600);
  // 1767225600 is midnight UTC and 309 seconds are 5 min 9 s, so this sets 12:05:09.250 UTC. The
  // offset makes it 13:05:09.250, which the twelve-hour text shows as 01:05:09.25 with the
  // trailing zero cut.
  run.clock().setNow(
      std::chrono::system_clock::time_point{std::chrono::seconds{1767225600 + 12 * 3600 + 309}} +
      std::chrono::milliseconds{250});
  EXPECT_EQ(TimeUtil::NowText(), "01:05:09.25");
  CLog::SetEnabledDeviceLog(true);
  CLog::IncludeTime = true;
  engine::Log::Capture capture;
  CLog::Log("tag", "message");
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].text, "ZOR>tag>01:05:09.25>message");
  // The count is in local time, hence 13 hours and not 12, and starts at the zero date-time:
  // dividing 100 ns ticks by 10,000 gives the milliseconds up to 1970.
  EXPECT_EQ(TimeUtil::NowMilliseconds(),
            (DateTime::kUnixEpochTicks / 10'000) + (1767225600LL + 13 * 3600 + 309) * 1000 + 250);
}

TEST_F(AdsUtil, TimeFormatTable) {
  struct Case {
    int hour, minute, second, millis;
    const char* text;
  };
  // Hours run from 12 through 11, so 0 prints as 12 and 23 as 11. The fraction loses its trailing
  // zeros, and its point too when nothing is left, but keeps leading ones: 20 ms is ".02" and 5 ms
  // ".005".
  for (Case c : {Case{0, 0, 0, 0, "12:00:00"}, Case{12, 30, 5, 100, "12:30:05.1"},
                 Case{23, 59, 59, 999, "11:59:59.999"}, Case{9, 1, 2, 20, "09:01:02.02"},
                 Case{1, 0, 0, 5, "01:00:00.005"}}) {
    // For 12:30:05.100 the inner sum is 45,005 seconds, or 45,005,100 ms, which is then scaled to
    // ticks.
    int64_t ticks = DateTime::kUnixEpochTicks +
                    ((c.hour * 3600LL + c.minute * 60 + c.second) * 1000 + c.millis) *
                        DateTime::kTicksPerMillisecond;
    EXPECT_EQ(TimeUtil::Format(DateTime{ticks}), c.text);
  }
}

TEST_F(AdsUtil, SecondsFromFollowsTheClock) {
  AdsRun run;
  DateTime start = DateTime::Now();
  run.jump(90.5);
  // The 0.02 beyond the jump matches one 20 ms frame.
  EXPECT_NEAR(TimeUtil::SecondsFrom(start), 90.52, 1e-6);
  // The zero date-time lies two thousand years back.
  EXPECT_GT(TimeUtil::SecondsFrom(DateTime{}), 6e10);
}

TEST_F(AdsUtil, SequenceRandomDrawsEachIndexOnce) {
  AdsRun run;
  engine::Log::Capture capture;
  CLog::SetEnabledDeviceLog(true);
  SequenceRandom seq(3);
  std::vector<int> drawn;
  while (seq.IsReady()) drawn.push_back(seq.RandomPop());
  // The order of the draws is random, so they are sorted before comparing; what counts is that 0,
  // 1 and 2 each came up once.
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
  // An empty sequence returns -1, which is not a valid index, so callers need IsReady() first.
  EXPECT_EQ(seq.RandomPop(), -1);
  EXPECT_TRUE(capture.contains("ZOR>Popped all items"));
  // Reset(0) refills the sequence at its present size of 3, whereas a positive argument replaces
  // the size.
  seq.Reset(0);
  EXPECT_EQ(seq.indexes.size(), 3u);
  seq.Reset(5);
  EXPECT_EQ(seq.count, 5);
  EXPECT_EQ(seq.indexes, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(AdsUtil, WeightedChoices) {
  WeightsIntRandom ints({1, 0, 3});
  // Thresholds are running sums, and a draw picks the first one greater than it. Draw 0 picks
  // index 0, and draws 1 to 3 pass both 1s and pick index 2. The zero weight repeats its
  // neighbour's sum, so it cannot be picked.
  EXPECT_EQ(ints.Thresholds(), (std::vector<int>{1, 1, 4}));
  EXPECT_EQ(ints.IndexFor(0), 0);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(ints.IndexFor(r), 2);

  AdsRun run;
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 4000; ++i) ++counts[ints.Random()];
  EXPECT_EQ(counts[1], 0);
  // Weight 1 of 4 gives an expected share of 0.25. Over 4000 draws the standard deviation is about
  // 0.007, so 0.04 leaves a wide margin.
  EXPECT_NEAR(counts[0] / 4000.0, 0.25, 0.04);

  // Nothing to choose is an error for the caller, whatever the log switches say.
  auto failure = [](auto&& draw) -> std::string {
    // Turns the exception into its text, so one comparison covers both that it was thrown and what
    // it says; "no error" matches no expected message.
    try {
      draw();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "no error";
  };
  // With a total of zero the draw is 0, and neither threshold is greater than 0.
  EXPECT_EQ(failure([] { WeightsIntRandom({0, 0}).Random(); }),
            "WeightsRandom could not found res 0");
  WeightsFloatRandom floats({0.5f, 1.5f});
  // The sums are 0.5 and 2.0. The bound is strict, so exactly 0.5 already belongs to the second
  // entry.
  EXPECT_EQ(floats.IndexFor(0.49f), 0);
  EXPECT_EQ(floats.IndexFor(0.5f), 1);
  // A draw equal to the total.
  EXPECT_EQ(failure([&] { floats.IndexFor(2.0f); }), "WeightsRandom could not found res 2");
}

TEST_F(AdsUtil, LayersAndSingleLayer) {
  EXPECT_TRUE(LayerMaskUtil::ContainLayer(0b100, 2));
  EXPECT_FALSE(LayerMaskUtil::ContainLayer(0b100, 3));
  EXPECT_TRUE(LayerMaskUtil::ContainLayer(0b100, 34));  // mod 32
  // Layer 31 is the sign bit, so the mask is a negative int32_t; 33 wraps to layer 1 below, giving
  // 1 | 2 = 3.
  EXPECT_EQ(LayerMaskUtil::AddLayer(0, 31), static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(LayerMaskUtil::AddLayer(1, 33), 3);
  struct Case {
    int in, out;
  };
  // Building from a number outside 0 to 31 falls back to layer 0, while the setter tested below
  // ignores such a number and keeps the old layer.
  for (Case c : {Case{0, 0}, Case{32, 0}, Case{-1, 0}, Case{1, 1}, Case{31, 31}})
    EXPECT_EQ(SingleLayer::From(c.in).LayerIndex(), c.out) << c.in;
  SingleLayer l = SingleLayer::From(5);
  l.LayerIndex(40);
  EXPECT_EQ(l.LayerIndex(), 5);
}

TEST_F(AdsUtil, DeviceSizeAndTablet) {
  AdsRun run;
  DeviceUtil::ForgetForTests();
  engine::Device::setHeadlessScreen(1080, 1920, 420);
  // The diagonal is sqrt(1080² + 1920²), about 2203 pixels, and 2203 / 420 dpi gives 5.245 inches.
  EXPECT_NEAR(DeviceUtil::DeviceDiagonalSizeInInches(), 5.245f, 0.01f);
  EXPECT_FALSE(DeviceUtil::IsTablet());
  engine::Device::setHeadlessScreen(2048, 1536, 132);  // 19 inches, but not Android
  EXPECT_FALSE(DeviceUtil::IsTablet());
  DeviceUtil::ForgetForTests();
}

TEST_F(AdsUtil, ListPopAndAlpha) {
  std::vector<int> list{4, 5};
  // Pop takes from the front, so the list behaves as a queue, and an empty list gives nullopt
  // instead of failing.
  EXPECT_EQ(ListExtensions::Pop(list), 4);
  EXPECT_EQ(ListExtensions::Pop(list), 5);
  EXPECT_EQ(ListExtensions::Pop(list), std::nullopt);
  struct Tinted {
    engine::Color color{0.1f, 0.2f, 0.3f, 1.0f};
  } t;
  // Any type with a `color` member will do, as this local struct shows; red, green and blue are
  // left alone.
  SetAlpha(t, 0.25f);
  EXPECT_EQ(t.color, (engine::Color{0.1f, 0.2f, 0.3f, 0.25f}));
  SetFade(t, 0.0f);
  EXPECT_FLOAT_EQ(t.color.a, 0.0f);
  // A 200 x 100 pixel object filling half a 1280 x 720 screen's width.
  EXPECT_FLOAT_EQ(CameraExtension::OrthographicSizeFor(1280, 720, 200, 100, 0.5f, 1.0f),
                  720.0f * 200 / (0.5f * 200 * 1280));
  // Taller than wide: the height decides.
  AdsRun run;
  engine::Device::setHeadlessScreen(1280, 720);
  struct {
    float orthographicSize = 5;
  } camera;
  // The height gives 600 / (0.5 * 200) = 6, and the starting 5 differs from that, so the check
  // proves the camera was written to.
  CameraExtension::MatchObjectBySize(camera, 100, 600, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(camera.orthographicSize, 6.0f);
}

TEST_F(AdsUtil, MonoSingletonIsOneSurvivingInstance) {
  AdsRun run;
  Counter* c = Counter::Instance();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->object().name(), "Counter");
  EXPECT_TRUE(c->object().survivesSceneChange());
  EXPECT_EQ(Counter::Instance(), c);
  auto& extra = run.rt().scene().createObject("extra");
  extra.addComponent<Counter>();
  engine::Ref<engine::SceneObject> extraRef = &extra;
  // An extra copy removes itself, along with its object, within a frame; the first instance stays
  // in charge.
  run.frames(1);
  EXPECT_FALSE(extraRef);
  // The pointer `c` remains valid over the swap because its object is carried into the next scene.
  run.rt().swapScene(std::make_unique<engine::Scene>("next"));
  EXPECT_EQ(Counter::Instance(), c);
}

struct Plain {
  int n = 0;
};

TEST_F(AdsUtil, SimpleSingletonIsMadeOnFirstUse) {
  // Plain needs no base class. Instance() returns a reference to one shared object, so the 4
  // written through `p` is seen by the second call.
  Plain& p = SimpleSingleton<Plain>::Instance();
  p.n = 4;
  EXPECT_EQ(SimpleSingleton<Plain>::Instance().n, 4);
}

}  // namespace
}  // namespace zor
