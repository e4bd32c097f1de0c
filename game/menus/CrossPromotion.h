#pragma once
// Promotion of the maker's other games: the promotion screen with one of
// five downloaded pictures, the periodic notice with its interstitial, and a
// single store-page button.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

// The promotion screen. Pictures and their links live under the promotion
// base as 001.jpg ... 005.jpg and 001j.txt ... 005j.txt; the scene's own
// picture stays when no picture arrives.
class img : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> img1;
  std::string url;
  int32_t i = 0;

  void onFirstFrame() override;

  void AD();
  void StartGame();
  void RA();

 private:
  engine::Sequence showPicture();
  engine::Sequence openPictureLink(int32_t picture);
};

// Every 73 seconds of game time: the notice object for 3 seconds, then an
// interstitial.
class ADS : public engine::Behaviour {
 public:
  bool canad = false;
  engine::Ref<engine::SceneObject> adOB;

  void onFrameTick() override;

  void APPAD();

 private:
  engine::Sequence cycle();
};

class ADDD : public engine::Behaviour {
 public:
  void adDDDd();
};

// A link downloaded from the promotion base is outside input: only a web or
// store address without anything a shell or another program would read as
// more than an address. A trailing line break is part of the file and kept.
// False with `why` set otherwise.
bool isSafePromotedLink(std::string_view link, std::string& why);
