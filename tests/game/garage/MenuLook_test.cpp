// Menus as laid out and drawn: a locked level tile hides the tile under it;
// the hub's buttons stand clear of the road's kerb; the depot's offer panels
// keep their lines apart; a locked showroom vehicle's lock covers DRIVE.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GarageTestSupport.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/garage/CarSelect.h"
#include "game/garage/CarSelect2.h"
#include "game/garage/LevelSelect.h"

namespace {

// The window size is set before the scene loads, so positions are measured on a 1280 by 720
// layout, and one frame runs before a test looks at them. A failed ASSERT in open() leaves only
// open(), not the test.
struct MenuLook : ::testing::Test {
  engine::Runtime rt{garagetest::options("content")};
  void open(const char* scene) {
    std::string error;
    ASSERT_TRUE(engine::installContent(rt, error)) << error;
    engine::Window::get().setResolution(1280, 720, false);
    rt.scenes().load(scene);
    rt.scenes().applyPending();
    rt.frame();
  }
};

// The object must have a RectTransform. The result counts y from the bottom of the screen.
engine::Rect screenRect(const engine::SceneObject& o) {
  return o.getComponent<engine::RectTransform>()->screenRect();
}

// Edges that only touch do not overlap, because the comparisons are strict: spans 0 to 10 and 10
// to 20 are clear of each other.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(MenuLook, ALockedTileShowsNothingOfTheTileUnderIt) {
  open("MainMenu");
  // The scene holds a menu for more than one vehicle type, so the car menu is picked by its type.
  LevelSelect* menu = nullptr;
  for (LevelSelect* m : rt.scene().findComponents<LevelSelect>(true))
    if (m->vehicleType == VehicleType::Car) menu = m;
  ASSERT_TRUE(menu && menu->LevelSelectMenu && menu->Locks.size() > 1 && menu->bestTime.size() > 1);
  menu->LevelSelectMenu->setActive(true);
  rt.frame();
  // Level 2 is locked on a fresh store; its best time sits in the tile's bottom band.
  ASSERT_TRUE(menu->Locks[1]->activeInHierarchy());
  const engine::Rect band = screenRect(menu->bestTime[1]->object());
  // The request is made first and the next frame delivers the picture, so the order of these two
  // lines matters.
  engine::Renderer::get().requestCapture();
  rt.frame();
  const engine::PixelImage& img = engine::Renderer::get().lastCapture();
  ASSERT_FALSE(img.empty());
  // Pointer rects count from the bottom; the picture's rows from the top.
  const int top = img.height - static_cast<int>(band.y + band.height);
  // A spot close to the band's left edge gives the plain colour. The scan below leaves out 30
  // pixels on both sides and looks only at the middle.
  const engine::Color plain = img.at(static_cast<int>(band.x + 4), top + 2);
  float worst = 0;
  for (int y = top; y < top + static_cast<int>(band.height); ++y)
    for (int x = static_cast<int>(band.x + 30); x < static_cast<int>(band.x + band.width - 30); ++x) {
      const engine::Color c = img.at(x, y);
      worst = std::max({worst, std::fabs(c.r - plain.r), std::fabs(c.g - plain.g),
                        std::fabs(c.b - plain.b)});
    }
  // Allows a difference of two steps out of 255 in any channel, enough for rounding but not for
  // readable text.
  EXPECT_LT(worst, 2.5f / 255.0f) << "the best time shows through the lock";
}

TEST_F(MenuLook, TheHubsButtonsStandClearOfTheKerb) {
  open("MainMenu");
  engine::SceneObject* kerb = rt.scene().findByName("Kerb");
  ASSERT_NE(kerb, nullptr);
  for (const char* name : {"OptionsButton", "ControlsButton", "ExitButton"}) {
    engine::SceneObject* b = rt.scene().findByName(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(overlap(screenRect(*b), screenRect(*kerb))) << name;
  }
}

TEST_F(MenuLook, TheDepotsOfferLinesAndTheNoMoneyNoticeKeepApart) {
  open("TaxiDepot");
  CarSelect* depot = rt.scene().findComponent<CarSelect>();
  ASSERT_NE(depot, nullptr);
  ASSERT_TRUE(depot->NOCOIN);
  // The notice is switched on for the whole test, so every offer is measured against it.
  depot->NOCOIN->setActive(true);
  for (engine::SceneObject* offer : {depot->SelectUI1.get(), depot->SelectUI2.get(),
                                     depot->SelectUI3.get(), depot->SelectUI4.get()}) {
    ASSERT_NE(offer, nullptr);
    SCOPED_TRACE(offer->name());
    offer->setActive(true);
    // Runs a frame with the offer switched on before its rectangles are read.
    rt.frame();
    EXPECT_FALSE(overlap(screenRect(*offer), screenRect(*depot->NOCOIN)))
        << "the notice covers the offer";
    // Texts above, buttons below (the buy and take buttons share their place).
    std::vector<engine::SceneObject*> texts, buttons;
    // A child with a Text component counts as a text and every other child as a button.
    for (engine::Transform* c : offer->transform().children())
      (c->object().getComponent<engine::Text>() ? texts : buttons).push_back(&c->object());
    // Guards the two indices used below.
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_FALSE(buttons.empty());
    EXPECT_FALSE(overlap(screenRect(*texts[0]), screenRect(*texts[1])));
    for (auto* b : buttons)
      for (auto* t : texts)
        EXPECT_FALSE(overlap(screenRect(*b), screenRect(*t))) << b->name() << " on " << t->name();
    // Hidden again, so that the next offer is seen without this one.
    offer->setActive(false);
  }
}

TEST_F(MenuLook, ALockedShowroomVehiclesLockSignCoversDrive) {
  open("Garage Car");
  rt.frame();
  CarSelect2* room = rt.scene().findComponent<CarSelect2>();
  ASSERT_TRUE(room && room->Lock);
  engine::SceneObject* drive = nullptr;
  // Drive is looked up among the lock's siblings, so the two must keep the same parent.
  for (engine::Transform* c : room->Lock->transform().parent()->children())
    if (c->object().name() == "Drive") drive = &c->object();
  ASSERT_NE(drive, nullptr);
  const engine::Rect d = screenRect(*drive);
  const engine::Vec2 centre{d.x + d.width * 0.5f, d.y + d.height * 0.5f};
  // Returns the object that a click in the middle of Drive would reach, or null for none. The
  // layout is updated first so that a lock just switched on is counted.
  auto topmostAtDrive = [&] {
    engine::UiSystem::get().updateLayout();
    engine::Graphic* g = engine::UiSystem::get().raycast(centre);
    return g ? &g->object() : nullptr;
  };
  // First run: the first vehicle is owned and DRIVE takes the click.
  ASSERT_FALSE(room->Lock->activeSelf());
  EXPECT_EQ(topmostAtDrive(), drive);
  room->NextCar();  // a locked one
  rt.frame();
  ASSERT_TRUE(room->Lock->activeSelf());
  EXPECT_EQ(topmostAtDrive(), room->Lock.get()) << "DRIVE shows and takes the click for a locked vehicle";
}

}  // namespace
