// clocksaver_repaint_all.scr: the Windows saver as shipped, except that
// every refresh sends the whole picture to the screen, the naive way; for
// the comparison in bench/wine_cpu.sh only.
#include "win_api.h"

#include "entry.h"
#include "win_platform.h"

namespace {

class WholePicture : public plat::DisplayEvents {
 public:
  void FormResize() override { inner->FormResize(); }
  void FormShow() override { inner->FormShow(); }
  void FormPaint() override { inner->FormPaint(); }
  void FormKeyDown(int key) override { inner->FormKeyDown(key); }
  void bildMouseMove(int x, int y) override { inner->bildMouseMove(x, y); }
  void TimerUhrTimer() override {
    inner->TimerUhrTimer();
    plat::Bitmap& picture = window->Picture();
    window->InvalidatePicture({0, 0, picture.Width(), picture.Height()});
  }
  plat::DisplayEvents* inner = nullptr;
  plat::DisplayWindow* window = nullptr;
};

class RepaintAllPlatform : public WinPlatform {
 public:
  std::unique_ptr<plat::DisplayWindow> CreateDisplayWindow(
      plat::DisplayEvents& events, std::span<const std::uint8_t> picture, int interval) override {
    whole_.inner = &events;
    auto window = WinPlatform::CreateDisplayWindow(whole_, picture, interval);
    whole_.window = window.get();
    return window;
  }

 private:
  WholePicture whole_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RepaintAllPlatform platform;
  return RunProgram(platform, {"/S"});
}
