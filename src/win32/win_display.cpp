#include "win_display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr wchar_t kFormClass[] = L"ClocksaverDisplay";
constexpr wchar_t kCoverClass[] = L"ClocksaverCover";
constexpr UINT_PTR kTimerId = 1;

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
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);  // the form's procedure is set per window
}

// Bounding box, within area, of the pixels that differ between two images
// of the same layout (3 bytes a pixel); empty when none do.
RECT DifferingPixels(const WinBitmap& now, const std::vector<std::uint8_t>& before,
                     const RECT& area) {
  RECT box{area.right, area.bottom, area.left, area.top};
  const int stride = now.Stride();
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* a = now.Row(y) + area.left * 3;
    const std::uint8_t* b = before.data() + static_cast<std::size_t>(y) * stride + area.left * 3;
    const std::size_t bytes = static_cast<std::size_t>(area.right - area.left) * 3;
    if (std::memcmp(a, b, bytes) == 0) continue;
    box.top = std::min<LONG>(box.top, y);
    box.bottom = y + 1;
    std::size_t first = 0;
    while (a[first] == b[first]) ++first;
    std::size_t last = bytes - 1;
    while (a[last] == b[last]) --last;
    box.left = std::min<LONG>(box.left, area.left + static_cast<LONG>(first / 3));
    box.right = std::max<LONG>(box.right, area.left + static_cast<LONG>(last / 3) + 1);
  }
  if (box.left >= box.right || box.top >= box.bottom) return {0, 0, 0, 0};
  return box;
}

}  // namespace

WinDisplayWindow::WinDisplayWindow(plat::DisplayEvents& events,
                                   std::span<const std::uint8_t> picture, int timerIntervalMs)
    : events_(events), interval_(timerIntervalMs) {
  if (!picture_.LoadBmp(picture)) {
    picture_.SetSize(800, 600);
    PatBlt(picture_.dc(), 0, 0, 800, 600, BLACKNESS);
  }
  GdiFlush();
  shown_.assign(picture_.Row(0), picture_.Row(0) + static_cast<std::size_t>(picture_.Stride()) *
                                                       picture_.Height());
  picture_.canvas().onChange = [this](const RECT& area) { PictureChanged(area); };

  RegisterClasses();
  hwnd_ = CreateWindowExW(WS_EX_TOPMOST, kFormClass, L"Hauptwin", WS_POPUP, 0, 0,
                          GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    SetTimer(hwnd_, kTimerId, static_cast<UINT>(interval_), nullptr);
  }
}

WinDisplayWindow::~WinDisplayWindow() {
  picture_.canvas().onChange = nullptr;
  closing_ = true;
  for (HWND cover : covers_) DestroyWindow(cover);
  if (hwnd_) DestroyWindow(hwnd_);
}

int WinDisplayWindow::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int WinDisplayWindow::ScreenHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

int WinDisplayWindow::ClientWidth() const {
  RECT client{};
  if (hwnd_) GetClientRect(hwnd_, &client);
  return client.right - client.left;
}

void WinDisplayWindow::Close() {
  if (closing_) return;
  closing_ = true;
  for (HWND cover : covers_) DestroyWindow(cover);
  covers_.clear();
  if (hwnd_) DestroyWindow(hwnd_);
}

void WinDisplayWindow::SetTimerEnabled(bool enabled) {
  timerEnabled_ = enabled;
  if (!hwnd_) return;
  if (enabled) {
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
        if (!GetMonitorInfoW(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY)) return TRUE;
        reinterpret_cast<WinDisplayWindow*>(self)->CoverScreen(info.rcMonitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
}

HWND WinDisplayWindow::CoverScreen(const RECT& r) {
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

void WinDisplayWindow::PictureChanged(const RECT& area) {
  RECT clipped{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
               std::min<LONG>(area.right, picture_.Width()),
               std::min<LONG>(area.bottom, picture_.Height())};
  if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
  pending_.push_back(clipped);
}

void WinDisplayWindow::StretchPicture(HDC dc) {
  if (scaling_ == Scaling::Smooth) {
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
  } else {
    SetStretchBltMode(dc, COLORONCOLOR);
  }
  StretchBlt(dc, image_.left, image_.top, image_.Width(), image_.Height(), picture_.dc(), 0, 0,
             picture_.Width(), picture_.Height(), SRCCOPY);
}

void WinDisplayWindow::FlushPicture() {
  if (!hwnd_ || closing_ || pending_.empty()) return;
  GdiFlush();
  const double sx = static_cast<double>(image_.Width()) / picture_.Width();
  const double sy = static_cast<double>(image_.Height()) / picture_.Height();
  const int stride = picture_.Stride();
  HRGN screen = CreateRectRgn(0, 0, 0, 0);
  bool any = false;
  for (const RECT& area : pending_) {
    const RECT changed = DifferingPixels(picture_, shown_, area);
    if (changed.left >= changed.right) continue;
    for (int y = changed.top; y < changed.bottom; ++y) {
      std::memcpy(shown_.data() + static_cast<std::size_t>(y) * stride + changed.left * 3,
                  picture_.Row(y) + changed.left * 3,
                  static_cast<std::size_t>(changed.right - changed.left) * 3);
    }
    // Smooth scaling blends each screen pixel from its neighbours, so a
    // changed picture pixel touches a little more than its own square.
    const int left = image_.left + static_cast<int>(std::floor((changed.left - 1) * sx));
    const int top = image_.top + static_cast<int>(std::floor((changed.top - 1) * sy));
    const int right = image_.left + static_cast<int>(std::ceil((changed.right + 1) * sx));
    const int bottom = image_.top + static_cast<int>(std::ceil((changed.bottom + 1) * sy));
    HRGN part = CreateRectRgn(left, top, right, bottom);
    CombineRgn(screen, screen, part, RGN_OR);
    DeleteObject(part);
    any = true;
  }
  pending_.clear();
  if (repaintAll_) {
    SetRectRgn(screen, image_.left, image_.top, image_.right, image_.bottom);
    any = true;
  }
  if (any) {
    // The whole picture through a clip of the changed areas: scaling a part
    // on its own would leave seams at its edges.
    HDC dc = GetDC(hwnd_);
    SelectClipRgn(dc, screen);
    StretchPicture(dc);
    ReleaseDC(hwnd_, dc);
    ++screenUpdates_;
  }
  DeleteObject(screen);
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
  if (!closing_) {
    RECT client;
    GetClientRect(hwnd_, &client);
    HRGN black = CreateRectRgnIndirect(&client);
    HRGN picture = CreateRectRgn(image_.left, image_.top, image_.right, image_.bottom);
    CombineRgn(black, black, picture, RGN_DIFF);
    FillRgn(dc, black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(black);
    DeleteObject(picture);
    StretchPicture(dc);
  }
  EndPaint(hwnd_, &ps);
}

bool WinDisplayWindow::OverPicture(POINT client) const {
  RECT area{};
  GetClientRect(hwnd_, &area);
  return client.x >= std::max<LONG>(image_.left, area.left) &&
         client.x < std::min<LONG>(image_.right, area.right) &&
         client.y >= std::max<LONG>(image_.top, area.top) &&
         client.y < std::min<LONG>(image_.bottom, area.bottom);
}

LRESULT CALLBACK WinDisplayWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* self = reinterpret_cast<WinDisplayWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT WinDisplayWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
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
      if (ready_ && !closing_) events_.FormKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_MOUSEMOVE: {
      POINT client{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      POINT now = client;
      ClientToScreen(hwnd, &now);
      // Windows also reports a pointer that did not move (a window appearing
      // under it, the cursor changing); only real movement counts.
      if (now.x == pointer_.x && now.y == pointer_.y) return 0;
      pointer_ = now;
      if (ready_ && !closing_ && OverPicture(client)) {
        events_.bildMouseMove(client.x - image_.left, client.y - image_.top);
        FlushPicture();
      }
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(hwnd, &at);
        SetCursor(OverPicture(at) ? nullptr : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      // No other screen saver, and no power saving, over this one.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
      break;
    case WM_DISPLAYCHANGE:
      if (!closing_) {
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
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
