/*
 * Registers the sample behaviour and its hp field by name.
 */
#include "game/ads/util/Attributes.h"

#include "engine/core/Registry.h"

namespace zor {

ENGINE_REGISTER_TYPE(SampleAttributes, "zor.SampleAttributes") {
  type.field("hp", &SampleAttributes::hp);
}

}  // namespace zor
