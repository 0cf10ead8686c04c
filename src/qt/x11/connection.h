// The program's own connection to the X server, beside the toolkit's: the
// display's windows, their pixels and the watch on a host's window all go
// through it, and its events come in through the toolkit's event loop.
#pragma once

#include <xcb/xcb.h>

namespace x11 {

// Opened on first need; null where no X server answers.
xcb_connection_t* Connection();
// The screen that DISPLAY names.
const xcb_screen_t& Screen();
// Returns once the server has done everything asked so far; false when the
// connection is lost.
bool Sync();
// Whether the screen shows pixels of red, green and blue (true or direct
// colour); true without an X server.
bool ScreenHasColours();
// A cursor that shows nothing, made once.
xcb_cursor_t InvisibleCursor();

// Hears every event of the connection while it lives. A lost connection
// ends the program with one line (EndDisplayLost).
class Listener {
 public:
  Listener();
  virtual ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  virtual void Event(const xcb_generic_event_t& event) = 0;
};

}  // namespace x11
