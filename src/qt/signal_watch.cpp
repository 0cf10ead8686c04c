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
volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t giveWayAsked = 0;

void Wake() {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
}

// Only async-signal-safe work here: a note and one byte into the pipe, or
// the lock's name removed and the end.
void OnSignal(int s) {
  if (s == kGiveWaySignal) {
    giveWayAsked = 1;
    if (watched) Wake();
    return;
  }
  if (!stopSignal) stopSignal = s;
  if (watched) {
    Wake();
    return;
  }
  if (const char* path = os::Lock::HeldPath()) ::unlink(path);
  EndBySignal(s);
}

}  // namespace

void EndOnStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_mask = StopSignals();
  sigaddset(&action.sa_mask, kGiveWaySignal);
  action.sa_flags = SA_RESTART;
  for (int s : kStopSignals) ::sigaction(s, &action, nullptr);
  ::sigaction(kGiveWaySignal, &action, nullptr);
  // xsecurelock's reset of its saver: the clocks are always afresh.
  ::signal(SIGUSR1, SIG_IGN);
}

int StopSignalReceived() { return stopSignal; }

SignalWatch::SignalWatch(std::function<void()> onStop, std::function<void()> onGiveWay)
    : onStop_(std::move(onStop)), onGiveWay_(std::move(onGiveWay)) {
  if (pipeEnds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    if (stopSignal) {
      if (onStop_) onStop_();
      return;
    }
    if (giveWayAsked) {
      giveWayAsked = 0;
      if (onGiveWay_) onGiveWay_();
    }
  });
  watched = 1;
  // A request that came while nothing watched is answered now.
  if (giveWayAsked) Wake();
}

SignalWatch::~SignalWatch() { watched = 0; }
