#include "os/process.h"

#include <windows.h>

#include <utility>

#include "os/win/wide.h"

namespace os {

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // a long path: try again with room for it
  }
  // Started by its short (8.3) name, the program still names its files
  // after the long one: every way of starting it finds the same files.
  return win::Narrow(win::LongPathName(std::move(path)));
}

namespace {

// True when the line went to a standard error that someone reads.
bool ToStandardError(std::string_view message) {
  const std::string line = "clocksaver: " + std::string(message) + "\n";
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE || GetFileType(err) == FILE_TYPE_UNKNOWN) {
    return false;
  }
  DWORD written = 0;
  if (GetFileType(err) == FILE_TYPE_CHAR) {
    const std::wstring wide = win::Widen(line);
    if (WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) return true;
  }
  return WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) != 0;
}

}  // namespace

void ReportError(std::string_view message) {
  if (ToStandardError(message)) return;
  const std::wstring text = win::Widen(std::string(message));
  // Titled with the name Windows lists the saver under, in the saver's
  // language.
  MessageBoxW(nullptr, text.c_str(), L"Zeit \u00fcber Wasser", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// A box would stand between the user and the clocks; the debugger's channel
// is what a program without a console has instead.
void ReportNotice(std::string_view message) {
  if (ToStandardError(message)) return;
  OutputDebugStringW(win::Widen("clocksaver: " + std::string(message) + "\n").c_str());
}

}  // namespace os
