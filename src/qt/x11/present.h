// Finished screen pixels straight into an X window, no toolkit buffer
// between, and no wait for the server while the display runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <vector>

#include "platform.h"
#include "x11/pixel_format.h"

struct xcb_connection_t;
class ScreenPixels;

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
  // Null where the window shows no true colour (or there is no X server).
  static std::unique_ptr<X11Present> For(std::uint32_t window);
  ~X11Present();
  X11Present(const X11Present&) = delete;
  X11Present& operator=(const X11Present&) = delete;

  // Computes area (screen pixels) and puts it at its place in the window,
  // whose top left is at origin on the screen.
  void Show(ScreenPixels& screen, const plat::Rect& area, int originX, int originY);
  // Sends what was shown.
  void Flush();

 private:
  X11Present(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc,
             const PixelFormat& format, int scanlinePad);
  void AttachShared();
  // Where in the shared memory count 32-bit words may be written now.
  std::size_t Take(std::size_t count);
  void Put(const plat::Rect& band, const std::uint32_t* rows, int x, int y);
  // Bytes of a row of width pixels in the server's format, padded.
  std::size_t RowBytes(int width) const;
  // rows of band, packed for the server into out, RowBytes apart.
  void Pack(const plat::Rect& band, const std::uint32_t* rows, std::uint8_t* out) const;

  xcb_connection_t* connection_;
  std::uint32_t window_;
  std::uint32_t gc_;
  std::uint32_t maxRequestBytes_;
  PixelFormat format_;
  int scanlinePad_;             // bits
  bool packed_;                 // rows go through PackRow
  std::vector<std::uint8_t> packing_;  // a band packed, without shared memory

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
