/*
 * A stop signal either removes the held lock and exits at once or, while a watch exists, sends one
 * byte through a socket pair so that a Qt notifier can run the callback from the event loop.
 */
#include "signal_watch.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "os/lock.h"
#include "os/posix/stop_signals.h"

namespace {

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t watched = 0;

// Only async-signal-safe work here: one byte into the pipe, or the lock's
// name removed and the end.
void OnSignal(int) {
  if (watched) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    return;
  }
  if (const char* path = os::Lock::HeldPath()) ::unlink(path);
  ::_exit(0);
}

}  // namespace

void EndOnStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_mask = StopSignals();
  action.sa_flags = SA_RESTART;
  for (int s : kStopSignals) ::sigaction(s, &action, nullptr);
}

SignalWatch::SignalWatch(std::function<void()> onStop) : onStop_(std::move(onStop)) {
  // The first watch makes the pair and later ones reuse it. If that fails, watched is not raised
  // and a signal still ends the process directly.
  if (pipeEnds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char byte = 0;
    [[maybe_unused]] const auto got = ::read(pipeEnds[0], &byte, 1);
    if (onStop_) onStop_();
  });
  watched = 1;
}

SignalWatch::~SignalWatch() { watched = 0; }
