// The canvas contract, one suite for every platform's canvas. The suite
// draws only through plat::Canvas and plat::Bitmap; each platform's test
// program supplies its platform and a way to read a pixel back.
#pragma once

#include "platform.h"

namespace contract {

plat::Platform& ThePlatform();
// The pixel as the bitmap holds it now, after everything drawn so far.
plat::Color PixelAt(plat::Bitmap& bitmap, int x, int y);

}  // namespace contract
