// What the display form is on Qt whichever way its pixels go: the picture
// `bild` shows, the screen pixels computed from it, and the refresh timer
// `TimerUhr`, whose refreshes reach the screen as they return.
#pragma once

#include <QImage>
#include <QTimer>
#include <span>

#include "platform.h"
#include "qt_canvas.h"
#include "screen_pixels.h"

class PictureDisplay : public plat::DisplayWindow {
 public:
  PictureDisplay(plat::DisplayEvents& events, std::span<const std::uint8_t> picture,
                 int timerIntervalMs);

  plat::Bitmap& Picture() override { return picture_; }
  void InvalidatePicture(const plat::Rect& area) override;
  void SetTimerEnabled(bool enabled) override;
  bool timerRunning() const { return timer_.isActive(); }  // for tests

  // Covers the screen and takes the input; inside the window that
  // XSCREENSAVER_WINDOW names, where that is set, covering it instead.
  virtual void ShowFullScreen() = 0;

  // Puts on the screen what changed in the picture since the last call.
  void FlushPicture();
  // The way to the screen, reading the picture as it is now.
  ScreenPixels& pixels();
  // The whole screen as the display shows it.
  QImage RenderFrame();

  plat::DisplayEvents& events() { return events_; }
  QImage& pictureImage() { return picture_.image(); }

 protected:
  // The screen's size (device pixels) and `bild`'s bounds on it.
  void SetLayout(int screenWidth, int screenHeight, const plat::Rect& bounds);
  // Puts area (screen pixels) on the screen, now or at the next paint.
  virtual void ShowArea(const plat::Rect& area) = 0;
  // Sends what ShowArea put there.
  virtual void SendShown() {}
  void StopTimer() { timer_.stop(); }

 private:
  plat::DisplayEvents& events_;
  QtBitmap picture_;
  ScreenPixels screen_;
  bool flushPosted_ = false;
  QTimer timer_;
};

// The picture from the BMP bytes, as RGB32 so drawing it needs no conversion.
QImage DecodePicture(std::span<const std::uint8_t> bmp);
