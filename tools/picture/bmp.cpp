/*
 * Converts a QImage to 32-bit pixels and has EncodeBmp24 turn them into a BMP file's bytes.
 */
#include "bmp.h"

#include "bmp_file.h"

namespace paint {

QByteArray encodeBmp24(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // The stride is passed in pixels of four bytes each.
    const std::vector<std::uint8_t> file =
        EncodeBmp24(reinterpret_cast<const std::uint32_t *>(img.constBits()), img.bytesPerLine() / 4,
                    img.width(), img.height(), 11810); // 300 dpi, both ways
    return QByteArray(reinterpret_cast<const char *>(file.data()), static_cast<qsizetype>(file.size()));
}

} // namespace paint
