/*
 * Moves pixels between the floating-point canvas and QImage. A layer starts transparent, is
 * painted elsewhere, then is blended back over the canvas, whose values are rounded to 8 bits only
 * on export.
 */
#include "canvas.h"

#include "noise.h"

namespace paint {

QImage Canvas::layer() const
{
    QImage img(w_, h_, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void Canvas::composite(const QImage &layer, double opacity)
{
    // The loops below read w_ by h_ pixels from this copy, so the layer must be at least as large
    // as the canvas.
    const QImage img = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h_; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w_; ++x) {
            const QRgb q = line[x];
            const double a = qAlpha(q) / 255.0 * opacity;
            if (a <= 0)
                continue;
            Rgb &p = at(x, y);
            // Premultiplied source: out = src * opacity + dst * (1 - a).
            p.r = qRed(q) / 255.0 * opacity + p.r * (1 - a);
            p.g = qGreen(q) / 255.0 * opacity + p.g * (1 - a);
            p.b = qBlue(q) / 255.0 * opacity + p.b * (1 - a);
        }
    }
}

QImage Canvas::toImage() const
{
    QImage img(w_, h_, QImage::Format_RGB32);
    for (int y = 0; y < h_; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w_; ++x) {
            const Rgb &p = at(x, y);
            const double d = hash01(x, y, 7u) - 0.5;
            auto q = [d](double v) {
                // Dither decides near-ties: v = 0.5 gives 128.0 before the offset, so d = -0.2
                // yields 127 and d = 0.2 yields 128.
                const int i = static_cast<int>(std::floor(clamp01(v) * 255.0 + 0.5 + d * 0.9));
                return i < 0 ? 0 : (i > 255 ? 255 : i);
            };
            line[x] = qRgb(q(p.r), q(p.g), q(p.b));
        }
    }
    return img;
}

} // namespace paint
