// The shipped vehicle lists agree: each showroom's list and prices, every
// level's CarLoader list of that series, and the CarID text and type of the
// ColorLoader in each template, index for index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GarageTestSupport.h"
#include "engine/core/Content.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/Spawn.h"
#include "game/garage/CarLoader.h"
#include "game/garage/CarSelect2.h"
#include "game/garage/Paint.h"
#include "platform/garage_kit/RimSet.h"

namespace {

// Reduces the references to their paths, so one EXPECT_EQ on two lists checks length and order
// together and a failure prints the paths that differ.
std::vector<std::string> paths(const std::vector<engine::TemplateRef>& list) {
  std::vector<std::string> out;
  for (const auto& t : list) out.push_back(t.path);
  return out;
}

}  // namespace

TEST(VehicleLists, ShowroomsLevelsAndTemplatesAgreeInLengthAndOrder) {
  garagetest::World w("content");
  engine::Scene level("MainLevel");
  std::string err;
  ASSERT_TRUE(engine::buildSceneFromFile(level, engine::contentPath("scenes/MainLevel.json"), err))
      << err;
  const struct {
    const char* scene;
    VehicleType type;
    // A floor, not an exact count: adding a vehicle to a series needs no change here.
    size_t atLeast;
  } showrooms[] = {{"GarageCar", VehicleType::Car, 6},
                   {"GarageBus", VehicleType::Bus, 4},
                   {"GarageTruck", VehicleType::Truck, 4}};
  for (const auto& s : showrooms) {
    SCOPED_TRACE(s.scene);
    engine::Scene room(s.scene);
    ASSERT_TRUE(engine::buildSceneFromFile(
        room, engine::contentPath(std::string("scenes/") + s.scene + ".json"), err))
        << err;
    CarSelect2* select = room.findComponent<CarSelect2>(true);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->vType, s.type);
    // These two size checks are ASSERTs because the code below reads Values[0] and walks both
    // lists by one index.
    ASSERT_GE(select->cars.size(), s.atLeast);
    ASSERT_EQ(select->Values.size(), select->cars.size());
    EXPECT_EQ(select->Values[0], 0);  // the first one is owned from the start
    // Strictly rising: two equal neighbouring prices fail as well.
    for (size_t i = 1; i < select->Values.size(); ++i)
      EXPECT_GT(select->Values[i], select->Values[i - 1]) << "prices rise along the list";
    EXPECT_EQ(select->ringSport.get() != nullptr, s.type == VehicleType::Car)
        << "rims are for cars";
    ColorPicker* picker = room.findComponent<ColorPicker>(true);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->vehicleType, s.type);
    EXPECT_EQ(picker->Colors.size(), 8u);

    int loaders = 0;
    for (CarLoader* loader : level.findComponents<CarLoader>(true)) {
      // The level holds loaders for other series too, and each showroom is compared only with
      // those of its own type.
      if (loader->vehicleType != s.type) continue;
      ++loaders;
      EXPECT_EQ(paths(loader->Car), paths(select->cars));
    }
    // Without this count a level with no loader for the series would pass, since the loop above
    // would have compared nothing.
    EXPECT_GT(loaders, 0);

    for (size_t i = 0; i < select->cars.size(); ++i) {
      engine::SceneObject* v = engine::spawn(select->cars[i], {}, {});
      ASSERT_NE(v, nullptr) << select->cars[i].path;
      auto* paint = v->getComponentInChildren<ColorLoader>(true);
      ASSERT_NE(paint, nullptr) << select->cars[i].path;
      // The CarID is the list position as decimal text, so the third vehicle must carry "2".
      // Reordering a list therefore means renumbering its templates.
      EXPECT_EQ(paint->CarID, std::to_string(i)) << select->cars[i].path;
      EXPECT_EQ(paint->vehicleType, s.type);
      EXPECT_EQ(paint->Colors.size(), 8u);
      EXPECT_NE(paint->mat, nullptr);
      auto* rims = v->getComponentInChildren<garagekit::RimSet>(true);
      EXPECT_EQ(rims != nullptr, s.type == VehicleType::Car) << select->cars[i].path;
      if (rims) {
        // The rims hold the same position as a number instead of text.
        EXPECT_EQ(rims->carID, static_cast<int32_t>(i));
      }
      // The vehicle itself, or a truck rig's tractor.
      bool tagged = v->tag() == "Player";
      // Looks at direct children only; a "Player" tag deeper in the template would not be found.
      for (engine::Transform* t : v->transform().children())
        tagged |= t->object().tag() == "Player";
      EXPECT_TRUE(tagged) << select->cars[i].path;
      // Removes the vehicle at once, so the spawned ones do not pile up in the world's scene
      // across the three showrooms.
      w.rt.scene().destroyImmediate(*v);
    }
  }
}
