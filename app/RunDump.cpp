/*
 * Writes what a run did as plain text lines: log stamps, sounds played and the objects of the
 * scene. recordSounds must be called before the frames of interest, because it gathers plays
 * through a frame observer into one list that printSounds reads at the end. printScene needs no
 * preparation and walks the object tree as it stands when called.
 */
#include "app/RunDump.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace app {

namespace {

// One list for the whole process, filled by the observer in recordSounds and read by printSounds;
// nothing here empties it.
std::vector<engine::PlayRecord>& sounds() {
  static std::vector<engine::PlayRecord> all;
  return all;
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

void printAnimator(const engine::Animator& a, std::ostream& out) {
  for (int layer = 0; layer < a.layerCount(); ++layer)
    out << "  animator layer=" << layer << " state=" << a.currentStateName(layer)
        << " t=" << number(a.normalizedTime(layer)) << "\n";
  // Without a controller there is no parameter list to go through, so the layer lines stand alone.
  if (!a.controller) return;
  for (const engine::AnimatorParameter& p : a.controller->parameters) {
    out << "  param " << p.name << "=";
    switch (p.type) {
      case engine::AnimatorParameterType::Float: out << number(a.getFloat(p.name)); break;
      case engine::AnimatorParameterType::Int: out << a.getInteger(p.name); break;
      case engine::AnimatorParameterType::Bool:
      case engine::AnimatorParameterType::Trigger: out << (a.getBool(p.name) ? "true" : "false"); break;
    }
    out << "\n";
  }
}

void printObject(engine::Transform& t, const std::string& parentPath, std::ostream& out) {
  engine::SceneObject& o = t.object();
  std::string path = parentPath.empty() ? o.name() : parentPath + "/" + o.name();
  engine::Vec3 p = t.position();
  out << "object " << path << " active=" << o.activeSelf() << "/" << o.activeInHierarchy()
      << " position=" << number(p.x) << "," << number(p.y) << "," << number(p.z) << "\n";
  for (const auto& c : o.components())
    if (auto* a = dynamic_cast<const engine::Animator*>(c.get())) printAnimator(*a, out);
  // Children come after the object's own line and animators, and take its path as their prefix:
  // "Car" with child "Wheel" gives "Car/Wheel".
  for (engine::Transform* child : t.children()) printObject(*child, path, out);
}

}  // namespace

// The stamp keeps a reference to the runtime, so it must be cleared before the runtime is
// destroyed; finishRun does this with an empty stamp.
void stampLogWithFrames(engine::Runtime& runtime) {
  engine::Log::setLineStamp([&runtime] {
    return "[frame " + std::to_string(runtime.frameCount()) + " t=" +
           number(runtime.timeSinceSceneLoad()) + "] ";
  });
}

void recordSounds(engine::Runtime& runtime) {
  auto& audio = runtime.service<engine::AudioSystem>();
  // The system keeps only its latest plays; take each frame's as it ends.
  runtime.addFrameObserver([&runtime, &audio] {
    const auto& played = audio.played();
    // Walks back from the newest play to the first of this frame. With plays from frames 7, 8, 8
    // and frameCount 8, first goes from 3 to 1 and the last two are copied.
    size_t first = played.size();
    while (first > 0 && played[first - 1].frame == runtime.frameCount()) --first;
    sounds().insert(sounds().end(), played.begin() + std::ptrdiff_t(first), played.end());
  });
}

void printSounds(std::ostream& out) {
  for (const engine::PlayRecord& r : sounds())
    out << "sound frame=" << r.frame << " clip=" << r.clip << " object=" << r.object
        << " volume=" << number(r.volume) << (r.oneShot ? " one-shot" : "") << "\n";
}

void printScene(engine::Runtime& runtime, std::ostream& out) {
  // The limbs as the last frame would have drawn them.
  if (auto* anim = runtime.findService<engine::AnimationSystem>()) anim->catchUp();
  for (engine::SceneObject* root : runtime.scene().roots()) printObject(root->transform(), "", out);
}

}  // namespace app
