// The remote configuration reader takes any bytes without failing, and what
// it accepts reads back the same after being written out again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/ads/core/AdConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<zor::ad::AdConfig> config = zor::ad::ReadAdConfigJson(text);
  if (!config) return 0;
  std::string written = zor::ad::WriteAdConfigJson(*config);
  std::shared_ptr<zor::ad::AdConfig> again = zor::ad::ReadAdConfigJson(written);
  if (!again || zor::ad::WriteAdConfigJson(*again) != written) std::abort();
  (void)config->IsSupported();
  return 0;
}
