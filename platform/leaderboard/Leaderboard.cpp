/*
 * Stores three numbers per board in the preferences (best, last and report count) and shows them
 * in a modal panel. The static calls reach the shared service through instance, which holds
 * whether the panel is open, its board and its scene object. showLeaderboard blocks the canvas and
 * creates the object; LeaderboardPanel then asks panelLines for fresh text at each draw. Whatever
 * closes the panel must also lift the canvas block, as hideLeaderboard and sceneUnloading both do.
 */
#include "platform/leaderboard/Leaderboard.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace platform {

Leaderboard& Leaderboard::instance() {
  return engine::Runtime::current().service<Leaderboard>();
}

bool Leaderboard::validBoardName(std::string_view board) {
  if (board.empty() || board.size() > 64) return false;
  return std::all_of(board.begin(), board.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '.' || ch == '_' || ch == '-';
  });
}

// Does not check the board name; callers do that first. A board may contain dots itself, but the
// value names used here have none, so the last dot still separates the two and keys of different
// boards cannot collide.
std::string Leaderboard::key(std::string_view board, std::string_view what) {
  std::string k = kKeyPrefix;
  k += '.';
  k += board;
  k += '.';
  k += what;
  return k;
}

bool Leaderboard::reportScore(int32_t score, std::string_view board) {
  instance();  // the panel needs the service in the frame
  if (!validBoardName(board)) {
    engine::Log::warning("Leaderboard: refused a score for a board with an invalid name");
    return false;
  }
  const std::string bestKey = key(board, "best");
  // The hasKey test lets a first score below 0 become the best. After -5 and then -9, the best is
  // -5 and the last is -9.
  if (!engine::Prefs::hasKey(bestKey) || score > engine::Prefs::getInt(bestKey, 0))
    engine::Prefs::setInt(bestKey, score);
  engine::Prefs::setInt(key(board, "last"), score);
  const std::string countKey = key(board, "reports");
  const int32_t count = engine::Prefs::getInt(countKey, 0);
  // Stops at the largest int32_t, since adding 1 there would overflow.
  if (count < INT32_MAX) engine::Prefs::setInt(countKey, count + 1);
  // The owner's marker key names the default board the way it was first used.
  if (!engine::Prefs::hasKey(kKeyPrefix)) engine::Prefs::setString(kKeyPrefix, kDefaultBoard);
  return true;
}

int32_t Leaderboard::bestScore(std::string_view board) {
  return validBoardName(board) ? engine::Prefs::getInt(key(board, "best"), 0) : 0;
}

int32_t Leaderboard::lastScore(std::string_view board) {
  return validBoardName(board) ? engine::Prefs::getInt(key(board, "last"), 0) : 0;
}

int32_t Leaderboard::reportCount(std::string_view board) {
  return validBoardName(board) ? engine::Prefs::getInt(key(board, "reports"), 0) : 0;
}

// An invalid name opens the default board. Calling this while the panel is open only switches the
// board, because the existing object is reused and reads shownBoard_ anew.
void Leaderboard::showLeaderboard(std::string_view board) {
  Leaderboard& lb = instance();
  lb.showing_ = true;
  lb.shownBoard_ = validBoardName(board) ? std::string(board) : std::string(kDefaultBoard);
  // The panel is modal: keys and pointers reach no canvas control while it is open.
  engine::EventSystem::get().setCanvasBlocked(true);
  if (!lb.panel_) {
    // The panel draws and takes clicks through the UI's immediate-mode pass.
    engine::UiSystem::get();
    engine::SceneObject& o = engine::Runtime::current().scene().createObject("LeaderboardPanel");
    o.addComponent<LeaderboardPanel>();
    lb.panel_ = &o;
  }
}

// Uses findService and null checks, so it can be called when no event system or panel exists.
// Clearing panel_ lets the next showLeaderboard create a new object.
void Leaderboard::hideLeaderboard() {
  Leaderboard& lb = instance();
  lb.showing_ = false;
  if (auto* events = engine::Runtime::current().findService<engine::EventSystem>())
    events->setCanvasBlocked(false);
  if (engine::SceneObject* o = lb.panel_.get()) o->scene().destroy(*o);
  lb.panel_.reset();
}

void Leaderboard::sceneUnloading() {
  // The canvas is unblocked only if this panel was open, so a block set by other code is left
  // alone.
  if (showing_)
    if (auto* events = engine::Runtime::current().findService<engine::EventSystem>())
      events->setCanvasBlocked(false);
  showing_ = false;
  panel_.reset();
}

bool Leaderboard::isShowing() {
  auto* lb = engine::Runtime::current().findService<Leaderboard>();
  return lb && lb->showing_;
}

std::vector<std::string> Leaderboard::panelLines() {
  Leaderboard& lb = instance();
  const std::string& board = lb.shownBoard_;
  std::vector<std::string> lines;
  lines.push_back("Leaderboard");
  // The report count decides, not the best score, because 0 can be a real result.
  if (reportCount(board) == 0) {
    lines.push_back("No score yet");
  } else {
    lines.push_back("1. You  " + std::to_string(bestScore(board)));
    lines.push_back("Last score  " + std::to_string(lastScore(board)));
  }
  return lines;
}

void LeaderboardPanel::onFrameTick() {
  // Closing destroys the object this component sits on, so here and in onGui it is the last thing
  // the method does.
  if (engine::Input::get().getKeyDown("escape")) Leaderboard::hideLeaderboard();
}

void LeaderboardPanel::onGui() {
  const float w = static_cast<float>(engine::Device::screenWidth());
  const float h = static_cast<float>(engine::Device::screenHeight());
  // Centred by subtracting half of the 440 by 320 size: a 1920 by 1080 screen puts the corner at
  // 740, 380.
  const engine::Rect panel{w * 0.5f - 220.0f, h * 0.5f - 160.0f, 440.0f, 320.0f};
  engine::gui::claim({0, 0, w, h});
  engine::gui::box({0, 0, w, h}, {0, 0, 0, 0.55f});
  const engine::Color gold{1.0f, 0.84f, 0.2f, 1.0f};
  // Drawn before the panel and 3 units larger on each side, so only a gold border stays visible
  // around it.
  engine::gui::box({panel.x - 3.0f, panel.y - 3.0f, panel.width + 6.0f, panel.height + 6.0f}, gold);
  engine::gui::box(panel, {0.10f, 0.12f, 0.16f, 1.0f});  // opaque: no text shows through
  const auto lines = Leaderboard::panelLines();
  float y = panel.y + 24.0f;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool title = i == 0;
    engine::gui::label({panel.x, y, panel.width, 40.0f}, lines[i], title ? 32 : 22,
                       title ? gold : engine::Color::white(), engine::TextAnchor::MiddleCenter);
    // With the panel at y 380, the title starts at 404 and the lines below it at 468 and 508.
    y += title ? 64.0f : 40.0f;
  }
  if (engine::gui::button({panel.x + 140.0f, panel.y + panel.height - 70.0f, 160.0f, 48.0f},
                          "Close", 22))
    Leaderboard::hideLeaderboard();
}

}  // namespace platform
