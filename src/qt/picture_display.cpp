#include "picture_display.h"

#include <cstdint>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The picture's file bytes are needed once, to decode them: let the system
// take back the pages of the executable that hold them. Paging out keeps
// their content, whatever kind of memory they turn out to be.
void ReleaseEmbeddedPicture(std::span<const std::uint8_t> bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + bytes.size()) / page * page;
#ifdef MADV_PAGEOUT
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_PAGEOUT);
#endif
}

}  // namespace

QImage DecodePicture(std::span<const std::uint8_t> bmp) {
  QImage image = QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
  if (image.isNull()) {
    image = QImage(800, 600, QImage::Format_RGB32);
    image.fill(Qt::black);
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

PictureDisplay::PictureDisplay(plat::DisplayEvents& events, std::span<const std::uint8_t> picture,
                               int timerIntervalMs)
    : events_(events), picture_(DecodePicture(picture)) {
  ReleaseEmbeddedPicture(picture);
  timer_.setInterval(timerIntervalMs);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // What the refresh changed goes out as it returns, not one more turn of
    // the event loop later.
    flushPosted_ = true;
    events_.TimerUhrTimer();
    FlushPicture();
  });
  timer_.start();
}

void PictureDisplay::SetTimerEnabled(bool enabled) {
  if (enabled) {
    timer_.start();
  } else {
    timer_.stop();
  }
}

void PictureDisplay::SetLayout(int screenWidth, int screenHeight, const plat::Rect& bounds) {
  pixels().SetLayout(screenWidth, screenHeight, bounds);
}

void PictureDisplay::InvalidatePicture(const plat::Rect& area) {
  screen_.Changed(area);
  if (flushPosted_ || !screen_.HasChanged()) return;
  flushPosted_ = true;
  QMetaObject::invokeMethod(&timer_, [this] { FlushPicture(); }, Qt::QueuedConnection);
}

void PictureDisplay::FlushPicture() {
  flushPosted_ = false;
  if (!screen_.HasChanged()) return;
  pixels();
  for (const plat::Rect& r : screen_.TakeChanged()) ShowArea(r);
  SendShown();
}

ScreenPixels& PictureDisplay::pixels() {
  // Drawing may have moved the image's memory (a copy of it shared it).
  picture_.canvas().Flush();
  const QImage& image = std::as_const(picture_.image());
  screen_.SetPicture(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                     image.bytesPerLine() / 4, image.width(), image.height());
  return screen_;
}

QImage PictureDisplay::RenderFrame() {
  ScreenPixels& screen = pixels();
  QImage frame(screen.ScreenWidth(), screen.ScreenHeight(), QImage::Format_RGB32);
  screen.Render({0, 0, frame.width(), frame.height()}, reinterpret_cast<std::uint32_t*>(frame.bits()),
                frame.bytesPerLine() / 4);
  return frame;
}
