// The platform on Win32 and GDI.
#pragma once

#include "platform.h"

class WinDisplayWindow;
class WinDialog;

class WinPlatform : public plat::Platform {
 public:
  std::unique_ptr<plat::Bitmap> CreateBitmap() override;
  std::unique_ptr<plat::DisplayWindow> CreateDisplayWindow(
      plat::DisplayEvents& events, std::span<const std::uint8_t> picture,
      int timerIntervalMs) override;
  std::unique_ptr<plat::Dialog> CreateDialog(const plat::DialogLayout& layout,
                                             plat::DialogEvents& events) override;
  void Run() override;
  // Windows hosts start a screen saver full screen (/S) and hand over no
  // window to show in.
  bool HostWindowGiven() override { return false; }
  bool HostWindowOnPrimaryMonitor() override { return true; }
  int CoverHostWindow() override { return 0; }
  // German, as the dialog.
  Language MessageLanguage() const override { return Language::German; }

  WinDisplayWindow* display() const { return display_; }
  WinDialog* dialog() const { return dialog_; }

 private:
  WinDisplayWindow* display_ = nullptr;
  WinDialog* dialog_ = nullptr;
};
