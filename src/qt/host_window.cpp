#include "host_window.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>

#include "fatal.h"
#include "x11/monitors.h"

namespace {

// Asked of the X server itself: the size and the place on the root window.
std::optional<plat::Rect> AreaOnRoot(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (!geometry) return std::nullopt;
  const xcb_window_t root = geometry->root;
  const int width = geometry->width, height = geometry->height;
  std::free(geometry);
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
  if (!at) return std::nullopt;
  const plat::Rect area{at->dst_x, at->dst_y, at->dst_x + width, at->dst_y + height};
  std::free(at);
  return area;
}

}  // namespace

HostPlace PlaceOf(WId window) {
  xcb_connection_t* connection = x11::Connection();
  if (!connection) return HostPlace::Primary;
  const auto area = AreaOnRoot(connection, static_cast<xcb_window_t>(window));
  if (!area) return HostPlace::Primary;
  const std::vector<x11::Monitor> monitors = x11::Monitors();
  // A blank is at least as large as a monitor it lies on, whatever its
  // place; anything smaller is a preview in a settings window, which shows
  // the clocks wherever it is.
  const bool blank = std::any_of(monitors.begin(), monitors.end(), [&](const x11::Monitor& m) {
    return area->Meets(m.area) && area->Width() >= m.area.Width() &&
           area->Height() >= m.area.Height();
  });
  if (!blank) return HostPlace::Preview;
  const int cx = (area->left + area->right) / 2, cy = (area->top + area->bottom) / 2;
  if (monitors[x11::ClocksMonitor(monitors)].area.Contains(cx, cy)) return HostPlace::Primary;
  return std::any_of(monitors.begin(), monitors.end(),
                     [&](const x11::Monitor& m) { return m.area.Contains(cx, cy); })
             ? HostPlace::Other
             : HostPlace::Primary;
}

std::optional<WId> HostWindowId() {
  const QByteArray value = qgetenv("XSCREENSAVER_WINDOW").trimmed();
  if (value.isEmpty()) return std::nullopt;
  bool ok = false;
  const qulonglong id = value.startsWith("0x") || value.startsWith("0X")
                            ? value.mid(2).toULongLong(&ok, 16)
                            : value.toULongLong(&ok, 10);
  if (!ok || id == 0) return std::nullopt;
  return static_cast<WId>(id);
}

HostWindowWatch::HostWindowWatch(WId window, std::function<void()> onGone,
                                 std::function<void(QSize)> onResize)
    : window_(window), onGone_(std::move(onGone)), onResize_(std::move(onResize)) {
  xcb_connection_t* connection = x11::Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window_);
  // Watching first, the size after: a window destroyed in between is still
  // reported. What this connection hears of the window is its own.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_generic_error_t* error = xcb_request_check(
      connection, xcb_change_window_attributes_checked(connection, id, XCB_CW_EVENT_MASK, &mask));
  if (error) {
    std::free(error);
    return;
  }
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (!geometry) return;
  size_ = QSize(geometry->width, geometry->height);
  std::free(geometry);
}

void HostWindowWatch::Event(const xcb_generic_event_t& event) {
  const auto id = static_cast<xcb_window_t>(window_);
  switch (event.response_type & 0x7f) {
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == id && onGone_) {
        // An X server that shuts down destroys every window before it
        // closes the connections: that is a lost display, not a host that
        // is done with us.
        if (!x11::Sync()) EndDisplayLost();
        auto gone = std::move(onGone_);
        onGone_ = nullptr;
        gone();
      }
      break;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      const QSize size(configure.width, configure.height);
      if (configure.window == id && size != size_) {
        size_ = size;
        if (onResize_) onResize_(size);
      }
      break;
    }
    default:
      break;
  }
}

int CoverHostWindowUntilEnded(WId window) {
  xcb_connection_t* connection = x11::Connection();
  if (!connection) return 0;
  const auto host = static_cast<xcb_window_t>(window);
  const xcb_window_t cover = xcb_generate_id(connection);
  HostWindowWatch watch(
      window, [] { QCoreApplication::exit(0); },
      [connection, cover](QSize size) {
        const std::uint32_t extent[] = {static_cast<std::uint32_t>(size.width()),
                                        static_cast<std::uint32_t>(size.height())};
        xcb_configure_window(connection, cover,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
        xcb_flush(connection);
      });
  const QSize size = watch.size();
  if (size.isEmpty()) return 0;  // the window is gone already

  // A black background painted by the X server itself: nothing of ours
  // runs while the cover stands, whatever covers or uncovers it.
  const std::uint32_t background = x11::Screen().black_pixel;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, cover, host, 0, 0,
                    static_cast<std::uint16_t>(size.width()),
                    static_cast<std::uint16_t>(size.height()), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                    &background);
  xcb_map_window(connection, cover);
  xcb_flush(connection);

  const int code = QCoreApplication::exec();
  xcb_destroy_window(connection, cover);  // gone with the host, if it went first
  xcb_flush(connection);
  return code;
}
