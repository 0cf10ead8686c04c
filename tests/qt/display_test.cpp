// The display on the Qt platform, offscreen: the pixels a refresh changes,
// what reaches the screen, and the rules that end the display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <array>
#include <initializer_list>

#include "OpDate.h"
#include "geometry.h"
#include "hauptw.h"
#include "pen_pixels.h"
#include "program_values_guard.h"
#include "qt_display.h"
#include "qt_platform.h"

namespace {

QtPlatform* platform = nullptr;

void SetTime(int h, int m, int s) { SetFixedClock(h, m, s); }

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTime(0, 0, 15);
    lockFileName = "/dev/null/none";  // no settings file: the defaults
    form = std::make_unique<THauptwin>(*platform);
    window = static_cast<QtDisplayWindow*>(platform->display());  // offscreen: the toolkit's way
    window->SetScreenSize(QSize(800, 600));
    window->form().setGeometry(0, 0, 800, 600);
    clean = window->pictureImage().copy();
  }
  void TearDown() override {
    form.reset();
  }

  QRgb Pixel(int x, int y) {
    static_cast<QtBitmap&>(window->Picture()).canvas().Flush();
    return window->pictureImage().pixel(x, y) & 0xFFFFFF;
  }
  QImage Picture() {
    static_cast<QtBitmap&>(window->Picture()).canvas().Flush();
    return window->pictureImage().copy();
  }

  ProgramValuesGuard kept_;
  std::unique_ptr<THauptwin> form;
  QtDisplayWindow* window = nullptr;
  QImage clean;
};

constexpr QRgb kRed = 0xFF0000, kYellow = 0xFFFF00, kGray = 0x808080, kWhite = 0xFFFFFF;

TEST_F(Display, NothingIsDrawnBeforeTheLayoutStep) {
  EXPECT_FALSE(form->backgroundsSaved);
  EXPECT_EQ(form->dialWidth, 0);
  form->TimerUhrTimer();
  EXPECT_EQ(Picture(), clean);
  EXPECT_EQ(form->tickCount, 1);  // counts all the same
}

TEST_F(Display, LayoutFixesTheDialsAndTheImageBounds) {
  window->SetScreenSize(QSize(1366, 768));
  form->FormResize();
  EXPECT_TRUE(form->backgroundsSaved);
  EXPECT_EQ(window->pixels().Bounds(), (plat::Rect{0, -128, 1366, -128 + 1025}));
  EXPECT_EQ(window->bild().geometry(), QRect(0, -128, 1366, 1025));
  EXPECT_EQ((std::array{form->utcDialLeft, form->utcDialTop, form->localDialLeft,
                        form->localDialTop, form->dialWidth, form->dialHeight}),
            (std::array{39, 215, 39, 415, 145, 145}));
  EXPECT_EQ(form->localBackground->Width(), 145);
  EXPECT_EQ(form->utcBackground->Height(), 145);
}

TEST_F(Display, HandsStandWhereTheGeometrySays) {
  form->FormResize();
  form->PaintBoxSekundePaint();
  // Local 00:00:15: second hand to 3 o'clock, minute and hour hands up.
  EXPECT_EQ(Pixel(111 + 50, 487), kRed);
  EXPECT_EQ(Pixel(111, 487 - 60), kYellow);
  EXPECT_EQ(Pixel(111, 487), kGray);
  // UTC 23:00:15: the hour hand points to 11 o'clock, one hour behind.
  const auto hour = geometry::HourHand(23, 0, 72);
  EXPECT_EQ(hour, (geometry::Offset{-21, -37}));
  EXPECT_EQ(Pixel(111 + hour.dx / 2, 287 + hour.dy / 2), kYellow);
  EXPECT_EQ(Pixel(111 + 50, 287), kRed);
  EXPECT_EQ(Pixel(111, 287), kGray);
  // Outside the squares nothing changed.
  EXPECT_EQ(Pixel(20, 100), clean.pixel(20, 100) & 0xFFFFFF);
}

TEST_F(Display, EachRefreshWipesTheHandsOfTheLastOne) {
  form->FormResize();
  form->PaintBoxSekundePaint();
  SetTime(0, 0, 45);
  form->PaintBoxSekundePaint();
  EXPECT_EQ(Pixel(111 + 50, 487), clean.pixel(111 + 50, 487) & 0xFFFFFF);
  EXPECT_EQ(Pixel(111 - 50, 487), kRed);
  EXPECT_EQ(Pixel(111 + 50, 287), clean.pixel(111 + 50, 287) & 0xFFFFFF);
}

TEST_F(Display, HandsNeverReachPastTheSquaresThatWipeThem) {
  form->FormResize();
  const QImage before = Picture();
  for (int minute = 0; minute < 60; ++minute) {
    SetTime(minute % 24, minute, minute);
    form->PaintBoxSekundePaint();
  }
  QImage after = Picture();
  // Blank out what refreshes may change; the rest must be as it was.
  QPainter blank(&after);
  QImage reference = before;
  QPainter blankReference(&reference);
  for (const auto& area : {QRect(39, 215, 145, 145), QRect(39, 415, 145, 145),
                           QRect(form->captionArea.left, form->captionArea.top,
                                 form->captionArea.Width(), form->captionArea.Height())}) {
    blank.fillRect(area, Qt::black);
    blankReference.fillRect(area, Qt::black);
  }
  blank.end();
  blankReference.end();
  EXPECT_EQ(after, reference);
}

TEST_F(Display, ALaterLayoutStepKeepsTheCleanCopies) {
  form->FormResize();
  form->PaintBoxSekundePaint();
  form->FormResize();  // as when the window leaves full screen
  SetTime(0, 0, 45);
  form->PaintBoxSekundePaint();
  EXPECT_EQ(Pixel(111 + 50, 487), clean.pixel(111 + 50, 487) & 0xFFFFFF);
}

TEST_F(Display, TheCaptionHasSlashedZerosAndDoesNotGrowBolder) {
  form->FormResize();
  form->PaintBoxSekundePaint();
  const QImage once = Picture();
  for (int i = 0; i < 99; ++i) form->PaintBoxSekundePaint();
  EXPECT_EQ(Picture(), once);
  EXPECT_EQ(form->captionText, "QZ0TRX");

  // White glyph pixels near row 560, right of the dials.
  int white = 0;
  for (int x = 450; x < 800; ++x) {
    if (Pixel(x, 560) == kWhite) ++white;
  }
  EXPECT_GT(white, 20);
}

TEST_F(Display, CaptionsOfAnyLengthAreDrawn) {
  // Ten megabytes stay as cheap to draw as a line: only the end can show.
  for (const std::string& caption : {std::string(), std::string(500, '0'), std::string("\xd8\x80 x"),
                                     std::string(10'000'000, 'x')}) {
    SetUp();
    form->captionText = caption;
    form->FormResize();
    form->PaintBoxSekundePaint();
    form->PaintBoxSekundePaint();
    EXPECT_EQ(form->captionText, caption);
    if (caption.empty()) {
      const QImage picture = Picture();
      EXPECT_EQ(picture.copy(0, 500, 800, 100), clean.copy(0, 500, 800, 100));
    }
  }
}

TEST_F(Display, ALongCaptionLeavesTheLowerHandsWhole) {
  // The area under a caption this long reaches up into the lower dial; at
  // 10:08:30 the second hand points down through it.
  SetTime(10, 8, 30);
  const auto lowerDial = [&](const std::string& caption) {
    SetUp();
    SetTime(10, 8, 30);
    form->captionText = caption;
    form->FormResize();
    form->PaintBoxSekundePaint();
    SetTime(10, 8, 31);
    form->PaintBoxSekundePaint();
    SetTime(10, 8, 30);
    form->PaintBoxSekundePaint();
    // Down to where the caption's letters begin.
    const int textTop = 560 - window->Picture().GetCanvas().TextHeight("Q") / 2;
    return Picture().copy(39, 415, 145, textTop - 415);
  };
  const QImage withShort = lowerDial("QZ0TRX");
  const QImage withLong = lowerDial("QZ0TRX  73 de Hans Berlin");
  EXPECT_LT(form->captionArea.top, 540);  // the case that matters
  EXPECT_EQ(withLong, withShort);
  EXPECT_EQ(Pixel(111, 487 + 50), kRed);
}

// A refresh redraws only what moved; the picture must be what one refresh
// on a fresh picture draws, whatever came before. At 10:30 the minute hand
// that stays crosses the long caption, which lies over it.
TEST_F(Display, EachRefreshDrawsWhatAFreshOneDraws) {
  const std::array<int, 3> times[] = {{10, 8, 30}, {10, 8, 31}, {10, 9, 0},  {10, 59, 59},
                                      {11, 0, 0},  {11, 0, 0},  {23, 59, 59}, {0, 0, 0},
                                      {6, 30, 45}, {10, 8, 30}, {10, 30, 5}, {10, 30, 6}};
  for (const std::string caption : {"QZ0TRX", "QZ0TRX  73 de Hans Berlin"}) {
    std::vector<QImage> incremental;
    SetUp();
    form->captionText = caption;
    form->FormResize();
    for (const auto& [h, m, s] : times) {
      SetTime(h, m, s);
      form->PaintBoxSekundePaint();
      incremental.push_back(Picture());
    }
    for (std::size_t i = 0; i < incremental.size(); ++i) {
      SetUp();
      form->captionText = caption;
      form->FormResize();
      SetTime(times[i][0], times[i][1], times[i][2]);
      form->PaintBoxSekundePaint();
      EXPECT_EQ(Picture(), incremental[i]) << caption << " step " << i;
    }
  }
}

// Every screen pixel that a refresh changes lies in what it sends to the
// screen, on a screen of the picture's size and on a scaled one.
TEST_F(Display, WhatChangesOnScreenIsSent) {
  for (const QSize screen : {QSize(800, 600), QSize(1920, 1080)}) {
    SetUp();
    window->SetScreenSize(screen);
    form->FormResize();
    QImage before = window->RenderFrame();
    int step = 0;
    for (const auto [h, m, s] : std::initializer_list<std::array<int, 3>>{
             {0, 0, 15}, {0, 0, 16}, {0, 0, 16}, {0, 0, 59}, {0, 1, 0}, {0, 59, 59},
             {1, 0, 0}, {12, 30, 7}, {12, 30, 52}, {23, 59, 59}, {0, 0, 0}}) {
      SetTime(h, m, s);
      form->PaintBoxSekundePaint();
      QRegion sent;
      for (const plat::Rect& r : window->pixels().Changes()) {
        sent += QRect(r.left, r.top, r.Width(), r.Height());
      }
      window->FlushPicture();
      const QImage after = window->RenderFrame();
      int outside = 0, changed = 0;
      for (int y = 0; y < after.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < after.width(); ++x) {
          if (a[x] == b[x]) continue;
          ++changed;
          if (!sent.contains(QPoint(x, y))) ++outside;
        }
      }
      EXPECT_EQ(outside, 0) << screen.width() << " step " << step;
      if (step > 0 && changed > 0) {
        // The rectangles around the hands that moved, not whole dials.
        const double dials = 2.0 * 145 * 145 * screen.width() * screen.width() / (800.0 * 800);
        int area = 0;
        for (const QRect& r : sent) area += r.width() * r.height();
        EXPECT_LT(area, dials * 2 / 3) << screen.width() << " step " << step;
      }
      before = after;
      ++step;
    }
  }
}

TEST_F(Display, OnlyRealChangesReachTheScreen) {
  // What is left to send after each refresh.
  form->FormResize();
  form->PaintBoxSekundePaint();
  EXPECT_TRUE(window->pixels().HasChanged());
  window->FlushPicture();
  EXPECT_FALSE(window->pixels().HasChanged());
  form->PaintBoxSekundePaint();  // same second: no pixel changes
  EXPECT_FALSE(window->pixels().HasChanged());
  SetTime(0, 0, 16);
  form->PaintBoxSekundePaint();
  EXPECT_TRUE(window->pixels().HasChanged());
}

TEST_F(Display, TicksCountToFiveThenMouseMovementEnds) {
  form->FormResize();
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  for (int tick = 0; tick < 4; ++tick) form->TimerUhrTimer();
  form->FormShow();  // showing counts too
  EXPECT_EQ(form->tickCount, 5);
  form->TimerUhrTimer();
  EXPECT_EQ(form->tickCount, 5);

  window->form().show();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window->bild(), &press);
  EXPECT_TRUE(window->form().isVisible());
  QApplication::sendEvent(&window->bild(), &move);
  EXPECT_FALSE(window->form().isVisible());
  EXPECT_FALSE(window->timerRunning());
}

TEST_F(Display, MouseMovementIsIgnoredWhileWarmingUp) {
  form->FormResize();
  window->form().show();
  form->tickCount = 0;
  for (int i = 0; i < 4; ++i) {
    QMouseEvent move(QEvent::MouseMove, QPointF(10 + i, 10), QPointF(10 + i, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window->bild(), &move);
    form->TimerUhrTimer();
  }
  EXPECT_TRUE(window->form().isVisible());
  window->form().close();
}

TEST_F(Display, EveryKeyEndsAndLeavesTheTimerRunning) {
  for (int key : {int(Qt::Key_A), int(Qt::Key_Shift), int(Qt::Key_Tab), int(Qt::Key_Escape)}) {
    SetUp();
    form->FormResize();
    window->form().show();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&window->form(), &press);
    EXPECT_FALSE(window->form().isVisible()) << key;
    EXPECT_TRUE(window->timerRunning()) << key;
  }
}

// A clock standing at 00:00:15 that counts its reads: two a refresh.
int clockReads = 0;
void CountingClock(std::uint16_t& h, std::uint16_t& m, std::uint16_t& s, std::uint16_t& ms) {
  h = 0, m = 0, s = 15, ms = 0;
  ++clockReads;
}

TEST_F(Display, RefreshesFollowTheTimerNotThePaints) {
  // Showing the form paints it; each refresh repaints the picture. Neither
  // may set off another refresh, or they would follow without pause.
  window->SetScreenSize(QSize());
  window->ShowFullScreen();
  SetClockSource(CountingClock);
  clockReads = 0;
  QElapsedTimer elapsed;
  elapsed.start();
  int ticksSeen = 0;
  while (elapsed.elapsed() < 1500) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ticksSeen = clockReads / 2;
  }
  // About five timer ticks, plus the show and the first exposure.
  EXPECT_GE(ticksSeen, 3);
  EXPECT_LE(ticksSeen, 9);
  window->Close();
}

// A dot sets exactly the core's pixels for it, over any background,
// wherever it lies, even partly off the image, however often drawn.
TEST(Canvas, ADotSetsTheCorePixels) {
  QImage background(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < background.height(); ++y) {
    for (int x = 0; x < background.width(); ++x) background.setPixel(x, y, qRgb(x * 6, y * 8, 90));
  }
  struct Case {
    QRect box;
    int penWidth;
    plat::BrushStyle brush;
  } cases[] = {{{10, 10, 4, 4}, 3, plat::BrushStyle::Solid}, {{10, 10, 4, 4}, 1, plat::BrushStyle::Solid},
               {{5, 7, 9, 6}, 2, plat::BrushStyle::Clear},   {{-2, -1, 5, 5}, 3, plat::BrushStyle::Solid},
               {{36, 26, 7, 7}, 1, plat::BrushStyle::Clear}};
  for (const Case& c : cases) {
    QtBitmap bitmap(background.copy());
    QtCanvas& canvas = bitmap.canvas();
    canvas.pen = {c.penWidth, plat::clGray};
    canvas.brush = {c.brush, plat::clYellow};
    for (int twice = 0; twice < 2; ++twice) {
      canvas.Ellipse(c.box.left(), c.box.top(), c.box.right() + 1, c.box.bottom() + 1);
    }
    canvas.Flush();
    QImage reference = background.copy();
    const pen::EllipsePixels pixels = pen::EllipseSpans(c.box.left(), c.box.top(), c.box.right() + 1,
                                                        c.box.bottom() + 1, c.penWidth);
    const auto paint = [&](const std::vector<pen::Span>& spans, QRgb colour) {
      for (const pen::Span& s : spans) {
        for (int x = s.left; x < s.right; ++x) {
          if (reference.rect().contains(x, s.y)) reference.setPixel(x, s.y, colour);
        }
      }
    };
    if (c.brush == plat::BrushStyle::Solid) paint(pixels.inside, qRgb(255, 255, 0));
    paint(pixels.outline, qRgb(128, 128, 128));
    EXPECT_EQ(bitmap.image(), reference) << c.box.x() << "," << c.box.y() << " pen " << c.penWidth;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QtPlatform qt(argc, argv);
  qt.App();
  platform = &qt;
  return RUN_ALL_TESTS();
}

