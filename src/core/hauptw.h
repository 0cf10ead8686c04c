// The display form: the picture with two dials, their hands and the caption.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "platform.h"
#include "program_values.h"

class THauptwin : public plat::DisplayEvents {
 public:
  // Builds the form with `bild` and `TimerUhr`, then runs FormCreate.
  explicit THauptwin(plat::Platform& platform);
  ~THauptwin() override;  // runs FormDestroy

  void FormCreate();
  void FormDestroy();
  void FormResize() override;
  void FormShow() override;
  void FormPaint() override;
  void FormKeyDown(int key) override;
  void bildMouseMove(int x, int y) override;
  void TimerUhrTimer() override;
  void PaintBoxSekundePaint();

  plat::DisplayWindow& window() { return *window_; }

  // The form's fields; the settings loader, the refresh and the tick
  // handlers read and write them directly.
  bool backgroundsSaved = false;
  std::int32_t localDialTop = 0;
  std::int32_t utcDialTop = 0;
  std::int32_t localDialLeft = 0;
  std::int32_t utcDialLeft = 0;
  std::int32_t dialHeight = 0;
  std::int32_t dialWidth = 0;
  std::string captionText;
  std::uint8_t tickCount = 0;
  std::unique_ptr<plat::Bitmap> localBackground;
  std::unique_ptr<plat::Bitmap> utcBackground;
  // Clean pixels under the caption: antialiased text drawn over itself would
  // grow bolder with every refresh, so its area is restored first.
  std::unique_ptr<plat::Bitmap> captionBackground;
  // The caption's pixels as shown, kept while hands are drawn again.
  std::unique_ptr<plat::Bitmap> captionShown;
  plat::Rect captionArea;

 private:
  // End points of a clock's hands, from its centre.
  struct Hands {
    geometry::Offset second, minute, hour;
  };
  // What the picture holds since the last refresh that drew.
  struct Shown {
    std::int32_t local = 0, utc = 0;
    Hands localHands, utcHands;
  };

  void SetCaptionFont(plat::Canvas& canvas);
  std::string VisibleCaption(plat::Canvas& canvas) const;
  Hands HandsAt(std::int32_t daySeconds) const;
  void DrawClock(plat::Canvas& canvas, std::int32_t left, std::int32_t top, const Hands& hands);
  // The part of a dial's square that old and new hands cover: the whole
  // square at the first drawing.
  plat::Rect Touched(std::int32_t left, std::int32_t top, const Hands* was, const Hands& is) const;
  // The box around the dial's centre and those hand ends, as far as the
  // widest pen reaches, cut to the dial's square; empty for no ends.
  plat::Rect HandsBox(std::int32_t left, std::int32_t top, std::span<const geometry::Offset> ends) const;
  void SaveBackground(plat::Bitmap& background, const plat::Rect& area);

  plat::Platform& platform_;
  std::unique_ptr<plat::DisplayWindow> window_;
  std::optional<Shown> shown_;
  // The caption as drawn, measured once at layout: it is set only at creation.
  std::string caption_;
  int captionX_ = 0, captionY_ = 0;
};
