/*
 * Checks when coroutine sequences resume by running a headless runtime at 0.02 s a frame and
 * counting frames. Seq's coroutines append to its log or count physics steps; each test starts
 * some, advances with frames() and looks at how far they got.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace {

class Seq : public engine::Behaviour {
 public:
  std::vector<std::string> log;
  int physicsSteps = 0;
  // Awaited twice by scaled(), so each co_await has to start a new half second.
  engine::WaitSeconds half{0.5f};

  engine::Sequence scaled() {
    log.push_back("start");
    co_await engine::waitSeconds(0.1f);
    log.push_back("after 0.1");
    co_await half;
    log.push_back("after half");
    co_await half;  // reusable
    log.push_back("after second half");
  }
  engine::Sequence real() {
    co_await engine::waitRealSeconds(0.1f);
    log.push_back("real");
  }
  engine::Sequence inner() {
    log.push_back("inner start");
    co_await engine::nextFrame();
    log.push_back("inner end");
  }
  engine::Sequence outer() {
    co_await inner();
    log.push_back("outer resumed");
    co_await engine::until([this] { return physicsSteps >= 3; });
    log.push_back("until");
  }
  engine::Sequence physics() {
    for (;;) {
      co_await engine::nextPhysicsStep();
      ++physicsSteps;
    }
  }
};

struct SequenceTest : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  Seq* s = nullptr;
  void SetUp() override { s = &rt.scene().createObject("s").addComponent<Seq>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  size_t count() const { return s->log.size(); }
};

TEST_F(SequenceTest, ScaledWaitsCountFramesExactlyAndStandStillAtTimeScaleZero) {
  s->startSequence(s->scaled());
  EXPECT_EQ(s->log, (std::vector<std::string>{"start"}));  // runs to its first wait at once
  frames(4);
  EXPECT_EQ(count(), 1u);
  frames(1);  // 5 x 0.02 = 0.1
  EXPECT_EQ(count(), 2u);
  engine::Time::setTimeScale(0.0f);
  frames(100);
  EXPECT_EQ(count(), 2u);
  engine::Time::setTimeScale(1.0f);
  // 0.5 s is 25 frames, so the wait must still hold after 24.
  frames(24);
  EXPECT_EQ(count(), 2u);
  frames(1);
  EXPECT_EQ(count(), 3u);
  frames(25);
  EXPECT_EQ(s->log.back(), "after second half");
}

TEST_F(SequenceTest, RealTimeWaitsRunWhilePaused) {
  s->startSequence(s->real());
  engine::Time::setTimeScale(0.0f);
  frames(4);
  EXPECT_TRUE(s->log.empty());
  frames(1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"real"}));
}

TEST_F(SequenceTest, NestedSequencesAndPredicatesAndPhysicsSteps) {
  s->startSequence(s->physics());
  s->startSequence(s->outer());
  EXPECT_EQ(s->log, (std::vector<std::string>{"inner start"}));
  frames(1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"inner start", "inner end", "outer resumed"}));
  frames(1);
  // Each 0.02 s frame brings one physics step here, so until() sees the third step in the third
  // frame.
  EXPECT_EQ(s->physicsSteps, 2);
  EXPECT_EQ(s->log.size(), 3u);
  frames(1);
  EXPECT_EQ(s->log.back(), "until");
  engine::Time::setTimeScale(0.0f);
  frames(5);
  EXPECT_EQ(s->physicsSteps, 3);  // no physics step while paused
}

TEST_F(SequenceTest, StopAndDeactivationEndSequences) {
  auto h = s->startSequence(s->scaled());
  EXPECT_TRUE(rt.scheduler().isRunning(h));
  s->stopSequence(h);
  EXPECT_FALSE(rt.scheduler().isRunning(h));
  frames(60);
  EXPECT_EQ(count(), 1u);

  s->startSequence(s->physics());
  frames(2);
  // Deactivating ends the sequence for good; reactivating does not bring it back, so the count
  // stays at 2.
  s->object().setActive(false);
  s->object().setActive(true);
  frames(5);
  EXPECT_EQ(s->physicsSteps, 2);
  EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

TEST_F(SequenceTest, DestroyingTheOwnerEndsItsSequences) {
  s->startSequence(s->physics());
  rt.scene().destroy(s->object());
  // The destroy takes effect at the end of a frame. physics() loops forever, so only the loss of
  // its owner can end it.
  frames(3);
  EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

}  // namespace
