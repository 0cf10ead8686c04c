// The canvas contract on the GDI canvas, under Wine.
#include "canvas_contract.h"
#include "win_api.h"
#include "win_canvas.h"
#include "win_platform.h"

plat::Platform& contract::ThePlatform() {
  static WinPlatform platform;
  return platform;
}

plat::Color contract::PixelAt(plat::Bitmap& bitmap, int x, int y) {
  // GDI batches its drawing calls, so they are flushed before the pixel memory is read; red sits
  // in bits 16 to 23.
  GdiFlush();
  const std::uint32_t p = dynamic_cast<WinBitmap&>(bitmap).Row(y)[x];
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)};
}
