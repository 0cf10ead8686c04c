// Finished screen pixels straight into an X window on Qt's own connection,
// no toolkit buffer between, and no wait for the server while the display
// runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform.h"

struct xcb_connection_t;
class ScreenPixels;

// The X server's screen size now (none off X11), asked with a round trip.
std::optional<std::pair<int, int>> X11ScreenSize();

// Whether the X server's screen shows pixels of red, green and blue (true
// or direct colour); true off X11.
bool X11ScreenHasColours();

// The shared ring's bookkeeping, apart from the server: where the next
// piece goes, and when the server is to be asked whether it has read a half
// and when its answer is to be waited for.
class PresentRing {
 public:
  struct Step {
    std::size_t start = 0;    // pixels into the ring
    std::optional<int> ask;   // the half just left: ask now
    std::optional<int> wait;  // the half entered, asked about on leaving it: wait for the answer
  };
  explicit PresentRing(std::size_t halfPixels) : halfPixels_(halfPixels) {}
  // A piece of count pixels, at most half the ring, in one half.
  Step Take(std::size_t count);

 private:
  std::size_t halfPixels_;
  std::size_t head_ = 0;  // pixels
  int half_ = 0;          // the half being written
  std::array<bool, 2> asked_{};
};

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
  void AttachShared();
  // Where in the shared memory count pixels may be written now.
  std::size_t Take(std::size_t count);
  void Put(const plat::Rect& band, const std::uint32_t* rows, int x, int y);

  xcb_connection_t* connection_;
  std::uint32_t window_;
  std::uint32_t gc_;
  std::uint32_t maxRequestBytes_;

  // Memory shared with the server, used as a ring of two halves. Before a
  // half is written again, the answer to a question asked when the ring
  // left it says the server has read it: asked one half of the ring ago,
  // seconds, it has long arrived and nothing waits. Without it (a server
  // on another machine), the pixels travel in the requests.
  std::uint32_t segment_ = 0;
  std::uint32_t* shared_ = nullptr;
  PresentRing ring_;
  std::array<std::optional<unsigned>, 2> readBy_;  // the question asked on leaving each half
};
