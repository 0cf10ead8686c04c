// The caption's text as the display draws it.
#pragma once

#include <string>
#include <string_view>

namespace caption {

// Every "0" becomes character 216 of Windows-1252, the slashed zero.
std::string SlashedZeros(std::string_view text);

}  // namespace caption
