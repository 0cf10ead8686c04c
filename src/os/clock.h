// The computer's clock as the user sees it.
#pragma once

#include <ctime>

namespace os {

// t in local time, through the C library's reentrant call; false when it
// cannot tell.
bool LocalTime(std::time_t t, std::tm& parts);

}  // namespace os
