// The full-screen display form on Qt: a black top-level widget, the
// picture control `bild` inside it, and the refresh timer.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <span>
#include <vector>

#include "platform.h"
#include "qt_canvas.h"
#include "screen_pixels.h"

class QtDisplayWindow;
class HostWindowWatch;
class ScreenFollow;
class X11Present;

// `bild`: paints the picture scaled to its own size by the scaler.
class PictureWidget : public QWidget {
 public:
  PictureWidget(QtDisplayWindow& owner, QWidget* parent);
  // Where the pointer is when the display appears: the toolkit reports a
  // button press as a move when it knows no earlier position, and a press
  // is no movement.
  void NotePointer(QPointF global) { lastPointer_ = global; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QPaintEngine* paintEngine() const override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  QtDisplayWindow& owner_;
  std::optional<QPointF> lastPointer_;
};

class FormWidget : public QWidget {
 public:
  explicit FormWidget(QtDisplayWindow& owner);
  void HoldKeyboard();
  void ReleaseKeyboard();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QtDisplayWindow& owner_;
  bool keyboardHeld_ = false;
};

// Black over every other screen while the display runs; keys pressed and
// the pointer moved there count like keys on the form and moves over `bild`.
class CoverWidget : public QWidget {
 public:
  explicit CoverWidget(QtDisplayWindow& owner);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  QtDisplayWindow& owner_;
  std::optional<QPointF> lastPointer_;
};

// How finished screen pixels reach the screen: one way, picked once.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Puts area (screen pixels) on the screen, now or at the next paint.
  virtual void Show(const plat::Rect& area) = 0;
  // Sends what was shown.
  virtual void Flush() = 0;
  // Paints region (pixels of `bild`), which the window system exposed.
  virtual void Paint(const QRegion& region) = 0;
  // Whether `bild` paints outside the toolkit's buffer.
  virtual bool OnScreen() const = 0;
};

class QtDisplayWindow : public plat::DisplayWindow {
 public:
  QtDisplayWindow(plat::DisplayEvents& events, std::span<const std::uint8_t> picture,
                  int timerIntervalMs);
  ~QtDisplayWindow() override;

  int ScreenWidth() const override;
  int ScreenHeight() const override;
  void Close() override;
  plat::Bitmap& Picture() override { return picture_; }
  void SetImageBounds(const plat::Rect& bounds) override;
  void SetTimerEnabled(bool enabled) override;
  bool timerRunning() const { return timer_.isActive(); }  // for tests

  // Covers the screen and takes the keyboard; inside the window that
  // XSCREENSAVER_WINDOW names, where that is set, covering it instead.
  void ShowFullScreen();
  bool InHostWindow() const { return host_ != nullptr; }
  // Pretends the screen has this size (the snapshot tool, tests).
  void SetScreenSize(QSize size) { screenSize_ = size; }

  // Whether the pointer went from one place to the other (logical, global)
  // only because the screen shrank under it.
  bool PushedByScreen(QPointF from, QPointF to) const;
  // Whether the pointer reported at now (logical, global) moved since last,
  // which now replaces; a window notes where the pointer entered it.
  bool Moved(std::optional<QPointF>& last, QPointF now) const;

  void InvalidatePicture(const plat::Rect& area) override;
  // Puts on the screen what changed in the picture since the last call.
  void FlushPicture();
  // Paints region (pixels of `bild`) with the finished screen pixels, one
  // to one on the painter's device pixels.
  void Present(QPainter& painter, const QRegion& region);
  // The way to the screen, picked when the display is shown.
  Presenter& presenter() { return *presenter_; }
  // The way to the screen, reading the picture as it is now.
  ScreenPixels& pixels();
  // The whole screen as the display shows it.
  QImage RenderFrame();

  FormWidget& form() { return *form_; }
  PictureWidget& bild() { return *bild_; }
  plat::DisplayEvents& events() { return events_; }
  QImage& pictureImage() { return picture_.image(); }

 private:
  QSize DeviceScreenSize() const;
  qreal Ratio() const;  // device pixels per logical pixel
  // Where `bild`'s pixels start on the screen: the toolkit places its
  // window at its logical place times the ratio, rounded.
  QPoint BildOrigin() const { return bild_->pos() * Ratio(); }

  plat::DisplayEvents& events_;
  QtBitmap picture_;
  ScreenPixels screen_;
  bool flushPosted_ = false;
  std::unique_ptr<FormWidget> form_;
  PictureWidget* bild_ = nullptr;  // owned by form_
  QTimer timer_;
  QSize screenSize_;
  std::unique_ptr<ScreenFollow> screens_;  // the form and the covers on every screen
  std::unique_ptr<QWindow> host_;  // the window XScreenSaver handed us
  std::unique_ptr<HostWindowWatch> hostWatch_;  // ends the program when it goes
  class StorePresenter;
  class X11Presenter;
  // On X11, where the server's pixels are ours, the X11 way.
  void PickPresenter();

  std::unique_ptr<Presenter> presenter_;
};

// The picture from the BMP bytes, as RGB32 so drawing it needs no conversion.
QImage DecodePicture(std::span<const std::uint8_t> bmp);
