#include "qt_display.h"

#include "host_window.h"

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
  // Exactly the pixels asked for, computed by the scaler and put on the
  // surface one to one: any part of the picture drawn on its own equals the
  // same part of the whole frame, so there are no seams.
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& area : event->region()) owner_.DrawScaled(painter, area, QPoint());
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
  QObject::connect(&timer_, &QTimer::timeout, [this] { events_.TimerUhrTimer(); });
  timer_.start();
}

QtDisplayWindow::~QtDisplayWindow() {
  timer_.stop();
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
  const QImage& image = picture_.image();
  scaler_.SetSize(image.width(), image.height(), bounds.Width(), bounds.Height());
  damage_.SetSize(bounds.Width(), bounds.Height());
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
  damage_.Add(scaler_.Footprint(area));
  if (flushPosted_ || damage_.Empty()) return;
  flushPosted_ = true;
  QMetaObject::invokeMethod(form_.get(), [this] { FlushPicture(); }, Qt::QueuedConnection);
}

QRegion QtDisplayWindow::PendingUpdate() const {
  const std::vector<plat::Rect> rects = damage_.Rects();
  std::vector<QRect> banded;
  banded.reserve(rects.size());
  for (const plat::Rect& r : rects) banded.emplace_back(r.left, r.top, r.Width(), r.Height());
  // Already in the order a region keeps: no unions to work out.
  QRegion region;
  region.setRects(banded.data(), static_cast<int>(banded.size()));
  return region;
}

void QtDisplayWindow::FlushPicture() {
  flushPosted_ = false;
  if (damage_.Empty()) return;
  ++repaintRequests_;
  bild_->update(PendingUpdate());
  damage_.Clear();
}

void QtDisplayWindow::DrawScaled(QPainter& painter, const QRect& area, QPoint offset) {
  picture_.canvas().Flush();
  const QImage& picture = picture_.image();
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(picture.constBits());
  const std::ptrdiff_t stride = picture.bytesPerLine() / 4;
  const QRect cut = area & QRect(0, 0, scaler_.BoundsWidth(), scaler_.BoundsHeight());
  if (cut.isEmpty()) return;

  // Where the painter draws into an image of 32-bit pixels one to one (a
  // window's backing store, the snapshot's frame), the scaler writes into
  // it directly.
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  const QTransform transform = painter.deviceTransform();
  if (device && device->devType() == QInternal::Image &&
      transform.type() <= QTransform::TxTranslate) {
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if ((format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied) &&
        image->devicePixelRatio() == 1.0) {
      const QPoint shift = offset + QPoint(qRound(transform.dx()), qRound(transform.dy()));
      const QRect target = cut.translated(shift) & image->rect();
      if (target.isEmpty()) return;
      const std::ptrdiff_t outStride = image->bytesPerLine() / 4;
      auto* out = reinterpret_cast<std::uint32_t*>(image->bits()) + target.top() * outStride +
                  target.left();
      const QRect source = target.translated(-shift);
      scaler_.Scale(pixels, stride,
                    {source.left(), source.top(), source.right() + 1, source.bottom() + 1}, out,
                    outStride);
      return;
    }
  }

  // Elsewhere in bands of a few rows: a small buffer, reused.
  constexpr int kBandPixels = 16384;
  const int rows = std::max(1, std::min(cut.height(), kBandPixels / cut.width()));
  band_.resize(static_cast<std::size_t>(cut.width()) * rows);
  for (int top = cut.top(); top <= cut.bottom(); top += rows) {
    const int height = std::min(rows, cut.bottom() + 1 - top);
    scaler_.Scale(pixels, stride, {cut.left(), top, cut.right() + 1, top + height}, band_.data(),
                  cut.width());
    const QImage strip(reinterpret_cast<const uchar*>(band_.data()), cut.width(), height,
                       cut.width() * 4, QImage::Format_RGB32);
    painter.drawImage(QPoint(cut.left(), top) + offset, strip);
  }
}

QImage QtDisplayWindow::RenderFrame() {
  QImage frame(ScreenWidth(), ScreenHeight(), QImage::Format_RGB32);
  frame.fill(Qt::black);
  QPainter painter(&frame);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect bounds = bild_->geometry();
  DrawScaled(painter, QRect(QPoint(), bounds.size()), bounds.topLeft());
  return frame;
}
