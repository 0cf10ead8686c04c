// The canvas contract on the Qt canvas, offscreen.
#include <gtest/gtest.h>

#include <QImage>

#include "canvas_contract.h"
#include "qt_canvas.h"
#include "qt_platform.h"

namespace {
// Set by main before the tests run; ThePlatform dereferences it unchecked.
QtPlatform* platform = nullptr;
}  // namespace

plat::Platform& contract::ThePlatform() { return *platform; }

plat::Color contract::PixelAt(plat::Bitmap& bitmap, int x, int y) {
  auto& qt = dynamic_cast<QtBitmap&>(bitmap);
  // Drawing may still be pending in the canvas, so it is flushed before the image is read.
  qt.canvas().Flush();
  const QRgb p = qt.image().pixel(x, y);
  return {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
          static_cast<std::uint8_t>(qBlue(p))};
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Must be set before QtPlatform is constructed; a value already given by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QtPlatform qt(argc, argv);
  platform = &qt;
  return RUN_ALL_TESTS();
}
