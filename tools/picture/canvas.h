// A floating-point RGB picture that the procedural layers paint into and
// QPainter layers are blended onto.
#pragma once

#include <QImage>
#include <vector>

namespace paint {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

inline Rgb operator*(Rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb lerp(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Canvas {
public:
    Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Rgb &at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    const Rgb &at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    void blend(int x, int y, Rgb c, double alpha)
    {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0)
            return;
        Rgb &p = at(x, y);
        p = lerp(p, c, alpha > 1 ? 1 : alpha);
    }

    // A transparent ARGB layer the size of the canvas, for QPainter to draw on.
    QImage layer() const;
    // Blends a premultiplied ARGB layer over the canvas.
    void composite(const QImage &layer, double opacity = 1.0);
    // 8-bit copy with a faint ordered dither so gradients do not band.
    QImage toImage() const;

private:
    int w_, h_;
    std::vector<Rgb> px_;
};

} // namespace paint
