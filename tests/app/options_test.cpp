#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace {

TEST(Options, ParsesEveryFlag) {
  app::Options o;
  std::string err;
  ASSERT_TRUE(app::parseOptions({"--headless", "--scene", "LevelFin", "--frames", "30", "--fixed-dt", "0.05",
                                 "--data-dir", "/tmp/x", "--seed", "7", "--dump-prefs", "--log-file", "l.txt",
                                 "--screenshot", "s.png", "--size", "640x360", "--autoplay", "--missions", "3",
                                 "--offline"},
                                o, err))
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "LevelFin");
  EXPECT_EQ(o.frames, 30);
  EXPECT_DOUBLE_EQ(o.fixedDt, 0.05);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.dumpPrefs);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 360);
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.missions, 3);
  EXPECT_TRUE(o.offline);
}

TEST(Options, RejectsBadValuesWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3"}, "--frames takes a whole number"},
      {{"--frames", "3x"}, "--frames takes a whole number"},
      {{"--fixed-dt", "0"}, "--fixed-dt takes seconds"},
      {{"--fixed-dt", "abc"}, "--fixed-dt takes seconds"},
      {{"--size", "1280"}, "--size takes WIDTHxHEIGHT"},
      {{"--missions", "0"}, "--missions takes a number above 0"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--scene", "A", "--scene-file", "b.json"}, "exclude each other"},
  };
  for (auto& c : cases) {
    app::Options o;
    std::string err;
    EXPECT_FALSE(app::parseOptions(c.args, o, err)) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace

#include "app/Quality.h"

namespace {

TEST(Quality, SoftwareRenderersWithFewThreadsStartWithoutShadows) {
  EXPECT_EQ(app::automaticQuality("llvmpipe (LLVM 15.0.6, 256 bits)", 2), 1);
  EXPECT_EQ(app::automaticQuality("llvmpipe (LLVM 15.0.6, 256 bits)", 1), 1);
  EXPECT_EQ(app::automaticQuality("llvmpipe (LLVM 15.0.6, 256 bits)", 15), 3);
  EXPECT_EQ(app::automaticQuality("AMD Radeon RX 6600", 2), 3);
  app::Options o;
  std::string err;
  EXPECT_FALSE(app::parseOptions({"--quality", "6"}, o, err));
  ASSERT_TRUE(app::parseOptions({"--quality", "0"}, o, err)) << err;
  EXPECT_EQ(o.quality, 0);
}

TEST(Options, FrameCapAndRenderScaleTakeOnlySaneValues) {
  app::Options o;
  std::string err;
  EXPECT_EQ(o.maxFps, -1) << "the display's rate by default";
  EXPECT_LT(o.renderScale, 0) << "dynamic by default";
  ASSERT_TRUE(app::parseOptions({"--max-fps", "0", "--render-scale", "0.8"}, o, err)) << err;
  EXPECT_EQ(o.maxFps, 0);
  EXPECT_FLOAT_EQ(o.renderScale, 0.8f);
  for (auto bad : std::vector<std::vector<std::string>>{
           {"--max-fps", "-5"}, {"--max-fps", "fast"}, {"--render-scale", "0.5"}, {"--render-scale", "1.5"}}) {
    app::Options fresh;
    EXPECT_FALSE(app::parseOptions(bad, fresh, err)) << bad[0] << " " << bad[1];
  }
}

TEST(Options, SwitchesThatShowInsideARun) {
  app::Options o;
  std::string err;
  ASSERT_TRUE(app::parseOptions({"--dump-scene", "--dump-sounds", "--log-frames", "--ad-log"}, o, err))
      << err;
  EXPECT_TRUE(o.dumpScene && o.dumpSounds && o.logFrames && o.adLog);
  for (const char* flag : {"--dump-scene", "--dump-sounds", "--log-frames", "--ad-log"})
    EXPECT_NE(std::string(app::usage()).find(flag), std::string::npos) << flag;
}

}  // namespace
