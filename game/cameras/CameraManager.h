#pragma once
// Switches among the level's five views: the main camera and the four that
// every vehicle carries (dashboard, top, front, orbit), found by their tags.
// Exactly one is enabled; NextCam steps to the next, wrapping to the first.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

class CameraManager : public engine::Behaviour {
 public:
  static constexpr size_t kSlots = 5;

  std::vector<engine::Ref<engine::Camera>> Cams;
  int32_t CameraID = 0;

  void onFirstFrame() override;
  // Bound to the change-view control and the C key of the parking car input.
  void NextCam();

 private:
  engine::Sequence setUp();
  void showOnly(int32_t id);
};
