// For scale in bench/wine_cpu.sh: the least a Win32 program does for the
// display's visible work, as bench/xlib_floor does it on X11. The picture is
// scaled to the screen once; a 300 ms timer wakes the program, and once a
// second the boxes around the old hands are restored from the clean copy,
// the new hands are drawn in screen pixels, and only the boxes around the
// old and the new hands are sent, through one DC, with SetDIBitsToDevice.
// Any key ends it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "floor_hands.h"
#include "platform.h"
#include "scaler.h"

// After our own headers: windows.h's macros (CreateDialog) would clash.
#include <windows.h>

#include "win_floor_window.h"

namespace {

using namespace floor_hands;

std::vector<std::uint32_t> screen, clean;
int width = 0, height = 0;
double scale = 1;
int layoutTop = 0;
Dial dials[] = {{kDialLeft, kUtcTop, 0, {}}, {kDialLeft, kLocalTop, 1, {}}};
std::time_t shown = 0;
std::vector<std::uint32_t> band;

void Put(HDC dc, const Box& b) {
  const int w = b.right - b.left, h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return;
  band.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    std::memcpy(band.data() + y * w, screen.data() + (b.top + y) * width + b.left, w * 4);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, b.left, b.top, w, h, 0, 0, 0, h, band.data(), &info, DIB_RGB_COLORS);
}

void Refresh(HWND hwnd) {
  const std::time_t now = std::time(nullptr);
  if (now == shown) return;
  shown = now;
  Frame frame{screen.data(), width, height};
  HDC dc = GetDC(hwnd);
  for (Dial& d : dials) {
    for (const Box& b : d.drawn) {
      for (int y = b.top; y < b.bottom; ++y) {
        std::memcpy(screen.data() + y * width + b.left, clean.data() + y * width + b.left,
                    (b.right - b.left) * 4);
      }
    }
    std::vector<Box> sent = DrawHands(frame, d, scale, layoutTop, now);
    sent.swap(d.drawn);
    sent.insert(sent.end(), d.drawn.begin(), d.drawn.end());
    for (const Box& b : sent) Put(dc, b);
  }
  ReleaseDC(hwnd, dc);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      Refresh(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Put(dc, {ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  SetProcessDPIAware();
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
  const auto layout = geometry::LayoutForScreen(width, height, kPictureWidth, kPictureHeight);
  scale = static_cast<double>(layout.width) / kPictureWidth;
  layoutTop = layout.top;

  // The whole screen once: black, and the picture scaled into its band.
  screen.assign(static_cast<std::size_t>(width) * height, 0);
  const std::vector<std::uint32_t> picture = DecodePicture();
  PictureScaler scaler;
  scaler.SetSize(kPictureWidth, kPictureHeight, layout.width, layout.height);
  const int firstRow = std::max(0, -layout.top), lastRow = std::min(layout.height, height - layout.top);
  scaler.Scale(picture.data(), kPictureWidth, {0, firstRow, layout.width, lastRow},
               screen.data() + static_cast<std::ptrdiff_t>(layout.top + firstRow) * width, width);
  clean = screen;

  return win_floor::RunFullScreen(instance, L"WineFloorDrawing", Proc, nullptr);
}
