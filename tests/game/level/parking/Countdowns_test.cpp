// The stand-alone countdown label.
#include "game/level/parking/Countdowns.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"

namespace {

struct CountDownRig : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:"}};
  engine::SceneObject& o = rt.scene().createObject("countdown");
  engine::Text& text = o.addComponent<engine::Text>();
  CountDown& cd = o.addComponent<CountDown>();
  CountDownRig() { cd.text = &text; }
  void seconds(double s) {
    // Adding 0.5 before the cast rounds to the nearest frame, so a quotient slightly under a whole
    // number loses none: 0.3 s gives 15 frames.
    for (int i = 0; i < static_cast<int>(s / 0.02 + 0.5); ++i) rt.frame();
  }
};

TEST_F(CountDownRig, ShowsMinutesAndTwoDigitSecondsAndStopsBelowZero) {
  cd.startTimer(65.0f);
  seconds(0.3);  // the first write comes before the first reading
  EXPECT_EQ(text.text, "1:05");
  // About 59.1 s are left here and read 0:59, while 64.7 read 1:05 above, so neither cutting off
  // nor rounding up would satisfy both.
  seconds(5.6);
  EXPECT_EQ(text.text, "0:59");
  seconds(50.0);
  EXPECT_EQ(text.text, "0:09");
  // Now 65.9 s have run, just past the 65 given.
  seconds(10.0);
  EXPECT_TRUE(cd.stop);
  EXPECT_LT(cd.timeLeft, 0.0f);
  const float left = cd.timeLeft;
  seconds(1.0);
  EXPECT_EQ(cd.timeLeft, left) << "stopped";
  // Started again, it runs again.
  cd.startTimer(3.0f);
  seconds(0.3);
  EXPECT_FALSE(cd.stop);
  EXPECT_EQ(text.text, "0:03");
}

}  // namespace
