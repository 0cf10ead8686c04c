/*
 * Drives a full-screen picture from window messages. The constructor builds the window with its
 * timer already running, and Show opens the gate by setting ready_; from then on timer, key, mouse
 * and paint messages pass through Handle to events_. Changed areas collect in screen_ until
 * FlushPicture computes their screen pixels and sends them to the window. closing_ shuts the gate
 * again, and as a handler may close the form in the middle of a message, it is tested again after
 * such calls.
 */
#include "win_display.h"

#include <algorithm>

namespace {

constexpr wchar_t kFormClass[] = L"ClocksaverDisplay";
constexpr wchar_t kCoverClass[] = L"ClocksaverCover";
constexpr UINT_PTR kTimerId = 1;

// The flag is set before registering, so a second window in the process skips this even if a
// registration failed. Covers have no drawing code: the black class brush, applied by
// DefWindowProcW, is what paints them.
void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = kCoverClass;
  RegisterClassExW(&wc);
  // The form keeps a DC of its own: every refresh that sends pixels takes
  // that one again instead of one from the common cache.
  wc.style = CS_OWNDC;
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);  // the form's procedure is set per window
}

}  // namespace

WinDisplayWindow::WinDisplayWindow(plat::DisplayEvents& events,
                                   std::span<const std::uint8_t> picture, int timerIntervalMs)
    : events_(events), interval_(timerIntervalMs) {
  // A picture that fails to load gives way to a black 800 by 600 one, so the row address and sizes
  // handed to screen_ below describe a real bitmap.
  if (!picture_.LoadBmp(picture)) {
    picture_.SetSize(800, 600);
    PatBlt(picture_.dc(), 0, 0, 800, 600, BLACKNESS);
  }
  // GDI may still hold drawing calls in its batch; they must reach the bitmap before its memory is
  // read directly.
  GdiFlush();
  screen_.SetPicture(picture_.Row(0), picture_.Stride(), picture_.Width(), picture_.Height());
  screen_.SetLayout(ScreenWidth(), ScreenHeight(), plat::kBildStoredBounds);

  RegisterClasses();
  hwnd_ = CreateWindowExW(WS_EX_TOPMOST, kFormClass, L"Hauptwin", WS_POPUP, 0, 0,
                          GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd_) {
    // The pointer goes in before the procedure, so WindowProc finds its object from the first
    // message on. Messages sent during creation go to DefWindowProcW and never reach Handle.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    SetTimer(hwnd_, kTimerId, static_cast<UINT>(interval_), nullptr);
  }
}

WinDisplayWindow::~WinDisplayWindow() {
  // DestroyWindow sends its messages before it returns, so the flag must be up first to keep them
  // from reaching events_. After Close() the list is empty and hwnd_ null, and nothing is
  // destroyed twice.
  closing_ = true;
  for (HWND cover : covers_) DestroyWindow(cover);
  if (hwnd_) DestroyWindow(hwnd_);
}

int WinDisplayWindow::ScreenWidth() const {
  return screenSize_.cx > 0 ? screenSize_.cx : GetSystemMetrics(SM_CXSCREEN);
}
int WinDisplayWindow::ScreenHeight() const {
  return screenSize_.cy > 0 ? screenSize_.cy : GetSystemMetrics(SM_CYSCREEN);
}

void WinDisplayWindow::Close() {
  if (closing_) return;
  closing_ = true;
  // Destroying a cover leaves covers_ itself untouched, so the loop can run over it; the list is
  // emptied afterwards.
  for (HWND cover : covers_) DestroyWindow(cover);
  covers_.clear();
  if (hwnd_) DestroyWindow(hwnd_);
}

void WinDisplayWindow::SetTimerEnabled(bool enabled) {
  timerEnabled_ = enabled;
  if (!hwnd_) return;
  if (enabled) {
    // Setting a timer with an id already in use replaces it, so enabling twice leaves one timer,
    // its interval starting anew.
    SetTimer(hwnd_, kTimerId, static_cast<UINT>(interval_), nullptr);
  } else {
    KillTimer(hwnd_, kTimerId);
  }
}

void WinDisplayWindow::CoverOtherScreens() {
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM self) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // TRUE means go on to the next monitor. The primary one is skipped because the form itself
        // lies over it.
        if (!GetMonitorInfoW(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY)) return TRUE;
        reinterpret_cast<WinDisplayWindow*>(self)->CoverScreen(info.rcMonitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
}

HWND WinDisplayWindow::CoverScreen(const RECT& r) {
  // Monitor rectangles are in desktop coordinates and may be negative: a screen left of the
  // primary with left -1920 and right 0 gives x -1920 and width 0 - (-1920) = 1920.
  HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCoverClass, L"", WS_POPUP,
                               r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!cover) return nullptr;
  SetWindowLongPtrW(cover, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(cover, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CoverProc));
  ShowWindow(cover, SW_SHOWNOACTIVATE);
  covers_.push_back(cover);
  return cover;
}

LRESULT CALLBACK WinDisplayWindow::CoverProc(HWND cover, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  auto* self = reinterpret_cast<WinDisplayWindow*>(GetWindowLongPtrW(cover, GWLP_USERDATA));
  if (!self) return DefWindowProcW(cover, message, wParam, lParam);
  return self->HandleCover(cover, message, wParam, lParam);
}

// A cover is part of the display: a click on it leaves the keyboard with
// the form, and a key that reaches it all the same ends the display.
LRESULT WinDisplayWindow::HandleCover(HWND cover, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (ready_ && !closing_) events_.FormKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(cover, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(cover, message, wParam, lParam);
}

void WinDisplayWindow::Show() {
  if (!hwnd_) return;
  ready_ = true;
  GetCursorPos(&pointer_);  // where the pointer rests is no movement
  events_.FormResize();
  CoverOtherScreens();
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
  if (closing_) return;
  events_.FormShow();
  if (closing_) return;
  FlushPicture();
  UpdateWindow(hwnd_);
}

void WinDisplayWindow::InvalidatePicture(const plat::Rect& area) { screen_.Changed(area); }

void WinDisplayWindow::SetImageBounds(const plat::Rect& bounds) {
  // The screen size is read afresh on each call, so a new resolution counts from the next bounds
  // on.
  screen_.SetLayout(ScreenWidth(), ScreenHeight(), bounds);
}

void WinDisplayWindow::Send(HDC dc, const plat::Rect& area) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  screen_.Send(area, [&](const plat::Rect& band, const std::uint32_t* rows) {
    // The header is refitted to each band, whose rows lie without gaps. A band from (100, 200) to
    // (900, 216) gets width 800 and height -16, and lands at (100, 200).
    info.bmiHeader.biWidth = band.Width();
    info.bmiHeader.biHeight = -band.Height();  // rows top to bottom
    SetDIBitsToDevice(dc, band.left, band.top, static_cast<DWORD>(band.Width()),
                      static_cast<DWORD>(band.Height()), 0, 0, 0,
                      static_cast<UINT>(band.Height()), rows, &info, DIB_RGB_COLORS);
  });
}

void WinDisplayWindow::FlushPicture() {
  if (!hwnd_ || closing_ || !screen_.HasChanged()) return;
  // Only the screen pixels that read a changed picture pixel are computed
  // and sent, exactly as in the whole frame: the screen stays the whole
  // frame, without seams.
  GdiFlush();
  HDC dc = GetDC(hwnd_);
  for (const plat::Rect& area : screen_.TakeChanged()) Send(dc, area);
  ReleaseDC(hwnd_, dc);
}

void WinDisplayWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  // Only the system asks for this: a refresh sends its changes itself and
  // never invalidates, so every paint here is a real exposure.
  if (ready_ && !closing_) {
    events_.FormPaint();
    FlushPicture();
  }
  // The exposed rectangle is sent whole, since FlushPicture sends changes only and the system may
  // have lost pixels that did not change.
  if (!closing_) {
    GdiFlush();
    const RECT& r = ps.rcPaint;
    Send(dc, {r.left, r.top, r.right, r.bottom});
  }
  EndPaint(hwnd_, &ps);
}

bool WinDisplayWindow::OverPicture(POINT client) const {
  RECT area{};
  GetClientRect(hwnd_, &area);
  const plat::Rect& image = screen_.Bounds();
  // Right and bottom edges are exclusive, and picture parts beyond the client do not count: with a
  // top of -30 the test starts at row 0.
  return client.x >= std::max<LONG>(image.left, area.left) &&
         client.x < std::min<LONG>(image.right, area.right) &&
         client.y >= std::max<LONG>(image.top, area.top) &&
         client.y < std::min<LONG>(image.bottom, area.bottom);
}

LRESULT CALLBACK WinDisplayWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* self = reinterpret_cast<WinDisplayWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT WinDisplayWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Kept apart from hwnd_, which WM_NCDESTROY clears before the final DefWindowProcW call still
  // needs the handle.
  const HWND hwnd = hwnd_;
  switch (message) {
    case WM_TIMER:
      if (wParam == kTimerId && ready_ && !closing_) {
        events_.TimerUhrTimer();
        FlushPicture();
      }
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Alt combinations end here too, so Alt+F4 arrives as a key and is not turned into a close
      // command by DefWindowProcW.
      if (ready_ && !closing_) events_.FormKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_MOUSEMOVE: {
      // The halves are signed: 0xFFFB is -5, not 65531.
      POINT client{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      POINT now = client;
      ClientToScreen(hwnd, &now);
      // Windows also reports a pointer that did not move (a window appearing
      // under it, the cursor changing); only real movement counts.
      if (now.x == pointer_.x && now.y == pointer_.y) return 0;
      pointer_ = now;
      if (ready_ && !closing_ && OverPicture(client)) {
        // The handler gets picture-relative positions: client x 300 with bounds starting at 240
        // becomes 60.
        events_.bildMouseMove(client.x - screen_.Bounds().left, client.y - screen_.Bounds().top);
        FlushPicture();
      }
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(hwnd, &at);
        // A null cursor hides the pointer over the picture. TRUE ends the processing, so the class
        // arrow is not put back.
        SetCursor(OverPicture(at) ? nullptr : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
        return TRUE;
      }
      break;
    // The system uses the low four bits of wParam itself, hence the mask: 0xF142 still counts as
    // SC_SCREENSAVE, 0xF140.
    case WM_SYSCOMMAND:
      // No other screen saver, and no power saving, over this one.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
      break;
    case WM_DISPLAYCHANGE:
      if (!closing_) {
        // The window takes the new size first, then the form lays itself out, and last the whole
        // client is marked for painting.
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN), SWP_NOACTIVATE);
        if (ready_) events_.FormResize();
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DESTROY:
      closing_ = true;
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // This is the window's last message. Clearing both links keeps the destructor from
      // destroying a dead handle.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
