// The full-screen display form on Win32: a topmost borderless black popup
// over the primary screen (and plain black ones over any others), the
// picture control `bild` as a rectangle within it, and the refresh timer.
#pragma once

#include "win_api.h"

#include <cstdint>
#include <span>
#include <vector>

#include "platform.h"
#include "win_canvas.h"
#include "screen_pixels.h"

class WinDisplayWindow : public plat::DisplayWindow {
 public:
  WinDisplayWindow(plat::DisplayEvents& events, std::span<const std::uint8_t> picture,
                   int timerIntervalMs);
  WinDisplayWindow(const WinDisplayWindow&) = delete;
  WinDisplayWindow& operator=(const WinDisplayWindow&) = delete;
  ~WinDisplayWindow() override;

  int ScreenWidth() const override;
  int ScreenHeight() const override;
  void Close() override;
  plat::Bitmap& Picture() override { return picture_; }
  void SetImageBounds(const plat::Rect& bounds) override;
  // Kept until FlushPicture sends it.
  void InvalidatePicture(const plat::Rect& area) override;
  void SetTimerEnabled(bool enabled) override;

  // Lays the form out, covers the screens and takes the keyboard; the
  // message loop does the rest.
  void Show();

  // Sends what changed in the picture since the last call to the screen.
  void FlushPicture();
  // Pretends the screen has this size (the snapshot tool).
  void SetScreenSize(int width, int height) { screenSize_ = {width, height}; }
  // The way to the screen.
  const ScreenPixels& pixels() const { return screen_; }

  // A black cover over that rectangle of the desktop, part of the display
  // until it ends; one for each screen but the primary one.
  HWND CoverScreen(const RECT& area);

  HWND hwnd() const { return hwnd_; }
  bool timerRunning() const { return timerEnabled_; }  // for tests

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  // Computes area of the client's pixels and puts it into dc.
  void Send(HDC dc, const plat::Rect& area);
  bool OverPicture(POINT client) const;
  void CoverOtherScreens();
  static LRESULT CALLBACK CoverProc(HWND cover, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleCover(HWND cover, UINT message, WPARAM wParam, LPARAM lParam);

  plat::DisplayEvents& events_;
  WinBitmap picture_;
  ScreenPixels screen_;
  SIZE screenSize_{0, 0};  // none: the system's
  HWND hwnd_ = nullptr;
  std::vector<HWND> covers_;
  int interval_;
  bool timerEnabled_ = true;
  bool ready_ = false;    // events go to the form only once it is shown
  bool closing_ = false;  // and no longer once it is closed
  POINT pointer_{-1, -1};
};
