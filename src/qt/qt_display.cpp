#include "qt_display.h"

#include "screen_follow.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The logical rectangle that covers r (device pixels) at ratio: wider by a
// pixel at a fraction, as the toolkit rounds a window's edges on its own.
QRect LogicalCover(const plat::Rect& r, qreal ratio) {
  if (ratio == 1.0) return QRect(r.left, r.top, r.Width(), r.Height());
  const int left = static_cast<int>(std::floor(r.left / ratio)) - 1;
  const int top = static_cast<int>(std::floor(r.top / ratio)) - 1;
  const int right = static_cast<int>(std::ceil(r.right / ratio)) + 1;
  const int bottom = static_cast<int>(std::ceil(r.bottom / ratio)) + 1;
  return QRect(left, top, right - left, bottom - top);
}

// The device pixels that area (logical) touches under transform.
plat::Rect DeviceArea(const QTransform& transform, const QRect& area) {
  const QRect r = transform.mapRect(QRectF(area)).toAlignedRect();
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

}  // namespace

PictureWidget::PictureWidget(QtDisplayWindow& owner, QWidget* parent)
    : QWidget(parent), owner_(owner) {
  // Every pixel is painted from the picture: nothing beneath needs drawing,
  // so repainting the picture never asks the form to paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::BlankCursor);
  setMouseTracking(true);
}

void PictureWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  owner_.Present(painter, event->region());
}

void PictureWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!QtDisplayWindow::Moved(lastPointer_, event->globalPosition())) return;
  const QPointF local = event->position();
  owner_.events().bildMouseMove(static_cast<int>(local.x()), static_cast<int>(local.y()));
}

void PictureWidget::enterEvent(QEnterEvent* event) { lastPointer_ = event->globalPosition(); }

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

CoverWidget::CoverWidget(QtDisplayWindow& owner) : owner_(owner) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  setAutoFillBackground(true);
  setCursor(Qt::BlankCursor);
  setMouseTracking(true);
}

void CoverWidget::keyPressEvent(QKeyEvent* event) { owner_.events().FormKeyDown(event->key()); }

void CoverWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!QtDisplayWindow::Moved(lastPointer_, event->globalPosition())) return;
  const QPointF local = event->position();
  owner_.events().bildMouseMove(static_cast<int>(local.x()), static_cast<int>(local.y()));
}

void CoverWidget::enterEvent(QEnterEvent* event) { lastPointer_ = event->globalPosition(); }

QtDisplayWindow::QtDisplayWindow(plat::DisplayEvents& events,
                                 std::span<const std::uint8_t> picture, int timerIntervalMs)
    : PictureDisplay(events, picture, timerIntervalMs) {
  form_ = std::make_unique<FormWidget>(*this);
  bild_ = new PictureWidget(*this, form_.get());
  bild_->setGeometry(LogicalCover(plat::kBildStoredBounds, 1.0));
}

QtDisplayWindow::~QtDisplayWindow() {
  StopTimer();
  screens_.reset();
  form_.reset();
}

int QtDisplayWindow::ScreenWidth() const { return DeviceScreenSize().width(); }

int QtDisplayWindow::ScreenHeight() const { return DeviceScreenSize().height(); }

QSize QtDisplayWindow::DeviceScreenSize() const {
  // The screen's own pixels, whatever the toolkit's scale: the display is
  // laid out and computed on them and shown one to one.
  if (screenSize_.isValid()) return screenSize_;
  // The window system's own size and ratio: the toolkit's logical size is
  // rounded at a scale of its own (1366 / 1.5 gives 911).
  const QPlatformScreen& screen = *form_->screen()->handle();
  return screen.geometry().size() * screen.devicePixelRatio();
}

qreal QtDisplayWindow::Ratio() const { return form_->devicePixelRatioF(); }

void QtDisplayWindow::Close() {
  form_->ReleaseKeyboard();
  if (screens_) screens_->Stop();
  form_->close();
}

void QtDisplayWindow::SetImageBounds(const plat::Rect& bounds) {
  SetLayout(ScreenWidth(), ScreenHeight(), bounds);
  bild_->setGeometry(LogicalCover(bounds, Ratio()));
}

void QtDisplayWindow::ShowArea(const plat::Rect& area) {
  bild_->update(LogicalCover(area, Ratio()).translated(-bild_->pos()));
}

void QtDisplayWindow::ShowFullScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  form_->setScreen(screen);
  form_->setGeometry(screen->geometry());
  form_->winId();  // creates the native window, so its exposures can be watched
  if (QWindow* window = form_->windowHandle()) window->installEventFilter(form_.get());
  screens_ = std::make_unique<ScreenFollow>(
      *form_, [this](QScreen*) -> std::unique_ptr<QWidget> { return std::make_unique<CoverWidget>(*this); });
  screens_->Start();
  bild_->NotePointer(QCursor::pos());
}

void QtDisplayWindow::Present(QPainter& painter, const QRegion& region) {
  // Exactly the pixels asked for, computed by the core on the device's
  // pixels and put on the surface one to one: any part drawn on its own
  // equals the same part of the whole frame, so there are no seams.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  ScreenPixels& screen = pixels();
  // Where the painter draws into an image of 32-bit pixels (a window's
  // backing store), the core computes the rows right there: the painter's
  // blending costs more than the rest of the paint.
  QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  QImage* image =
      device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  const QTransform transform = painter.deviceTransform();
  const qreal ratio = Ratio();
  // Every finished pixel is opaque, 0xFFRRGGBB: the same word in all three.
  const auto same = [](QImage::Format f) {
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
  };
  // One to one: the painter's device pixels are the screen's.
  const bool oneToOne = transform.type() <= QTransform::TxScale && transform.m11() == ratio &&
                        transform.m22() == ratio;
  if (image && (!oneToOne || !same(image->format()))) image = nullptr;
  // Where the form's top left lands on the device: its pixels are the screen's.
  const QPoint shift = transform.map(QPointF(-bild_->pos())).toPoint();
  for (const QRect& area : region) {
    const plat::Rect target = DeviceArea(transform, area);
    const plat::Rect r{target.left - shift.x(), target.top - shift.y(), target.right - shift.x(),
                       target.bottom - shift.y()};
    if (image && image->rect().contains(QRect(target.left, target.top, target.Width(), target.Height()))) {
      screen.Render(r, reinterpret_cast<std::uint32_t*>(image->scanLine(target.top)) + target.left,
                    image->bytesPerLine() / 4);
      continue;
    }
    // Other buffers (15, 16 and 30 bits deep, as X servers of those depths
    // give) convert through the painter; drawn as an image of the device's
    // ratio, each band's pixels stay the device's own.
    const QTransform back = transform.inverted();
    screen.Send(r, [&](const plat::Rect& band, const std::uint32_t* rows) {
      QImage strip(reinterpret_cast<const uchar*>(rows), band.Width(), band.Height(),
                   band.Width() * 4, QImage::Format_RGB32);
      strip.setDevicePixelRatio(ratio);
      painter.drawImage(back.map(QPointF(band.left + shift.x(), band.top + shift.y())), strip);
    });
  }
}

bool QtDisplayWindow::Moved(std::optional<QPointF>& last, QPointF now) {
  const std::optional<QPointF> was = std::exchange(last, now);
  return !was || *was != now;
}
