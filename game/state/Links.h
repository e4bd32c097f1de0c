#pragma once
// Every outbound address of the game, read from the content settings file
// "settings/Links.json" so a release can point them elsewhere without a
// new build. A missing file or member leaves that address empty, and an
// empty address opens nothing.
#include <string>

struct Links {
  // Web folder holding the promotion pictures 001.jpg ... 005.jpg and their
  // link texts 001j.txt ... 005j.txt.
  std::string promotionBase;
  // Store page the promotion screen's rate button opens.
  std::string promotionRate;
  // Other games' store pages: the promotion notice's and the single button's.
  std::string noticeGame;
  std::string buttonGame;
  // The start menu's four links: social page, developer page, rate page,
  // another game's page.
  std::string menuFB;
  std::string menuMore;
  std::string menuRate;
  std::string menuAD;
  // The taxi city's rate and more-games buttons.
  std::string cityRate;
  std::string cityMoreGames;

  // The settings of the current content, read once.
  static const Links& current();
  // Tests: use these instead of the file (until resetSharedStateForTests).
  static void use(Links links);
};

// Opens `url` through the URL handler; an empty address opens nothing.
void openLink(const std::string& url);
