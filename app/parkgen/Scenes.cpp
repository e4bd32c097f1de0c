/*
 * Assembles JSON scene trees and stores their text in the file map under each output path. The day
 * and night level scenes come from one function and differ in name and in the look passed to their
 * parts, while both add to the same material set. Objects refer to each other by id with a leading
 * "@", so an id and its references must change together. The routes are written from the same
 * level data as the scenes, which keeps the bot's path in step with the levels.
 */
#include "app/parkgen/Scenes.h"

#include <string>

#include "app/citygen/CityMenus.h"
#include "app/parkgen/LevelObjects.h"
#include "app/parkgen/Lot.h"
#include "app/parkgen/ParkingHud.h"
#include "app/parkgen/Pictures.h"
#include "app/parkgen/Vehicles.h"

namespace parkgen {

using namespace citygen;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

J sounds() {
  J o = object("sounds", "LevelSounds");
  place(o, {});
  child(o, audio("sndHit", "HitAlarm", "audio/crash.sfx.json", 0.7f));
  J amb = audio("sndAmbient", "Ambience", "audio/ambience.sfx.json", 0.2f, true);
  child(o, amb);
  return o;
}

// Builds the whole scene for one time of day. The look is made once and handed to the series
// groups and the world, so both share its materials.
J levelScene(const std::vector<SeriesLevels>& all, bool night, Materials& mats) {
  const Look look = makeLook(night, mats);
  J scene;
  scene["name"] = night ? kNightScene : kDayScene;
  J& objs = scene["objects"];
  // Chooses the series, and an owned vehicle, before its level loader starts.
  J root = object("parking", "Parking");
  place(root, {});
  add(root, comp("OwnedVehicleOnly"));
  J select = comp("SeriesSelect");
  // One reference per series, in the same order as the groups added as children below.
  for (const SeriesLevels& s : all)
    select["Series"].push_back("@" + lowerSeriesName(s.series) + "Series");
  add(root, select);
  for (const SeriesLevels& s : all) child(root, seriesGroup(s.series, s.levels, look));
  objs.push_back(root);
  objs.push_back(world(look));
  objs.push_back(sounds());
  // Names the ambience source by the id that sounds() gives it.
  objs.push_back(settingsLoader("sndAmbient", ""));
  objs.push_back(hud());
  return scene;
}

// ---- the loading screen ----
J loadingScene() {
  J scene;
  scene["name"] = "LoadingScreen";
  J& objs = scene["objects"];
  J cam = object("camera", "Main Camera");
  cam["tag"] = "MainCamera";
  place(cam, {});
  J c = comp("Camera");
  c["clearFlags"] = "SolidColor";
  c["backgroundColor"] = rgba({0.04f, 0.05f, 0.07f, 1});
  add(cam, c);
  add(cam, comp("AudioListener"));
  objs.push_back(cam);
  J ui = canvasRoot("ui", "LoadingUI");
  J pic = uiObject("picture", "Picture", at({0.5f, 0.5f}, {0, 80}, {860, 484}));
  add(pic, image(Color::white(), kLoadingPicture))["preserveAspect"] = true;
  child(ui, pic);
  J title = uiObject("sceneTitle", "Title", at({0.5f, 0}, {0, 120}, {900, 50}));
  add(title, text("LOADING", 30, Color::white(), "MiddleCenter", true));
  child(ui, title);
  J track = uiObject("barTrack", "ProgressTrack", at({0.5f, 0}, {0, 60}, {820, 34}));
  add(track, image({0.15f, 0.16f, 0.2f, 1}, "builtin/pill"));
  J bar =
      uiObject("progressBar", "ProgressBar", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-24, -12}));
  // A flat bar: a filled pill would squash its round ends into an ellipse.
  J bi = image({0.25f, 0.8f, 0.35f, 1});
  bi["imageType"] = "Filled";
  bi["fillMethod"] = "Horizontal";
  // Starts empty, to agree with the "0 %" text over it.
  bi["fillAmount"] = 0.0;
  add(bar, bi);
  child(track, bar);
  J pct = uiObject("progressText", "Percent", fill());
  add(pct, text("0 %", 22, Color::white(), "MiddleCenter", true));
  child(track, pct);
  child(ui, track);
  J loading = comp("LoadingScreen");
  loading["picture"] = "@picture";
  loading["progressBar"] = "@progressBar";
  loading["progressText"] = "@progressText";
  // Pairs a scene name with its picture. The two parking scenes use the shared constants, so
  // renaming one there carries through to this table; the other two names are plain text and must
  // be kept in step by hand.
  loading["scenePictures"] = J::array(
      {{{"sceneName", kDayScene}, {"loadingImage", kLoadingPicture}},
       {{"sceneName", kNightScene}, {"loadingImage", "textures/loading_parking_night.tga"}},
       {{"sceneName", "LevelFin"}, {"loadingImage", kLevelPicture}},
       {{"sceneName", "FreeRoam"}, {"loadingImage", kHarbourPicture}}});
  add(ui, loading);
  objs.push_back(ui);
  return scene;
}

// ---- the routes the parking bot follows ----
J routes(const std::vector<SeriesLevels>& all) {
  // Keyed by series name, so a second entry for the same series would replace the first.
  J out;
  for (const SeriesLevels& s : all) {
    J list = J::array();
    for (const Level& level : s.levels) {
      J l;
      l["title"] = level.title;
      l["spot"] = {r3(level.spot.p.x), r3(level.spot.p.y), r3(level.spot.yaw)};
      for (const Segment& seg : level.route) {
        J pts = J::array();
        // Keeps every second pose, which halves the file and leaves points about 40 cm apart.
        for (size_t i = 0; i < seg.poses.size(); i += 2)
          pts.push_back({r3(seg.poses[i].p.x), r3(seg.poses[i].p.y), r3(seg.poses[i].yaw)});
        const Pose& last = seg.poses.back();
        // The loop reaches the last pose only when the count is odd: with 5 poses it takes 0, 2
        // and 4, with 4 it takes 0 and 2 and pose 3 is added here. Without this the bot's path
        // would stop short of the segment's end. A segment must hold at least one pose.
        if (seg.poses.size() % 2 == 0) pts.push_back({r3(last.p.x), r3(last.p.y), r3(last.yaw)});
        l["segments"].push_back({{"reverse", seg.reverse}, {"points", pts}});
      }
      list.push_back(l);
    }
    out[seriesName(s.series)] = list;
  }
  return out;
}

}  // namespace

void emitScenes(const std::vector<SeriesLevels>& all, Files& files, Materials& mats) {
  files[std::string("scenes/") + kDayScene + ".json"] = levelScene(all, false, mats).dump(1) + "\n";
  files[std::string("scenes/") + kNightScene + ".json"] =
      levelScene(all, true, mats).dump(1) + "\n";
  files["scenes/LoadingScreen.json"] = loadingScene().dump(1) + "\n";
  files[kRoutesFile] = routes(all).dump(1) + "\n";
}

}  // namespace parkgen
