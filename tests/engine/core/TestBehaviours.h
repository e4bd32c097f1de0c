/*
 * Gives lifecycle tests one ordered log of calls. Recorder's hooks append "<name>.<hook>" to
 * journal(), using its label in place of the object's name if one is set; Ping and Hello use the
 * object's name regardless. The journal outlives each test, so clear it before comparing.
 */
#pragma once
// Behaviours that record the hooks they receive, for lifecycle tests.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

namespace test {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public engine::Behaviour {
 public:
  std::string label;
  void note(const char* hook) { journal().push_back((label.empty() ? object().name() : label) + "." + hook); }
  void onCreate() override { note("create"); }
  void onActivate() override { note("activate"); }
  void onFirstFrame() override { note("first"); }
  void onFrameTick() override { note("tick"); }
  void onLateTick() override { note("late"); }
  void onDeactivate() override { note("deactivate"); }
  void onDestroy() override { note("destroy"); }
  void Ping(int32_t n) { journal().push_back(object().name() + ".Ping" + std::to_string(n)); }
  void Hello() { journal().push_back(object().name() + ".Hello"); }
};

}  // namespace test
