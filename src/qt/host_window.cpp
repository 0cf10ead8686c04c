#include "host_window.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include <dlfcn.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* Connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Adds StructureNotify to what this client hears of the window, keeping
// whatever Qt chose before. False when there is no such window.
bool SelectStructureEvents(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr);
  if (!attributes) return false;
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  std::free(attributes);
  xcb_generic_error_t* error = xcb_request_check(
      connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask));
  std::free(error);
  return error == nullptr;
}

// Asked of the X server itself: Qt does not always know the geometry of a
// window it did not create.
QSize WindowSize(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (!reply) return {};
  const QSize size(reply->width, reply->height);
  std::free(reply);
  return size;
}

// An X server that shuts down destroys every window before it closes the
// connections: a window gone with the server is a lost connection, which
// Qt reports as such, not a host that is done with us.
bool ServerStillAnswers() {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return xcb_connection_has_error(connection) == 0;
}

// A screen's rectangle in the X server's pixels: Qt keeps the position as it
// is and scales only the size.
QRect NativeGeometry(const QScreen* screen) {
  const QRect g = screen->geometry();
  return {g.topLeft(), (QSizeF(g.size()) * screen->devicePixelRatio()).toSize()};
}

bool windowManagerRequestsHeld = false;

}  // namespace

void HoldBackWindowManagerRequests() { windowManagerRequestsHeld = true; }

// Qt tells the window manager about every window it makes (_NET_WM_STATE,
// sent to the root window), children too. Inside a host's window there is
// no window manager to tell, and hosts such as xsecurelock, which watch
// the root window, take the requests for something gone wrong. The
// executable exports this, so Qt's calls come here first.
extern "C" xcb_void_cookie_t xcb_send_event(xcb_connection_t* connection, uint8_t propagate,
                                            xcb_window_t destination, uint32_t mask,
                                            const char* event) {
  using Send = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, uint32_t,
                                     const char*);
  static const auto send = reinterpret_cast<Send>(::dlsym(RTLD_NEXT, "xcb_send_event"));
  if (windowManagerRequestsHeld &&
      (reinterpret_cast<const xcb_generic_event_t*>(event)->response_type & 0x7f) ==
          XCB_CLIENT_MESSAGE &&
      destination == xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {
    return {};
  }
  return send(connection, propagate, destination, mask, event);
}

HostPlace PlaceOf(WId window) {
  xcb_connection_t* connection = Connection();
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!connection || !primary) return HostPlace::Primary;
  const auto id = static_cast<xcb_window_t>(window);
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (!geometry) return HostPlace::Primary;
  const xcb_window_t root = geometry->root;
  const QSize size(geometry->width, geometry->height);
  std::free(geometry);
  xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
  if (!reply) return HostPlace::Primary;
  const QRect area(QPoint(reply->dst_x, reply->dst_y), size);
  std::free(reply);
  const QList<QScreen*> screens = QGuiApplication::screens();
  const auto any = [&](auto test) { return std::any_of(screens.begin(), screens.end(), test); };
  // A blank covers a monitor; anything smaller is a preview in a settings
  // window, which shows the clocks wherever it is.
  if (!any([&](const QScreen* s) { return area.contains(NativeGeometry(s)); })) {
    return HostPlace::Preview;
  }
  const QPoint centre = area.center();
  if (NativeGeometry(primary).contains(centre)) return HostPlace::Primary;
  return any([&](const QScreen* s) { return NativeGeometry(s).contains(centre); })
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
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window_);
  // Watching first, the size after: a window destroyed in between is still
  // reported.
  if (!SelectStructureEvents(connection, id)) return;
  size_ = WindowSize(connection, id);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

HostWindowWatch::~HostWindowWatch() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool HostWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const auto id = static_cast<xcb_window_t>(window_);
  switch (event->response_type & 0x7f) {
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == id && onGone_ &&
          ServerStillAnswers()) {
        auto gone = std::move(onGone_);
        onGone_ = nullptr;
        gone();
      }
      break;
    case XCB_CONFIGURE_NOTIFY: {
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      const QSize size(configure->width, configure->height);
      if (configure->window == id && size != size_) {
        size_ = size;
        if (onResize_) onResize_(size);
      }
      break;
    }
    default:
      break;
  }
  return false;  // Qt goes on with it as usual
}

int CoverHostWindowUntilEnded(WId window) {
  xcb_connection_t* connection = Connection();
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
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const std::uint32_t background = screen->black_pixel;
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
