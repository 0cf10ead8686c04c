// clocksaver-snapshot.exe: renders what the Windows display shows at a
// given clock time, on a screen of a given size, after a number of
// refreshes, through the same GDI canvas and screen computation as the .scr.
//   clocksaver-snapshot [--time HH:MM:SS] [--screen WxH] [--settings FILE]
//                       [--refreshes N] [--areas] out.bmp
// --areas prints the screen rectangles (left top right bottom) that show the
// two dial squares and the caption's area, one a line.
#include "win_api.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hauptw.h"
#include "snapshot_options.h"
#include "win_platform.h"
#include "win_screen.h"

namespace {

// The display form without a window: a screen of the size asked for.
class SnapshotWindow : public plat::DisplayWindow {
 public:
  SnapshotWindow(std::span<const std::uint8_t> picture, int width, int height)
      : width_(width), height_(height) {
    picture_.LoadBmp(picture);
  }
  int ScreenWidth() const override { return width_; }
  int ScreenHeight() const override { return height_; }
  int ClientWidth() const override { return width_; }
  void SetWindowState(plat::WindowState) override {}
  void Close() override {}
  plat::Bitmap& Picture() override { return picture_; }
  void SetImageBounds(const plat::Rect& bounds) override { bounds_ = bounds; }
  plat::Rect ImageBounds() const override { return bounds_; }
  void InvalidatePicture(const plat::Rect&) override {}  // the whole frame is computed at the end
  void SetTimerEnabled(bool) override {}
  bool TimerEnabled() const override { return true; }

  WinBitmap& picture() { return picture_; }

 private:
  WinBitmap picture_;
  plat::Rect bounds_{0, 0, 800, 514};
  int width_, height_;
};

class SnapshotPlatform : public WinPlatform {
 public:
  SnapshotPlatform(int width, int height) : width_(width), height_(height) {}
  std::unique_ptr<plat::DisplayWindow> CreateDisplayWindow(plat::DisplayEvents&,
                                                           std::span<const std::uint8_t> picture,
                                                           int) override {
    auto window = std::make_unique<SnapshotWindow>(picture, width_, height_);
    window_ = window.get();
    return window;
  }
  SnapshotWindow* window() const { return window_; }

 private:
  int width_, height_;
  SnapshotWindow* window_ = nullptr;
};

// A 24-bit bottom-up BMP of 32-bit pixels 0xXXRRGGBB.
bool WriteBmp(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
              int height) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> file(54 + imageBytes, 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    file[at] = static_cast<std::uint8_t>(v);
    file[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, imageBytes);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = file.data() + 54 + rowBytes * static_cast<std::uint32_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      row[x * 3] = static_cast<std::uint8_t>(p);
      row[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<std::uint8_t>(p >> 16);
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

void PrintArea(const char* name, const plat::Rect& r) {
  std::printf("%s %d %d %d %d\n", name, r.left, r.top, r.right, r.bottom);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto areasFlag = std::find(arguments.begin(), arguments.end(), "--areas");
  const bool areas = areasFlag != arguments.end();
  if (areas) arguments.erase(areasFlag);
  SnapshotOptions options;
  std::string error;
  if (!ParseSnapshotOptions(arguments, options, error) || (options.output.empty() && !areas)) {
    std::fprintf(stderr, "%s [--areas]\n", error.empty() ? SnapshotUsage() : error.c_str());
    return 2;
  }
  const int width = options.width, height = options.height;
  ApplySnapshotOptions(options, "NUL\\none");

  SnapshotPlatform platform(width, height);
  THauptwin form(platform);
  SnapshotWindow& window = *platform.window();
  form.FormResize();
  for (int i = 0; i < options.refreshes; ++i) form.TimerUhrTimer();
  GdiFlush();

  WinScreen screen;
  screen.SetLayout(window.ImageBounds(), window.picture().Width(), window.picture().Height());
  if (areas) {
    const auto dial = [&](int left, int top) {
      return screen.Footprint({left, top, left + form.dialWidth, top + form.dialHeight});
    };
    PrintArea("utc", dial(form.utcDialLeft, form.utcDialTop));
    PrintArea("local", dial(form.localDialLeft, form.localDialTop));
    PrintArea("caption", screen.Footprint(form.captionArea));
  }
  if (options.output.empty()) return 0;
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
  screen.Compute(window.picture(), {0, 0, width, height}, frame.data(), width);
  if (!WriteBmp(options.output, frame, width, height)) {
    std::fprintf(stderr, "clocksaver-snapshot: cannot write %s\n", options.output.c_str());
    return 1;
  }
  return 0;
}
