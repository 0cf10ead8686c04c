#include "win_platform.h"

#include "win_api.h"

#include "os/win/win_lock.h"
#include "win_canvas.h"
#include "win_dialog.h"
#include "win_display.h"
#include "win_text.h"

std::string WinPlatform::ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // a long path: try again with room for it
  }
  // Started by its short (8.3) name, the program still names its files
  // after the long one: every way of starting it finds the same files.
  const DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (n > 0) {
    std::wstring full(n, L'\0');
    const DWORD m = GetLongPathNameW(path.c_str(), full.data(), n);
    if (m > 0 && m < n) {
      full.resize(m);
      path = std::move(full);
    }
  }
  return win::Narrow(path);
}

std::unique_ptr<plat::Bitmap> WinPlatform::CreateBitmap() { return std::make_unique<WinBitmap>(); }

std::unique_ptr<plat::InstanceLock> WinPlatform::CreateLock() {
  return std::make_unique<WinLock>();
}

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
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Tab, Enter, Esc and the accelerators of the dialog.
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  display_ = nullptr;
  dialog_ = nullptr;
}

namespace {

// True when the line went to a standard error that someone reads.
bool ToStandardError(std::string_view message) {
  const std::string line = "clocksaver: " + std::string(message) + "\n";
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE || GetFileType(err) == FILE_TYPE_UNKNOWN) {
    return false;
  }
  DWORD written = 0;
  if (GetFileType(err) == FILE_TYPE_CHAR) {
    const std::wstring wide = win::Widen(line);
    if (WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) return true;
  }
  return WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) != 0;
}

}  // namespace

void WinPlatform::ReportError(std::string_view message) {
  if (ToStandardError(message)) return;
  const std::wstring text = win::Widen(std::string(message));
  MessageBoxW(nullptr, text.c_str(), L"clocksaver", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// A box would stand between the user and the clocks; the debugger's channel
// is what a program without a console has instead.
void WinPlatform::ReportNotice(std::string_view message) {
  if (ToStandardError(message)) return;
  OutputDebugStringW(win::Widen("clocksaver: " + std::string(message) + "\n").c_str());
}
