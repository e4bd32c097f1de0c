#pragma once
// What the free-roam generator's files share: the promenade's place, the
// walker's animators, the templates the district places, edits of copied
// objects, and the writer of the scene.
#include <string>

#include "app/citygen/SceneJson.h"

namespace citygen::freeroam {

// The harbour promenade, between the south road and the quay.
inline constexpr float kPromenadeZ = -8.5f;
// The walking figure's drop, seated in a car: its hips (0.92 above its feet)
// on the seat point, so its head stays under the roof.
inline constexpr float kCarSeat = -0.92f;

// The walker's animations (idle, walk, run, the car and bike sequences)
// and the kiosk door's.
J walkerAnimator();
J kioskDoorAnimator();

J cityCarTemplate(const J& taxi, int paint, Materials& mats);
J bikeTemplate(Materials& mats);
J treeTemplate();

// The object with `id` at or below `o`, or null.
J* findObject(J& o, const std::string& id);
// The first component of `type` on `o`, or null.
J* component(J& o, const std::string& type);

// The HUD: the title, prompts, and the walking and driving controls.
J hud();

// The scene: the city's district taken over with the player on foot, the
// parked vehicles and the props of the promenade (FreeRoamProps.cpp).
class FreeRoamWriter {
 public:
  FreeRoamWriter(const J& city, Materials& mats) : city_(city), mats_(mats) {}
  J build();

 private:
  const J& cityObject(const std::string& id) const;
  J lighting() const;
  J park() const;
  J player();
  J camera();
  J managers();
  // Vehicles stand at the top of the scene: their fittings sit on their roots.
  void parked(J& objs);
  J kiosk();
  J toyCar();
  J lighthouse();

  const J& city_;
  Materials& mats_;
};

}  // namespace citygen::freeroam
