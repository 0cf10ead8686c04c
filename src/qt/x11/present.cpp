/*
 * Puts computed screen pixels into an X window, through memory shared with the server where that
 * can be had and inside the requests where it cannot. For reads the window's pixel format, makes
 * the graphics context and tries the shared memory; whether shared_ is set then decides the path
 * in Show. On the shared path Take hands out room in a ring of two halves, and a half is reused
 * only after the server has answered a request queued behind the puts that read it. Requests stay
 * queued until Flush or until xcb sends them itself.
 */
#include "x11/present.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "screen_pixels.h"
#include "x11/connection.h"

namespace {

// How the window's pixels lie in memory, with the scanline pad of their
// depth; none where the visual is not true or direct colour.
std::optional<std::pair<PixelFormat, int>> FormatOf(xcb_connection_t* connection,
                                                    xcb_window_t window) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr);
  std::optional<std::pair<PixelFormat, int>> found;
  if (geometry && attributes) {
    // bitsPerPixel starts at 0, so a depth that the server lists no pixmap format for fails the
    // test at the end.
    PixelFormat format{geometry->depth, 0, 0, 0, 0,
                       setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST};
    int pad = 32;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
      if (f.data->depth != format.depth) continue;
      format.bitsPerPixel = f.data->bits_per_pixel;
      pad = f.data->scanline_pad;
    }
    bool colours = false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
      for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
          if (v.data->visual_id != attributes->visual) continue;
          colours = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                    v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
          format.redMask = v.data->red_mask;
          format.greenMask = v.data->green_mask;
          format.blueMask = v.data->blue_mask;
        }
      }
    }
    // PackRow writes whole bytes, so formats that share a byte between pixels, such as 4 bits, are
    // turned down.
    if (colours && format.bitsPerPixel % 8 == 0 && format.bitsPerPixel >= 8) found.emplace(format, pad);
  }
  std::free(geometry);
  std::free(attributes);
  return found;
}

// Half the ring: many seconds of changes at any screen size; a whole
// screen goes through it in pieces.
constexpr std::size_t kHalfPixels = 256 * 1024;

}  // namespace

// The format is checked before the graphics context is made, so a null return leaves nothing on
// the server to free.
std::unique_ptr<X11Present> X11Present::For(std::uint32_t window) {
  xcb_connection_t* connection = x11::Connection();
  if (!connection) return nullptr;
  const auto format = FormatOf(connection, window);
  if (!format) return nullptr;
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  // No exposures of our own: the window's are all the display needs.
  const std::uint32_t noExposures = 0;
  xcb_create_gc(connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  std::unique_ptr<X11Present> present(
      new X11Present(connection, window, gc, format->first, format->second));
  present->AttachShared();
  return present;
}

// xcb gives the request limit in units of 4 bytes: 65535 units are 262140 bytes.
X11Present::X11Present(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc,
                       const PixelFormat& format, int scanlinePad)
    : connection_(connection),
      window_(window),
      gc_(gc),
      maxRequestBytes_(xcb_get_maximum_request_length(connection) * 4),
      format_(format),
      scanlinePad_(scanlinePad),
      packed_(NeedsPacking(format)),
      ring_(kHalfPixels) {}

// Rounds up to whole scanline pads. 5 pixels of 16 bits with a pad of 32 are 80 bits, rounded to
// 96, so 12 bytes.
std::size_t X11Present::RowBytes(int width) const {
  const std::size_t bits = static_cast<std::size_t>(width) * format_.bitsPerPixel;
  const auto pad = static_cast<std::size_t>(scanlinePad_);
  return (bits + pad - 1) / pad * pad / 8;
}

// The source rows follow each other without a gap, width words apart, while the packed rows start
// at padded distances; the padding bytes are left as they were.
void X11Present::Pack(const plat::Rect& band, const std::uint32_t* rows, std::uint8_t* out) const {
  const int width = band.Width();
  const std::size_t rowBytes = RowBytes(width);
  for (int y = 0; y < band.Height(); ++y) {
    PackRow(rows + static_cast<std::size_t>(y) * width, width, format_, out + y * rowBytes);
  }
}

// Every early return leaves shared_ null, which sends Show down the path through Put.
void X11Present::AttachShared() {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shm_id);
  if (!extension || !extension->present) return;
  const int id = shmget(IPC_PRIVATE, 2 * kHalfPixels * 4, IPC_CREAT | 0600);
  if (id < 0) return;
  void* memory = shmat(id, nullptr, 0);
  const xcb_shm_seg_t segment = xcb_generate_id(connection_);
  // The checked attach waits for the server's answer. A server that cannot reach the segment is
  // found out here, and the segment is marked for removal only after the server has had its turn
  // to attach.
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

// The connection is not closed here, so answers still due are discarded rather than left to pile
// up in it. On a broken connection only our own mapping is let go.
X11Present::~X11Present() {
  if (!xcb_connection_has_error(connection_)) {
    for (const auto& question : readBy_) {
      if (question) xcb_discard_reply(connection_, *question);
    }
    if (shared_) xcb_shm_detach(connection_, segment_);
    xcb_free_gc(connection_, gc_);
    xcb_flush(connection_);
  }
  if (shared_) shmdt(shared_);
}

// With halves of 262144, a head at 200000 and a count of 100000, the piece would cross the middle,
// so it starts at 262144 and the rest of the first half is skipped. That step asks about half 0
// and waits for nothing, as half 1 has not been asked about yet. The next change of half asks
// about 1 and waits for 0.
PresentRing::Step PresentRing::Take(std::size_t count) {
  Step step;
  std::size_t start = head_;
  if (start % halfPixels_ + count > halfPixels_) start = (start / halfPixels_ + 1) * halfPixels_;
  // Past the second half the start wraps to 0.
  start %= 2 * halfPixels_;
  const int half = static_cast<int>(start / halfPixels_);
  if (half != half_) {
    step.ask = half_;
    asked_[half_] = true;
    half_ = half;
    if (std::exchange(asked_[half], false)) step.wait = half;
  }
  head_ = start + count;
  step.start = start;
  return step;
}

std::size_t X11Present::Take(std::size_t count) {
  const PresentRing::Step step = ring_.Take(count);
  // The server handles a connection's requests in order, so the answer to this one means that the
  // puts from the half just left are done. What the answer says does not matter.
  if (step.ask) readBy_[*step.ask] = xcb_get_input_focus(connection_).sequence;
  if (step.wait) {
    // The slot is emptied as its answer is taken, so the destructor does not discard an answer
    // already collected.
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
  // The band is the whole image, at byte offset at * 4 in the segment. No completion event is
  // requested, since the ring's questions tell when the memory has been read.
  const auto putShared = [&](const plat::Rect& band, std::size_t at) {
    xcb_shm_put_image(connection_, window_, gc_, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(band.Height()), 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(band.Height()),
                      static_cast<std::int16_t>(band.left - originX),
                      static_cast<std::int16_t>(band.top - originY),
                      static_cast<std::uint8_t>(format_.depth), XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      segment_, static_cast<std::uint32_t>(at * 4));
  };
  if (packed_) {
    // Computed a band at a time, then packed into the ring.
    screen.Send(area, [&](const plat::Rect& band, const std::uint32_t* rows) {
      const std::size_t bytes = RowBytes(width) * band.Height();
      // The ring counts 32-bit words, so a band whose bytes end within a word takes that whole
      // word.
      const std::size_t at = Take((bytes + 3) / 4);
      Pack(band, rows, reinterpret_cast<std::uint8_t*>(shared_ + at));
      putShared(band, at);
    });
    return;
  }
  ScreenPixels::Bands(area, kHalfPixels, [&](const plat::Rect& band) {
    // Take comes before Render because it may have to wait until the server has read what lies
    // there; drawing first could change pixels of an earlier put.
    const std::size_t at = Take(static_cast<std::size_t>(width) * band.Height());
    screen.Render(band, shared_ + at, width);
    putShared(band, at);
  });
}

void X11Present::Put(const plat::Rect& band, const std::uint32_t* rows, int x, int y) {
  // A request has a header of 24 bytes and a limit the server sets.
  const int width = band.Width();
  const std::size_t rowBytes = packed_ ? RowBytes(width) : static_cast<std::size_t>(width) * 4;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(rows);
  if (packed_) {
    packing_.resize(rowBytes * band.Height());
    Pack(band, rows, packing_.data());
    bytes = packing_.data();
  }
  // With a limit of 262140 bytes and rows of 7680, 34 rows go in one request, so a band of 100
  // rows is sent as 34, 34 and 32. The minimum of 1 keeps the loop moving when a row is larger
  // than the limit.
  const std::size_t perRequest = std::max<std::size_t>(1, (maxRequestBytes_ - 24) / rowBytes);
  for (int top = 0; top < band.Height(); top += static_cast<int>(perRequest)) {
    const int count = std::min(band.Height() - top, static_cast<int>(perRequest));
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(count),
                  static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + top), 0,
                  static_cast<std::uint8_t>(format_.depth),
                  static_cast<std::uint32_t>(rowBytes * count), bytes + top * rowBytes);
  }
}

void X11Present::Flush() { xcb_flush(connection_); }
