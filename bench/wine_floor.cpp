// For scale in bench/wine_cpu.sh: a full-screen black topmost window with a
// 300 ms timer that draws nothing, the least a Win32 saver with this
// refresh can cost under Wine. Any key ends it.
#include <windows.h>

#include "win_floor_window.h"

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      return 0;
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
  return win_floor::RunFullScreen(instance, L"WineFloor", Proc,
                                  static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}
