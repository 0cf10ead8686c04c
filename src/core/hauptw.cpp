#include "hauptw.h"

#include <algorithm>

#include "OpDate.h"
#include "builtin_picture.h"
#include "geometry.h"
#include "settings.h"

std::string lockFileName;
THauptwin* Hauptwin = nullptr;

namespace {

constexpr int kTimerInterval = 300;  // ms
constexpr std::uint8_t kArmedTicks = 5;
constexpr int kCaptionMargin = 30;   // from the picture's right edge
constexpr int kCaptionBleed = 6;     // glyphs may reach a little past their box

}  // namespace

THauptwin::THauptwin(plat::Platform& platform) : platform_(platform) {
  window_ = platform_.CreateDisplayWindow(*this, BuiltinPicture(), kTimerInterval);
  FormCreate();
}

THauptwin::~THauptwin() { FormDestroy(); }

void THauptwin::FormCreate() {
  localBackground = platform_.CreateBitmap();
  utcBackground = platform_.CreateBitmap();
  captionBackground = platform_.CreateBitmap();
  captionText = "QZ0TRX";
  LoadSettings(captionText);
}

void THauptwin::FormDestroy() {
  localBackground.reset();
  utcBackground.reset();
  captionBackground.reset();
}

void THauptwin::SaveBackground(plat::Bitmap& background, const plat::Rect& area) {
  background.SetSize(area.Width(), area.Height());
  background.GetCanvas().CopyRect({0, 0, area.Width(), area.Height()},
                                  window_->Picture().GetCanvas(), area);
}

void THauptwin::FormResize() {
  plat::Bitmap& picture = window_->Picture();
  const auto layout = geometry::LayoutForScreen(window_->ScreenWidth(), window_->ScreenHeight(),
                                                picture.Width(), picture.Height());
  window_->SetImageBounds({0, layout.top, layout.width, layout.top + layout.height});

  dialWidth = 145;
  dialHeight = 145;
  localDialTop = 415;
  utcDialTop = 215;
  localDialLeft = 39;
  utcDialLeft = 39;

  // The dials never move, and once hands are drawn the picture is no longer
  // clean: later layout steps keep the first copies.
  if (backgroundsSaved) return;
  SaveBackground(*localBackground,
                 {localDialLeft, localDialTop, localDialLeft + dialWidth, localDialTop + dialHeight});
  SaveBackground(*utcBackground,
                 {utcDialLeft, utcDialTop, utcDialLeft + dialWidth, utcDialTop + dialHeight});

  plat::Canvas& canvas = picture.GetCanvas();
  SetCaptionFont(canvas);
  const std::string text = VisibleCaption(canvas);
  const int width = canvas.TextWidth(text);
  const int height = canvas.TextHeight(text);
  const int x = picture.Width() - width - kCaptionMargin;
  const int y = localDialTop + dialHeight - height / 2;
  captionArea = {std::max(0, x - kCaptionBleed), std::max(0, y - kCaptionBleed),
                 std::min(picture.Width(), x + width + kCaptionBleed),
                 std::min(picture.Height(), y + height + kCaptionBleed)};
  if (!captionArea.Empty()) SaveBackground(*captionBackground, captionArea);
  backgroundsSaved = true;
}

std::string THauptwin::VisibleCaption(plat::Canvas& canvas) const {
  // The caption ends 30 pixels inside the picture's right edge, so of a long
  // one only the end can show. Cutting off what would lie left of the
  // picture keeps a caption of megabytes as cheap as a short one, with the
  // same pixels.
  const int enough = window_->Picture().Width() + kCaptionMargin + 4 * kCaptionBleed;
  const std::string_view text = captionText;
  for (std::size_t take = 64; take < text.size(); take *= 2) {
    std::string tail = geometry::SlashedZeros(text.substr(text.size() - take));
    if (canvas.TextWidth(tail) >= enough) return tail;
  }
  return geometry::SlashedZeros(text);
}

void THauptwin::SetCaptionFont(plat::Canvas& canvas) {
  canvas.font.name = "Verdana";
  canvas.font.bold = false;
  canvas.font.size = 40;
  canvas.font.color = plat::clWhite;
}

void THauptwin::DrawClock(plat::Canvas& canvas, std::int32_t left, std::int32_t top,
                          std::int32_t daySeconds) {
  std::uint8_t h = 0, m = 0, s = 0;
  SplitDaySeconds(daySeconds, h, m, s);
  const std::int32_t r = dialWidth / 2;
  const int cx = left + r;
  const int cy = top + r;

  const auto second = geometry::SecondHand(s, r);
  canvas.MoveTo(cx, cy);
  canvas.LineTo(cx + second.dx, cy + second.dy);

  const auto minute = geometry::MinuteHand(m, r);
  canvas.pen.color = plat::clYellow;
  canvas.pen.width = 2;
  canvas.MoveTo(cx, cy);
  canvas.LineTo(cx + minute.dx, cy + minute.dy);

  const auto hour = geometry::HourHand(h, m, r);
  canvas.pen.width = 3;
  canvas.MoveTo(cx, cy);
  canvas.LineTo(cx + hour.dx, cy + hour.dy);

  canvas.brush.color = plat::clGray;
  canvas.pen.color = plat::clGray;
  canvas.Ellipse(cx - 2, cy - 2, cx + 2, cy + 2);
}

void THauptwin::DrawCaption(plat::Canvas& canvas) {
  SetCaptionFont(canvas);
  canvas.brush.style = plat::BrushStyle::Clear;
  const std::string text = VisibleCaption(canvas);
  if (!captionArea.Empty()) {
    canvas.CopyRect(captionArea, captionBackground->GetCanvas(),
                    {0, 0, captionArea.Width(), captionArea.Height()});
  }
  const int y = localDialTop + dialHeight - canvas.TextHeight(text) / 2;
  const int x = window_->Picture().Width() - canvas.TextWidth(text) - kCaptionMargin;
  canvas.TextOut(x, y, text);
}

void THauptwin::PaintBoxSekundePaint() {
  if (!backgroundsSaved) return;
  plat::Canvas& canvas = window_->Picture().GetCanvas();
  const plat::Rect source{0, 0, dialWidth, dialHeight};

  canvas.CopyRect({localDialLeft, localDialTop, localDialLeft + dialWidth, localDialTop + dialHeight},
                  localBackground->GetCanvas(), source);
  canvas.pen = {plat::PenStyle::Solid, 1, plat::clRed};
  canvas.brush.style = plat::BrushStyle::Solid;
  DrawClock(canvas, localDialLeft, localDialTop, LocalDaySeconds());

  canvas.CopyRect({utcDialLeft, utcDialTop, utcDialLeft + dialWidth, utcDialTop + dialHeight},
                  utcBackground->GetCanvas(), source);
  canvas.pen = {plat::PenStyle::Solid, 1, plat::clRed};
  DrawClock(canvas, utcDialLeft, utcDialTop, UtcDaySeconds());

  DrawCaption(canvas);
}

void THauptwin::TimerUhrTimer() {
  PaintBoxSekundePaint();
  if (tickCount < kArmedTicks) ++tickCount;
}

void THauptwin::FormShow() { TimerUhrTimer(); }

void THauptwin::FormPaint() { TimerUhrTimer(); }

void THauptwin::FormKeyDown(int /*key*/) {
  window_->SetWindowState(plat::WindowState::Normal);
  window_->Close();
}

void THauptwin::bildMouseMove(int /*x*/, int /*y*/) {
  if (tickCount != kArmedTicks) return;
  window_->SetTimerEnabled(false);
  window_->SetWindowState(plat::WindowState::Normal);
  window_->Close();
}
