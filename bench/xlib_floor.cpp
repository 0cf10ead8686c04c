// For scale in bench/display_cpu.sh: the least an X11 client does to show
// the display's pixels. Plain Xlib and MIT-SHM, no toolkit: the whole
// frame once in memory shared with the server; a 300 ms timer wakes the
// program, and at a new second the picture pixels of each dial's moved
// hands are computed again onto the screen there (bench/floor_clocks.h)
// and sent with one request a dial. Any key ends it.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "floor_clocks.h"

// After our own headers: Xlib's macros (None, Bool, Status) would clash.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "xlib_floor: needs an X server with MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);

  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, nullptr,
                                  &shm, width, height);
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                     IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);
  auto* frame = reinterpret_cast<std::uint32_t*>(image->data);
  const int stride = image->bytes_per_line / 4;

  floor_clocks::Clocks clocks(width, height);
  clocks.Refresh();
  clocks.Screen().TakeChanged();
  clocks.Screen().Render({0, 0, width, height}, frame, stride);

  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixmap = 0;  // None: the frame covers every pixel
  attributes.event_mask = KeyPressMask | ExposureMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                      CopyFromParent, InputOutput, CopyFromParent,
                                      CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
  XStoreName(display, window, "xlib_floor");
  XMapRaised(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  const GC gc = XCreateGC(display, window, 0, nullptr);

  const auto put = [&](const plat::Rect& r) {
    XShmPutImage(display, window, gc, image, r.left, r.top, r.left, r.top, r.Width(), r.Height(), False);
  };
  using Clock = std::chrono::steady_clock;
  auto tick = Clock::now();
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress) return 0;
      if (event.type == Expose) {
        const XExposeEvent& e = event.xexpose;
        put({e.x, e.y, e.x + e.width, e.y + e.height});
      }
    }
    if (Clock::now() >= tick) {
      tick += std::chrono::milliseconds(300);
      if (clocks.Refresh()) {
        // A second is far longer than the server takes to read the segment.
        for (const plat::Rect& r : clocks.Screen().TakeChanged()) {
          clocks.Screen().Render(r, frame + r.top * stride + r.left, stride);
          put(r);
        }
        XFlush(display);
      }
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(tick - Clock::now());
    poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(0, wait.count())));
  }
}
