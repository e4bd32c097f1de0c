// The key=value reader takes any text: every pair it records has a non-empty
// name and value without "=" or line breaks, names are unique, and filling a
// record from the text never fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/ads/core/KeyValueText.h"
#include "game/ads/core/RemoteFileSync.h"

namespace {
// Covers plain and optional forms of int, float and bool, a string, and a Vec2, which none of the
// three value parsers called below is for.
struct Fuzzed {
  std::string name;
  int32_t count = 0;
  float speed = 0;
  bool flag = false;
  std::optional<int32_t> maybeCount;
  std::optional<float> maybeSpeed;
  std::optional<bool> maybeFlag;
  engine::Vec2 other;
};
}  // namespace

// Fill gets just a type id and an untyped pointer, so field names and member types have to come
// from this registration.
ENGINE_REGISTER_RECORD(Fuzzed, "zor.ad.Fuzzed") {
  type.field("name", &Fuzzed::name)
      .field("count", &Fuzzed::count)
      .field("speed", &Fuzzed::speed)
      .field("flag", &Fuzzed::flag)
      .field("maybeCount", &Fuzzed::maybeCount)
      .field("maybeSpeed", &Fuzzed::maybeSpeed)
      .field("maybeFlag", &Fuzzed::maybeFlag)
      .field("other", &Fuzzed::other);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::setQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::set<std::string> names;
  for (const auto& [name, value] : zor::ad::ParseKeyValueText(text)) {
    // Aborting turns a broken promise into a crash, which libFuzzer reports together with the
    // input.
    if (name.empty() || value.empty()) std::abort();
    // Whatever the reader makes of a line like a=b=c, neither recorded half may still hold an
    // equals sign.
    if (name.find_first_of("=\n") != std::string::npos ||
        value.find_first_of("=\n") != std::string::npos)
      std::abort();
    // insert reports false in second when the name was recorded before.
    if (!names.insert(name).second) std::abort();
    std::string error;
    (void)zor::ad::ParseIntValue(value, error);
    (void)zor::ad::ParseFloatValue(value, error);
    (void)zor::ad::ParseBoolValue(value, error);
  }
  Fuzzed record;
  // Takes the raw text rather than the pairs above; returning at all is the check.
  zor::ad::RemoteFileSync::Fill(typeid(Fuzzed), &record, text);
  return 0;
}
