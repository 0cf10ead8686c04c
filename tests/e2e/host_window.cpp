// A stand-in for a program that hands a window of its own to a screen saver,
// as XScreenSaver does: opens a window, prints its id as XSCREENSAVER_WINDOW
// takes it, resizes it and destroys it when told, staying connected.
//   host_window WxH+X+Y     then on standard input: "resize WxH", "destroy",
//                           or end of input
//   host_window --listen    prints a line for each client message sent to the
//                           root window (as to a window manager), until killed
//   host_window --cursor    prints how many pixels of the pointer's image show
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Returns once the server has done everything asked so far.
void Sync(xcb_connection_t* connection) {
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// What clients tell a window manager goes to the root window, to those who
// select substructure events there.
int Listen(xcb_connection_t* connection) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  Sync(connection);
  std::printf("listening\n");
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
      xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(
          connection, xcb_get_atom_name(connection, message->type), nullptr);
      std::printf("client message 0x%x %.*s\n", message->window,
                  name ? xcb_get_atom_name_name_length(name) : 0,
                  name ? xcb_get_atom_name_name(name) : "");
      std::fflush(stdout);
      std::free(name);
    }
    std::free(event);
  }
  return 0;
}

// The pointer as the server draws it now, over whatever window it is.
int CursorPixels(xcb_connection_t* connection) {
  std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0),
                                           nullptr));
  xcb_xfixes_get_cursor_image_reply_t* image = xcb_xfixes_get_cursor_image_reply(
      connection, xcb_xfixes_get_cursor_image(connection), nullptr);
  if (!image) return 1;
  const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image);
  int shown = 0;
  for (int i = 0; i < image->width * image->height; ++i) shown += (pixels[i] >> 24) != 0;
  std::free(image);
  std::printf("%d\n", shown);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool listen = argc > 1 && std::string(argv[1]) == "--listen";
  const bool cursor = argc > 1 && std::string(argv[1]) == "--cursor";
  unsigned width = 640, height = 480;
  int x = 0, y = 0;
  if (argc > 1 && !listen && !cursor && std::sscanf(argv[1], "%ux%u+%d+%d", &width, &height, &x, &y) < 2) {
    std::fprintf(stderr, "usage: host_window WxH+X+Y\n");
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "host_window: cannot connect to the display\n");
    return 1;
  }
  if (listen) return Listen(connection);
  if (cursor) return CursorPixels(connection);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  // Grey, so a screenshot tells it from what a saver puts over it; placed
  // where asked, without a window manager's say.
  const std::uint32_t values[] = {0x808080, 1};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                    static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                    static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(connection, window);
  Sync(connection);
  std::printf("0x%x\n", window);
  std::fflush(stdout);

  std::string line;
  while (std::getline(std::cin, line)) {
    unsigned w = 0, h = 0;
    if (std::sscanf(line.c_str(), "resize %ux%u", &w, &h) == 2) {
      const std::uint32_t extent[] = {w, h};
      xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                           extent);
      Sync(connection);
      std::printf("resized\n");
      std::fflush(stdout);
    } else if (line == "destroy") {
      xcb_destroy_window(connection, window);
      Sync(connection);
      std::printf("destroyed\n");
      std::fflush(stdout);
    }
  }
  xcb_disconnect(connection);
  return 0;
}
