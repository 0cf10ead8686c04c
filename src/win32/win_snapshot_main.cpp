// clocksaver-snapshot.exe: renders what the Windows display shows at a
// given clock time, on a screen of a given size, after a number of
// refreshes, through the same GDI canvas and screen computation as the .scr.
//   clocksaver-snapshot [--time HH:MM:SS] [--screen WxH] [--settings FILE]
//                       [--refreshes N] [--areas] out.bmp
// --areas prints the screen rectangles (left top right bottom) that show the
// two dial squares and the caption's area, one a line.
#include "win_api.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "OpDate.h"
#include "hauptw.h"
#include "win_platform.h"
#include "win_screen.h"

namespace {

std::uint16_t fixedHour = 10, fixedMinute = 8, fixedSecond = 30;

void FixedClock(std::uint16_t& h, std::uint16_t& m, std::uint16_t& s, std::uint16_t& ms) {
  h = fixedHour;
  m = fixedMinute;
  s = fixedSecond;
  ms = 0;
}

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

int Usage() {
  std::fprintf(stderr,
               "usage: clocksaver-snapshot [--time HH:MM:SS] [--screen WxH] "
               "[--settings FILE] [--refreshes N] [--areas] out.bmp\n");
  return 2;
}

void PrintArea(const char* name, const plat::Rect& r) {
  std::printf("%s %d %d %d %d\n", name, r.left, r.top, r.right, r.bottom);
}

}  // namespace

int main(int argc, char** argv) {
  int width = 800, height = 600, refreshes = 1;
  bool areas = false;
  std::string settings, output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--time" && hasValue) {
      unsigned h = 0, m = 0, s = 0;
      if (std::sscanf(argv[++i], "%u:%u:%u", &h, &m, &s) != 3 || h > 23 || m > 59 || s > 59) {
        return Usage();
      }
      fixedHour = static_cast<std::uint16_t>(h);
      fixedMinute = static_cast<std::uint16_t>(m);
      fixedSecond = static_cast<std::uint16_t>(s);
    } else if (arg == "--screen" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
        return Usage();
      }
    } else if (arg == "--settings" && hasValue) {
      settings = argv[++i];
    } else if (arg == "--refreshes" && hasValue) {
      refreshes = std::atoi(argv[++i]);
    } else if (arg == "--areas") {
      areas = true;
    } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
      output = arg;
    } else {
      return Usage();
    }
  }
  if (output.empty() && !areas) return Usage();

  SetClockSource(FixedClock);
  // The settings file is lockFileName + ".ini"; without one, a name that can
  // never exist keeps the defaults.
  const std::string suffix = ".ini";
  if (settings.size() > suffix.size() && settings.ends_with(suffix)) {
    lockFileName = settings.substr(0, settings.size() - suffix.size());
  } else if (settings.empty()) {
    lockFileName = "NUL\\none";
  } else {
    std::fprintf(stderr, "clocksaver-snapshot: the settings file must end in .ini\n");
    return 2;
  }

  SnapshotPlatform platform(width, height);
  THauptwin form(platform);
  SnapshotWindow& window = *platform.window();
  form.FormResize();
  for (int i = 0; i < refreshes; ++i) form.TimerUhrTimer();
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
  if (output.empty()) return 0;
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
  screen.Compute(window.picture(), {0, 0, width, height}, frame.data(), width);
  if (!WriteBmp(output, frame, width, height)) {
    std::fprintf(stderr, "clocksaver-snapshot: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
