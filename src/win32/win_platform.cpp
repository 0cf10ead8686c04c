/*
 * Makes the program's bitmaps and windows and runs the message loop. The caller owns each window;
 * the platform keeps a plain pointer to the latest display or dialog, and making one forgets the
 * other. Run shows the remembered window, so it comes after a Create call, and the window object
 * must live until the loop ends.
 */
#include "win_platform.h"

#include "win_api.h"

#include "win_canvas.h"
#include "win_dialog.h"
#include "win_display.h"

std::unique_ptr<plat::Bitmap> WinPlatform::CreateBitmap() { return std::make_unique<WinBitmap>(); }

std::unique_ptr<plat::DisplayWindow> WinPlatform::CreateDisplayWindow(
    plat::DisplayEvents& events, std::span<const std::uint8_t> picture, int timerIntervalMs) {
  auto window = std::make_unique<WinDisplayWindow>(events, picture, timerIntervalMs);
  display_ = window.get();
  dialog_ = nullptr;
  return window;
}

std::unique_ptr<plat::Dialog> WinPlatform::CreateDialog(const plat::DialogLayout& layout,
                                                        plat::DialogEvents& events) {
  auto dialog = std::make_unique<WinDialog>(layout, events);
  dialog_ = dialog.get();
  display_ = nullptr;
  return dialog;
}

void WinPlatform::Run() {
  HWND dialog = nullptr;
  if (display_) {
    if (!display_->hwnd()) return;
    display_->Show();
  } else if (dialog_) {
    dialog = dialog_->hwnd();
    if (!dialog) return;
    dialog_->Show();
  } else {
    return;
  }
  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 on an error; either ends the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Tab, Enter, Esc and the accelerators of the dialog.
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  display_ = nullptr;
  dialog_ = nullptr;
}
