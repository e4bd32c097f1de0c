#pragma once
// Leaderboard service: integer scores reported to a board (the default board
// unless named), the best kept locally in the preference store under keys
// owned by this service ("__LEADERBOARDID..."), and an in-game board panel.
//
//   platform::Leaderboard::reportScore(delivered);   // default board
//   platform::Leaderboard::showLeaderboard();        // opens the panel
//
// Reports never fail loudly: a refused report (bad board name) only logs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace platform {

class Leaderboard final : public engine::System {
 public:
  static constexpr const char* kDefaultBoard = "passengers";
  static constexpr const char* kKeyPrefix = "__LEADERBOARDID";

  // The service of the current runtime.
  static Leaderboard& instance();

  // Records `score` on `board`; the best stays the highest ever reported.
  // False when the board name is not a plain identifier ([A-Za-z0-9._-], 1-64 chars).
  static bool reportScore(int32_t score, std::string_view board = kDefaultBoard);
  // Highest score reported (0 when none), last score reported, reports made.
  static int32_t bestScore(std::string_view board = kDefaultBoard);
  static int32_t lastScore(std::string_view board = kDefaultBoard);
  static int32_t reportCount(std::string_view board = kDefaultBoard);

  // The board panel: drawn over the game until closed (its Close button or Escape).
  static void showLeaderboard(std::string_view board = kDefaultBoard);
  static void hideLeaderboard();
  static bool isShowing();
  // The panel's text, one entry per line (what the panel draws).
  static std::vector<std::string> panelLines();

  static bool validBoardName(std::string_view board);
  // Store key of one value of a board: "__LEADERBOARDID.<board>.<what>".
  static std::string key(std::string_view board, std::string_view what);

  // The panel's object goes with the scene it was opened in.
  void sceneUnloading() override;

 private:
  bool showing_ = false;
  std::string shownBoard_ = kDefaultBoard;
  engine::Ref<engine::SceneObject> panel_;
};

// Draws the open board in the immediate-mode pass.
class LeaderboardPanel : public engine::Behaviour {
 public:
  void onFrameTick() override;
  void onGui() override;
};

}  // namespace platform
