#pragma once
#include <string_view>

namespace zor::ad {

// Empty, or white space only.
bool IsBlank(std::string_view text);

}  // namespace zor::ad
