/*
 * Lists the monitors as rectangles on the root window and recognises the events that say the list
 * may be out of date. Monitors() asks the server afresh on each call, and falls back to one
 * monitor as large as the root window. WatchMonitors must run before the server sends the events
 * that IsMonitorChange sorts out.
 */
#include "x11/monitors.h"

#include <xcb/randr.h>

#include <cstdlib>

#include "x11/connection.h"

namespace x11 {
namespace {

// RandR 1.5, which lists monitors; none where the server has less.
const xcb_query_extension_reply_t* RandrWithMonitors() {
  xcb_connection_t* c = Connection();
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
  if (!extension || !extension->present) return nullptr;
  // Asked once per process, as it costs a round trip. Version 1.5 passes by its minor number, 2.0
  // by its major, 1.4 by neither.
  static const bool fit = [c] {
    xcb_randr_query_version_reply_t* version =
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
    const bool ok = version && (version->major_version > 1 || version->minor_version >= 5);
    std::free(version);
    return ok;
  }();
  return fit ? extension : nullptr;
}

plat::Rect WholeScreen() {
  const auto size = ScreenSize();
  if (!size) return {};
  return {0, 0, size->first, size->second};
}

}  // namespace

std::optional<std::pair<int, int>> ScreenSize() {
  xcb_connection_t* c = Connection();
  if (!c) return std::nullopt;
  // Screen() holds what the server sent at connect time and does not follow later changes, so the
  // root's geometry is asked instead.
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, Screen().root), nullptr);
  if (!geometry) return std::nullopt;
  const std::pair<int, int> size{geometry->width, geometry->height};
  std::free(geometry);
  return size;
}

std::vector<Monitor> Monitors() {
  std::vector<Monitor> monitors;
  xcb_connection_t* c = Connection();
  if (!c) return monitors;
  if (RandrWithMonitors()) {
    xcb_randr_get_monitors_reply_t* reply =
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, Screen().root, 1), nullptr);
    if (reply) {
      for (auto m = xcb_randr_get_monitors_monitors_iterator(reply); m.rem;
           xcb_randr_monitor_info_next(&m)) {
        const xcb_randr_monitor_info_t& info = *m.data;
        if (info.width == 0 || info.height == 0) continue;
        // Corner and extent become edges: 1920x1080 at 1280, 0 gives 1280, 0, 3200, 1080.
        monitors.push_back({{info.x, info.y, info.x + info.width, info.y + info.height},
                            info.primary != 0});
      }
      std::free(reply);
    }
  }
  // With a connection the list has at least one entry, so ClocksMonitor's index is valid; without
  // one it is empty, and index 0 is not. If the size query fails too, the entry's area is empty.
  if (monitors.empty()) monitors.push_back({WholeScreen(), true});
  return monitors;
}

std::size_t ClocksMonitor(const std::vector<Monitor>& monitors) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].primary) return i;
  }
  return 0;
}

void WatchMonitors() {
  xcb_connection_t* c = Connection();
  if (!c) return;
  const xcb_window_t root = Screen().root;
  // The root's own size changes, whatever RandR the server has.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  // This replaces the mask this client had on the root, so other root events wanted must be added
  // here.
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  if (RandrWithMonitors()) {
    xcb_randr_select_input(c, root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
  }
  xcb_flush(c);
}

bool IsMonitorChange(const xcb_generic_event_t& event) {
  // The top bit only marks events sent by another client.
  const int type = event.response_type & 0x7f;
  if (type == XCB_CONFIGURE_NOTIFY) {
    const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    return configure.window == Screen().root;
  }
  const xcb_query_extension_reply_t* randr = RandrWithMonitors();
  // The server assigns first_event, so these codes are known only at run time. CRTC, output and
  // resource changes all come as XCB_RANDR_NOTIFY.
  return randr && (type == randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                   type == randr->first_event + XCB_RANDR_NOTIFY);
}

}  // namespace x11
