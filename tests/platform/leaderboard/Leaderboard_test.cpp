/*
 * Exercises the leaderboard's static calls against a headless engine: scores go in per board, come
 * back through queries or the panel's text lines, and leave entries in the preference store. The
 * calls take no instance, so the tests rely on the runtime that the fixture builds anew for each
 * of them: they expect a best score of 0, an empty store or a hidden panel at the start. The
 * drawing test steps frames and inspects scene objects and recorded GUI commands instead of the
 * text lines.
 */
#include "platform/leaderboard/Leaderboard.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiSystem.h"

namespace {

using platform::Leaderboard;

struct LeaderboardTest : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:"}};
};

TEST_F(LeaderboardTest, KeepsTheBestAndTheLastScoreOfEachBoard) {
  EXPECT_EQ(Leaderboard::bestScore(), 0);
  EXPECT_TRUE(Leaderboard::reportScore(5));
  EXPECT_TRUE(Leaderboard::reportScore(9));
  EXPECT_TRUE(Leaderboard::reportScore(3));
  EXPECT_TRUE(Leaderboard::reportScore(40, "weekly"));
  EXPECT_EQ(Leaderboard::bestScore(), 9);
  EXPECT_EQ(Leaderboard::lastScore(), 3);
  // The count is kept per board: the 40 sent to "weekly" is not among these three.
  EXPECT_EQ(Leaderboard::reportCount(), 3);
  EXPECT_EQ(Leaderboard::bestScore("weekly"), 40);
  // A first score that is negative is still the best so far.
  EXPECT_TRUE(Leaderboard::reportScore(-2, "golf"));
  EXPECT_EQ(Leaderboard::bestScore("golf"), -2);
}

TEST_F(LeaderboardTest, StoresOnlyUnderItsOwnKeys) {
  Leaderboard::reportScore(42);
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // the key begins with the prefix.
  for (const auto& e : engine::Prefs::store().entries())
    EXPECT_EQ(e.key.rfind(Leaderboard::kKeyPrefix, 0), 0u) << e.key;
  EXPECT_EQ(engine::Prefs::getString(Leaderboard::kKeyPrefix), Leaderboard::kDefaultBoard);
}

TEST_F(LeaderboardTest, RefusesBoardNamesThatAreNotPlainIdentifiers) {
  engine::Log::Capture log;
  for (const char* bad : {"", "a b", "x'; DROP TABLE prefs;--", "../up", "k\n"})
    EXPECT_FALSE(Leaderboard::reportScore(1, bad)) << bad;
  EXPECT_EQ(engine::Prefs::store().size(), 0u);
  EXPECT_TRUE(log.contains("invalid name"));
  EXPECT_TRUE(Leaderboard::validBoardName("city.taxi-2_x"));
  // Every letter here is allowed, so it is the length of 65 alone that gets the name refused.
  EXPECT_FALSE(Leaderboard::validBoardName(std::string(65, 'a')));
}

TEST_F(LeaderboardTest, PanelShowsTheBoardUntilHidden) {
  EXPECT_FALSE(Leaderboard::isShowing());
  Leaderboard::showLeaderboard();
  EXPECT_TRUE(Leaderboard::isShowing());
  EXPECT_EQ(Leaderboard::panelLines().at(1), "No score yet");
  Leaderboard::reportScore(12);
  Leaderboard::reportScore(7);
  // No frame runs between the reports and this read, so the lines must follow the current scores,
  // not the last drawing.
  auto lines = Leaderboard::panelLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "1. You  12");
  EXPECT_EQ(lines[2], "Last score  7");
  Leaderboard::hideLeaderboard();
  EXPECT_FALSE(Leaderboard::isShowing());
  rt.frame();
}

// Walks the whole scene because a lookup by name would not reveal a duplicate. Objects already
// marked destroyed are left out even if the scene still lists them.
int panels(engine::Runtime& rt) {
  int n = 0;
  for (auto* o : rt.scene().objects())
    n += o->name() == "LeaderboardPanel" && !o->isDestroyed() ? 1 : 0;
  return n;
}

TEST_F(LeaderboardTest, PanelIsDrawnUntilEscapeOrItsCloseButton) {
  engine::Log::Capture log;
  Leaderboard::reportScore(3);
  Leaderboard::showLeaderboard();
  Leaderboard::showLeaderboard();  // opening twice keeps one panel
  rt.frame();
  EXPECT_EQ(panels(rt), 1);
  EXPECT_FALSE(log.contains("outside"));  // drawn from the immediate-mode pass
  // The board itself is opaque: the menu's texts must not show through it.
  int opaqueBoards = 0;
  for (const auto& c : engine::UiSystem::get().guiCommands())
    if (c.kind == engine::UiSystem::GuiCommand::Box && c.rect.width == 440.0f && c.color.a == 1.0f)
      ++opaqueBoards;
  EXPECT_EQ(opaqueBoards, 1);

  auto& input = engine::Input::get().scripted();
  input.tap("escape");
  rt.frame();
  rt.frame();
  EXPECT_FALSE(Leaderboard::isShowing());
  EXPECT_EQ(panels(rt), 0);

  // The Close button sits at the bottom middle of the panel (1280 x 720
  // screen; pointer positions count from the bottom-left corner).
  Leaderboard::showLeaderboard();
  rt.frame();
  // 474 down from the top edge is 246 up from the bottom, and 640 is half the width.
  input.click({640.0f, 720.0f - 474.0f});
  for (int i = 0; i < 3; ++i) rt.frame();
  EXPECT_FALSE(Leaderboard::isShowing());
  EXPECT_EQ(panels(rt), 0);
}

}  // namespace
