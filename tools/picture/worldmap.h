#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <vector>

namespace paint {

// Land outlines as lon/lat rings, read from the committed land.txt.
class WorldMap {
public:
    bool load(const QString &path, QString *error);
    // Equirectangular: `width` pixels for 360 degrees of longitude, centred on
    // lon 0 / lat 0 at `centre`; land south of `minLat` is left out. Land past
    // the antimeridian spills over the edges, so clip to the map's width.
    QPainterPath path(QPointF centre, double width, double minLat = -90) const;

private:
    struct Ring {
        bool hole = false;
        std::vector<QPointF> lonLat;
    };
    std::vector<Ring> rings_;
};

} // namespace paint
