/*
 * Show copies this entry's title and info into the shared caption and switches the Hide object
 * off; each reference that is unset is skipped on its own.
 */
#include "game/menus/HoverCaption.h"

#include "engine/core/Registry.h"

void HoverCaption::Show() {
  if (auto* t = TitleText.get()) t->text = title;
  if (auto* t = InfoText.get()) t->text = info;
  if (auto* o = Hide.get()) o->setActive(false);
}

ENGINE_REGISTER_TYPE(HoverCaption, "HoverCaption") {
  type.field("TitleText", &HoverCaption::TitleText)
      .field("InfoText", &HoverCaption::InfoText)
      .field("title", &HoverCaption::title)
      .field("info", &HoverCaption::info)
      .field("Hide", &HoverCaption::Hide)
      .method("Show", &HoverCaption::Show);
}
