// For scale in bench/display_cpu.sh: the least an X11 client can do for the
// display's visible work. Plain Xlib and MIT-SHM, no toolkit: the picture is
// scaled to the screen once; a 300 ms timer wakes the program, and once a
// second the boxes around the old hands are restored from the clean copy,
// the new hands are drawn in screen pixels, and only the boxes around the
// old and the new hands are sent. Any key ends it.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "builtin_picture.h"
#include "geometry.h"
#include "platform.h"
#include "scaler.h"

// After our own headers: Xlib's macros (None, Bool, Status) would clash.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

constexpr int kPictureWidth = 800, kPictureHeight = 600;
constexpr int kDialSize = 145;
constexpr int kDialLeft = 39, kUtcTop = 215, kLocalTop = 415;

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24; }

// The built-in 24-bit bottom-up BMP as 0x00RRGGBB words.
std::vector<std::uint32_t> DecodePicture() {
  const auto bmp = BuiltinPicture();
  std::vector<std::uint32_t> pixels(kPictureWidth * kPictureHeight);
  const std::uint8_t* data = bmp.data() + Le32(bmp.data() + 10);
  const int stride = (kPictureWidth * 3 + 3) & ~3;
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t* row = data + static_cast<std::size_t>(kPictureHeight - 1 - y) * stride;
    for (int x = 0; x < kPictureWidth; ++x) {
      pixels[y * kPictureWidth + x] = row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    }
  }
  return pixels;
}

struct Frame {
  std::uint32_t* pixels;
  int width, height;
};

struct Box {
  int left, top, right, bottom;
};

// A line of the given width in screen pixels, a filled square brush along
// it; the box around what it may have set.
Box Line(Frame& f, double x0, double y0, double x1, double y1, double width, std::uint32_t c) {
  const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
  const int half = std::max(0, static_cast<int>(width / 2));
  for (int i = 0; i <= steps; ++i) {
    const int x = static_cast<int>(x0 + (x1 - x0) * i / steps);
    const int y = static_cast<int>(y0 + (y1 - y0) * i / steps);
    for (int dy = -half; dy <= half; ++dy) {
      for (int dx = -half; dx <= half; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < f.width && py < f.height) f.pixels[py * f.width + px] = c;
      }
    }
  }
  const auto lo = [](double a, double b) { return static_cast<int>(std::floor(std::min(a, b))); };
  const auto hi = [](double a, double b) { return static_cast<int>(std::ceil(std::max(a, b))); };
  return {std::max(0, lo(x0, x1) - half - 1), std::max(0, lo(y0, y1) - half - 1),
          std::min(f.width, hi(x0, x1) + half + 2), std::min(f.height, hi(y0, y1) + half + 2)};
}

struct Dial {
  int left, top;  // picture pixels
  int offsetHours;
  std::vector<Box> drawn;  // around the hands on screen now
};

std::vector<Box> DrawHands(Frame& f, const Dial& d, double scale, int top, std::time_t now) {
  std::tm t{};
  gmtime_r(&now, &t);
  const auto h = static_cast<std::uint8_t>((t.tm_hour + 24 + d.offsetHours) % 24);
  const auto m = static_cast<std::uint8_t>(t.tm_min), s = static_cast<std::uint8_t>(t.tm_sec);
  const int r = kDialSize / 2;
  const double cx = (d.left + r) * scale, cy = (d.top + r) * scale + top;
  const auto hand = [&](geometry::Offset o, double width, std::uint32_t c) {
    return Line(f, cx, cy, cx + o.dx * scale, cy + o.dy * scale, width * scale, c);
  };
  return {hand(geometry::SecondHand(s, r), 1, 0xFF0000), hand(geometry::MinuteHand(m, r), 2, 0xFFFF00),
          hand(geometry::HourHand(h, m, r), 3, 0xFFFF00), hand({0, 0}, 4, 0x808080)};
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "xlib_floor: needs an X server with MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  const auto layout = geometry::LayoutForScreen(width, height, kPictureWidth, kPictureHeight);
  const double scale = static_cast<double>(layout.width) / kPictureWidth;

  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, nullptr,
                                  &shm, width, height);
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                     IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);

  // The whole screen once: black, and the picture scaled into its band.
  Frame frame{reinterpret_cast<std::uint32_t*>(image->data), width, height};
  std::fill(frame.pixels, frame.pixels + static_cast<std::size_t>(width) * height, 0);
  const std::vector<std::uint32_t> picture = DecodePicture();
  PictureScaler scaler;
  scaler.SetSize(kPictureWidth, kPictureHeight, layout.width, layout.height);
  const int firstRow = std::max(0, -layout.top), lastRow = std::min(layout.height, height - layout.top);
  scaler.Scale(picture.data(), kPictureWidth, {0, firstRow, layout.width, lastRow},
               frame.pixels + static_cast<std::ptrdiff_t>(layout.top + firstRow) * width, width);
  const std::vector<std::uint32_t> clean(frame.pixels, frame.pixels + static_cast<std::size_t>(width) * height);

  Dial dials[] = {{kDialLeft, kUtcTop, 0, {}}, {kDialLeft, kLocalTop, 1, {}}};

  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = KeyPressMask | ExposureMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                      CopyFromParent, InputOutput, CopyFromParent,
                                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XMapRaised(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  const GC gc = XCreateGC(display, window, 0, nullptr);

  std::time_t shown = 0;
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress) return 0;
      if (event.type == Expose) {
        const XExposeEvent& e = event.xexpose;
        XShmPutImage(display, window, gc, image, e.x, e.y, e.x, e.y, e.width, e.height, False);
      }
    }
    const std::time_t now = std::time(nullptr);
    if (now != shown) {
      shown = now;
      for (Dial& d : dials) {
        for (const Box& b : d.drawn) {
          for (int y = b.top; y < b.bottom; ++y) {
            std::memcpy(frame.pixels + y * width + b.left, clean.data() + y * width + b.left,
                        (b.right - b.left) * 4);
          }
        }
        std::vector<Box> sent = DrawHands(frame, d, scale, layout.top, now);
        sent.swap(d.drawn);
        sent.insert(sent.end(), d.drawn.begin(), d.drawn.end());
        // A second is far longer than the server takes to read the segment.
        for (const Box& b : sent) {
          if (b.right > b.left && b.bottom > b.top) {
            XShmPutImage(display, window, gc, image, b.left, b.top, b.left, b.top,
                         b.right - b.left, b.bottom - b.top, False);
          }
        }
      }
      XFlush(display);
    }
    poll(&fd, 1, 300);
  }
}
