#include "builtin_fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>

// The resources sit in a static library: naming them here keeps the linker
// from dropping them.
static void InitResources() { Q_INIT_RESOURCE(fonts); }

namespace {

struct Families {
  QString caption;
  QString dialog;
  QString fields;
};

QString Register(const char* resource) {
  const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(resource));
  return QFontDatabase::applicationFontFamilies(id).value(0);
}

// Registered once, on first use, when the toolkit is up.
const Families& Builtin() {
  static const Families families = [] {
    InitResources();
    Families f;
    f.caption = Register(":/fonts/DejaVuSans.ttf");
    f.dialog = Register(":/fonts/DejaVuSansCondensed.ttf");
    Register(":/fonts/DejaVuSansCondensed-Bold.ttf");
    f.fields = Register(":/fonts/ClocksaverFields.ttf");
    return f;
  }();
  return families;
}

}  // namespace

QFont CaptionFace(const plat::Font& font) {
  // DejaVu Sans is drawn to Verdana's proportions: per 1000 units of size
  // Q and Ø 787, Z and X 685, 0 636, R 695, capitals 729 and x 547 high,
  // within a few units of Verdana's.
  QFont q(Builtin().caption);
  q.setStretch(QFont::Unstretched);  // the family also holds the condensed face
  q.setPixelSize(std::max(1, (font.size * 96 + 36) / 72));
  q.setBold(font.bold);
  q.setHintingPreference(QFont::PreferFullHinting);
  // Drawn into a picture that is then scaled: grey antialiasing only, and
  // the same whatever the desktop's subpixel settings.
  q.setStyleStrategy(QFont::NoSubpixelAntialias);
  return q;
}

QFont DialogFace(bool bold, double scale) {
  // The classic 8-point dialog face sets the labels 276, 243 (bold), 154 and
  // 134 pixels wide, as the layout stores them. Of the free faces, DejaVu
  // Sans Condensed at 10 pixels comes nearest while keeping every label
  // inside the layout's margins (265, 223, 150, 128); at 11 pixels it and
  // Liberation Sans run more than 10 pixels past the right margin.
  QFont q(Builtin().dialog);
  q.setStretch(QFont::SemiCondensed);
  q.setStyleHint(QFont::SansSerif);
  q.setPixelSize(std::max(1, qRound(10 * scale)));
  q.setBold(bold);
  q.setHintingPreference(QFont::PreferVerticalHinting);
  return q;
}

QFont FieldFace(double scale) {
  QFont q = DialogFace(false, scale);
  q.setFamilies({Builtin().dialog, Builtin().fields});
  return q;
}
