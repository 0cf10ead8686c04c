/*
 * Fills the caller's tm, so calls share no static buffer.
 */
#include "os/clock.h"

namespace os {

bool LocalTime(std::time_t t, std::tm& parts) { return localtime_r(&t, &parts) != nullptr; }

}  // namespace os
