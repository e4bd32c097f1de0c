/*
 * Checks web and market addresses and hands accepted ones to the desktop's opener as a child
 * process, or just records them. openUrl validates first, then appends to the per-runtime history,
 * and only then asks whether this run may spawn anything. Spawned process ids stay in
 * ApplicationState, where endFrame reaps them without blocking the game loop.
 */
#include "engine/platform/Application.h"

#include <cstdio>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {

ApplicationState& state() {
  return Runtime::current().service<ApplicationState>();
}

bool startsWithScheme(std::string_view url, std::string_view scheme) {
  if (url.size() < scheme.size() + 3) return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  }
  return url.substr(scheme.size(), 3) == "://";
}

bool recordOnly(const ApplicationState& s) {
  switch (s.mode) {
    case Application::UrlMode::Record:
      return true;
    case Application::UrlMode::Open:
      return false;
    case Application::UrlMode::Auto:
      break;
  }
  // Auto falls through to here, so the choice follows the runtime's options at each call.
  return Runtime::current().options().headless;
}

}  // namespace

ApplicationState::ApplicationState() {
  // Sets only the starting mode; a later setUrlMode replaces it.
  if (const char* env = std::getenv("CURBSIDE_URLS"); env && std::strcmp(env, "record") == 0) {
    mode = Application::UrlMode::Record;
  }
}

ApplicationState::~ApplicationState() {
  // Openers still running are left to finish on their own.
  for (pid_t pid : children) waitpid(pid, nullptr, WNOHANG);
}

void ApplicationState::endFrame() {
  if (children.empty()) return;
  // With WNOHANG, 0 means still running and stays listed. A reaped pid or an error (-1) is
  // dropped, so no entry is polled forever.
  std::erase_if(children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

namespace {
// Control characters shown as \xNN, so a refused address cannot forge a
// log line.
std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Plain char may be signed; without the cast, UTF-8 bytes above 0x7f could compare below 0x20
    // and be escaped. A line feed becomes \x0a.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

bool Application::isAllowedUrl(std::string_view url) {
  // Addresses go to another program as one argument: no NUL to cut it and no
  // control character inside (a line break would forge a log line). Link
  // texts are used as they come, so line breaks that only end one pass.
  size_t end = url.size();
  while (end > 0 && (url[end - 1] == '\n' || url[end - 1] == '\r')) --end;
  for (char c : url.substr(0, end))
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  for (std::string_view scheme : {"http", "https", "market"}) {
    if (startsWithScheme(url, scheme) && url.size() > scheme.size() + 3) return true;
  }
  return false;
}

bool Application::openUrl(std::string_view url) {
  std::string address(url);
  if (!isAllowedUrl(url)) {
    Log::warning("Refusing to open '" + printable(address) +
                 "': only http, https and market links without control characters are opened");
    return false;
  }
  ApplicationState& s = state();
  // Added before the mode check and the spawn, so the address stays listed even if the opener
  // fails to start.
  s.opened.push_back(address);
  if (recordOnly(s)) {
    Log::info("Open URL (recorded, not opened): " + printable(address));
    return true;
  }
  Log::info("Open URL: " + printable(address));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  char program[] = "xdg-open";
  char* argv[] = {program, address.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, hence strerror(rc) below rather than errno.
  int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log::warning("Cannot open '" + address + "': xdg-open could not be started (" +
                 std::strerror(rc) + ")");
    return false;
  }
  s.children.push_back(pid);
  return true;
}

const std::vector<std::string>& Application::openedUrls() {
  // Refers to the live list, which later openUrl and clearOpenedUrls calls change.
  return state().opened;
}

void Application::clearOpenedUrls() {
  state().opened.clear();
}

void Application::setUrlMode(UrlMode mode) {
  state().mode = mode;
}

void Application::quit() {
  Runtime::current().requestQuit(0);
}

}  // namespace engine
