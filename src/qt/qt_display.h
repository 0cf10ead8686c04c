// The full-screen display form through the toolkit's windows (Wayland and
// the rest): a black top-level widget, the picture control `bild` inside
// it, painted through the toolkit's buffer.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <span>
#include <vector>

#include "picture_display.h"

class QtDisplayWindow;
class ScreenFollow;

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

class QtDisplayWindow : public PictureDisplay {
 public:
  QtDisplayWindow(plat::DisplayEvents& events, std::span<const std::uint8_t> picture,
                  int timerIntervalMs);
  ~QtDisplayWindow() override;

  int ScreenWidth() const override;
  int ScreenHeight() const override;
  void Close() override;
  void SetImageBounds(const plat::Rect& bounds) override;

  void ShowFullScreen() override;
  // Pretends the screen has this size (the snapshot tool, tests).
  void SetScreenSize(QSize size) { screenSize_ = size; }
  // Whether the pointer reported at now (logical, global) moved since last,
  // which now replaces; a window notes where the pointer entered it.
  static bool Moved(std::optional<QPointF>& last, QPointF now);

  // Paints region (pixels of `bild`) with the finished screen pixels, one
  // to one on the painter's device pixels.
  void Present(QPainter& painter, const QRegion& region);

  FormWidget& form() { return *form_; }
  PictureWidget& bild() { return *bild_; }

 private:
  // A change asks `bild` to repaint, and the paint computes the rows.
  void ShowArea(const plat::Rect& area) override;
  QSize DeviceScreenSize() const;
  qreal Ratio() const;  // device pixels per logical pixel

  std::unique_ptr<FormWidget> form_;
  PictureWidget* bild_ = nullptr;  // owned by form_
  QSize screenSize_;
  std::unique_ptr<ScreenFollow> screens_;  // the form and the covers on every screen
};
