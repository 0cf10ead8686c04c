// Canvas and bitmap over a QImage in RGB32.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStaticText>
#include <optional>
#include <vector>

#include "pen_pixels.h"
#include "platform.h"

class QtCanvas : public plat::Canvas {
 public:
  explicit QtCanvas(QImage& image) : image_(image) {}
  ~QtCanvas() override { Flush(); }

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;
  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;
  void CopyRect(const plat::Rect& dest, plat::Canvas& source, const plat::Rect& src) override;

  // Ends the painter that drawing keeps open, so the image can be read.
  void Flush();
  QImage& image() { return image_; }

 private:
  QPainter& Painter();
  // The font and its metrics for the canvas font, made again only when the
  // font settings change.
  const QFont& CurrentFont();
  const QFontMetrics& Metrics();
  // Sets those pixels to the colour (no antialiasing, nothing blended).
  void Fill(const std::vector<pen::Span>& spans, plat::Color colour);

  QImage& image_;
  std::optional<QPainter> painter_;
  QPoint position_;
  std::optional<plat::Font> fontFor_;
  QFont qfont_;
  std::optional<QFontMetrics> metrics_;
};

class QtBitmap : public plat::Bitmap {
 public:
  QtBitmap() : canvas_(image_) {}
  explicit QtBitmap(QImage image) : image_(std::move(image)), canvas_(image_) {}

  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  void SetSize(int width, int height) override;
  plat::Canvas& GetCanvas() override { return canvas_; }

  QtCanvas& canvas() { return canvas_; }
  QImage& image() { return image_; }

 private:
  QImage image_;
  QtCanvas canvas_;
};

// The QFont for a canvas font: point sizes at 96 dpi, as the layout was
// made, in the built-in face whatever family the font names.
QFont ToQFont(const plat::Font& font);
