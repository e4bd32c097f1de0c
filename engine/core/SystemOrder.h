#pragma once
// The order the runtime walks its subsystems in, within every step of the
// frame (Runtime.h lists the steps): lower first. All of them are named
// here, beside the frame loop, so no two share a place.
namespace engine::system_order {

enum : int {
  kWindow = -1100,      // the one SDL event pump
  kInput = -1000,       // keys, mouse, touches and gamepad from the window's events
  kEventSystem = -900,  // UI pointer and key events, after input
  kTouchInput = -890,   // on-screen controls, after the UI has seen the pointer
  kAnimation = -500,    // animator poses before behaviours tick
  kCameraShake = -490,
  kAdNetwork = -480,    // the simulated ad network's loads and events
  kPhysics = -100,      // steps before behaviours read bodies
  kDownloads = -90,     // finished downloads handed to their waits
  kAudio = 50,
  kRenderer = 100,
  kAdOverlay = 150,     // full-screen ads and banners over the 3D view
  kUi = 200,            // the UI over everything drawn before it
  kPreferences = 1000,  // commits the frame's writes last
};

}  // namespace engine::system_order
