#pragma once

#include "canvas.h"
#include "worldmap.h"

namespace paint {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The landscape: forest, cliff, waterfall, pool, stream and rocks.
void paintLandscape(Canvas &canvas);

// The two dial faces, the lettering and the emblem, on top of the landscape.
void paintFaces(Canvas &canvas, const WorldMap &map);

} // namespace paint
