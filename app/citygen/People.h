#pragma once
// The city's people: articulated figures (head, torso, arms, legs) in
// several builds and outfits, their animations (walk, idle, wave, stagger,
// fall) and the pedestrian and lying-body templates.
//
// A figure is a root (placement) -> "Figure" (moved as a whole: bob, reel,
// fall; scaled to the person's build) -> "LegL", "LegR" at the hips and
// "Torso" at the waist, which carries "Head" (with "Hair"), "ArmL" and "ArmR"
// (with their "Hand"). Each part is one model pivoted at its joint;
// animation tracks address them by path: "Figure/Torso/ArmR".
#include <string>

#include "app/citygen/SceneJson.h"

namespace citygen {

// Indices into the people palettes; any value is taken modulo the palette.
struct Person {
  int build = 0;
  int shirt = 0;
  int trousers = 0;
  int skin = 0;
  int hair = 0;
};

enum class Pose { Standing, Sitting };

// A varied person for the n-th figure of a kind.
Person personFor(int n);

// The people palettes as materials and the body-part models; call once.
void addPeopleMaterials(Materials& mats);
void addPeopleModels(Files& files);

J figure(const std::string& id, const std::string& name, engine::Vec3 pos, float yaw, const Person& who,
         Pose pose = Pose::Standing);
// Overrides for a placed template whose figure has `id`, dressing it as `who`.
void dress(J& overrides, const std::string& id, const Person& who);

// Tracks of a walk from `from` to `to` seconds (whole steps of `cycle`
// seconds), standing still outside it; `path` leads to the "Figure".
J walkTracks(const std::string& path, float cycle, float from, float to);
// Tracks that hold the rest pose over a state.
J restTracks(const std::string& path);

J pedestrianAnimator();
// The taxi's passenger: boarding, seated aboard, getting out and walking off.
J passengerAnimator();
J waitingAnimator();
J lyingAnimator();
J pedestrianTemplate();
J lyingBodyTemplate();

}  // namespace citygen
