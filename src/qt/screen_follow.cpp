#include "screen_follow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace {

// Full screen on screen: the window system is told which output only as the
// window goes full screen, so one moving to another screen goes again.
void PlaceOn(QWidget& window, QScreen* screen) {
  const bool moved = window.isVisible() && window.screen() != screen;
  window.setScreen(screen);
  window.setGeometry(screen->geometry());
  if (moved) window.setWindowState(Qt::WindowNoState);
  if (moved || !window.isVisible()) window.showFullScreen();
}

}  // namespace

ScreenFollow::ScreenFollow(QWidget& main, MakeCover makeCover)
    : main_(main), makeCover_(std::move(makeCover)) {}

ScreenFollow::~ScreenFollow() = default;

void ScreenFollow::Start() {
  following_ = true;
  connect(qGuiApp, &QGuiApplication::screenAdded, this, &ScreenFollow::Follow);
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenFollow::Follow);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenFollow::Follow);
  Follow();
}

void ScreenFollow::Stop() {
  following_ = false;
  for (auto& cover : covers_) cover.window->close();
}

void ScreenFollow::Follow() {
  if (!following_) return;
  const QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  // Covers of screens that went, and the one where main goes now.
  std::erase_if(covers_, [&](const Cover& c) { return c.screen == primary || !screens.contains(c.screen); });
  // A window manager keeps a full-screen window as large as its screen;
  // without one nobody does, when the screen's mode changes.
  for (QScreen* screen : screens) {
    connect(screen, &QScreen::geometryChanged, this, &ScreenFollow::Follow, Qt::UniqueConnection);
  }
  for (QScreen* screen : screens) {
    if (screen == primary) continue;
    auto it = std::find_if(covers_.begin(), covers_.end(), [&](const Cover& c) { return c.screen == screen; });
    if (it == covers_.end()) {
      covers_.push_back({screen, makeCover_(screen)});
      it = covers_.end() - 1;
    }
    PlaceOn(*it->window, screen);
  }
  // Main comes last and on top, so that it has the keyboard.
  if (primary) PlaceOn(main_, primary);
  main_.raise();
  main_.activateWindow();
  // A compositor may draw its own arrow again when outputs change (sway does
  // whenever it configures one) and tells the window under the pointer
  // nothing: hide the pointer once more. Both requests leave together, so
  // the arrow is never drawn.
  QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  QGuiApplication::restoreOverrideCursor();
}
