/*
 * Loads the outbound addresses from a JSON file on the first call to Links::current() and keeps
 * them in one shared optional. Links::use() fills that optional directly, and the shared-state
 * reset empties it, so the next current() reads the file again.
 */
#include "game/state/Links.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/state/SharedState.h"

namespace {

constexpr const char* kLinksFile = "settings/Links.json";

std::optional<Links>& loaded() {
  static std::optional<Links> links;
  return links;
}

const bool kResetRegistered = addSharedStateReset("Links", [] { loaded().reset(); });

// Failure gives a Links with empty members, which current() keeps like any other result, so the
// file is not tried again until a reset.
Links readLinks() {
  Links links;
  std::string text;
  const std::string path = engine::contentPath(kLinksFile);
  if (!engine::readWholeFile(path, text)) {
    engine::Log::warning(std::string("links: cannot read ") + kLinksFile);
    return links;
  }
  // The last two arguments turn exceptions off and allow comments; malformed text then yields a
  // discarded value, tested below.
  auto json = nlohmann::json::parse(text, nullptr, false, true);
  if (json.is_discarded() || !json.is_object()) {
    engine::Log::warning(std::string("links: ") + kLinksFile + " is not a JSON object");
    return links;
  }
  // A missing key or a value that is not a string, such as 5, leaves the member empty.
  auto read = [&](const char* key, std::string& out) {
    auto it = json.find(key);
    if (it != json.end() && it->is_string()) out = it->get<std::string>();
  };
  read("promotionBase", links.promotionBase);
  read("promotionRate", links.promotionRate);
  read("noticeGame", links.noticeGame);
  read("buttonGame", links.buttonGame);
  read("menuFB", links.menuFB);
  read("menuMore", links.menuMore);
  read("menuRate", links.menuRate);
  read("menuAD", links.menuAD);
  read("cityRate", links.cityRate);
  read("cityMoreGames", links.cityMoreGames);
  return links;
}

}  // namespace

const Links& Links::current() {
  if (!loaded()) loaded() = readLinks();
  return *loaded();
}

void Links::use(Links links) {
  loaded() = std::move(links);
}

void openLink(const std::string& url) {
  if (url.empty()) {
    engine::Log::info("link not set: nothing opened");
    return;
  }
  engine::Application::openUrl(url);
}
