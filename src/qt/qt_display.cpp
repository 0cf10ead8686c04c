#include "qt_display.h"

#include "host_window.h"
#include "x11_present.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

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

void PictureWidget::paintEvent(QPaintEvent* event) {
  if (owner_.PresentsDirectly()) {
    owner_.PresentDirectly(event->region());
    return;
  }
  QPainter painter(this);
  owner_.Present(painter, event->region());
}

QPaintEngine* PictureWidget::paintEngine() const {
  // None where the pixels go straight to the X server: the toolkit then
  // keeps `bild` out of its own buffer and only asks for the paint.
  return owner_.PresentsDirectly() ? nullptr : QWidget::paintEngine();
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
  QObject::connect(screen, &QScreen::geometryChanged, this,
                   [this](const QRect& geometry) { setGeometry(geometry); });
}

void CoverWidget::keyPressEvent(QKeyEvent* event) { owner_.events().FormKeyDown(event->key()); }

QtDisplayWindow::QtDisplayWindow(plat::DisplayEvents& events,
                                 std::span<const std::uint8_t> picture, int timerIntervalMs)
    : events_(events),
      picture_(DecodePicture(picture)) {
  ReleaseEmbeddedPicture(picture);
  form_ = std::make_unique<FormWidget>(*this);
  bild_ = new PictureWidget(*this, form_.get());
  bild_->setGeometry(0, 0, 800, 514);
  timer_.setInterval(timerIntervalMs);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // What the refresh changed goes out as it returns, not one more turn of
    // the event loop later.
    flushPosted_ = true;
    events_.TimerUhrTimer();
    FlushPicture();
  });
  timer_.start();
}

QtDisplayWindow::~QtDisplayWindow() {
  timer_.stop();
  x11_.reset();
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

void QtDisplayWindow::SetWindowState(plat::WindowState) { form_->setWindowState(Qt::WindowNoState); }

void QtDisplayWindow::Close() {
  form_->ReleaseKeyboard();
  for (auto& cover : covers_) cover->close();
  form_->close();
}

void QtDisplayWindow::SetImageBounds(const plat::Rect& bounds) {
  const QImage& image = picture_.image();
  screen_.SetPicture(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                     image.bytesPerLine() / 4, image.width(), image.height());
  screen_.SetLayout(ScreenWidth(), ScreenHeight(), bounds);
  bild_->setGeometry(bounds.left, bounds.top, bounds.Width(), bounds.Height());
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
    // The host may resize its window while we show in it; nothing else
    // tells us.
    hostWatch_ = std::make_unique<HostWindowWatch>(
        *id, [] { QCoreApplication::exit(0); },
        [this](QSize size) {
          screenSize_ = size;
          form_->setGeometry(0, 0, size.width(), size.height());
        });
    const QSize size = hostWatch_->size();
    if (!size.isEmpty()) host_.reset(QWindow::fromWinId(*id));
    if (host_) {
      screenSize_ = size;
      form_->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
      form_->winId();
      form_->windowHandle()->setParent(host_.get());
      form_->windowHandle()->installEventFilter(form_.get());
      PresentDirectlyIfX11();
      form_->setGeometry(0, 0, size.width(), size.height());
      form_->show();
      bild_->NotePointer(QCursor::pos());
      return;
    }
    host_.reset();
    hostWatch_.reset();
  }

  QScreen* screen = QGuiApplication::primaryScreen();
  form_->setScreen(screen);
  form_->setGeometry(screen->geometry());
  // A window manager keeps a full-screen window as large as its screen;
  // without one nobody does, when the screen's mode changes.
  QObject::connect(screen, &QScreen::geometryChanged, form_.get(),
                   [this](const QRect& geometry) { form_->setGeometry(geometry); });
  form_->winId();  // creates the native window, so its exposures can be watched
  if (QWindow* window = form_->windowHandle()) window->installEventFilter(form_.get());
  PresentDirectlyIfX11();
  for (QScreen* other : QGuiApplication::screens()) {
    if (other == screen) continue;
    covers_.push_back(std::make_unique<CoverWidget>(*this, other));
    covers_.back()->showFullScreen();
  }
  form_->showFullScreen();
  form_->raise();
  form_->activateWindow();
  bild_->NotePointer(QCursor::pos());
}

void QtDisplayWindow::InvalidatePicture(const plat::Rect& area) {
  screen_.Changed(area);
  if (flushPosted_ || !screen_.HasChanged()) return;
  flushPosted_ = true;
  QMetaObject::invokeMethod(form_.get(), [this] { FlushPicture(); }, Qt::QueuedConnection);
}

void QtDisplayWindow::FlushPicture() {
  flushPosted_ = false;
  if (!screen_.HasChanged()) return;
  const QPoint origin = bild_->pos();
  if (x11_) {
    ScreenPixels& screen = pixels();
    for (const plat::Rect& r : screen_.TakeChanged()) x11_->Show(screen, r, origin.x(), origin.y());
    x11_->Flush();
    return;
  }
  for (const plat::Rect& r : screen_.TakeChanged()) {
    bild_->update(QRect(r.left, r.top, r.Width(), r.Height()).translated(-origin));
  }
}

void QtDisplayWindow::PresentDirectlyIfX11() {
  // Qt's buffer costs a round trip to the server before most paints, and
  // the widget machinery around it more than the pixels themselves.
  // Only where Qt's pixels are the server's.
  if (QGuiApplication::platformName() != QLatin1String("xcb") || form_->devicePixelRatioF() != 1.0) {
    return;
  }
  bild_->setAttribute(Qt::WA_NativeWindow);
  x11_ = X11Present::For(bild_->winId());
  bild_->setAttribute(Qt::WA_PaintOnScreen, x11_ != nullptr);
}

void QtDisplayWindow::PresentDirectly(const QRegion& region) {
  const QPoint origin = bild_->pos();
  ScreenPixels& screen = pixels();
  for (const QRect& area : region) {
    const QRect r = area.translated(origin);
    x11_->Show(screen, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, origin.x(), origin.y());
  }
  x11_->Flush();
}

ScreenPixels& QtDisplayWindow::pixels() {
  // Drawing may have moved the image's memory (a copy of it shared it).
  picture_.canvas().Flush();
  const QImage& image = std::as_const(picture_.image());
  screen_.SetPicture(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                     image.bytesPerLine() / 4, image.width(), image.height());
  return screen_;
}

void QtDisplayWindow::Present(QPainter& painter, const QRegion& region) {
  // Exactly the pixels asked for, computed by the core and put on the
  // surface one to one: any part drawn on its own equals the same part of
  // the whole frame, so there are no seams.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QPoint origin = bild_->pos();
  ScreenPixels& screen = pixels();
  // Where the painter draws one to one into an image of 32-bit pixels (a
  // window's backing store), the core computes the rows right there: the
  // painter's blending costs more than the rest of the paint.
  QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  QImage* image =
      device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  const QTransform transform = painter.deviceTransform();
  // Every finished pixel is opaque, 0xFFRRGGBB: the same word in all three.
  const auto same = [](QImage::Format f) {
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
  };
  if (image && (transform.type() > QTransform::TxTranslate || !same(image->format()) ||
                image->devicePixelRatio() != 1.0)) {
    image = nullptr;
  }
  const QPoint shift = QPoint(qRound(transform.dx()), qRound(transform.dy())) - origin;
  for (const QRect& area : region) {
    const QRect r = area.translated(origin);
    const QRect target = r.translated(shift);
    if (image && image->rect().contains(target)) {
      screen.Render({r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                    reinterpret_cast<std::uint32_t*>(image->scanLine(target.top())) + target.left(),
                    image->bytesPerLine() / 4);
      continue;
    }
    screen.Send({r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                [&](const plat::Rect& band, const std::uint32_t* rows) {
                  const QImage strip(reinterpret_cast<const uchar*>(rows), band.Width(),
                                     band.Height(), band.Width() * 4, QImage::Format_RGB32);
                  painter.drawImage(QPoint(band.left, band.top) - origin, strip);
                });
  }
}

QImage QtDisplayWindow::RenderFrame() {
  ScreenPixels& screen = pixels();
  QImage frame(screen.ScreenWidth(), screen.ScreenHeight(), QImage::Format_RGB32);
  screen.Render({0, 0, frame.width(), frame.height()}, reinterpret_cast<std::uint32_t*>(frame.bits()),
                frame.bytesPerLine() / 4);
  return frame;
}
