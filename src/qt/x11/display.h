// The display form on X11: X windows of our own in the server's pixels,
// one over each monitor (the clocks on the primary, black on the others)
// or one inside the window a host hands over, drawn by X11Present.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <vector>

#include "host_window.h"
#include "picture_display.h"
#include "x11/connection.h"
#include "x11/monitors.h"
#include "x11/present.h"

class X11Display : public PictureDisplay, private x11::Listener {
 public:
  X11Display(plat::DisplayEvents& events, std::span<const std::uint8_t> picture,
             int timerIntervalMs);
  ~X11Display() override;

  int ScreenWidth() const override { return size_.Width(); }
  int ScreenHeight() const override { return size_.Height(); }
  void Close() override;
  void SetImageBounds(const plat::Rect& bounds) override;
  void ShowFullScreen() override;

 private:
  struct Point {
    int x = 0, y = 0;
    friend bool operator==(Point, Point) = default;
  };

  void ShowArea(const plat::Rect& area) override;
  void SendShown() override;
  void Event(const xcb_generic_event_t& event) override;

  xcb_window_t MakeWindow(xcb_window_t parent, const plat::Rect& area, bool input);
  // The clocks over the primary monitor, black over the others, as the
  // monitors are now.
  void CoverMonitors();
  // The clocks window at its new size: laid out again; its exposure draws it.
  void Resized(int width, int height);
  // Takes the keyboard and the pointer, where nobody else holds them.
  void HoldInput();
  void Moved(Point to);
  // The server put the pointer back onto a screen that shrank under it.
  bool PushedByScreen(Point from, Point to) const;

  xcb_connection_t* c_;
  std::optional<WId> hostId_;
  std::unique_ptr<HostWindowWatch> host_;
  xcb_window_t clocks_ = XCB_NONE;
  plat::Rect clocksArea_;  // on the root window, full screen only
  std::vector<xcb_window_t> black_;
  std::vector<x11::Monitor> covered_;  // the monitors as last covered
  plat::Rect size_;  // the clocks window's own
  std::unique_ptr<X11Present> present_;
  std::optional<Point> lastPointer_;
  bool keyboardHeld_ = false, pointerHeld_ = false;
  bool closed_ = false;
};
