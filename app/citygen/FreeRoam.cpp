/*
 * Builds the free-roam scene by parsing the taxi city's already emitted scene text and taxi
 * template, then copying whole objects out of it by id. emitFreeRoam drives the order: city files
 * are read first, then the templates and animators are written, then FreeRoamWriter::build
 * assembles the scene. One Materials collection gathers what those steps add and is written out at
 * the end. The scene's parts refer to each other by "@id" strings, so an id changed in one method
 * must also change where another method names it.
 */
#include "app/citygen/FreeRoam.h"

#include <string>

#include "app/citygen/CityMenus.h"
#include "app/citygen/FreeRoamParts.h"
#include "app/citygen/People.h"
#include "app/citygen/SceneJson.h"

namespace citygen {

using engine::Color;
using engine::Vec3;

namespace freeroam {

namespace {

// The park the forest fills: block (1, 0), next to the promenade.
constexpr float kParkX0 = 68, kParkX1 = 112, kParkZ0 = 8, kParkZ1 = 52;
const Vec3 kForest{90, 0.06f, 31};
const Vec3 kPlayerStart{64, 0.1f, kPromenadeZ - 0.1f};

}  // namespace

// Searches only the top level of the city's objects and returns a reference into that scene.
// Callers that want to change the result take a copy first, as build and park do.
const J& FreeRoamWriter::cityObject(const std::string& id) const {
  for (const J& o : city_["objects"])
    if (o["id"] == id) return o;
  // Static, so the returned reference stays valid after the call; an unknown id yields this shared
  // empty object.
  static const J none = J::object();
  return none;
}

J FreeRoamWriter::build() {
  J scene;
  scene["name"] = "FreeRoam";
  J& objs = scene["objects"];
  objs.push_back(managers());
  objs.push_back(lighting());
  // The water ripples (its texture scrolls).
  J world = cityObject("world");
  // Works on the copy, so the parsed city scene keeps its own water. A world without waterVis is
  // passed on unchanged, but a waterVis must carry a MeshRenderer, since that result is used
  // without a check.
  if (J* water = findObject(world, "waterVis")) {
    (*component(*water, "MeshRenderer"))["material"] = mats_.add(
        "water_ripples", {0.2f, 0.4f, 0.5f, 0.92f}, "Transparent/Water", "builtin/noise", 0.04f);
    J no = comp("NO");
    no["scrollSpeed"] = 0.02;
    add(*water, no);
  }
  // Pushed only after the water edit, because push_back stores a copy.
  objs.push_back(world);
  objs.push_back(cityObject("roads"));
  objs.push_back(cityObject("buildings"));
  objs.push_back(park());
  objs.push_back(cityObject("traffic"));
  objs.push_back(cityObject("pedestrians"));
  objs.push_back(camera());
  objs.push_back(player());
  // Appends several objects itself, unlike the other parts, which return one each.
  parked(objs);
  objs.push_back(kiosk());
  objs.push_back(toyCar());
  objs.push_back(lighthouse());
  objs.push_back(hud());
  // Takes the id of the sound made in managers() and that of the city's water.
  objs.push_back(settingsLoader("ambience", "waterVis"));
  return scene;
}

// Takes over just the children of the city's manager; its components stay behind, as managers()
// supplies this scene's own.
J FreeRoamWriter::lighting() const {
  J o = object("light", "Lighting");
  place(o, {});
  for (const J& c : cityObject("mgr")["children"]) child(o, c);
  return o;
}

// The city's parks, with the one beside the promenade left to the forest.
J FreeRoamWriter::park() const {
  J parks = cityObject("parks");
  J kept = J::array();
  for (const J& c : parks["children"]) {
    const J& p = c["position"];
    float x = p[0].get<float>(), z = p[2].get<float>();
    // Compares strictly, on x and z alone: a piece at (90, 30) is dropped, while one at x = 68,
    // right on the edge, is kept.
    if (x > kParkX0 && x < kParkX1 && z > kParkZ0 && z < kParkZ1) continue;
    kept.push_back(c);
  }
  // Replaced before the forest is attached, whose own position (90, 31) lies inside the cleared
  // rectangle.
  parks["children"] = kept;
  J forest = object("forest", "Forest");
  place(forest, kForest);
  J fm = comp("ForestMaker");
  fm["m_treePrefab"] = "templates/park_tree.json";
  fm["m_amount"] = 4;
  fm["m_ground"] = "@forestGround";
  fm["m_radiusDistance"] = 2.3;
  add(forest, fm);
  J ground = object("forestGround", "Lawn");
  place(ground, {0, 0.01f, 0});
  add(ground, meshRenderer("builtin/plane", "materials/grass.json", false));
  child(forest, ground);
  child(parks, forest);
  return parks;
}

J FreeRoamWriter::managers() {
  J o = object("managers", "Managers");
  place(o, {});
  J cm = comp("ControlManager");
  cm["controlMode"] = 1;
  cm["getInPrompt"] = "@getInPrompt";
  cm["mouseLookButton"] = 1;  // drag with the right button to look around
  add(o, cm);
  J tm = comp("TrafficManager");
  tm["cameraObject"] = "@camera";
  // These two strings must match the component types that camera() puts on the camera object.
  tm["vehicleCameraType"] = "VehicleCamera";
  tm["onFootCameraType"] = "Orbit";
  add(o, tm);
  add(o, comp("EasyInput"));
  child(o, audio("ambience", "CityAmbience", "audio/ambience.sfx.json", 0.2f, true));
  return o;
}

J FreeRoamWriter::camera() {
  J o = object("camera", "Main Camera");
  o["tag"] = "MainCamera";
  // Five units behind the player, who faces along +x: from x = 64 the camera starts at x = 59 with
  // the same 90 degree heading, pitched 14 degrees.
  place(o, kPlayerStart + Vec3{-5, 2.5f, 0}, {14, 90, 0});
  J cam = comp("Camera");
  cam["fieldOfView"] = 60.0;
  cam["nearClipPlane"] = 0.2;
  cam["farClipPlane"] = 700.0;
  add(o, cam);
  add(o, comp("AudioListener"));
  J orbit = comp("Orbit");
  orbit["target"] = "@playerLook";
  orbit["lineOfSightMask"] = 1;
  orbit["cameraDistance"] = 5.0;
  orbit["yMinLimit"] = -10.0;
  orbit["yMaxLimit"] = 70.0;
  orbit["xSpeed"] = 120.0;
  orbit["ySpeed"] = 80.0;
  add(o, orbit);
  J vc = comp("VehicleCamera");
  // Starts off because the player begins on foot, with the Orbit camera in use.
  vc["enabled"] = false;
  vc["lineOfSightMask"] = 1;
  // The interior view looks out of the player's own eyes, so their seated
  // figure hides there; DriveVehicle switches that figure's root with the
  // seat every frame, so the camera switches the figure inside it.
  vc["Driver"] = "@seated_figure";
  add(o, vc);
  return o;
}

J FreeRoamWriter::player() {
  J o = object("player", "Player");
  o["tag"] = "Player";
  place(o, kPlayerStart, {0, 90, 0});
  J rb = comp("Rigidbody");
  rb["mass"] = 70.0;
  rb["angularDrag"] = 5.0;
  rb["freezeRotation"] = true;
  add(o, rb);
  J cap = comp("CapsuleCollider");
  cap["radius"] = 0.3;
  cap["height"] = 1.8;
  // Half the height, so the capsule's lower end sits at the player's origin: 0.9 - 1.8 / 2 = 0.
  cap["center"] = v3({0, 0.9f, 0});
  add(o, cap);
  J anim = comp("Animator");
  anim["controller"] = "animators/walker.json";
  add(o, anim);
  add(o, comp("ThirdPersonCharacter"));
  J uc = comp("ThirdPersonUserControl");
  uc["cameraTransform"] = "@camera";
  add(o, uc);
  add(o, comp("NavMeshObstacle"));
  J dv = comp("DriveVehicle");
  dv["characterComponents"] = {{"myRigidbody", "@player"},
                               {"myCollider", "@player"},
                               {"myNavMeshObstacle", "@player"},
                               {"myThirdPersonCharacter", "@player"},
                               {"myThirdPersonUserControl", "@player"}};
  dv["InCarMusic"] = "audio/music_car.sfx.json";
  dv["OutCarMusic"] = "audio/music_foot.sfx.json";
  dv["Drives"] = "@seated";
  dv["NDrives"] = "@walker";
  dv["Music"] = "@music";
  // Writes inMan01 to inMan05, pointing at voice1 to voice5; the loop at the end of this method
  // creates those sounds and must cover the same range.
  for (int v = 1; v <= 5; ++v) dv["inMan0" + std::to_string(v)] = "@voice" + std::to_string(v);
  // The two control groups built by the HUD, of which the walking one starts active.
  dv["DriveUi"] = "@driveUi";
  dv["NDriveUi"] = "@walkUi";
  add(o, dv);
  // Shared by the walking and the seated figure, so the player looks the same on foot and in a
  // car.
  const Person me{0, 1, 0, 1, 2};
  // The name "Body" is part of the track paths in the walker animator; renaming it would leave the
  // limbs unanimated.
  child(o, figure("walker", "Body", {}, 0, me));
  // Seated in a car the walking figure hides and this one shows.
  J seated = figure("seated", "Seated", {0, kCarSeat, 0}, 0, me, Pose::Sitting);
  seated["active"] = false;
  child(o, seated);
  J look = object("playerLook", "LookPoint");
  place(look, {0, 1.6f, 0});
  child(o, look);
  child(o, audio("music", "Music", "audio/music_foot.sfx.json", 0.35f));
  for (int v = 1; v <= 5; ++v)
    child(o, audio("voice" + std::to_string(v), "Voice" + std::to_string(v),
                   "audio/hello_man" + std::to_string(v) + ".sfx.json", 0.9f));
  return o;
}

void FreeRoamWriter::parked(J& objs) {
  // Cars nose to tail along the road side of the promenade, their doors
  // toward the walkway; bikes further along, facing the other way.
  const float carX[] = {72, 80, 0, 8};
  // The count matches the four city_car templates that emitFreeRoam writes, one for each parked
  // car.
  for (int i = 0; i < 4; ++i) {
    J c;
    c["template"] = "templates/city_car" + std::to_string(i) + ".json";
    c["id"] = "parkedCar" + std::to_string(i);
    c["position"] = v3({carX[i], 0.05f, kPromenadeZ + 2.2f});
    c["rotation"] = v3({0, -90, 0});
    objs.push_back(c);
  }
  const float bikeX[] = {86, 84};
  for (int i = 0; i < 2; ++i) {
    J b;
    b["template"] = "templates/bike.json";
    b["id"] = "parkedBike" + std::to_string(i);
    b["position"] = v3({bikeX[i], 0.05f, kPromenadeZ + 2.0f});
    b["rotation"] = v3({0, 90, 0});
    objs.push_back(b);
  }
}

}  // namespace freeroam

void emitFreeRoam(const City& city, Files& files) {
  using namespace freeroam;
  (void)city;  // the district is taken from the city's emitted scene
  Materials mats;
  mats.add("trim_dark", {0.08f, 0.08f, 0.09f, 1});
  mats.add("leaves_light", {0.35f, 0.6f, 0.25f, 1});
  // Throws if the city's scene is not in the map yet, so the city's content has to be emitted
  // first.
  J cityScene = J::parse(files.at("scenes/LevelFin.json"));
  J taxi = J::parse(files.at("templates/taxi1.json"));
  // All four cars are derived from the one taxi template, with the index telling them apart.
  for (int i = 0; i < 4; ++i)
    files["templates/city_car" + std::to_string(i) + ".json"] =
        cityCarTemplate(taxi, i, mats).dump(1) + "\n";
  files["templates/bike.json"] = bikeTemplate(mats).dump(1) + "\n";
  files["templates/park_tree.json"] = treeTemplate().dump(1) + "\n";
  files["animators/walker.json"] = walkerAnimator().dump(1) + "\n";
  files["animators/kiosk_door.json"] = kioskDoorAnimator().dump(1) + "\n";
  FreeRoamWriter writer(cityScene, mats);
  files["scenes/FreeRoam.json"] = writer.build().dump(1) + "\n";
  // Comes last because building the scene still adds a material, the rippling water.
  mats.write(files);
}

}  // namespace citygen
