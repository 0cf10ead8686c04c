// What both Windows floors share: a topmost popup over the whole primary
// screen with the saver's 300 ms timer, and its message loop.
#pragma once

#include <windows.h>

namespace win_floor {

// Runs a window of a class of that name, with proc, background (or none)
// and class style, until it quits.
inline int RunFullScreen(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH background,
                         UINT style = 0) {
  WNDCLASSW wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, name, name, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                              GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetTimer(hwnd, 1, 300, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace win_floor
