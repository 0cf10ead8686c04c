// Paints the saver's built-in picture and writes it as a 24-bit BMP.
//   clocksaver-paint-picture <land.txt> <picture.bmp> [preview.png]
#include "bmp.h"
#include "canvas.h"
#include "scene.h"
#include "worldmap.h"

#include <QSaveFile>
#include <QGuiApplication>
#include <cstdio>

// Loads the land outlines first, so a bad map file stops the run before anything is painted or
// written. The canvas then takes the landscape, the faces go over it, and one finished image feeds
// both the BMP and the optional preview. Bad usage exits with 2, a failed load or write with 1.
int main(int argc, char **argv)
{
    // No display needed; fonts still come from fontconfig.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: clocksaver-paint-picture <land.txt> <picture.bmp> [preview.png]\n");
        return 2;
    }

    paint::WorldMap map;
    QString error;
    if (!map.load(args[1], &error)) {
        std::fprintf(stderr, "clocksaver-paint-picture: %s\n", qPrintable(error));
        return 1;
    }

    paint::Canvas canvas(paint::kWidth, paint::kHeight);
    paint::paintLandscape(canvas);
    paint::paintFaces(canvas, map);
    const QImage image = canvas.toImage();

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves an existing picture untouched.
    QSaveFile out(args[2]);
    const QByteArray bmp = paint::encodeBmp24(image);
    if (!out.open(QIODevice::WriteOnly) || out.write(bmp) != bmp.size() || !out.commit()) {
        std::fprintf(stderr, "clocksaver-paint-picture: cannot write %s: %s\n", qPrintable(args[2]),
                     qPrintable(out.errorString()));
        return 1;
    }
    if (args.size() == 4 && !image.save(args[3])) {
        std::fprintf(stderr, "clocksaver-paint-picture: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
