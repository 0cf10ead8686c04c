// For scale in bench/wine_cpu.sh: the least a Win32 program does to show
// the display's pixels, as bench/xlib_floor does on X11. The whole frame
// once in memory; a 300 ms timer wakes the program, and at a new second the
// picture pixels of each dial's moved hands are computed again onto the
// screen there (bench/floor_clocks.h) and sent with one SetDIBitsToDevice a
// dial, through the window's own DC. Any key ends it.
#include <cstdint>
#include <vector>

#include "floor_clocks.h"

// After our own headers: windows.h's macros (CreateDialog) would clash.
#include <windows.h>

#include "win_floor_window.h"

namespace {

floor_clocks::Clocks* clocks = nullptr;
std::vector<std::uint32_t> frame;
int width = 0;

void Put(HDC dc, const plat::Rect& r) {
  if (r.Empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -r.Height();  // the rows of r, top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, r.left, r.top, r.Width(), r.Height(), r.left, 0, 0, r.Height(),
                    frame.data() + static_cast<std::ptrdiff_t>(r.top) * width, &info, DIB_RGB_COLORS);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (clocks->Refresh()) {
        HDC dc = GetDC(hwnd);  // the class's own: no DC made or freed
        for (const plat::Rect& r : clocks->Screen().TakeChanged()) {
          clocks->Screen().Render(r, frame.data() + static_cast<std::ptrdiff_t>(r.top) * width + r.left, width);
          Put(dc, r);
        }
        ReleaseDC(hwnd, dc);
      }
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
  const int height = GetSystemMetrics(SM_CYSCREEN);
  floor_clocks::Clocks shown(width, height);
  clocks = &shown;
  frame.resize(static_cast<std::size_t>(width) * height);
  shown.Refresh();
  shown.Screen().TakeChanged();
  shown.Screen().Render({0, 0, width, height}, frame.data(), width);
  return win_floor::RunFullScreen(instance, L"WineFloorDrawing", Proc, nullptr, CS_OWNDC);
}
