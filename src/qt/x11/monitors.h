// The monitors RandR reports, in the X server's own pixels, and word when
// they change.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform.h"

namespace x11 {

struct Monitor {
  plat::Rect area;  // on the root window
  bool primary = false;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// In RandR's order; the whole screen where RandR names none.
std::vector<Monitor> Monitors();
// Where the clocks go: the primary monitor, else the first.
std::size_t ClocksMonitor(const std::vector<Monitor>& monitors);
// The screen's size now, asked with a round trip.
std::optional<std::pair<int, int>> ScreenSize();

// From now on the root window reports changes of the screen's size and of
// its monitors; IsMonitorChange tells those events.
void WatchMonitors();
bool IsMonitorChange(const xcb_generic_event_t& event);

}  // namespace x11
