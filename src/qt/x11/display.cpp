#include "x11/display.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

constexpr char kTitle[] = "Hauptwin";

bool Inside(const plat::Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

X11Display::X11Display(plat::DisplayEvents& events, std::span<const std::uint8_t> picture,
                       int timerIntervalMs)
    : PictureDisplay(events, picture, timerIntervalMs), c_(x11::Connection()), hostId_(HostWindowId()) {
  // The size the layout starts from, before anything shows.
  if (hostId_) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        c_, xcb_get_geometry(c_, static_cast<xcb_window_t>(*hostId_)), nullptr);
    if (geometry) size_ = {0, 0, geometry->width, geometry->height};
    std::free(geometry);
    if (size_.Empty()) hostId_.reset();
  }
  if (!hostId_) {
    const auto monitors = x11::Monitors();
    clocksArea_ = monitors[x11::ClocksMonitor(monitors)].area;
    size_ = {0, 0, clocksArea_.Width(), clocksArea_.Height()};
  }
}

X11Display::~X11Display() {
  StopTimer();
  present_.reset();  // lets go of its shared memory while the connection lasts
  if (xcb_connection_has_error(c_)) return;
  for (const xcb_window_t window : black_) xcb_destroy_window(c_, window);
  if (clocks_ != XCB_NONE) xcb_destroy_window(c_, clocks_);
  xcb_flush(c_);
}

xcb_window_t X11Display::MakeWindow(xcb_window_t parent, const plat::Rect& area, bool input) {
  const xcb_window_t window = xcb_generate_id(c_);
  // Black, painted by the server itself; out of any window manager's hands;
  // no pointer shown over it.
  const std::uint32_t inputMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS |
                                  XCB_EVENT_MASK_POINTER_MOTION;
  const std::uint32_t values[] = {x11::Screen().black_pixel, hostId_ ? 0u : 1u,
                                  input ? inputMask : std::uint32_t{XCB_EVENT_MASK_EXPOSURE},
                                  x11::InvisibleCursor()};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, parent, static_cast<std::int16_t>(area.left),
                    static_cast<std::int16_t>(area.top), static_cast<std::uint16_t>(area.Width()),
                    static_cast<std::uint16_t>(area.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
                    values);
  return window;
}

void X11Display::ShowFullScreen() {
  if (!c_) return;
  if (hostId_) {
    // Inside the host's window, as screen-saver programs draw: the host
    // owns the input and the window manager knows nothing of us.
    const auto host = static_cast<xcb_window_t>(*hostId_);
    host_ = std::make_unique<HostWindowWatch>(
        *hostId_, [] { QCoreApplication::exit(0); },
        [this](QSize size) {
          const std::uint32_t extent[] = {static_cast<std::uint32_t>(size.width()),
                                          static_cast<std::uint32_t>(size.height())};
          xcb_configure_window(c_, clocks_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                               extent);
          Resized(size.width(), size.height());
        });
    if (host_->size().isEmpty()) {  // gone since
      QCoreApplication::exit(0);
      return;
    }
    size_ = {0, 0, host_->size().width(), host_->size().height()};
    clocks_ = MakeWindow(host, size_, false);
  } else {
    clocks_ = MakeWindow(x11::Screen().root, clocksArea_, true);
    x11::WatchMonitors();
  }
  // Named, and with the process it belongs to, for whoever looks.
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, clocks_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      std::strlen(kTitle), kTitle);
  if (xcb_intern_atom_reply_t* pid =
          xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 11, "_NET_WM_PID"), nullptr)) {
    const std::uint32_t self = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, clocks_, pid->atom, XCB_ATOM_CARDINAL, 32, 1,
                        &self);
    std::free(pid);
  }
  present_ = X11Present::For(clocks_);
  events().FormResize();
  if (!hostId_) CoverMonitors();
  xcb_map_window(c_, clocks_);
  // Where the pointer is as the display appears counts as its first place.
  if (xcb_query_pointer_reply_t* pointer =
          xcb_query_pointer_reply(c_, xcb_query_pointer(c_, x11::Screen().root), nullptr)) {
    lastPointer_ = Point{pointer->root_x, pointer->root_y};
    std::free(pointer);
  }
  xcb_flush(c_);
  events().FormShow();
  HoldInput();
}

void X11Display::CoverMonitors() {
  const auto monitors = x11::Monitors();
  // One change comes as several events.
  if (monitors == covered_) return;
  covered_ = monitors;
  const std::size_t primary = x11::ClocksMonitor(monitors);
  for (const xcb_window_t window : black_) xcb_destroy_window(c_, window);
  black_.clear();
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (i == primary) continue;
    black_.push_back(MakeWindow(x11::Screen().root, monitors[i].area, true));
    xcb_map_window(c_, black_.back());
  }
  const plat::Rect area = monitors[primary].area;
  if (area != clocksArea_) {
    clocksArea_ = area;
    const std::uint32_t place[] = {static_cast<std::uint32_t>(area.left),
                                   static_cast<std::uint32_t>(area.top),
                                   static_cast<std::uint32_t>(area.Width()),
                                   static_cast<std::uint32_t>(area.Height())};
    xcb_configure_window(c_, clocks_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         place);
    Resized(area.Width(), area.Height());
  }
  // Above the black ones, which may overlap it.
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c_, clocks_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(c_);
}

void X11Display::Resized(int width, int height) {
  if (width == size_.Width() && height == size_.Height()) return;
  size_ = {0, 0, width, height};
  events().FormResize();
  // A window that shrinks keeps what it showed, laid out for the old size,
  // and the server exposes nothing of it.
  ShowArea(size_);
  SendShown();
}

void X11Display::SetImageBounds(const plat::Rect& bounds) {
  SetLayout(ScreenWidth(), ScreenHeight(), bounds);
}

void X11Display::ShowArea(const plat::Rect& area) {
  if (present_) present_->Show(pixels(), area, 0, 0);
}

void X11Display::SendShown() {
  if (present_) present_->Flush();
  HoldInput();
}

void X11Display::HoldInput() {
  // A screen saver takes the keyboard and the pointer while it covers the
  // screen, whoever had the focus; the server grants that only once the
  // window is on screen, so this is tried again until it is. In a host's
  // window the host owns the input and ends us.
  if (hostId_ || closed_ || clocks_ == XCB_NONE) return;
  if (!keyboardHeld_) {
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        c_, xcb_grab_keyboard(c_, 0, clocks_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                              XCB_GRAB_MODE_ASYNC),
        nullptr);
    keyboardHeld_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
  }
  if (!pointerHeld_) {
    // Motion anywhere comes here, over every monitor; buttons go nowhere.
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        c_, xcb_grab_pointer(c_, 0, clocks_, XCB_EVENT_MASK_POINTER_MOTION, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, x11::InvisibleCursor(),
                             XCB_CURRENT_TIME),
        nullptr);
    pointerHeld_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
  }
}

void X11Display::Close() {
  if (closed_) return;
  closed_ = true;
  if (keyboardHeld_) xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
  if (pointerHeld_) xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
  for (const xcb_window_t window : black_) xcb_unmap_window(c_, window);
  if (clocks_ != XCB_NONE) xcb_unmap_window(c_, clocks_);
  xcb_flush(c_);
  QCoreApplication::exit(0);
}

bool X11Display::PushedByScreen(Point from, Point to) const {
  // An X server whose screen shrinks puts the pointer back onto it, at the
  // nearest place; that motion is no one's movement.
  const auto size = x11::ScreenSize();
  if (!size) return false;
  const Point put{std::clamp(from.x, 0, size->first - 1), std::clamp(from.y, 0, size->second - 1)};
  return put != from && to == put;
}

void X11Display::Moved(Point to) {
  const std::optional<Point> from = std::exchange(lastPointer_, to);
  if (!from || *from == to || PushedByScreen(*from, to)) return;
  // Over the clocks' monitor only the picture counts, not the black bands
  // beside it; over any other monitor every movement does.
  const plat::Rect bounds = pixels().Bounds();
  const int x = to.x - clocksArea_.left - bounds.left, y = to.y - clocksArea_.top - bounds.top;
  if (Inside(clocksArea_, to.x, to.y) && !Inside({0, 0, bounds.Width(), bounds.Height()}, x, y)) {
    return;
  }
  events().bildMouseMove(x, y);
}

void X11Display::Event(const xcb_generic_event_t& event) {
  if (closed_) return;
  switch (event.response_type & 0x7f) {
    case XCB_EXPOSE: {
      const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
      if (expose.window != clocks_) return;
      ShowArea({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
      if (expose.count > 0) return;
      if (present_) present_->Flush();
      // The server uncovered part of the form: that, and only that, is a
      // paint of the form's own surface.
      HoldInput();
      events().FormPaint();
      FlushPicture();
      return;
    }
    case XCB_KEY_PRESS:
      events().FormKeyDown(reinterpret_cast<const xcb_key_press_event_t&>(event).detail);
      return;
    case XCB_MOTION_NOTIFY: {
      const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      Moved({motion.root_x, motion.root_y});
      return;
    }
    default:
      if (!hostId_ && x11::IsMonitorChange(event)) CoverMonitors();
      return;
  }
}
