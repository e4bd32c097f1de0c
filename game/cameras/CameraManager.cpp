/*
 * Fills a list of cameras by tag, in a sequence started on the first frame, and keeps the one at
 * CameraID enabled. The main camera is looked up at once, the others after a short wait, and then
 * the starting view is shown. Later switches move CameraID and go through the same showOnly step.
 */
#include "game/cameras/CameraManager.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace {

struct Slot {
  const char* tag;
  const char* missing;
};
constexpr std::array<Slot, CameraManager::kSlots> kSlotTags{{
    {"MainCamera", "Please drag ManCamera prefab to scene"},
    {"Camera1", "Please add dashboard camera to car"},
    {"Camera2", "Please add top view camera to car"},
    {"Camera3", "Please add front view camera to car"},
    {"Camera4", "Please add orbit view camera to car"},
}};

}  // namespace

void CameraManager::onFirstFrame() {
  // Grows the list but never shrinks it, so fill can index each slot and extra scene entries
  // survive.
  if (Cams.size() < kSlots) Cams.resize(kSlots);
  startSequence(setUp());
}

engine::Sequence CameraManager::setUp() {
  auto fill = [this](size_t slot) {
    engine::SceneObject* o = object().scene().findWithTag(kSlotTags[slot].tag);
    engine::Camera* cam = o ? o->getComponent<engine::Camera>() : nullptr;
    // A failed lookup leaves the slot as it was and logs the hint.
    if (cam)
      Cams[slot] = cam;
    else
      engine::Log::info(kSlotTags[slot].missing);
  };
  fill(0);
  co_await engine::waitSeconds(0.3f);
  for (size_t slot = 1; slot < kSlots; ++slot) fill(slot);
  showOnly(CameraID);
}

void CameraManager::NextCam() {
  const auto last = static_cast<int32_t>(Cams.size()) - 1;
  // A vehicle without one of the views: its empty slot is passed over, so
  // the player never lands on a black screen.
  for (size_t tries = 0; tries < Cams.size(); ++tries) {
    // With five slots, 4 wraps to 0. The try count ends the search when all slots are empty.
    CameraID = CameraID < last ? CameraID + 1 : 0;
    if (Cams[static_cast<size_t>(CameraID)]) break;
  }
  showOnly(CameraID);
}

void CameraManager::showOnly(int32_t id) {
  for (auto& cam : Cams)
    if (cam) cam->setEnabled(false);
  if (id >= 0 && static_cast<size_t>(id) < Cams.size())
    if (auto* cam = Cams[static_cast<size_t>(id)].get()) cam->setEnabled(true);
}

ENGINE_REGISTER_TYPE(CameraManager, "CameraManager") {
  type.field("Cams", &CameraManager::Cams)
      .field("CameraID", &CameraManager::CameraID)
      .method("NextCam", &CameraManager::NextCam);
}
