// Prints what a message box shows: for a visible dialog window that
// another window owns (a box, not the window it stands over), or else the
// one dialog window there is (a box over nothing), its title,
// its text and each button's label, one a line, in UTF-8 ("title: ...",
// "text: ...", "button: ..."). Ends with 1 where there is none. Takes no
// argument: a name outside ASCII would not cross a command line under a
// Wine without the host's locale.
//   box_text.exe
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK Child(HWND hwnd, LPARAM) {
  wchar_t kind[32] = {};
  GetClassNameW(hwnd, kind, 32);
  const std::wstring text = TextOf(hwnd);
  if (text.empty()) return TRUE;
  std::printf("%s: %s\n", lstrcmpiW(kind, L"Button") == 0 ? "button" : "text", Utf8(text).c_str());
  return TRUE;
}

}  // namespace

int main() {
  struct Found {
    HWND owned = nullptr, unowned = nullptr;
    int unownedCount = 0;
  } found;
  EnumWindows(
      [](HWND hwnd, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Found*>(p);
        wchar_t kind[32] = {};
        GetClassNameW(hwnd, kind, 32);
        if (!IsWindowVisible(hwnd) || lstrcmpW(kind, L"#32770") != 0) return TRUE;
        if (GetWindow(hwnd, GW_OWNER)) {
          f->owned = hwnd;
          return FALSE;
        }
        f->unowned = hwnd;
        ++f->unownedCount;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  const HWND box = found.owned ? found.owned : found.unownedCount == 1 ? found.unowned : nullptr;
  if (!box) return 1;
  std::printf("title: %s\n", Utf8(TextOf(box)).c_str());
  EnumChildWindows(box, Child, 0);
  return 0;
}
