#pragma once
// Relay scenes: each forwards to its target scene as soon as it starts, and
// does nothing when that scene is not part of the build.
#include "engine/core/Behaviour.h"

class PreLoadGame : public engine::Behaviour {
 public:
  void onFirstFrame() override;
};

class PreLoadMenu : public engine::Behaviour {
 public:
  void onFirstFrame() override;
};
