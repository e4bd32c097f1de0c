#include "engine/platform/Application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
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
  return Runtime::current().options().headless;
}

}  // namespace

ApplicationState::ApplicationState() {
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
  std::erase_if(children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool Application::isAllowedUrl(std::string_view url) {
  // Addresses go to another program as one argument; a NUL would cut it.
  if (url.find('\0') != std::string_view::npos) return false;
  for (std::string_view scheme : {"http", "https", "market"}) {
    if (startsWithScheme(url, scheme) && url.size() > scheme.size() + 3) return true;
  }
  return false;
}

bool Application::openUrl(std::string_view url) {
  std::string address(url);
  if (!isAllowedUrl(url)) {
    Log::warning("Refusing to open '" + address +
                 "': only http, https and market links are opened");
    return false;
  }
  ApplicationState& s = state();
  s.opened.push_back(address);
  if (recordOnly(s)) {
    Log::info("Open URL (recorded, not opened): " + address);
    return true;
  }
  Log::info("Open URL: " + address);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  char program[] = "xdg-open";
  char* argv[] = {program, address.data(), nullptr};
  pid_t pid = 0;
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
