// The promenade's props: a kiosk with a door to open, a toy car in a pen
// and a lighthouse whose gallery camera watches the player.
#include <string>

#include "app/citygen/FreeRoamParts.h"

namespace citygen::freeroam {

using engine::Color;
using engine::Vec3;

// A kiosk on the promenade whose door opens with E and closes with F.
J FreeRoamWriter::kiosk() {
  // The kiosk stands at z -8.5 - 1.9 = -10.4. Its children are placed in its own frame, so the
  // front walls at local z 1.6 end up at -8.8, just short of the promenade's line.
  const Vec3 at{100, 0.06f, kPromenadeZ - 1.9f};
  std::string wall =
      mats_.add("kiosk_wall", {0.93f, 0.86f, 0.68f, 1}, "Standard", "builtin/concrete", 0.4f);
  std::string roof = mats_.add("kiosk_roof", {0.55f, 0.16f, 0.12f, 1});
  std::string wood = mats_.add("kiosk_door", {0.45f, 0.28f, 0.16f, 1});
  J o = object("kiosk", "Kiosk");
  place(o, at);
  // Walls on three sides and either side of the door (which faces north, +z).
  struct Part {
    const char* id;
    Vec3 c, s;
  };
  // Centre, then full size. The front pieces span x -2 to -0.5 and 0.5 to 2, and the lintel fills
  // y 2.1 to 2.6 between them. That leaves an opening 1.0 wide and 2.1 high, the size of the door
  // leaf below, so the two must change together.
  const Part walls[] = {{"kioskBack", {0, 1.3f, -1.6f}, {4, 2.6f, 0.2f}},
                        {"kioskLeft", {-1.9f, 1.3f, 0}, {0.2f, 2.6f, 3.2f}},
                        {"kioskRight", {1.9f, 1.3f, 0}, {0.2f, 2.6f, 3.2f}},
                        {"kioskFrontL", {-1.25f, 1.3f, 1.6f}, {1.5f, 2.6f, 0.2f}},
                        {"kioskFrontR", {1.25f, 1.3f, 1.6f}, {1.5f, 2.6f, 0.2f}},
                        {"kioskLintel", {0, 2.35f, 1.6f}, {1.0f, 0.5f, 0.2f}}};
  for (const Part& p : walls) {
    J w = visualBox(p.id, "Wall", p.c, p.s, wall);
    // A unit box, because the wall's own scale stretches the collider; passing p.s here would
    // apply the size twice.
    add(w, boxCollider(Vec3::one()));
    child(o, w);
  }
  child(o, visualBox("kioskRoof", "Roof", {0, 2.7f, 0}, {4.6f, 0.2f, 3.8f}, roof));
  child(o, visualBox("kioskSign", "Sign", {0, 3.05f, 1.7f}, {2.6f, 0.5f, 0.1f},
                     mats_.add("kiosk_sign", {1, 0.85f, 0.3f, 1}, "Standard", {}, 0,
                               {0.5f, 0.4f, 0.1f, 1})));
  J door = object("kioskDoor", "KioskDoor");
  place(door, {0, 0, 1.6f});
  // Reaches from 0.4 inside the doorway to 2.2 outside it (0.9 minus and plus 1.3), so the player
  // is caught on either side of the door.
  add(door, boxCollider({2.4f, 2.2f, 2.6f}, {0, 1.1f, 0.9f}, true));
  J anim = comp("Animator");
  anim["controller"] = "animators/kiosk_door.json";
  add(door, anim);
  J dc = comp("doorOpenandClose");
  dc["textO"] = "@doorOpenPrompt";
  dc["textC"] = "@doorClosePrompt";
  dc["doorOpenSound"] = "@kioskOpenSound";
  dc["doorCloseSound"] = "@kioskCloseSound";
  add(door, dc);
  J hinge = object("kioskHinge", "Hinge");
  // The hinge sits on the left edge of the opening and the leaf is centred 0.5 from it, so turning
  // the hinge swings the leaf about that edge and not about its middle.
  place(hinge, {-0.5f, 0, 0});
  child(hinge, visualBox("kioskDoorLeaf", "DoorLeaf", {0.5f, 1.05f, 0}, {1.0f, 2.1f, 0.08f}, wood));
  child(hinge, visualBox("kioskKnob", "Knob", {0.85f, 1.0f, 0.08f}, {0.08f, 0.08f, 0.08f},
                         "materials/bollard.json", {}, "builtin/sphere"));
  child(door, hinge);
  J openSound = audio("kioskOpenSound", "OpenSound", "audio/door_open.sfx.json", 0.9f, false, true);
  // The index relies on audio() putting its source first among the components. playOnAwake makes
  // the sound start when its object wakes; the car's door sounds in cityCarTemplate are left
  // without it.
  openSound["components"][0]["playOnAwake"] = true;
  child(door, openSound);
  J closeSound =
      audio("kioskCloseSound", "CloseSound", "audio/door_close.sfx.json", 0.9f, false, true);
  closeSound["components"][0]["playOnAwake"] = true;
  child(door, closeSound);
  child(o, door);
  // A security camera over the door keeps an eye on the player.
  J mount = object("securityCam", "SecurityCamera");
  // The front walls' outer face is at z 1.7 and the body reaches back to 1.75 + 0.12 - 0.15 =
  // 1.72, so the camera hangs just clear of the wall with its lens towards +z.
  place(mount, {1.6f, 2.35f, 1.75f});
  J look = comp("Look");
  // The lighthouse's view aims at this same id, so a rename has to reach both.
  look["target"] = "@playerLook";
  add(mount, look);
  child(mount, visualBox("securityCamBody", "Body", {0, 0, 0.12f}, {0.16f, 0.14f, 0.3f},
                         "materials/bollard.json"));
  child(mount, visualBox("securityCamLens", "Lens", {0, 0, 0.28f}, {0.08f, 0.08f, 0.03f},
                         "materials/glass.json"));
  child(o, mount);
  return o;
}

// A remote-controlled toy car in a pen: the arrow keys drive it.
J FreeRoamWriter::toyCar() {
  const Vec3 at{135, 0.06f, kPromenadeZ - 1.0f};
  std::string fence = mats_.add("pen_fence", {0.95f, 0.95f, 0.95f, 1});
  std::string kart =
      mats_.add("toy_paint", {0.2f, 0.75f, 0.25f, 1}, "Standard", {}, 0, Color::black(), 0.8f);
  J o = object("toyPen", "ToyCarPen");
  place(o, at);
  const struct {
    const char* id;
    // A pen 8 by 4.2: the north and south rails end at x 4 and -4, on the middle line of the east
    // and west rails, and those end on the middle line of the long ones, so the corners close
    // without gaps.
    Vec3 c, s;
  } walls[] = {{"penN", {0, 0.2f, 2.1f}, {8, 0.4f, 0.15f}},
               {"penS", {0, 0.2f, -2.1f}, {8, 0.4f, 0.15f}},
               {"penW", {-4, 0.2f, 0}, {0.15f, 0.4f, 4.2f}},
               {"penE", {4, 0.2f, 0}, {0.15f, 0.4f, 4.2f}}};
  for (const auto& w : walls) {
    J p = visualBox(w.id, "Fence", w.c, w.s, fence);
    add(p, boxCollider(Vec3::one()));
    child(o, p);
  }
  J car = object("toyCar", "ToyCar");
  // The car is built along z; the quarter turn lays it along the pen's longer x side.
  place(car, {0, 0.05f, 0}, {0, 90, 0});
  J rb = comp("Rigidbody");
  rb["mass"] = 20.0;
  // Knocks against the rails cannot tip or spin the car while its rotation is frozen.
  rb["freezeRotation"] = true;
  add(car, rb);
  add(car, boxCollider({0.6f, 0.3f, 0.9f}, {0, 0.2f, 0}));
  J ac = comp("ArcadeCar");
  ac["maxSpeed"] = 7.0;
  ac["maxReverse"] = 3.0;
  ac["turnRate"] = 160.0;
  // The visible parts hang under toyBody while the collider stays on the root, so moving or
  // tilting the body leaves the collision shape alone.
  ac["body"] = "@toyBody";
  add(car, ac);
  add(car, comp("PlayerControl"));
  J body = object("toyBody", "Body");
  place(body, {});
  child(body, visualBox("toyChassis", "Chassis", {0, 0.2f, 0}, {0.6f, 0.16f, 0.9f}, kart));
  child(body, visualBox("toyCockpit", "Cockpit", {0, 0.33f, -0.08f}, {0.38f, 0.14f, 0.4f},
                        "materials/glass.json"));
  child(body, visualBox("toyWing", "Wing", {0, 0.38f, -0.42f}, {0.62f, 0.04f, 0.14f},
                        "materials/trim_dark.json"));
  for (int i = 0; i < 4; ++i) {
    // Odd i is the right side and i of 2 or more the rear: 0 front left, 1 front right, 2 rear
    // left, 3 rear right. The 90 degree roll below lays each cylinder's axis across the car.
    float x = i % 2 ? 0.32f : -0.32f, z = i / 2 ? -0.3f : 0.3f;
    child(body,
          visualBox("toyWheel" + std::to_string(i), "Wheel", {x, 0.1f, z}, {0.12f, 0.2f, 0.2f},
                    "materials/wheel.json", {0, 0, 90}, "builtin/cylinder"));
  }
  child(car, body);
  child(o, car);
  return o;
}

// A lighthouse at the end of the promenade: its lamp turns, and a camera
// on its gallery shows the player in a corner of the screen.
J FreeRoamWriter::lighthouse() {
  const Vec3 at{160, 0.06f, kPromenadeZ - 1.5f};
  std::string red = mats_.add("lighthouse_red", {0.78f, 0.12f, 0.1f, 1});
  std::string white = mats_.add("lighthouse_white", {0.95f, 0.95f, 0.93f, 1});
  J o = object("lighthouse", "Lighthouse");
  place(o, at);
  for (int i = 0; i < 4; ++i) {
    // The cylinder mesh is two units tall, so a y scale of 1.25 makes a band 2.5 high. Bands start
    // at 0, 2.5, 5 and 7.5, and their widths taper from 2.2 to 1.6.
    J band = visualBox("lhBand" + std::to_string(i), "Band", {0, 1.25f + i * 2.5f, 0},
                       {2.2f - i * 0.2f, 1.25f, 2.2f - i * 0.2f}, i % 2 ? white : red, {},
                       "builtin/cylinder");
    child(o, band);
  }
  J tower = object("lhCollider", "Tower");
  place(tower, {0, 5, 0});
  // One box from y 0 to 10 serves all four bands. Its half width of 0.9 lies between the lowest
  // band's radius of 1.1 and the top one's 0.8.
  add(tower, boxCollider({1.8f, 10, 1.8f}));
  child(o, tower);
  child(o, visualBox("lhGallery", "Gallery", {0, 10.1f, 0}, {2.4f, 0.2f, 2.4f},
                     "materials/trim_dark.json", {}, "builtin/cylinder"));
  child(o, visualBox("lhRoom", "LampRoom", {0, 10.9f, 0}, {1.2f, 0.8f, 1.2f},
                     "materials/glass.json", {}, "builtin/cylinder"));
  child(o,
        visualBox("lhRoof", "Roof", {0, 11.6f, 0}, {1.4f, 0.6f, 1.4f}, red, {}, "builtin/sphere"));
  // The lamp turns about its own z axis, stood upright by its mount.
  J mount = object("lhLampMount", "LampMount");
  // The pitch of -90 points local z upwards and leaves local x level, so the spin sweeps the beam
  // round the horizon.
  place(mount, {0, 10.9f, 0}, {-90, 0, 0});
  J lamp = object("lhLamp", "Lamp");
  place(lamp, {});
  J spin = comp("SimpleRotation");
  spin["speed"] = 60.0;
  add(lamp, spin);
  std::string beam = mats_.add("lighthouse_beam", {1, 0.95f, 0.6f, 0.35f}, "Transparent/Diffuse",
                               {}, 0, {0.9f, 0.85f, 0.5f, 1});
  // Centred 3.5 out and 7 long, the beam starts on the lamp's axis and shows on one side only.
  child(lamp, visualBox("lhBeam", "Beam", {3.5f, 0, 0}, {7, 0.35f, 0.35f}, beam, {}, "builtin/box",
                        false));
  child(lamp, visualBox("lhBulb", "Bulb", {}, {0.5f, 0.5f, 0.5f}, "materials/headlight.json", {},
                        "builtin/sphere", false));
  child(mount, lamp);
  child(o, mount);
  J view = object("lhCamera", "GalleryCamera");
  // Just above the gallery floor and 0.2 beyond its rim (radius 1.2), so the lamp room behind
  // stays out of the picture.
  place(view, {0, 10.4f, 1.4f});
  J cam = comp("Camera");
  cam["fieldOfView"] = 35.0;
  cam["depth"] = 1.0;
  // Fractions of the screen: x 0.77 to 0.98, y 0.62 to 0.84. The depth of 1 draws this inset after
  // cameras of lower depth, which would otherwise paint over it.
  cam["rect"] = J::array({0.77, 0.62, 0.21, 0.22});
  cam["farClipPlane"] = 400.0;
  add(view, cam);
  J v = comp("View");
  v["Target"] = "@playerLook";
  add(view, v);
  child(o, view);
  return o;
}

}  // namespace citygen::freeroam
