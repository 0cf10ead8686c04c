#include "hauptw.h"

#include <algorithm>
#include <cstdlib>

#include "OpDate.h"
#include "builtin_picture.h"
#include "caption.h"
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
  if (LoadSettings(captionText) == SettingsLoad::TooLarge) platform_.ReportNotice(TooLargeReport());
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

plat::Rect THauptwin::DrawCaption(plat::Canvas& canvas, const std::string& text) {
  SetCaptionFont(canvas);
  canvas.brush.style = plat::BrushStyle::Clear;
  const int width = canvas.TextWidth(text);
  const int height = canvas.TextHeight(text);
  const int y = localDialTop + dialHeight - height / 2;
  const int x = window_->Picture().Width() - width - kCaptionMargin;
  canvas.TextOut(x, y, text);
  return {x - kCaptionBleed, y - kCaptionBleed, x + width + kCaptionBleed, y + height + kCaptionBleed};
}

namespace {

// The pixels a line of the given pen width may set, as a few boxes along
// it: far fewer than the one box around a slanted hand.
template <typename Report>
void CoverLine(int x0, int y0, int x1, int y1, int penWidth, Report report) {
  constexpr int kPiece = 6;
  const int reach = penWidth / 2 + 1;
  const int length = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  const int pieces = std::max(1, (length + kPiece - 1) / kPiece);
  for (int i = 0; i < pieces; ++i) {
    const int ax = x0 + (x1 - x0) * i / pieces, ay = y0 + (y1 - y0) * i / pieces;
    const int bx = x0 + (x1 - x0) * (i + 1) / pieces, by = y0 + (y1 - y0) * (i + 1) / pieces;
    report(plat::Rect{std::min(ax, bx) - reach, std::min(ay, by) - reach,
                      std::max(ax, bx) + reach + 1, std::max(ay, by) + reach + 1});
  }
}

}  // namespace

void THauptwin::MovedHands(std::int32_t left, std::int32_t top, const Hands& was,
                           const Hands& is, Moved& moved) const {
  const std::int32_t r = dialWidth / 2;
  const int cx = left + r, cy = top + r;
  const auto hand = [&](geometry::Offset a, geometry::Offset b, int penWidth) {
    if (a == b) return;
    CoverLine(cx, cy, cx + a.dx, cy + a.dy, penWidth, [&](const plat::Rect& p) { moved.gone.push_back(p); });
    CoverLine(cx, cy, cx + b.dx, cy + b.dy, penWidth, [&](const plat::Rect& p) { moved.come.push_back(p); });
  };
  hand(was.second, is.second, 1);
  hand(was.minute, is.minute, 2);
  hand(was.hour, is.hour, 3);
}

void THauptwin::Restore(plat::Canvas& canvas, plat::Bitmap& background, const plat::Rect& square,
                        const std::vector<plat::Rect>& parts) {
  for (const plat::Rect& part : parts) {
    const plat::Rect r{std::max(part.left, square.left), std::max(part.top, square.top),
                       std::min(part.right, square.right), std::min(part.bottom, square.bottom)};
    if (r.Empty()) continue;
    canvas.CopyRect(r, background.GetCanvas(),
                    {r.left - square.left, r.top - square.top, r.right - square.left,
                     r.bottom - square.top});
  }
}

void THauptwin::PaintBoxSekundePaint() {
  if (!backgroundsSaved) return;
  plat::Canvas& canvas = window_->Picture().GetCanvas();
  Shown now;
  now.local = LocalDaySeconds();
  now.utc = UtcDaySeconds();
  SetCaptionFont(canvas);
  now.caption = VisibleCaption(canvas);
  // The same readings and the same caption would draw the same pixels
  // again: two refreshes in three find the picture as it should be.
  if (shown_ && shown_->local == now.local && shown_->utc == now.utc &&
      shown_->caption == now.caption) {
    return;
  }
  now.localHands = HandsAt(now.local);
  now.utcHands = HandsAt(now.utc);
  const plat::Rect localSquare{localDialLeft, localDialTop, localDialLeft + dialWidth,
                               localDialTop + dialHeight};
  const plat::Rect utcSquare{utcDialLeft, utcDialTop, utcDialLeft + dialWidth,
                             utcDialTop + dialHeight};

  // Lines and dots are drawn without antialiasing, so drawing them again
  // where they are gives the same pixels: of the dials, only where moved
  // hands were needs its clean pixels back. The caption's letters are
  // blended and must be drawn on clean pixels, so its area is restored and
  // drawn again only when something under it changed.
  const bool first = !shown_;
  Moved local, utc;
  if (!first) {
    MovedHands(localDialLeft, localDialTop, shown_->localHands, now.localHands, local);
    MovedHands(utcDialLeft, utcDialTop, shown_->utcHands, now.utcHands, utc);
  }
  const bool captionChanged = first || shown_->caption != now.caption;
  const auto under = [this](const std::vector<plat::Rect>& parts) {
    return std::any_of(parts.begin(), parts.end(), [this](const plat::Rect& p) {
      return p.left < captionArea.right && captionArea.left < p.right &&
             p.top < captionArea.bottom && captionArea.top < p.bottom;
    });
  };
  const bool drawCaption = captionChanged || under(local.gone) || under(local.come) ||
                           under(utc.gone) || under(utc.come);

  // Everything that is restored first, then the hands, then the caption: a
  // long caption's area reaches into the lower dial, and restoring it later
  // would wipe the hands there.
  if (first) {
    Restore(canvas, *localBackground, localSquare, {localSquare});
    Restore(canvas, *utcBackground, utcSquare, {utcSquare});
  } else {
    Restore(canvas, *localBackground, localSquare, local.gone);
    Restore(canvas, *utcBackground, utcSquare, utc.gone);
  }
  if (drawCaption && !captionArea.Empty()) {
    canvas.CopyRect(captionArea, captionBackground->GetCanvas(),
                    {0, 0, captionArea.Width(), captionArea.Height()});
  }

  canvas.pen = {plat::PenStyle::Solid, 1, plat::clRed};
  canvas.brush.style = plat::BrushStyle::Solid;
  DrawClock(canvas, localDialLeft, localDialTop, now.localHands);
  canvas.pen = {plat::PenStyle::Solid, 1, plat::clRed};
  DrawClock(canvas, utcDialLeft, utcDialTop, now.utcHands);
  now.captionBox = drawCaption ? DrawCaption(canvas, now.caption) : shown_->captionBox;

  // What changed, for the screen.
  const auto invalidate = [this](const std::vector<plat::Rect>& parts) {
    for (const plat::Rect& p : parts) window_->InvalidatePicture(p);
  };
  if (first) invalidate({localSquare, utcSquare});
  for (const Moved* m : {&local, &utc}) {
    invalidate(m->gone);
    invalidate(m->come);
  }
  if (captionChanged) {
    invalidate({captionArea, now.captionBox});
    if (!first) window_->InvalidatePicture(shown_->captionBox);
  }
  shown_ = std::move(now);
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
