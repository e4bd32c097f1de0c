#pragma once
// The system URL handler and application quit.
//
// openUrl opens only http, https and market links, handing the address as a
// single argument to the desktop's opener (no shell). Headless runs, or runs
// set to record (setUrlMode, or CURBSIDE_URLS=record in the environment),
// open nothing: they log the address and keep it in openedUrls().
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine {

class Application {
 public:
  enum class UrlMode {
    Auto,    // record in headless runs, open in windowed runs
    Record,  // never open
    Open,    // always open
  };

  // False (and a warning) for an address that is not an http, https or
  // market link, or when the opener could not be started.
  static bool openUrl(std::string_view url);
  // Every accepted address, in order, whether opened or only recorded.
  static const std::vector<std::string>& openedUrls();
  static void clearOpenedUrls();
  static void setUrlMode(UrlMode mode);
  // Whether openUrl accepts this address.
  static bool isAllowedUrl(std::string_view url);

  // Ends the game at the end of the frame, exit code 0.
  static void quit();
};

// Per-runtime state behind Application.
class ApplicationState final : public System {
 public:
  ApplicationState();
  ~ApplicationState() override;
  // Collects finished opener processes.
  void endFrame() override;

  Application::UrlMode mode = Application::UrlMode::Auto;
  std::vector<std::string> opened;
  std::vector<pid_t> children;
};

}  // namespace engine
