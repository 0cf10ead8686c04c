#include "bmp.h"

#include <cstdint>

namespace paint {
namespace {

void put16(QByteArray &out, std::uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void put32(QByteArray &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray encodeBmp24(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const auto w = static_cast<std::uint32_t>(img.width());
    const auto h = static_cast<std::uint32_t>(img.height());
    const std::uint32_t stride = (w * 3 + 3) & ~3u;
    const std::uint32_t dataSize = stride * h;
    const std::uint32_t headerSize = 14 + 40;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(headerSize + dataSize));
    out.append("BM", 2);
    put32(out, headerSize + dataSize);
    put16(out, 0);
    put16(out, 0);
    put32(out, headerSize);
    put32(out, 40);
    put32(out, w);
    put32(out, h); // positive: rows run bottom-up
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // no compression
    put32(out, dataSize);
    put32(out, 11810); // 300 dpi, both ways
    put32(out, 11810);
    put32(out, 0);
    put32(out, 0);

    for (std::uint32_t row = 0; row < h; ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(static_cast<int>(h - 1 - row)));
        for (std::uint32_t x = 0; x < w; ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
        }
        for (std::uint32_t pad = w * 3; pad < stride; ++pad)
            out.append('\0');
    }
    return out;
}

} // namespace paint
