// Finished screen pixels straight into an X window on Qt's own connection:
// no toolkit buffer between, and nothing waits for the server. The pixels
// travel in the requests; the few that change in a second cost the server
// less that way than through shared memory, which needs a round trip
// before each reuse.
#pragma once

#include <cstdint>
#include <memory>

#include "platform.h"

struct xcb_connection_t;
class ScreenPixels;

class X11Present {
 public:
  // Null where the window's pixels are not 32-bit words of 0x00RRGGBB (or
  // there is no X server).
  static std::unique_ptr<X11Present> For(std::uintptr_t window);
  ~X11Present();
  X11Present(const X11Present&) = delete;
  X11Present& operator=(const X11Present&) = delete;

  // Computes area (screen pixels) and puts it at its place in the window,
  // whose top left is at origin on the screen.
  void Show(ScreenPixels& screen, const plat::Rect& area, int originX, int originY);
  // Sends what was shown.
  void Flush();

 private:
  X11Present(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc);

  xcb_connection_t* connection_;
  std::uint32_t window_;
  std::uint32_t gc_;
  std::uint32_t maxRequestBytes_;
};
