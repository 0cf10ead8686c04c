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

#include "floor_hands.h"
#include "platform.h"
#include "scaler.h"

// After our own headers: Xlib's macros (None, Bool, Status) would clash.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

using namespace floor_hands;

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
