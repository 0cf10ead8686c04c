// The menus' icon: the upper dial of the built-in picture, round, on a
// transparent ground.
//   clocksaver-icon <picture.bmp> <size> <icon.png>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: clocksaver-icon <picture.bmp> <size> <icon.png>\n");
    return 2;
  }
  const QImage picture(QString::fromLocal8Bit(argv[1]));
  const int size = std::atoi(argv[2]);
  if (picture.isNull() || size <= 0) {
    std::fprintf(stderr, "clocksaver-icon: cannot read %s\n", argv[1]);
    return 1;
  }
  // The dial's square in the picture: 145 pixels from (39, 215).
  QImage icon = picture.copy(39, 215, 145, 145)
                    .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
  // Outside the dial's circle nothing; its rim smoothed over one pixel.
  const double centre = size / 2.0;
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(icon.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
      const double cover = std::clamp(centre - distance + 0.5, 0.0, 1.0);
      row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), int(std::lround(255 * cover)));
    }
  }
  if (!icon.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "clocksaver-icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
