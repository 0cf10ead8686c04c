/*
 * Reads land outlines from text, one ring per line, and turns them into a painter path scaled to a
 * map of the wanted width. Loading stops at the first malformed line and reports its number; a
 * file with no rings also fails.
 */
#include "worldmap.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

namespace paint {

bool WorldMap::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The line is trimmed and not empty, so there is at least one part for front() to read.
        QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        Ring ring;
        if (parts.front() == QLatin1String("h")) {
            ring.hole = true;
            parts.pop_front();
        }
        if (parts.size() < 6 || parts.size() % 2 != 0) {
            *error = QStringLiteral("%1:%2: expected at least three lon/lat pairs").arg(path).arg(lineNo);
            return false;
        }
        for (qsizetype i = 0; i < parts.size(); i += 2) {
            bool okX = false, okY = false;
            const double lon = parts[i].toDouble(&okX), lat = parts[i + 1].toDouble(&okY);
            if (!okX || !okY) {
                *error = QStringLiteral("%1:%2: not a number").arg(path).arg(lineNo);
                return false;
            }
            ring.lonLat.emplace_back(lon, lat);
        }
        rings_.push_back(std::move(ring));
    }
    if (rings_.empty()) {
        *error = QStringLiteral("%1: no land rings").arg(path);
        return false;
    }
    return true;
}

QPainterPath WorldMap::path(QPointF centre, double width, double minLat) const
{
    // Pixels per degree, used on both axes: a width of 720 gives 2, so lon 90 lands 180 pixels
    // right of the centre.
    const double k = width / 360.0;
    QPainterPath p;
    // With odd-even fill, a ring inside another cuts a hole whichever way its points run.
    p.setFillRule(Qt::OddEvenFill);
    for (const Ring &ring : rings_) {
        const bool shown = std::any_of(ring.lonLat.begin(), ring.lonLat.end(),
                                       [minLat](const QPointF &ll) { return ll.y() > minLat; });
        if (!shown)
            continue;
        const auto [lo, hi] = std::minmax_element(ring.lonLat.begin(), ring.lonLat.end(),
                                                  [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
        // A ring running on past the antimeridian also shows at the other edge.
        for (double shift : {0.0, 360.0, -360.0}) {
            // A ring from 170 to 190 is drawn as it stands and again at -190 to -170, which brings
            // its last ten degrees in at the left edge.
            if ((shift > 0 && lo->x() >= -180) || (shift < 0 && hi->x() <= 180))
                continue;
            QPolygonF poly;
            // Points south of minLat are pulled up to it, so a ring crossing the limit gets a flat
            // bottom edge. Latitude is subtracted because y grows downwards.
            for (const QPointF &ll : ring.lonLat)
                poly << QPointF(centre.x() + (ll.x() + shift) * k, centre.y() - std::max(ll.y(), minLat) * k);
            // addPolygon() leaves the outline open, so the first point is repeated to close it.
            poly << poly.front();
            p.addPolygon(poly);
        }
    }
    return p;
}

} // namespace paint
