#pragma once
// The key=value text format of remote files: one name=value pair per line.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zor::ad {

// Pairs in text order. Lines split at "\r\n" and "\n"; empty lines are
// dropped. A line is split at every "=" and its empty pieces dropped; it
// counts only when exactly a name and a value remain. Nothing is trimmed. A
// name met again is ignored: the first line wins.
std::vector<std::pair<std::string, std::string>> ParseKeyValueText(std::string_view text);

// Value parsers of the format. Floats use a point as decimal separator and
// may carry a sign and an exponent; ints are 32-bit decimal. Each returns
// none and fills `error` when the whole value is not such a number.
std::optional<bool> ParseBoolValue(std::string_view value, std::string& error);
std::optional<float> ParseFloatValue(std::string_view value, std::string& error);
std::optional<int32_t> ParseIntValue(std::string_view value, std::string& error);

}  // namespace zor::ad
