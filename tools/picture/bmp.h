#pragma once

#include <QByteArray>
#include <QImage>

namespace paint {

// The picture as a 24-bit bottom-up BMP with a plain 40-byte info header.
// Written by hand so every header field is exactly what the saver expects.
QByteArray encodeBmp24(const QImage &image);

} // namespace paint
