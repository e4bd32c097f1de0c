#pragma once
// A pause-panel entry that the hover table does not know (RETRY, and the exit
// that leads to the garage): under the pointer it names itself and says what
// it does in the panel's caption, and closes what the hover table's entries
// open (the graphics options), as the table's own entries do.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

class HoverCaption : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> TitleText;
  engine::Ref<engine::Text> InfoText;
  std::string title;
  std::string info;
  engine::Ref<engine::SceneObject> Hide;

  void Show();
};
