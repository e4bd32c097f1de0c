/*
 * Checks the relay components, which load the next scene on their own once they run. The loader of
 * the fixture notes the path it is given and builds a marker object, so no scene file is read. One
 * frame is enough for a relay to run and for its load to land.
 */
#include "game/menus/PreLoad.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace {

// A build list whose scenes are built by a loader that records names.
struct Relay {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  std::string loaded;
  explicit Relay(std::vector<engine::BuildEntry> build) {
    rt.scenes().setBuildList(std::move(build));
    // The loader keeps a pointer to this Relay, so the object must stay where it was constructed.
    rt.scenes().setLoader([this](engine::Scene& scene, const std::string& path) {
      loaded = path;
      scene.createObject("marker");
      return true;
    });
  }
};

}  // namespace

TEST(PreLoad, RelaysForwardToTheirTargetWhenItIsBuilt) {
  Relay r({{"PreLoadGame", "scenes/PreLoadGame.json"},
           {"LevelFin", "scenes/LevelFin.json"},
           {"MainMenu", "scenes/MainMenu.json"}});
  r.rt.scene().createObject("relay").addComponent<PreLoadGame>();
  r.rt.frame();
  EXPECT_EQ(r.loaded, "scenes/LevelFin.json");
  EXPECT_EQ(r.rt.scenes().activeSceneName(), "LevelFin");

  r.rt.scene().createObject("relay2").addComponent<PreLoadMenu>();
  r.rt.frame();
  EXPECT_EQ(r.rt.scenes().activeSceneName(), "MainMenu");
}

TEST(PreLoad, MissingTargetLeavesThePlayerOnTheRelayScene) {
  Relay r({{"PreLoadMenu", "scenes/PreLoadMenu.json"}, {"LevelFin", "scenes/LevelFin.json"}});
  r.rt.scene().setName("PreLoadMenu");
  r.rt.scene().createObject("relay").addComponent<PreLoadMenu>();
  for (int i = 0; i < 3; ++i) r.rt.frame();
  // A target outside the build list must not even reach the loader, and the relay object is still
  // there because the scene was not replaced.
  EXPECT_TRUE(r.loaded.empty());
  ASSERT_NE(r.rt.scene().findByName("relay"), nullptr);
}
