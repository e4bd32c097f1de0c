/*
 * Tests text for blankness by stopping at the first character outside six white-space characters.
 */
#include "game/ads/loaders/LoaderSupport.h"

namespace zor::ad {

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
  return true;
}

}  // namespace zor::ad
