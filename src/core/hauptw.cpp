#include "hauptw.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <utility>

#include "OpDate.h"
#include "builtin_picture.h"
#include "caption.h"
#include "geometry.h"
#include "os/process.h"
#include "settings.h"

std::string lockFileName;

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
  captionShown = platform_.CreateBitmap();
  captionText = kDefaultCaption;
  if (LoadSettings(captionText) == SettingsLoad::TooLarge) os::ReportNotice(TooLargeReport());
}

void THauptwin::FormDestroy() {
  localBackground.reset();
  utcBackground.reset();
  captionBackground.reset();
  captionShown.reset();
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
  caption_ = VisibleCaption(canvas);
  const int width = canvas.TextWidth(caption_);
  const int height = canvas.TextHeight(caption_);
  captionX_ = picture.Width() - width - kCaptionMargin;
  captionY_ = localDialTop + dialHeight - height / 2;
  captionArea = {std::max(0, captionX_ - kCaptionBleed), std::max(0, captionY_ - kCaptionBleed),
                 std::min(picture.Width(), captionX_ + width + kCaptionBleed),
                 std::min(picture.Height(), captionY_ + height + kCaptionBleed)};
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
    std::string tail = caption::SlashedZeros(text.substr(text.size() - take));
    if (canvas.TextWidth(tail) >= enough) return tail;
  }
  return caption::SlashedZeros(text);
}

void THauptwin::SetCaptionFont(plat::Canvas& canvas) {
  canvas.font.name = "Verdana";
  canvas.font.bold = false;
  canvas.font.size = 40;
  canvas.font.color = plat::clWhite;
}

THauptwin::Hands THauptwin::HandsAt(std::int32_t daySeconds) const {
  std::uint8_t h = 0, m = 0, s = 0;
  SplitDaySeconds(daySeconds, h, m, s);
  const std::int32_t r = dialWidth / 2;
  return {geometry::SecondHand(s, r), geometry::MinuteHand(m, r), geometry::HourHand(h, m, r)};
}

void THauptwin::DrawClock(plat::Canvas& canvas, std::int32_t left, std::int32_t top,
                          const Hands& hands) {
  const std::int32_t r = dialWidth / 2;
  const int cx = left + r;
  const int cy = top + r;

  canvas.MoveTo(cx, cy);
  canvas.LineTo(cx + hands.second.dx, cy + hands.second.dy);

  canvas.pen.color = plat::clYellow;
  canvas.pen.width = 2;
  canvas.MoveTo(cx, cy);
  canvas.LineTo(cx + hands.minute.dx, cy + hands.minute.dy);

  canvas.pen.width = 3;
  canvas.MoveTo(cx, cy);
  canvas.LineTo(cx + hands.hour.dx, cy + hands.hour.dy);

  canvas.brush.color = plat::clGray;
  canvas.pen.color = plat::clGray;
  canvas.Ellipse(cx - 2, cy - 2, cx + 2, cy + 2);
}

plat::Rect THauptwin::Touched(std::int32_t left, std::int32_t top, const Hands* was,
                              const Hands& is) const {
  if (!was) return {left, top, left + dialWidth, top + dialHeight};
  std::array<geometry::Offset, 6> ends;
  std::size_t count = 0;
  for (const auto& [a, b] : {std::pair{was->second, is.second}, std::pair{was->minute, is.minute},
                             std::pair{was->hour, is.hour}}) {
    if (a == b) continue;
    ends[count++] = a;
    ends[count++] = b;
  }
  return HandsBox(left, top, std::span(ends.data(), count));
}

plat::Rect THauptwin::HandsBox(std::int32_t left, std::int32_t top,
                               std::span<const geometry::Offset> ends) const {
  if (ends.empty()) return {};
  // The widest pen, 3 pixels, reaches 2 beside its line; one more for its end.
  constexpr int kReach = 3;
  const int cx = left + dialWidth / 2, cy = top + dialWidth / 2;
  plat::Rect box{cx, cy, cx, cy};
  for (const geometry::Offset end : ends) {
    box = {std::min(box.left, cx + end.dx), std::min(box.top, cy + end.dy),
           std::max(box.right, cx + end.dx), std::max(box.bottom, cy + end.dy)};
  }
  return {std::max<int>(left, box.left - kReach), std::max<int>(top, box.top - kReach),
          std::min<int>(left + dialWidth, box.right + kReach + 1),
          std::min<int>(top + dialHeight, box.bottom + kReach + 1)};
}

void THauptwin::PaintBoxSekundePaint() {
  if (!backgroundsSaved) return;
  plat::Canvas& canvas = window_->Picture().GetCanvas();
  Shown now;
  now.local = LocalDaySeconds();
  now.utc = UtcDaySeconds();
  // The same readings would draw the same pixels again: two refreshes in
  // three find the picture as it should be.
  if (shown_ && shown_->local == now.local && shown_->utc == now.utc) return;
  now.localHands = HandsAt(now.local);
  now.utcHands = HandsAt(now.utc);

  // Lines and dots are drawn without antialiasing, so drawing the hands
  // again where they are gives the same pixels: of each dial, only the
  // rectangle around the hands that moved needs its clean pixels back. The
  // caption's letters are blended and must be drawn on clean pixels, so it
  // is restored and drawn again only when such a rectangle meets it.
  const plat::Rect local = Touched(localDialLeft, localDialTop,
                                   shown_ ? &shown_->localHands : nullptr, now.localHands);
  const plat::Rect utc =
      Touched(utcDialLeft, utcDialTop, shown_ ? &shown_->utcHands : nullptr, now.utcHands);
  const bool drawCaption =
      !captionArea.Empty() && (!shown_ || captionArea.Meets(local) || captionArea.Meets(utc));
  // The hands that stayed are drawn again whole. Where one of them crosses
  // the caption, which lies over the hands, the caption's pixels as they
  // were come back after the hands: drawing it again would send its whole
  // area every second while a hand rests under it.
  const auto all = [](const Hands& h) { return std::array{h.second, h.minute, h.hour}; };
  const plat::Rect localNow = HandsBox(localDialLeft, localDialTop, all(now.localHands));
  const plat::Rect utcNow = HandsBox(utcDialLeft, utcDialTop, all(now.utcHands));
  const bool keepCaption = !drawCaption && !captionArea.Empty() &&
                           (captionArea.Meets(localNow) || captionArea.Meets(utcNow));
  if (keepCaption) SaveBackground(*captionShown, captionArea);

  // Everything that is restored first, then the hands, then the caption: a
  // long caption's area reaches into the lower dial, and restoring it later
  // would wipe the hands there.
  const auto restore = [&](plat::Bitmap& background, const plat::Rect& r, int left, int top) {
    if (r.Empty()) return;
    canvas.CopyRect(r, background.GetCanvas(),
                    {r.left - left, r.top - top, r.right - left, r.bottom - top});
    window_->InvalidatePicture(r);
  };
  restore(*localBackground, local, localDialLeft, localDialTop);
  restore(*utcBackground, utc, utcDialLeft, utcDialTop);
  if (drawCaption) restore(*captionBackground, captionArea, captionArea.left, captionArea.top);

  canvas.pen = {1, plat::clRed};
  canvas.brush.style = plat::BrushStyle::Solid;
  DrawClock(canvas, localDialLeft, localDialTop, now.localHands);
  canvas.pen = {1, plat::clRed};
  DrawClock(canvas, utcDialLeft, utcDialTop, now.utcHands);
  if (keepCaption) {
    canvas.CopyRect(captionArea, captionShown->GetCanvas(),
                    {0, 0, captionArea.Width(), captionArea.Height()});
  }
  if (drawCaption) {
    SetCaptionFont(canvas);
    canvas.brush.style = plat::BrushStyle::Clear;
    canvas.TextOut(captionX_, captionY_, caption_);
  }
  shown_ = now;
}

void THauptwin::TimerUhrTimer() {
  PaintBoxSekundePaint();
  if (tickCount < kArmedTicks) ++tickCount;
}

void THauptwin::FormShow() { TimerUhrTimer(); }

void THauptwin::FormPaint() { TimerUhrTimer(); }

void THauptwin::FormKeyDown(int /*key*/) {
  window_->Close();
}

void THauptwin::bildMouseMove(int /*x*/, int /*y*/) {
  if (tickCount != kArmedTicks) return;
  window_->SetTimerEnabled(false);
  window_->Close();
}
