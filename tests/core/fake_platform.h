// A platform that records what the system asks of it, for testing the
// system's own logic without a toolkit.
#pragma once

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"

// Lets the system's logic run without real windows, answering its calls from plain fields and
// writing down much of what it does as lines of text. FakePlatform owns the list of lines, and the
// canvases, bitmaps, windows and dialogs it hands out hold a reference to it, so their calls land
// in one common order and the platform must outlive them. A test sets the answers and hooks first,
// runs the code, then compares the list. Sizes, bounds, invalidated areas and timer changes add no
// line and are read back as state.
class FakeCanvas : public plat::Canvas {
 public:
  explicit FakeCanvas(std::vector<std::string>& log, std::string name)
      : log_(log), name_(std::move(name)) {}

  void MoveTo(int x, int y) override { Log("MoveTo", x, y); }
  void LineTo(int x, int y) override {
    std::ostringstream s;
    // The pen is read when the line is drawn, so changing it later leaves earlier entries as they
    // were.
    s << name_ << ".LineTo " << x << " " << y << " pen " << PenText();
    log_.push_back(s.str());
  }
  void Ellipse(int x1, int y1, int x2, int y2) override {
    std::ostringstream s;
    s << name_ << ".Ellipse " << x1 << " " << y1 << " " << x2 << " " << y2 << " pen " << PenText()
      << " brush " << (brush.style == plat::BrushStyle::Solid ? "solid " : "clear ")
      << ColorText(brush.color);
    log_.push_back(s.str());
  }
  void TextOut(int x, int y, std::string_view text) override {
    std::ostringstream s;
    // The brackets keep spaces at either end visible, and empty text shows as [].
    s << name_ << ".TextOut " << x << " " << y << " [" << text << "] " << font.name << " "
      << font.size << (brush.style == plat::BrushStyle::Clear ? " clear" : " solid");
    log_.push_back(s.str());
  }
  // Counts bytes, not characters: "12:34" is 5 * 30 = 150 wide, and a two-byte UTF-8 character
  // adds 60.
  int TextWidth(std::string_view text) override { return static_cast<int>(text.size()) * 30; }
  int TextHeight(std::string_view) override { return 48; }
  // The source must be a FakeCanvas, since the cast is not checked; the bitmaps here give out no
  // other kind. The destination is written first, then the source.
  void CopyRect(const plat::Rect& d, plat::Canvas& source, const plat::Rect& s) override {
    std::ostringstream o;
    o << name_ << ".CopyRect " << d.left << " " << d.top << " " << d.right << " " << d.bottom
      << " from " << static_cast<FakeCanvas&>(source).name_ << " " << s.left << " " << s.top
      << " " << s.right << " " << s.bottom;
    log_.push_back(o.str());
  }

 private:
  // Any colour besides these four reads "other", so the log cannot tell two such colours apart.
  static std::string ColorText(plat::Color c) {
    if (c == plat::clRed) return "red";
    if (c == plat::clYellow) return "yellow";
    if (c == plat::clGray) return "gray";
    if (c == plat::clWhite) return "white";
    return "other";
  }
  std::string PenText() const { return ColorText(pen.color) + " " + std::to_string(pen.width); }
  void Log(const char* op, int x, int y) {
    log_.push_back(name_ + "." + op + " " + std::to_string(x) + " " + std::to_string(y));
  }

  std::vector<std::string>& log_;
  std::string name_;
};

class FakeBitmap : public plat::Bitmap {
 public:
  FakeBitmap(std::vector<std::string>& log, std::string name, int w = 0, int h = 0)
      : canvas_(log, std::move(name)), width_(w), height_(h) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetSize(int w, int h) override { width_ = w, height_ = h; }
  plat::Canvas& GetCanvas() override { return canvas_; }

 private:
  FakeCanvas canvas_;
  int width_, height_;
};

class FakeDisplay : public plat::DisplayWindow {
 public:
  // The picture starts at 800 by 600 whatever screenWidth and screenHeight are set to afterwards.
  explicit FakeDisplay(std::vector<std::string>& log) : log_(log), picture_(log, "picture", 800, 600) {}
  int ScreenWidth() const override { return screenWidth; }
  int ScreenHeight() const override { return screenHeight; }
  void Close() override {
    closed = true;
    // Puts the timer's state at this moment into the line, so "close, timer off" shows that the
    // timer was stopped before the close, not after it.
    log_.push_back(std::string("close, timer ") + (timerEnabled ? "on" : "off"));
  }
  plat::Bitmap& Picture() override { return picture_; }
  void SetImageBounds(const plat::Rect& b) override { bounds = b; }
  void InvalidatePicture(const plat::Rect& area) override { invalidated.push_back(area); }
  void SetTimerEnabled(bool e) override { timerEnabled = e; }

  int screenWidth = 800, screenHeight = 600;
  bool closed = false;
  bool timerEnabled = true;
  plat::Rect bounds = plat::kBildStoredBounds;
  std::vector<plat::Rect> invalidated;

 private:
  std::vector<std::string>& log_;
  FakeBitmap picture_;
};

class FakeDialog : public plat::Dialog {
 public:
  explicit FakeDialog(std::vector<std::string>& log) : log_(log) {}
  void SetEditText(std::string_view name, std::string_view text) override {
    texts_[std::string(name)] = std::string(text);
  }
  // A name never set gives the same empty string as a field set to empty, and asking does not add
  // it.
  std::string EditText(std::string_view name) const override {
    auto it = texts_.find(std::string(name));
    return it == texts_.end() ? std::string() : it->second;
  }
  void ShowError(std::string_view text) override { log_.push_back("error " + std::string(text)); }
  void Close() override { log_.push_back("dialog closed"); }

 private:
  std::vector<std::string>& log_;
  std::map<std::string, std::string> texts_;
};

class FakePlatform : public plat::Platform {
 public:
  std::unique_ptr<plat::Bitmap> CreateBitmap() override {
    // Numbered in order of creation from bitmap0, so creating bitmaps in another order changes the
    // names in the log.
    return std::make_unique<FakeBitmap>(log, "bitmap" + std::to_string(bitmaps++));
  }
  std::unique_ptr<plat::DisplayWindow> CreateDisplayWindow(plat::DisplayEvents& events,
                                                           std::span<const std::uint8_t>,
                                                           int interval) override {
    log.push_back("display window, timer " + std::to_string(interval));
    auto window = std::make_unique<FakeDisplay>(log);
    // Taken before ownership goes to the caller: the pointer is good only while the caller keeps
    // the window, and a second window replaces it.
    display = window.get();
    displayEvents = &events;
    return window;
  }
  std::unique_ptr<plat::Dialog> CreateDialog(const plat::DialogLayout& layout,
                                             plat::DialogEvents&) override {
    log.push_back("dialog " + layout.title);
    return std::make_unique<FakeDialog>(log);
  }
  // There is no event loop: onRun is the test's chance to act while the system runs, and Run ends
  // when it returns.
  void Run() override {
    log.push_back("run");
    if (onRun) onRun();
  }
  bool HostWindowGiven() override { return hostWindow; }
  bool HostWindowOnPrimaryMonitor() override {
    log.push_back("on primary?");
    return onPrimary;
  }
  int CoverHostWindow() override {
    log.push_back("cover host window");
    // Runs before the exit code is read, so the hook can still change coverExitCode.
    if (onCover) onCover();
    return coverExitCode;
  }
  bool HostWindowIsPreview() override {
    log.push_back("preview?");
    return preview;
  }
  // Answers from askedToGiveWay in turn, then false.
  bool AskedToGiveWay() override {
    if (askedToGiveWay.empty()) return false;
    // Copied into a plain bool first, because front() of a vector<bool> gives a reference into the
    // storage that erase then shifts.
    const bool asked = askedToGiveWay.front();
    askedToGiveWay.erase(askedToGiveWay.begin());
    return asked;
  }
  // Tries retake up to retakeTries times (onRetake before each), then ends
  // with coverExitCode.
  std::optional<int> CoverHostWindowUntil(const std::function<bool()>& retake) override {
    log.push_back("cover until free");
    if (onCover) onCover();
    // With retakeTries 2 and a retake that succeeds the second time, the calls are onRetake(0),
    // retake, onRetake(1), retake, and the result is empty. With 0 tries retake is never called.
    for (int i = 0; i < retakeTries; ++i) {
      if (onRetake) onRetake(i);
      if (retake()) return std::nullopt;
    }
    return coverExitCode;
  }

  bool hostWindow = false;
  bool onPrimary = true;
  int coverExitCode = 0;
  bool preview = false;
  std::vector<bool> askedToGiveWay;
  int retakeTries = 1;
  std::function<void()> onRun, onCover;
  std::function<void(int)> onRetake;
  std::vector<std::string> log;
  FakeDisplay* display = nullptr;
  plat::DisplayEvents* displayEvents = nullptr;
  int bitmaps = 0;
};
