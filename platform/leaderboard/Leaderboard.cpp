#include "platform/leaderboard/Leaderboard.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace platform {

Leaderboard& Leaderboard::instance() { return engine::Runtime::current().service<Leaderboard>(); }

bool Leaderboard::validBoardName(std::string_view board) {
  if (board.empty() || board.size() > 64) return false;
  return std::all_of(board.begin(), board.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '.' || ch == '_' || ch == '-';
  });
}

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
  if (!engine::Prefs::hasKey(bestKey) || score > engine::Prefs::getInt(bestKey, 0))
    engine::Prefs::setInt(bestKey, score);
  engine::Prefs::setInt(key(board, "last"), score);
  const std::string countKey = key(board, "reports");
  const int32_t count = engine::Prefs::getInt(countKey, 0);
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

void Leaderboard::showLeaderboard(std::string_view board) {
  Leaderboard& lb = instance();
  lb.showing_ = true;
  lb.shownBoard_ = validBoardName(board) ? std::string(board) : std::string(kDefaultBoard);
}

void Leaderboard::hideLeaderboard() { instance().showing_ = false; }

bool Leaderboard::isShowing() {
  auto* lb = engine::Runtime::current().findService<Leaderboard>();
  return lb && lb->showing_;
}

std::vector<std::string> Leaderboard::panelLines() {
  Leaderboard& lb = instance();
  const std::string& board = lb.shownBoard_;
  std::vector<std::string> lines;
  lines.push_back("Leaderboard");
  if (reportCount(board) == 0) {
    lines.push_back("No score yet");
  } else {
    lines.push_back("1. You  " + std::to_string(bestScore(board)));
    lines.push_back("Last score  " + std::to_string(lastScore(board)));
  }
  return lines;
}

void Leaderboard::beginGui() {}

}  // namespace platform
