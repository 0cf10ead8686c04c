#include "qt_platform.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QTimer>
#include <QtGlobal>
#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fatal.h"
#include "host_window.h"
#include "os/environment.h"
#include "os/process.h"
#include "os/user_folders.h"
#include "qt_canvas.h"
#include "qt_dialog.h"
#include "qt_display.h"
#include "signal_watch.h"
#include "x11/connection.h"
#include "x11/display.h"

namespace {

std::string DisplayName() { return os::EnvironmentValue("DISPLAY").value_or(""); }

// Qt ends the process on a fatal error (no display after all, a broken
// platform plugin), and with exit(1) after a warning when the connection to
// the X server breaks. Say so in one line and give the lock back first.
// Qt's other warnings are not the user's business and stay quiet.
void MessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"))) {
    EndDisplayLost();
  }
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  // A runtime folder Qt could not find or make is none of ours: the lock's
  // folder is chosen without it.
  if (message.startsWith(QLatin1String("QStandardPaths:"))) return;
  const QString line = message.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (type == QtFatalMsg && line.contains(QLatin1String("platform plugin"))) {
    EndWithError("cannot connect to the display \"" + DisplayName() + "\"");
  }
  if (type == QtFatalMsg) EndWithError(line.toLocal8Bit().toStdString());
  os::ReportError(line.toLocal8Bit().toStdString());
}

// Unset or set to nothing.
bool Empty(const char* name) { return os::EnvironmentValue(name).value_or("").empty(); }

// The runtime folder the lock is in is the one Qt and the session bus are
// to use too, also when the host left XDG_RUNTIME_DIR out. Where there is
// none, Qt makes a folder of its own in the temporary folder: the name of
// that, when it is not there yet.
std::string UseRuntimeFolder() {
  const auto folder = os::RuntimeFolder(os::AbsoluteOnly(os::EnvironmentValue));
  if (folder) {
    setenv("XDG_RUNTIME_DIR", folder->c_str(), 1);
    return {};
  }
  const passwd* pw = ::getpwuid(::geteuid());
  if (!pw || !pw->pw_name) return {};
  const std::string made = QDir::tempPath().toStdString() + "/runtime-" + pw->pw_name;
  return ::access(made.c_str(), F_OK) == 0 ? std::string() : made;
}

// With no session bus address, libdbus tries the user's bus socket and
// otherwise autolaunches a bus (dbus-launch and a dbus-daemon) that outlives
// the program. Naming that socket as the address keeps a running user bus
// and makes the autolaunch impossible.
void NoBusAutolaunch() {
  if (!Empty("DBUS_SESSION_BUS_ADDRESS")) return;
  const std::string runtime = os::EnvironmentValue("XDG_RUNTIME_DIR").value_or("");
  const std::string socket = runtime.empty() ? "/dev/null" : runtime + "/bus";
  std::string address = "unix:path=";
  for (const char c : socket) {  // bus addresses escape all but these
    if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_/.\\*", c) != nullptr) {
      address += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      address += escaped;
    }
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

bool IsX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

QtPlatform::QtPlatform(int argc, char** argv) {
  // Qt sees only the program name: the saver's own command line stays as it is.
  argv_[0] = argc > 0 ? argv[0] : const_cast<char*>("clocksaver");
  qInstallMessageHandler(MessageHandler);
  // Whatever else ends the process through exit() leaves no lock behind.
  std::atexit(RemoveHeldLock);
  // A write to an X server that has gone would kill us outright, lock and
  // all; failing instead, it reaches the handler above.
  std::signal(SIGPIPE, SIG_IGN);
  // The system's reasons (strerror) in the user's language from the start;
  // Qt sets the rest of the locale only with its application.
  std::setlocale(LC_MESSAGES, "");
}

QtPlatform::~QtPlatform() = default;

QApplication& QtPlatform::App() {
  if (!app_) {
    // The user's choice of platform reports its own failures.
    if (Empty("QT_QPA_PLATFORM") && Empty("DISPLAY") && Empty("WAYLAND_DISPLAY")) {
      EndWithError("no display to show on (DISPLAY is not set)");
    }
    const std::string qtRuntime = UseRuntimeFolder();
    NoBusAutolaunch();
    app_ = std::make_unique<QApplication>(argc_, argv_);
    // Qt wants it only while it starts; left, it would outlive us.
    if (!qtRuntime.empty()) ::rmdir(qtRuntime.c_str());
    // The toolkit paints nothing on a screen of palette colours and its text
    // fields crash there: say so instead.
    if (IsX11() && !x11::ScreenHasColours()) {
      EndWithError("the display \"" + DisplayName() +
                   "\" shows no true colour (a screen of palette colours)");
    }
  }
  return *app_;
}

bool QtPlatform::TeardownMayHang() const {
  return app_ && QGuiApplication::platformName() == QLatin1String("wayland");
}

std::unique_ptr<plat::Bitmap> QtPlatform::CreateBitmap() {
  App();
  return std::make_unique<QtBitmap>();
}

std::unique_ptr<plat::DisplayWindow> QtPlatform::CreateDisplayWindow(
    plat::DisplayEvents& events, std::span<const std::uint8_t> picture, int timerIntervalMs) {
  App();
  // On X11 the display is an X client of its own, in the server's pixels.
  std::unique_ptr<PictureDisplay> window;
  if (IsX11() && x11::Connection()) {
    window = std::make_unique<X11Display>(events, picture, timerIntervalMs);
  } else {
    window = std::make_unique<QtDisplayWindow>(events, picture, timerIntervalMs);
  }
  display_ = window.get();
  dialog_ = nullptr;
  return window;
}

std::unique_ptr<plat::Dialog> QtPlatform::CreateDialog(const plat::DialogLayout& layout,
                                                       plat::DialogEvents& events) {
  App();
  auto dialog = std::make_unique<QtDialog>(layout, events);
  dialog_ = dialog.get();
  display_ = nullptr;
  return dialog;
}

void QtPlatform::Run() {
  gaveWay_ = false;
  if (!display_ && !dialog_) return;
  // exit, not quit: quit first asks every window to close, and a window
  // inside another program's may not.
  const SignalWatch stop([this] { App().exit(0); },
                         [this] {
                           if (!display_) return;  // the dialog never gives way
                           gaveWay_ = true;
                           App().exit(0);
                         });
  if (display_) {
    display_->ShowFullScreen();
  } else if (dialog_) {
    dialog_->widget()->show();
  }
  App().exec();
}

bool QtPlatform::HostWindowGiven() { return HostWindowId().has_value(); }

bool QtPlatform::HostWindowOnPrimaryMonitor() {
  const auto id = HostWindowId();
  if (!id) return true;
  App();
  return PlaceOf(*id) != HostPlace::Other;
}

bool QtPlatform::HostWindowIsPreview() {
  const auto id = HostWindowId();
  if (!id) return false;
  App();
  return PlaceOf(*id) == HostPlace::Preview;
}

int QtPlatform::CoverHostWindow() {
  const auto id = HostWindowId();
  if (!id) return 0;
  App();
  const SignalWatch stop([this] { App().exit(0); });
  return CoverHostWindowUntilEnded(*id);
}

bool QtPlatform::AskedToGiveWay() { return gaveWay_ && !StopSignalReceived(); }

std::optional<int> QtPlatform::CoverHostWindowUntil(const std::function<bool()>& retake) {
  const auto id = HostWindowId();
  if (!id) return 0;
  App();
  const SignalWatch stop([this] { App().exit(0); });
  // Once a second is the whole cost of waiting; the copy that took the lock
  // has it long before the first try.
  bool retaken = false;
  QTimer again;
  again.setInterval(1000);
  QObject::connect(&again, &QTimer::timeout, [&] {
    if (!retake()) return;
    retaken = true;
    App().exit(0);
  });
  again.start();
  const int code = CoverHostWindowUntilEnded(*id);
  if (retaken) return std::nullopt;
  return code;
}
