/*
 * Keeps one xcb connection in a State shared by the code here, and feeds its events to listeners.
 * Connection() opens it on the first call. A Listener made once a QCoreApplication exists starts
 * the pump, if none runs yet, and the pump brings events from the socket and from xcb's own queue
 * into Dispatch, which hands them on and frees them.
 */
#include "x11/connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fatal.h"

namespace x11 {
namespace {

struct State {
  xcb_connection_t* connection = nullptr;
  int screen = 0;
  bool tried = false;
  xcb_cursor_t invisible = XCB_NONE;
  std::vector<Listener*> listeners;
  std::unique_ptr<QSocketNotifier> notifier;
};

State& The() {
  static State state;
  return state;
}

// Hands each event to every listener still there; queued only: events a
// round trip read in, which the socket no longer announces.
void Dispatch(bool read) {
  State& s = The();
  while (xcb_generic_event_t* event =
             read ? xcb_poll_for_event(s.connection) : xcb_poll_for_queued_event(s.connection)) {
    // Event may destroy listeners or make new ones, so the loop walks a copy and looks each
    // pointer up in the live list before calling it.
    const std::vector<Listener*> now = s.listeners;
    for (Listener* listener : now) {
      if (std::find(s.listeners.begin(), s.listeners.end(), listener) != s.listeners.end()) {
        listener->Event(*event);
      }
    }
    std::free(event);
  }
  if (xcb_connection_has_error(s.connection)) EndDisplayLost();
}

void StartPump() {
  State& s = The();
  if (s.notifier || !Connection() || !QCoreApplication::instance()) return;
  s.notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(s.connection),
                                                 QSocketNotifier::Read);
  QObject::connect(s.notifier.get(), &QSocketNotifier::activated, [] { Dispatch(true); });
  // Without this hook, events queued while a reply was awaited would lie there until the server
  // sent something more.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   s.notifier.get(), [] { Dispatch(false); });
}

}  // namespace

xcb_connection_t* Connection() {
  State& s = The();
  if (!s.tried) {
    // Set before the outcome is known: after a failed connect, later calls return null without
    // trying again.
    s.tried = true;
    xcb_connection_t* connection = xcb_connect(nullptr, &s.screen);
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
    } else {
      s.connection = connection;
    }
  }
  return s.connection;
}

const xcb_screen_t& Screen() {
  auto it = xcb_setup_roots_iterator(xcb_get_setup(Connection()));
  // rem counts the current screen too, so stopping at 1 stays on a valid one.
  for (int i = 0; i < The().screen && it.rem > 1; ++i) xcb_screen_next(&it);
  return *it.data;
}

bool Sync() {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  // The focus itself is of no interest: the server answers in order, so this reply proves the
  // earlier requests done.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return xcb_connection_has_error(connection) == 0;
}

bool ScreenHasColours() {
  if (!Connection()) return true;
  const xcb_screen_t& screen = Screen();
  for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      // Only the root's visual decides; grey and palette classes give false.
      if (v.data->visual_id != screen.root_visual) continue;
      return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
             v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    }
  }
  return true;
}

xcb_cursor_t InvisibleCursor() {
  State& s = The();
  if (s.invisible != XCB_NONE || !Connection()) return s.invisible;
  // A cursor of one pixel that its mask leaves out.
  const xcb_pixmap_t pixmap = xcb_generate_id(s.connection);
  xcb_create_pixmap(s.connection, 1, pixmap, Screen().root, 1, 1);
  const xcb_gcontext_t gc = xcb_generate_id(s.connection);
  const std::uint32_t zero = 0;
  xcb_create_gc(s.connection, gc, pixmap, XCB_GC_FOREGROUND, &zero);
  const xcb_rectangle_t all{0, 0, 1, 1};
  // A new pixmap's contents are undefined, so the pixel is set to 0 before it serves as the mask.
  xcb_poly_fill_rectangle(s.connection, pixmap, gc, 1, &all);
  xcb_free_gc(s.connection, gc);
  s.invisible = xcb_generate_id(s.connection);
  xcb_create_cursor(s.connection, s.invisible, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_pixmap(s.connection, pixmap);
  return s.invisible;
}

Listener::Listener() {
  // Tried with every listener, since one made before the QCoreApplication cannot start the pump
  // and hears nothing until a later one does.
  StartPump();
  The().listeners.push_back(this);
}

Listener::~Listener() {
  auto& listeners = The().listeners;
  listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
}

}  // namespace x11
