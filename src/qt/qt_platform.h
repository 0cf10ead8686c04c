// The platform on Qt 6 Widgets.
#pragma once

#include <QApplication>
#include <QSize>
#include <memory>

#include "platform.h"

class PictureDisplay;
class QtDialog;

class QtPlatform : public plat::Platform {
 public:
  QtPlatform(int argc, char** argv);
  ~QtPlatform() override;

  std::unique_ptr<plat::Bitmap> CreateBitmap() override;
  std::unique_ptr<plat::DisplayWindow> CreateDisplayWindow(
      plat::DisplayEvents& events, std::span<const std::uint8_t> picture,
      int timerIntervalMs) override;
  std::unique_ptr<plat::Dialog> CreateDialog(const plat::DialogLayout& layout,
                                             plat::DialogEvents& events) override;
  void Run() override;
  bool HostWindowGiven() override;
  bool HostWindowOnPrimaryMonitor() override;
  int CoverHostWindow() override;
  bool HostWindowIsPreview() override;
  bool AskedToGiveWay() override;
  std::optional<int> CoverHostWindowUntil(const std::function<bool()>& retake) override;

  // The toolkit, started on first need: a start that opens no window needs
  // no display.
  QApplication& App();
  // Whether taking the toolkit down may never end: Qt's Wayland client can
  // wait for good on a read its event thread is blocked in (seen under
  // load, Qt 6.4).
  bool TeardownMayHang() const;

  // The last display window or dialog created.
  PictureDisplay* display() const { return display_; }
  QtDialog* dialog() const { return dialog_; }

 private:
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> app_;
  PictureDisplay* display_ = nullptr;
  QtDialog* dialog_ = nullptr;
  bool gaveWay_ = false;  // the last Run ended for a request to give way
};
