#include "qt_display.h"

#include "host_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Bounding box of the pixels in area that differ between a and b.
QRect DifferingPixels(const QImage& a, const QImage& b, const QRect& area) {
  int top = -1, bottom = -1, left = area.right() + 1, right = area.left() - 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* rowA = reinterpret_cast<const quint32*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const quint32*>(b.constScanLine(y));
    if (std::memcmp(rowA + area.left(), rowB + area.left(),
                    static_cast<std::size_t>(area.width()) * 4) == 0) {
      continue;
    }
    if (top < 0) top = y;
    bottom = y;
    for (int x = area.left(); x < left; ++x) {
      if (rowA[x] != rowB[x]) { left = x; break; }
    }
    for (int x = area.right(); x > right; --x) {
      if (rowA[x] != rowB[x]) { right = x; break; }
    }
  }
  if (top < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

void CopyPixels(QImage& to, const QImage& from, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    std::memcpy(reinterpret_cast<quint32*>(to.scanLine(y)) + area.left(),
                reinterpret_cast<const quint32*>(from.constScanLine(y)) + area.left(),
                static_cast<std::size_t>(area.width()) * 4);
  }
}

// The picture's file bytes are needed once, to decode them: let the system
// take back the pages of the executable that hold them. Paging out keeps
// their content, whatever kind of memory they turn out to be.
void ReleaseEmbeddedPicture(std::span<const std::uint8_t> bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + bytes.size()) / page * page;
#ifdef MADV_PAGEOUT
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_PAGEOUT);
#endif
}

}  // namespace

QImage DecodePicture(std::span<const std::uint8_t> bmp) {
  QImage image = QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
  if (image.isNull()) {
    image = QImage(800, 600, QImage::Format_RGB32);
    image.fill(Qt::black);
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

PictureWidget::PictureWidget(QtDisplayWindow& owner, QWidget* parent)
    : QWidget(parent), owner_(owner) {
  // Every pixel is painted from the picture: nothing beneath needs drawing,
  // so repainting the picture never asks the form to paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::BlankCursor);
  setMouseTracking(true);
}

void PictureWidget::paintEvent(QPaintEvent* /*event*/) {
  QtCanvas& canvas = static_cast<QtBitmap&>(owner_.Picture()).canvas();
  canvas.Flush();
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The whole picture through the update's clip: scaling a sub-rectangle on
  // its own would leave seams at its edges.
  painter.drawImage(rect(), canvas.image());
}

void PictureWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF global = event->globalPosition();
  if (lastPointer_ && *lastPointer_ == global) return;  // no real movement
  lastPointer_ = global;
  const QPointF local = event->position();
  owner_.events().bildMouseMove(static_cast<int>(local.x()), static_cast<int>(local.y()));
}

FormWidget::FormWidget(QtDisplayWindow& owner) : owner_(owner) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("Hauptwin"));
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  setAutoFillBackground(true);
  setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::StrongFocus);
}

bool FormWidget::event(QEvent* event) {
  // Every key ends the display, Tab included, which QWidget would otherwise
  // take for moving the focus.
  if (event->type() == QEvent::KeyPress) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QWidget::event(event);
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
  owner_.events().FormKeyDown(event->key());
}

void FormWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  HoldKeyboard();
  owner_.events().FormShow();
}

void FormWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  owner_.events().FormResize();
}

void FormWidget::HoldKeyboard() {
  // A screen saver takes the keyboard while it covers the screen, whoever
  // had the focus. The X server grants that only once the window is on
  // screen, which may be later than the show: try again at each exposure.
  if (keyboardHeld_ || !windowHandle()) return;
  keyboardHeld_ = windowHandle()->setKeyboardGrabEnabled(true);
}

void FormWidget::ReleaseKeyboard() {
  if (keyboardHeld_ && windowHandle()) windowHandle()->setKeyboardGrabEnabled(false);
  keyboardHeld_ = false;
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
  // The window system uncovered part of the form: that, and only that, is a
  // paint of the form's own surface.
  if (event->type() == QEvent::Expose && windowHandle() && watched == windowHandle() &&
      windowHandle()->isExposed()) {
    HoldKeyboard();
    owner_.events().FormPaint();
  }
  return QWidget::eventFilter(watched, event);
}

CoverWidget::CoverWidget(QtDisplayWindow& owner, QScreen* screen) : owner_(owner) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  setAutoFillBackground(true);
  setScreen(screen);
  setGeometry(screen->geometry());
}

void CoverWidget::keyPressEvent(QKeyEvent* event) { owner_.events().FormKeyDown(event->key()); }

QtDisplayWindow::QtDisplayWindow(plat::DisplayEvents& events,
                                 std::span<const std::uint8_t> picture, int timerIntervalMs)
    : events_(events),
      picture_(DecodePicture(picture)),
      // Left unfilled: pages of it never drawn over are never touched.
      shown_(picture_.image().size(), QImage::Format_RGB32) {
  ReleaseEmbeddedPicture(picture);
  picture_.canvas().onChange = [this](const QRect& area) { PictureChanged(area); };
  form_ = std::make_unique<FormWidget>(*this);
  bild_ = new PictureWidget(*this, form_.get());
  bild_->setGeometry(0, 0, 800, 514);
  timer_.setInterval(timerIntervalMs);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { events_.TimerUhrTimer(); });
  timer_.start();
}

QtDisplayWindow::~QtDisplayWindow() {
  timer_.stop();
  picture_.canvas().onChange = nullptr;
  // The form's native window is a child of the host's: it goes first, or
  // the host would take it along and leave the form a dangling window.
  covers_.clear();
  form_.reset();
  host_.reset();
}

int QtDisplayWindow::ScreenWidth() const {
  if (screenSize_.isValid()) return screenSize_.width();
  return form_->screen()->geometry().width();
}

int QtDisplayWindow::ScreenHeight() const {
  if (screenSize_.isValid()) return screenSize_.height();
  return form_->screen()->geometry().height();
}

int QtDisplayWindow::ClientWidth() const { return form_->width(); }

void QtDisplayWindow::SetWindowState(plat::WindowState state) {
  form_->setWindowState(state == plat::WindowState::Maximized ? Qt::WindowFullScreen
                                                              : Qt::WindowNoState);
}

void QtDisplayWindow::Close() {
  form_->ReleaseKeyboard();
  for (auto& cover : covers_) cover->close();
  form_->close();
}

void QtDisplayWindow::SetImageBounds(const plat::Rect& bounds) {
  bild_->setGeometry(bounds.left, bounds.top, bounds.Width(), bounds.Height());
}

plat::Rect QtDisplayWindow::ImageBounds() const {
  const QRect g = bild_->geometry();
  return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void QtDisplayWindow::SetTimerEnabled(bool enabled) {
  if (enabled) {
    timer_.start();
  } else {
    timer_.stop();
  }
}

void QtDisplayWindow::ShowFullScreen() {
  if (const auto id = HostWindowId()) {
    // The host destroys its window when it is done with us: end then too.
    hostWatch_ = std::make_unique<HostWindowWatch>(*id, [] { QCoreApplication::exit(0); });
    const QSize size = hostWatch_->size();
    if (!size.isEmpty()) host_.reset(QWindow::fromWinId(*id));
    if (host_) {
      screenSize_ = size;
      form_->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
      form_->winId();
      form_->windowHandle()->setParent(host_.get());
      form_->windowHandle()->installEventFilter(form_.get());
      form_->setGeometry(0, 0, size.width(), size.height());
      form_->show();
      return;
    }
    host_.reset();
    hostWatch_.reset();
  }

  QScreen* screen = QGuiApplication::primaryScreen();
  form_->setScreen(screen);
  form_->setGeometry(screen->geometry());
  form_->winId();  // creates the native window, so its exposures can be watched
  if (QWindow* window = form_->windowHandle()) window->installEventFilter(form_.get());
  for (QScreen* other : QGuiApplication::screens()) {
    if (other == screen) continue;
    covers_.push_back(std::make_unique<CoverWidget>(*this, other));
    covers_.back()->showFullScreen();
  }
  form_->showFullScreen();
  form_->raise();
  form_->activateWindow();
}

void QtDisplayWindow::PictureChanged(const QRect& area) {
  if (area.isEmpty()) return;
  // Most drawing falls inside the square just restored: keep only what adds.
  for (const QRect& known : pending_) {
    if (known.contains(area)) return;
  }
  pending_.push_back(area);
  if (flushPosted_) return;
  flushPosted_ = true;
  QMetaObject::invokeMethod(form_.get(), [this] { FlushPicture(); }, Qt::QueuedConnection);
}

void QtDisplayWindow::FlushPicture() {
  flushPosted_ = false;
  picture_.canvas().Flush();
  const QImage& picture = picture_.image();
  const double sx = static_cast<double>(bild_->width()) / picture.width();
  const double sy = static_cast<double>(bild_->height()) / picture.height();
  QRegion screen;
  for (const QRect& area : pending_) {
    // An area seen for the first time counts as changed as a whole.
    const bool known = kept_.contains(area);
    const QRect changed = known ? DifferingPixels(picture, shown_, area) : area;
    if (!known) kept_ += area;
    if (changed.isEmpty()) continue;
    CopyPixels(shown_, picture, changed);
    // Smooth scaling blends each screen pixel from its neighbours, so a
    // changed picture pixel touches a little more than its own square.
    const int left = static_cast<int>(std::floor((changed.left() - 1) * sx));
    const int top = static_cast<int>(std::floor((changed.top() - 1) * sy));
    const int right = static_cast<int>(std::ceil((changed.right() + 2) * sx));
    const int bottom = static_cast<int>(std::ceil((changed.bottom() + 2) * sy));
    screen += QRect(QPoint(left, top), QPoint(right, bottom));
  }
  pending_.clear();
  if (screen.isEmpty()) return;
  ++repaintRequests_;
  bild_->update(screen);
}
