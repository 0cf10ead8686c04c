#include "qt_display.h"

#include "host_window.h"
#include "screen_follow.h"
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
#include <qpa/qplatformscreen.h>
#include <algorithm>
#include <cmath>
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

void PictureWidget::paintEvent(QPaintEvent* event) { owner_.presenter().Paint(event->region()); }

QPaintEngine* PictureWidget::paintEngine() const {
  // None where the pixels go straight to the X server: the toolkit then
  // keeps `bild` out of its own buffer and only asks for the paint.
  return owner_.presenter().OnScreen() ? nullptr : QWidget::paintEngine();
}

void PictureWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!owner_.Moved(lastPointer_, event->globalPosition())) return;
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
  // In a host's window the host owns the input and ends us; a grab would
  // keep it from blanking and take the user's keys.
  if (keyboardHeld_ || owner_.InHostWindow() || !windowHandle()) return;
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
  if (!owner_.Moved(lastPointer_, event->globalPosition())) return;
  const QPointF local = event->position();
  owner_.events().bildMouseMove(static_cast<int>(local.x()), static_cast<int>(local.y()));
}

void CoverWidget::enterEvent(QEnterEvent* event) { lastPointer_ = event->globalPosition(); }

// Through the toolkit's buffer (its backing store), at any device pixel
// ratio: a change asks `bild` to repaint, and the paint computes the rows.
class QtDisplayWindow::StorePresenter : public Presenter {
 public:
  explicit StorePresenter(QtDisplayWindow& display) : display_(display) {}
  void Show(const plat::Rect& area) override {
    PictureWidget& bild = *display_.bild_;
    bild.update(LogicalCover(area, display_.Ratio()).translated(-bild.pos()));
  }
  void Flush() override {}
  void Paint(const QRegion& region) override {
    QPainter painter(display_.bild_);
    display_.Present(painter, region);
  }
  bool OnScreen() const override { return false; }

 private:
  QtDisplayWindow& display_;
};

// Straight into `bild`'s X window as the refresh returns: the toolkit's
// buffer costs a round trip to the server before most paints, and the
// widget machinery around it more than the pixels themselves.
class QtDisplayWindow::X11Presenter : public Presenter {
 public:
  X11Presenter(QtDisplayWindow& display, std::unique_ptr<X11Present> x11)
      : display_(display), x11_(std::move(x11)) {}
  void Show(const plat::Rect& area) override {
    const QPoint origin = display_.BildOrigin();
    x11_->Show(display_.screen_, area, origin.x(), origin.y());
  }
  void Flush() override { x11_->Flush(); }
  void Paint(const QRegion& region) override {
    display_.pixels();
    const qreal ratio = display_.Ratio();
    const QPoint origin = display_.BildOrigin();
    const QTransform toScreen =
        QTransform::fromScale(ratio, ratio) * QTransform::fromTranslate(origin.x(), origin.y());
    for (const QRect& area : region) Show(DeviceArea(toScreen, area));
    Flush();
  }
  bool OnScreen() const override { return true; }

 private:
  QtDisplayWindow& display_;
  std::unique_ptr<X11Present> x11_;
};

QtDisplayWindow::QtDisplayWindow(plat::DisplayEvents& events,
                                 std::span<const std::uint8_t> picture, int timerIntervalMs)
    : events_(events),
      picture_(DecodePicture(picture)) {
  ReleaseEmbeddedPicture(picture);
  presenter_ = std::make_unique<StorePresenter>(*this);
  form_ = std::make_unique<FormWidget>(*this);
  bild_ = new PictureWidget(*this, form_.get());
  bild_->setGeometry(LogicalCover(plat::kBildStoredBounds, 1.0));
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
  // The X11 way lets go of its shared memory while the connection lasts.
  presenter_ = std::make_unique<StorePresenter>(*this);
  // The form's native window is a child of the host's: it goes first, or
  // the host would take it along and leave the form a dangling window.
  screens_.reset();
  form_.reset();
  host_.reset();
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
  const QImage& image = picture_.image();
  screen_.SetPicture(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                     image.bytesPerLine() / 4, image.width(), image.height());
  screen_.SetLayout(ScreenWidth(), ScreenHeight(), bounds);
  bild_->setGeometry(LogicalCover(bounds, Ratio()));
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
          form_->setGeometry(LogicalCover({0, 0, size.width(), size.height()}, Ratio()));
        });
    const QSize size = hostWatch_->size();
    if (!size.isEmpty()) host_.reset(QWindow::fromWinId(*id));
    if (host_) {
      screenSize_ = size;
      form_->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
      HoldBackWindowManagerRequests();
      form_->winId();
      form_->windowHandle()->setParent(host_.get());
      form_->windowHandle()->installEventFilter(form_.get());
      PickPresenter();
      form_->setGeometry(LogicalCover({0, 0, size.width(), size.height()}, Ratio()));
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
  form_->winId();  // creates the native window, so its exposures can be watched
  if (QWindow* window = form_->windowHandle()) window->installEventFilter(form_.get());
  PickPresenter();
  screens_ = std::make_unique<ScreenFollow>(
      *form_, [this](QScreen*) -> std::unique_ptr<QWidget> { return std::make_unique<CoverWidget>(*this); });
  screens_->Start();
  bild_->NotePointer(QCursor::pos());
}

bool QtDisplayWindow::PushedByScreen(QPointF from, QPointF to) const {
  // An X server whose screen shrinks puts the pointer back onto it, at the
  // nearest place; its motion is no one's movement.
  const auto size = X11ScreenSize();
  if (!size) return false;
  const qreal ratio = Ratio();
  const QPoint was = (from * ratio).toPoint();
  const QPoint put(std::clamp(was.x(), 0, size->first - 1), std::clamp(was.y(), 0, size->second - 1));
  // A pixel of leeway for the toolkit's rounding at a fractional ratio.
  return put != was && ((to * ratio).toPoint() - put).manhattanLength() <= 1;
}

bool QtDisplayWindow::Moved(std::optional<QPointF>& last, QPointF now) const {
  const std::optional<QPointF> was = std::exchange(last, now);
  return !was || (*was != now && !PushedByScreen(*was, now));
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
  pixels();
  for (const plat::Rect& r : screen_.TakeChanged()) presenter_->Show(r);
  presenter_->Flush();
}

void QtDisplayWindow::PickPresenter() {
  // Only where Qt's pixels are the server's.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  bild_->setAttribute(Qt::WA_NativeWindow);
  if (auto x11 = X11Present::For(bild_->winId())) {
    presenter_ = std::make_unique<X11Presenter>(*this, std::move(x11));
    bild_->setAttribute(Qt::WA_PaintOnScreen, true);
  }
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

QImage QtDisplayWindow::RenderFrame() {
  ScreenPixels& screen = pixels();
  QImage frame(screen.ScreenWidth(), screen.ScreenHeight(), QImage::Format_RGB32);
  screen.Render({0, 0, frame.width(), frame.height()}, reinterpret_cast<std::uint32_t*>(frame.bits()),
                frame.bytesPerLine() / 4);
  return frame;
}
