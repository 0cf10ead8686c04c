// The seam between the saver and whatever draws windows for it.
//
// Only presentation crosses it: a canvas with pen, brush and font state over
// a bitmap's pixels, bitmaps, the full-screen display form with its picture
// control and timer, the settings dialog with its edit fields and buttons,
// the window a host hands over, and the message loop. src/qt implements it
// on Qt 6, src/win32 on Win32 and GDI; the lock, the executable's path,
// reports on standard error and the files come from src/os, not from here.
// No header of any toolkit is included here.
//
// What the core reads back from a platform: the screen's size, the width
// and height of a text in the canvas's font, the texts the dialog's fields
// hold, whether a host window was given, lies on the primary monitor and
// is a preview, whether a preview was asked to give way, the exit code of
// covering it, and the language of its reports. Everything else goes to
// the platform.
// Texts cross the seam as Windows-1252 bytes on both platforms (what the
// canvas writes and measures, the dialog's title, labels and fields); each
// platform turns them into its toolkit's own (QString, UTF-16) and back.
// The one exception is the dialog's error message, which names a file: it
// comes in the file names' form, the system's bytes on POSIX and UTF-8 on
// Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reports.h"

namespace plat {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Color, Color) = default;
};

inline constexpr Color clRed{255, 0, 0};
inline constexpr Color clYellow{255, 255, 0};
inline constexpr Color clGray{128, 128, 128};
inline constexpr Color clWhite{255, 255, 255};
inline constexpr Color clBlack{0, 0, 0};

// Left, top, right, bottom; right and bottom exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  // Whether the two share a pixel.
  bool Meets(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class BrushStyle { Solid, Clear };

// Always solid.
struct Pen {
  int width = 1;
  Color color = clBlack;
};

struct Brush {
  BrushStyle style = BrushStyle::Solid;
  Color color = clWhite;
};

struct Font {
  std::string name = "MS Sans Serif";
  bool bold = false;
  int size = 8;  // points, at 96 pixels per inch
  Color color = clBlack;
};

// A drawing surface over a bitmap's pixels. Pen, brush and font are plain
// state: they stay as set until set again, across any number of calls.
// Lines and ellipses are drawn without antialiasing, so the same call gives
// the same pixels every time. Texts are Windows-1252 bytes.
class Canvas {
 public:
  virtual ~Canvas() = default;

  Pen pen;
  Brush brush;
  Font font;

  virtual void MoveTo(int x, int y) = 0;
  // A line in the current pen from the current position to (x, y), which
  // becomes the current position.
  virtual void LineTo(int x, int y) = 0;
  // The ellipse inscribed in (x1, y1, x2, y2), outlined with the pen and
  // filled with the brush.
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  // The text with its top-left corner at (x, y); with a clear brush only the
  // glyphs are painted.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  virtual int TextWidth(std::string_view text) = 0;
  virtual int TextHeight(std::string_view text) = 0;
  // Copies src of source onto dest of this canvas, pixel for pixel (the two
  // are the same size wherever the system calls it).
  virtual void CopyRect(const Rect& dest, Canvas& source, const Rect& src) = 0;
};

// A bitmap that holds the picture's colours without loss.
class Bitmap {
 public:
  virtual ~Bitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetSize(int width, int height) = 0;
  virtual Canvas& GetCanvas() = 0;
};

// What the display form reports; THauptwin implements it.
class DisplayEvents {
 public:
  virtual ~DisplayEvents() = default;
  virtual void FormResize() = 0;
  virtual void FormShow() = 0;
  // Only when part of the form's own surface was really exposed, never
  // because the picture was repainted after a refresh.
  virtual void FormPaint() = 0;
  virtual void FormKeyDown(int key) = 0;
  // Pointer movement over the picture control `bild`, in its own pixels.
  virtual void bildMouseMove(int x, int y) = 0;
  virtual void TimerUhrTimer() = 0;
};

// `bild`'s bounds as the form's stored layout gives them, which the first
// layout step replaces.
inline constexpr Rect kBildStoredBounds{0, 0, 800, 514};

// The borderless black full-screen form with its picture control and timer.
class DisplayWindow {
 public:
  virtual ~DisplayWindow() = default;

  // The screen the form is on, in screen pixels.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;

  // Closes the form; the message loop ends.
  virtual void Close() = 0;

  // `bild`: shows the picture scaled to its bounds (screen pixels within
  // the form; the top may be negative) by PictureScaler, so every platform
  // shows the same pixels. The pointer is hidden over it.
  virtual Bitmap& Picture() = 0;
  // Until the first call, `bild` has the bounds kBildStoredBounds.
  virtual void SetImageBounds(const Rect& bounds) = 0;
  // The picture's pixels changed inside area (picture pixels) and nowhere
  // else; the form brings what the screen shows of it up to date, soon
  // after the refresh. Every refresh reports all it changed this way.
  virtual void InvalidatePicture(const Rect& area) = 0;

  // `TimerUhr`: enabled from creation.
  virtual void SetTimerEnabled(bool enabled) = 0;
};

// The settings dialog, built from a table of controls.
enum class ControlKind { Label, Edit, Button };
enum class ButtonRole { None, Default, Cancel };

struct ControlLayout {
  ControlKind kind = ControlKind::Label;
  std::string name;
  int left = 0, top = 0, width = 0, height = 0;  // pixels at 96 dpi
  std::string text;                              // Windows-1252
  bool bold = false;
  int maxLength = 0;  // edits: characters the user may type; 0 is no limit
  ButtonRole role = ButtonRole::None;
};

struct DialogLayout {
  std::string title;
  int clientWidth = 0, clientHeight = 0;
  Font font;
  // Focusable controls in tab order, then the labels.
  std::vector<ControlLayout> controls;
};

class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  // A button was clicked, by the pointer, its accelerator, Enter or Esc.
  virtual void ButtonClick(std::string_view name) = 0;
};

class Dialog {
 public:
  virtual ~Dialog() = default;
  // Replaces the whole text, not cut to the field's limit.
  virtual void SetEditText(std::string_view name, std::string_view text) = 0;
  virtual std::string EditText(std::string_view name) const = 0;
  // A modal message over the dialog.
  virtual void ShowError(std::string_view text) = 0;
  virtual void Close() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual std::unique_ptr<Bitmap> CreateBitmap() = 0;

  // picture: the built-in BMP file, bytes as stored.
  virtual std::unique_ptr<DisplayWindow> CreateDisplayWindow(
      DisplayEvents& events, std::span<const std::uint8_t> picture,
      int timerIntervalMs) = 0;
  virtual std::unique_ptr<Dialog> CreateDialog(const DialogLayout& layout,
                                               DialogEvents& events) = 0;

  // Shows the main form (display maximised, dialog centred) and runs the
  // message loop until it is closed.
  virtual void Run() = 0;

  // Whether the program that started us handed over a window of its own to
  // show in (XScreenSaver does, one for each monitor); the display then
  // covers that window instead of the screen.
  virtual bool HostWindowGiven() = 0;
  // Whether that window lies on the primary monitor (the first one where
  // none is primary). True without a window handed over, or where it is on
  // no monitor at all.
  virtual bool HostWindowOnPrimaryMonitor() = 0;
  // Covers the window handed over in black and waits, using no time, until
  // the process is asked to end or the window goes away. Returns the exit
  // code.
  virtual int CoverHostWindow() = 0;
  // Whether that window is a preview in a settings window: it covers no
  // monitor whole. A preview shows the clocks wherever it is and gives way
  // to the host's blank.
  virtual bool HostWindowIsPreview() { return false; }
  // Whether the last Run ended because another copy asked for the lock
  // that a preview holds (and not because the process is to end).
  virtual bool AskedToGiveWay() { return false; }
  // Covers the window handed over in black as CoverHostWindow does, and
  // calls retake about once a second; returns nothing as soon as retake
  // answers true, otherwise the exit code once the process is asked to end
  // or the window goes away.
  virtual std::optional<int> CoverHostWindowUntil(const std::function<bool()>& /*retake*/) {
    return CoverHostWindow();
  }

  // The language of the program's own reports (see reports.h).
  virtual Language MessageLanguage() const { return Language::English; }
};

}  // namespace plat
