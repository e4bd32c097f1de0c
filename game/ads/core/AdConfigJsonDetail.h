#pragma once
// JSON values of configurations, shared by the settings reader.
#include <nlohmann/json_fwd.hpp>

#include "game/ads/core/AdConfig.h"

namespace zor::ad::detail {

// Fills `config` from a JSON object; false when a member has the wrong type.
bool ReadAdConfigValue(const nlohmann::json& value, AdConfig& config);
nlohmann::json AdConfigToJsonValue(const AdConfig& config);

}  // namespace zor::ad::detail
