#include "noise.h"
#include "scene.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace paint {
namespace {

constexpr double kPi = std::numbers::pi;

// Where the saver draws the hands; the marks must sit exactly on this circle.
constexpr double kMarkRadius = 83;
constexpr double kMarkSize = 7;
constexpr double kGlassRadius = 91;
constexpr double kBezelRadius = 97;
constexpr double kMapWidth = 110;
constexpr double kMapSouth = -58; // Antarctica would only be a white bar at this size

struct Face {
    QPointF centre;
    QString label;
    QString motto;
};

QFont font(const char *family, double pixels, int weight = QFont::Normal, bool italic = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(static_cast<int>(pixels));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void drawText(QPainter &p, QRectF box, int flags, const QString &text, QColor colour, double shadow = 1.0)
{
    p.setPen(QColor(0, 0, 0, static_cast<int>(150 * shadow)));
    p.drawText(box.translated(1, 1), flags, text);
    p.setPen(colour);
    p.drawText(box, flags, text);
}

void drawGraticule(QPainter &p, QPointF c, double width, double south, int alpha)
{
    const double k = width / 360.0;
    p.setPen(QPen(QColor(150, 190, 255, alpha), 0.6));
    for (int lon = -150; lon <= 150; lon += 30)
        p.drawLine(QPointF(c.x() + lon * k, c.y() - 84 * k), QPointF(c.x() + lon * k, c.y() - south * k));
    for (int lat = -30; lat <= 60; lat += 30)
        p.drawLine(QPointF(c.x() - 180 * k, c.y() - lat * k), QPointF(c.x() + 180 * k, c.y() - lat * k));
}

void drawFace(QPainter &p, const Face &face, const WorldMap &map)
{
    const QPointF c = face.centre;

    // Soft shadow so the dial sits in the foliage rather than on it.
    for (int i = 8; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 14));
        p.setPen(Qt::NoPen);
        p.drawEllipse(c + QPointF(3, 4), kBezelRadius + i, kBezelRadius + i);
    }

    // Bezel: dark bronze, lit from the upper left.
    QLinearGradient bezel(c + QPointF(-70, -70), c + QPointF(70, 70));
    bezel.setColorAt(0, QColor(150, 130, 95));
    bezel.setColorAt(0.45, QColor(70, 58, 42));
    bezel.setColorAt(1, QColor(28, 22, 16));
    p.setBrush(bezel);
    p.drawEllipse(c, kBezelRadius, kBezelRadius);
    QLinearGradient inner(c + QPointF(-60, -60), c + QPointF(60, 60));
    inner.setColorAt(0, QColor(20, 16, 12));
    inner.setColorAt(1, QColor(120, 104, 78));
    p.setBrush(inner);
    p.drawEllipse(c, kGlassRadius + 2, kGlassRadius + 2);

    // Deep blue glass, a little lighter at the middle, so yellow and red hands read.
    QRadialGradient glass(c + QPointF(-10, -16), kGlassRadius * 1.15);
    glass.setColorAt(0, QColor(18, 34, 62));
    glass.setColorAt(0.6, QColor(9, 18, 38));
    glass.setColorAt(1, QColor(3, 6, 14));
    p.setBrush(glass);
    p.drawEllipse(c, kGlassRadius, kGlassRadius);

    // Map and graticule, kept inside the numerals.
    p.save();
    QPainterPath clip;
    clip.addEllipse(c, 63, 63);
    QPainterPath band;
    band.addRect(QRectF(c.x() - kMapWidth / 2, c.y() - 63, kMapWidth, 126));
    p.setClipPath(clip.intersected(band));
    drawGraticule(p, c, kMapWidth, kMapSouth, 45);
    const QPainterPath land = map.path(c, kMapWidth, kMapSouth);
    p.setPen(QPen(QColor(235, 242, 255, 150), 0.6));
    p.setBrush(QColor(205, 218, 235, 105));
    p.drawPath(land);
    p.restore();

    // Minute dots between the hour marks.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 245));
    for (int m = 0; m < 60; ++m) {
        if (m % 5 == 0)
            continue;
        const double a = m * kPi / 30;
        p.drawEllipse(c + QPointF(std::sin(a), -std::cos(a)) * kMarkRadius, 1.3, 1.3);
    }

    // Hour marks: pure red squares turned to face the centre.
    for (int h = 0; h < 12; ++h) {
        p.save();
        p.translate(c);
        p.rotate(h * 30.0);
        p.setPen(QPen(QColor(60, 0, 0), 0.8));
        p.setBrush(QColor(255, 0, 0));
        p.drawRect(QRectF(-kMarkSize / 2, -kMarkRadius - kMarkSize / 2, kMarkSize, kMarkSize));
        p.restore();
    }

    // Numerals.
    p.setFont(font("DejaVu Sans", 13, QFont::Bold));
    for (int h = 1; h <= 12; ++h) {
        const double a = h * kPi / 6;
        const QPointF at = c + QPointF(std::sin(a), -std::cos(a)) * 70.0;
        drawText(p, QRectF(at - QPointF(12, 9), QSizeF(24, 18)), Qt::AlignCenter, QString::number(h), QColor(250, 250, 250));
    }

    p.setFont(font("DejaVu Sans", 12, QFont::Bold));
    drawText(p, QRectF(c.x() - 40, c.y() - 48, 80, 16), Qt::AlignCenter, face.label, QColor(255, 255, 255));
    p.setFont(font("DejaVu Sans", 8));
    drawText(p, QRectF(c.x() - 60, c.y() + 23, 120, 12), Qt::AlignCenter, face.motto, QColor(230, 236, 245));

    // Glass reflection, faint and away from where the hands spend most time.
    QPainterPath sheen;
    sheen.addEllipse(c + QPointF(-12, -30), 68, 48);
    QPainterPath disc;
    disc.addEllipse(c, kGlassRadius - 2, kGlassRadius - 2);
    QLinearGradient sheenGrad(c + QPointF(0, -80), c + QPointF(0, -10));
    sheenGrad.setColorAt(0, QColor(255, 255, 255, 22));
    sheenGrad.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(sheen.intersected(disc), sheenGrad);

    // Centre dot last, so nothing covers it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(c, 3.0, 3.0);
}

// Lettering running upwards in the top left corner, sized to fit between the
// upper dial and row 80, which is still on screen when a wide display crops
// the picture.
void drawSideTitle(QPainter &p)
{
    const QString title = QStringLiteral("Weltzeituhr");
    const double bottom = 216, top = 80;
    QFont f = font("DejaVu Sans", 27, QFont::Bold);
    while (f.pixelSize() > 12 && QFontMetricsF(f).horizontalAdvance(title) > bottom - top)
        f.setPixelSize(f.pixelSize() - 1);
    p.save();
    p.translate(38, bottom);
    p.rotate(-90);
    p.setFont(f);
    drawText(p, QRectF(0, -30, bottom - top, 34), Qt::AlignLeft | Qt::AlignBottom, title, QColor(240, 244, 232), 1.5);
    p.restore();
}

// Small world map emblem with words beside it, top right.
void drawEmblem(QPainter &p, const WorldMap &map)
{
    const QPointF c(733, 104);
    const double w = 84;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(c.x() - w / 2 - 6, c.y() - 22, w + 12, 42).translated(1.5, 2), 8, 8);
    QLinearGradient plate(c + QPointF(0, -22), c + QPointF(0, 20));
    plate.setColorAt(0, QColor(24, 44, 78, 215));
    plate.setColorAt(1, QColor(8, 16, 34, 215));
    p.setBrush(plate);
    p.setPen(QPen(QColor(170, 150, 110, 220), 1.2));
    p.drawRoundedRect(QRectF(c.x() - w / 2 - 6, c.y() - 22, w + 12, 42), 8, 8);
    p.save();
    p.setClipRect(QRectF(c.x() - w / 2, c.y() - 20, w, 38));
    drawGraticule(p, c, w, kMapSouth, 50);
    p.setPen(QPen(QColor(240, 245, 255, 170), 0.5));
    p.setBrush(QColor(220, 230, 245, 150));
    p.drawPath(map.path(c, w, kMapSouth));
    p.restore();

    p.setFont(font("DejaVu Serif", 19, QFont::Bold));
    drawText(p, QRectF(420, 82, 260, 26), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Zeit über Wasser"),
             QColor(242, 244, 235), 1.5);
    p.setFont(font("DejaVu Sans", 11));
    drawText(p, QRectF(420, 108, 260, 16), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("Weltzeit und Ortszeit"), QColor(215, 228, 210), 1.5);
}

} // namespace

void paintFaces(Canvas &canvas, const WorldMap &map)
{
    QImage layer = canvas.layer();
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawFace(p, {QPointF(111, 287), QStringLiteral("UTC"), QStringLiteral("Koordinierte Weltzeit")}, map);
    drawFace(p, {QPointF(111, 487), QStringLiteral("Ortszeit"), QStringLiteral("Mitteleuropa")}, map);
    drawSideTitle(p);
    drawEmblem(p, map);
    p.end();
    canvas.composite(layer);
}

} // namespace paint
