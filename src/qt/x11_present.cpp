/*
 * Computes screen pixels and puts them into an X window over the xcb connection Qt already has.
 * X11Present::For checks the window's format first, then tries to set up memory shared with the
 * server. With it, Show reserves ring space through Take, renders into it and queues a request
 * that names the place; without it, Put copies the pixels into the requests themselves.
 * PresentRing decides when a half may be written again, and Flush pushes the queued requests out.
 */
#include "x11_present.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "screen_pixels.h"

namespace {

// The window's depth and visual match what the core computes: 24 bits of
// 0xRRGGBB in a 32-bit word, least significant byte first.
bool TakesOurPixels(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr);
  bool depth = false, visual = false;
  if (geometry && attributes && geometry->depth == 24) {
    // Depth 24 does not say how a pixel is stored: the server's format list tells whether it takes
    // 32 bits or is packed tighter.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
      if (f.data->depth == 24) depth = f.data->bits_per_pixel == 32;
    }
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
      for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
          // The window's attributes give only the visual's id, so its colour masks have to be
          // looked up in the lists of the screens.
          if (v.data->visual_id != attributes->visual) continue;
          visual = v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
                   v.data->blue_mask == 0xFF;
        }
      }
    }
  }
  std::free(geometry);
  std::free(attributes);
  return depth && visual;
}

// Half the ring: many seconds of changes at any screen size; a whole
// screen goes through it in pieces.
constexpr std::size_t kHalfPixels = 256 * 1024;

xcb_connection_t* QtConnection() {
  // The interface is null when Qt runs on a platform other than X11. A broken connection is
  // reported as null as well, so callers have one case to handle.
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

}  // namespace

std::optional<std::pair<int, int>> X11ScreenSize() {
  xcb_connection_t* connection = QtConnection();
  if (!connection) return std::nullopt;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // The setup data keeps the size from the time of connecting; the root window's geometry also
  // follows later changes of resolution.
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
  if (!geometry) return std::nullopt;
  const std::pair<int, int> size{geometry->width, geometry->height};
  std::free(geometry);
  return size;
}

bool X11ScreenHasColours() {
  xcb_connection_t* connection = QtConnection();
  if (!connection) return true;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != screen->root_visual) continue;
      return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
             v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    }
  }
  return true;
}

std::unique_ptr<X11Present> X11Present::For(std::uintptr_t id) {
  xcb_connection_t* connection = QtConnection();
  if (!connection) return nullptr;
  const auto window = static_cast<xcb_window_t>(id);
  if (!TakesOurPixels(connection, window)) return nullptr;
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  // No exposures of our own: the window's are Qt's to report.
  const std::uint32_t noExposures = 0;
  xcb_create_gc(connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  std::unique_ptr<X11Present> present(new X11Present(connection, window, gc));
  present->AttachShared();
  return present;
}

// xcb counts the request limit in units of four bytes, hence the factor.
X11Present::X11Present(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc)
    : connection_(connection),
      window_(window),
      gc_(gc),
      maxRequestBytes_(xcb_get_maximum_request_length(connection) * 4),
      ring_(kHalfPixels) {}

// Each early return leaves shared_ null, and that alone makes Show fall back to sending the pixels
// in the requests.
void X11Present::AttachShared() {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shm_id);
  if (!extension || !extension->present) return;
  // Two halves of 262144 pixels at 4 bytes each come to 2 MiB.
  const int id = shmget(IPC_PRIVATE, 2 * kHalfPixels * 4, IPC_CREAT | 0600);
  if (id < 0) return;
  void* memory = shmat(id, nullptr, 0);
  const xcb_shm_seg_t segment = xcb_generate_id(connection_);
  // The checked attach waits for the server's verdict. It has to be settled before the segment is
  // marked for removal below, and a server that cannot reach this memory answers with an error.
  xcb_generic_error_t* error =
      memory == reinterpret_cast<void*>(-1)
          ? nullptr
          : xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment,
                                                                   static_cast<std::uint32_t>(id), 0));
  // Gone once both sides let go, however the program ends.
  shmctl(id, IPC_RMID, nullptr);
  if (memory == reinterpret_cast<void*>(-1)) return;
  if (error) {
    std::free(error);
    shmdt(memory);
    return;
  }
  segment_ = segment;
  shared_ = static_cast<std::uint32_t*>(memory);
}

X11Present::~X11Present() {
  if (!xcb_connection_has_error(connection_)) {
    // Nobody will fetch these answers any more, so xcb is told to drop them when they come.
    for (const auto& question : readBy_) {
      if (question) xcb_discard_reply(connection_, *question);
    }
    if (shared_) xcb_shm_detach(connection_, segment_);
    xcb_free_gc(connection_, gc_);
    xcb_flush(connection_);
  }
  if (shared_) shmdt(shared_);
}

// With halves of 100 and pieces of 60: the first starts at 0. The second would cross into the
// other half, so it starts at 100 and asks about half 0. The third would pass the end, so it wraps
// to 0, asks about half 1 and waits for the answer about half 0.
PresentRing::Step PresentRing::Take(std::size_t count) {
  Step step;
  std::size_t start = head_;
  if (start % halfPixels_ + count > halfPixels_) start = (start / halfPixels_ + 1) * halfPixels_;
  // head_ may rest exactly at the ring's end, so the wrap is needed even when no space was
  // skipped.
  start %= 2 * halfPixels_;
  const int half = static_cast<int>(start / halfPixels_);
  if (half != half_) {
    step.ask = half_;
    asked_[half_] = true;
    half_ = half;
    // The first time a half is entered nothing has been asked about it, and there is nothing to
    // wait for.
    if (std::exchange(asked_[half], false)) step.wait = half;
  }
  head_ = start + count;
  step.start = start;
  return step;
}

std::size_t X11Present::Take(std::size_t count) {
  const PresentRing::Step step = ring_.Take(count);
  // The answer's content is of no interest. The server handles a connection's requests in order,
  // so a reply to this one means it has dealt with all the puts before it.
  if (step.ask) readBy_[*step.ask] = xcb_get_input_focus(connection_).sequence;
  if (step.wait) {
    // Taking the question out of readBy_ keeps the destructor from discarding a reply already
    // fetched.
    if (const auto question = std::exchange(readBy_[*step.wait], std::nullopt)) {
      std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus_cookie_t{*question}, nullptr));
    }
  }
  return step.start;
}

void X11Present::Show(ScreenPixels& screen, const plat::Rect& area, int originX, int originY) {
  if (!shared_) {
    screen.Send(area, [&](const plat::Rect& band, const std::uint32_t* rows) {
      Put(band, rows, band.left - originX, band.top - originY);
    });
    return;
  }
  const int width = area.Width();
  ScreenPixels::Bands(area, kHalfPixels, [&](const plat::Rect& band) {
    // Take has to come before Render: it may wait until the server has finished with the pixels
    // about to be overwritten.
    const std::size_t at = Take(static_cast<std::size_t>(width) * band.Height());
    screen.Render(band, shared_ + at, width);
    // The band is described as a complete image of its own, starting at byte at * 4 of the
    // segment. No completion event is requested, as the ring's questions do that job.
    xcb_shm_put_image(connection_, window_, gc_, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(band.Height()), 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(band.Height()),
                      static_cast<std::int16_t>(band.left - originX),
                      static_cast<std::int16_t>(band.top - originY), 24, XCB_IMAGE_FORMAT_Z_PIXMAP,
                      0, segment_, static_cast<std::uint32_t>(at * 4));
  });
}

void X11Present::Put(const plat::Rect& band, const std::uint32_t* rows, int x, int y) {
  // A request has a header of 24 bytes and a limit the server sets.
  const int width = band.Width();
  const auto rowBytes = static_cast<std::uint32_t>(width) * 4;
  // The limit is turned from bytes into pixels: 262140 bytes, less the header, leave room for
  // 65529.
  ScreenPixels::Bands(band, (maxRequestBytes_ - 24) / 4, [&](const plat::Rect& piece) {
    // rows starts at the band's first row, so each later piece has to skip the rows already sent.
    const int top = piece.top - band.top;
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(piece.Height()),
                  static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + top), 0, 24,
                  rowBytes * static_cast<std::uint32_t>(piece.Height()),
                  reinterpret_cast<const std::uint8_t*>(rows + static_cast<std::size_t>(top) * width));
  });
}

void X11Present::Flush() { xcb_flush(connection_); }
