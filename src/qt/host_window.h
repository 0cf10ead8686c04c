// The window a host program hands over to show in (XScreenSaver names it in
// XSCREENSAVER_WINDOW, one for each monitor), and a watch on it: the host
// destroys it when it is done with us, and then we end too.
#pragma once

#include <QSize>
#include <QWindow>
#include <functional>
#include <optional>

#include "x11/connection.h"

// The window that XSCREENSAVER_WINDOW names, when it names one.
std::optional<WId> HostWindowId();

// What a host's window is: a preview (smaller than every monitor it lies
// on), or a blank whose centre lies on the primary monitor (or on none at
// all), or one on another monitor.
enum class HostPlace { Preview, Primary, Other };
HostPlace PlaceOf(WId window);

// Watches a window of another program on the X server. onGone runs once,
// when the window is destroyed; onResize whenever its size changes.
class HostWindowWatch : private x11::Listener {
 public:
  explicit HostWindowWatch(WId window, std::function<void()> onGone,
                           std::function<void(QSize)> onResize = {});

  // The window's size when the watch began; empty when there was no such
  // window to watch.
  QSize size() const { return size_; }

 private:
  void Event(const xcb_generic_event_t& event) override;

  WId window_;
  std::function<void()> onGone_;
  std::function<void(QSize)> onResize_;
  QSize size_;
};

// Keeps the window black, with a window of ours over it that the X server
// paints by itself, until the process is asked to stop or the window goes
// away. Returns the exit code.
int CoverHostWindowUntilEnded(WId window);
