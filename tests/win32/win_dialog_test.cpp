// The settings dialog on Windows: layout, fonts, fields, OK and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OpDate.h"
#include "form_test.h"
#include "screenc.h"
#include "win_api.h"
#include "win_dialog.h"
#include "win_text.h"

class DialogTest : public FormTest<Tscreenconfig> {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    dialog_ = platform_.dialog();
    ASSERT_NE(dialog_, nullptr);
    ASSERT_NE(dialog_->hwnd(), nullptr);
  }
  std::wstring Text(const char* name) {
    wchar_t buffer[256] = {};
    GetWindowTextW(dialog_->control(name), buffer, 256);
    return buffer;
  }

  WinDialog* dialog_ = nullptr;
};

// At 96 pixels per inch exactly the table's pixels; at others, the same
// scaled by the monitor's pixels per inch (the prefix at 192 runs this too).
TEST_F(DialogTest, ControlsStandWhereTheLayoutSaysScaledByTheMonitorsDpi) {
  const int dpi = static_cast<int>(GetDpiForWindow(dialog_->hwnd()));
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(dpi, GetDeviceCaps(screen, LOGPIXELSY));  // one monitor: the system's
  ReleaseDC(nullptr, screen);
  auto px = [dpi](int v) { return MulDiv(v, dpi, 96); };
  RECT client;
  GetClientRect(dialog_->hwnd(), &client);
  EXPECT_EQ(client.right, px(307));
  EXPECT_EQ(client.bottom, px(173));
  for (const plat::ControlLayout& c : Tscreenconfig::Layout().controls) {
    HWND item = dialog_->control(c.name);
    ASSERT_NE(item, nullptr) << c.name;
    RECT r;
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, dialog_->hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, px(c.left)) << c.name;
    EXPECT_EQ(r.top, px(c.top)) << c.name;
    EXPECT_EQ(r.right - r.left, px(c.width)) << c.name;
    EXPECT_EQ(r.bottom - r.top, px(c.height)) << c.name;
  }
  const LONG_PTR style = GetWindowLongPtrW(dialog_->hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  wchar_t title[64] = {};
  GetWindowTextW(dialog_->hwnd(), title, 64);
  EXPECT_STREQ(title, L"Bildschirmschoner-Einstellungen");
}

// The buttons and fields are those of the common controls 6, which the
// manifest asks for, not the old ones of user32.
TEST_F(DialogTest, TheControlsAreTheCurrentCommonControls) {
  const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr) << "no common controls loaded";
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(controls, path, MAX_PATH);
  std::wstring lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), towlower);
  // The side-by-side assembly, not the system folder's version 5.
  EXPECT_NE(lower.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6."), std::wstring::npos)
      << win::Narrow(path);
}

// Every label's text fits the place the layout gives it, in the font the
// labels get: the form's, or where the system lacks it its dialog font
// ("MS Shell Dlg", else Tahoma), not whatever GDI would put in its place.
TEST_F(DialogTest, EveryLabelFitsItsPlaceInTheFormsFontOrTheSystemsDialogFont) {
  auto faceOf = [](HFONT font) {
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::wstring(face);
  };
  auto faceFor = [&](const wchar_t* name) {
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy(lf.lfFaceName, name);
    const HFONT font = CreateFontIndirectW(&lf);
    std::wstring face = faceOf(font);
    DeleteObject(font);
    return face;
  };
  // The form's face where the system has it and a size of it fits at this
  // DPI, else its scalable twin or the system's scalable dialog face.
  const std::wstring form = faceFor(L"MS Sans Serif");
  const std::wstring dialog = faceFor(L"MS Shell Dlg");
  for (const plat::ControlLayout& c : Tscreenconfig::Layout().controls) {
    if (c.kind != plat::ControlKind::Label || c.text.empty()) continue;
    HWND item = dialog_->control(c.name);
    ASSERT_NE(item, nullptr) << c.name;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0));
    const std::wstring face = faceOf(font);
    EXPECT_TRUE(face == (form == L"MS Sans Serif" ? form : dialog) || face == L"Microsoft Sans Serif" ||
                face == dialog)
        << c.name << " in " << win::Narrow(face);
    RECT place{}, need{};
    GetClientRect(item, &place);
    HDC dc = GetDC(item);
    const HGDIOBJ old = SelectObject(dc, font);
    const std::wstring text = win::FromCp1252(c.text);
    DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(item, dc);
    EXPECT_LE(need.right, place.right) << c.name << " in " << win::Narrow(faceOf(font));
    EXPECT_LE(need.bottom, place.bottom) << c.name;
  }
}

// The text grows with the layout: a label set at 192 pixels per inch is
// about twice as wide as at 96, not held back by a bitmap face's sizes.
TEST_F(DialogTest, LabelTextScalesWithTheDpi) {
  HWND hwnd = dialog_->hwnd();
  HWND label = dialog_->control("Label2");
  ASSERT_NE(label, nullptr);
  auto widthAt = [&](int dpi) {
    RECT r;
    GetWindowRect(hwnd, &r);
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
    const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    HDC dc = GetDC(label);
    const HGDIOBJ old = SelectObject(dc, font);
    const std::wstring text = Text("Label2");
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return static_cast<int>(size.cx);
  };
  const int dpi = static_cast<int>(GetDpiForWindow(hwnd));
  const int at96 = widthAt(96), at192 = widthAt(192);
  widthAt(dpi);
  EXPECT_GT(at96, 100);
  EXPECT_NEAR(at192, 2 * at96, at96 / 5) << at96 << " px at 96 dpi, " << at192 << " at 192";
  EXPECT_LE(at192, 2 * 134);  // and it still fits its place
}

TEST_F(DialogTest, FieldsShowTheSettingsAndOnlyTypingIsLimited) {
  EXPECT_EQ(Text("ename"), L"QZ0TRX");
  EXPECT_EQ(Text("eLocal"), L"0");
  EXPECT_EQ(Text("eUTC"), L"-1");
  EXPECT_EQ(SendMessageW(dialog_->control("eLocal"), EM_GETLIMITTEXT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(dialog_->control("eUTC"), EM_GETLIMITTEXT, 0, 0), 2);
  EXPECT_GT(SendMessageW(dialog_->control("ename"), EM_GETLIMITTEXT, 0, 0), 1000);
  dialog_->SetEditText("eLocal", "-10");
  EXPECT_EQ(dialog_->EditText("eLocal"), "-10");  // set in full, not cut
  HWND utc = dialog_->control("eUTC");
  SetWindowTextW(utc, L"");
  for (wchar_t c : std::wstring(L"123")) SendMessageW(utc, WM_CHAR, c, 0);
  EXPECT_EQ(dialog_->EditText("eUTC"), "12");
}

TEST_F(DialogTest, EveryByteButLineEndsComesBackAndForeignCharactersAreRefused) {
  std::string all;
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  }
  dialog_->SetEditText("ename", all);
  EXPECT_EQ(dialog_->EditText("ename"), all);
  HWND name = dialog_->control("ename");
  SetWindowTextW(name, L"");
  for (wchar_t c : std::wstring(L"a\u4e00\u00fc")) SendMessageW(name, WM_CHAR, c, 0);
  EXPECT_EQ(Text("ename"), L"a\u00fc");
}

// Text that comes in neither typed nor by Ctrl+V or the menu's Paste:
// Shift+Insert, an IME's characters, text another program puts in. What
// the field shows afterwards is what OK saves, with no "?" for a character
// the code page lacks.
TEST_F(DialogTest, ForeignCharactersAreRefusedOnEveryOtherWayIn) {
  HWND name = dialog_->control("ename");
  const std::wstring foreign = L"A\U0001F600\u4e2d\u03a9B";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const std::size_t bytes = (foreign.size() + 1) * sizeof(wchar_t);
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(data), foreign.c_str(), bytes);
  GlobalUnlock(data);
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();

  const auto shiftInsert = [&] {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(name, WM_KEYDOWN, VK_INSERT, 0);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
  };
  const auto ime = [&] {
    for (wchar_t c : foreign) SendMessageW(name, WM_IME_CHAR, c, 0);
    // Windows passes them on as WM_CHAR, posted.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  };
  const auto replace = [&] {
    SendMessageW(name, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(foreign.c_str()));
  };
  const struct {
    const char* way;
    std::function<void()> put;
    const wchar_t* shown;
  } ways[] = {{"Shift+Insert", shiftInsert, L"Uhr"},
              {"an IME's characters, one by one", ime, L"UhrAB"},
              {"EM_REPLACESEL", replace, L"Uhr"}};
  for (const auto& w : ways) {
    SetWindowTextW(name, L"Uhr");
    SendMessageW(name, EM_SETSEL, 3, 3);
    w.put();
    EXPECT_EQ(Text("ename"), w.shown) << w.way;
    EXPECT_EQ(win::FromCp1252(dialog_->EditText("ename")), Text("ename")) << w.way;
  }
  // What the code page holds still comes in that way.
  SetWindowTextW(name, L"Uhr");
  SendMessageW(name, EM_SETSEL, 3, 3);
  SendMessageW(name, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\u00fc\u20ac"));
  EXPECT_EQ(dialog_->EditText("ename"), "Uhr\xfc\x80");
}

// The caption has no length limit, typed or loaded: past the 32,767
// characters an edit field takes by default it goes on, and OK saves it all.
TEST_F(DialogTest, ACaptionLongerThanThirtyTwoThousandCharactersIsTypedAndSaved) {
  HWND name = dialog_->control("ename");
  EXPECT_EQ(SendMessageW(name, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  const std::wstring start(32767, L'a');
  SetWindowTextW(name, start.c_str());
  SendMessageW(name, EM_SETSEL, start.size(), start.size());
  for (wchar_t c : std::wstring(L"xyz")) SendMessageW(name, WM_CHAR, c, 0);
  const std::string typed = std::string(32767, 'a') + "xyz";
  const std::string shown = dialog_->EditText("ename");
  EXPECT_EQ(shown.size(), typed.size());
  EXPECT_TRUE(shown == typed);
  SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  const fs::path file = folder_->path() / L"clocksaver.in1.ini";
  EXPECT_TRUE(ReadBytes(file) == typed + "\r\n0\r\n-1\r\n");

  // Loaded back, 100,000 characters, and saved again unchanged.
  const std::string loaded = std::string(100000, 'Q') + "\r\n2\r\n-3\r\n";
  std::ofstream(file, std::ios::binary) << loaded;
  form_ = std::make_unique<Tscreenconfig>(platform_);
  dialog_ = platform_.dialog();
  EXPECT_EQ(dialog_->EditText("ename").size(), 100000u);
  SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(ReadBytes(file) == loaded);
}

// NUL bytes in the caption (a file an editor saved as UTF-16 has many): the
// field shows the whole line, as the display draws it, each NUL as the
// symbol for NUL; OK writes it back byte for byte, and typing keeps them.
TEST_F(DialogTest, ACaptionWithNulBytesIsShownWholeAndSavedBackUnchanged) {
  const fs::path file = folder_->path() / L"clocksaver.in1.ini";
  const std::string caption("AB\0CD\0\0EF", 9);
  const std::string loaded = caption + "\r\n2\r\n-3\r\n";
  std::ofstream(file, std::ios::binary) << loaded;
  form_ = std::make_unique<Tscreenconfig>(platform_);
  dialog_ = platform_.dialog();
  EXPECT_EQ(Text("ename"), L"AB\u2400CD\u2400\u2400EF");
  SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(ReadBytes(file) == loaded);

  form_ = std::make_unique<Tscreenconfig>(platform_);
  dialog_ = platform_.dialog();
  HWND name = dialog_->control("ename");
  SendMessageW(name, EM_SETSEL, caption.size(), caption.size());
  SendMessageW(name, WM_CHAR, L'x', 0);
  SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(ReadBytes(file) == caption + "x\r\n2\r\n-3\r\n");
}

// Control bytes in the caption (a file whose lines end in CR alone is one
// line): the field shows each as its control picture (a C1 control, one of
// the bytes the code page leaves undefined, as a private one), in a
// face that has a glyph for it, and OK writes them back byte for byte. A
// tab pasted in shows as its picture too.
TEST_F(DialogTest, ControlBytesShowAsTheirPicturesInAFaceThatHasThem) {
  const fs::path file = folder_->path() / L"clocksaver.in1.ini";
  std::ofstream(file, std::ios::binary) << "Cap\r2\r-3\r";
  form_ = std::make_unique<Tscreenconfig>(platform_);
  dialog_ = platform_.dialog();
  EXPECT_EQ(Text("ename"), L"Cap\u240d2\u240d-3\u240d");
  SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(ReadBytes(file), "Cap\r2\r-3\r\r\n0\r\n-1\r\n");

  form_ = std::make_unique<Tscreenconfig>(platform_);
  dialog_ = platform_.dialog();
  // And the five bytes the code page leaves undefined, C1 controls.
  std::string controls;
  std::wstring pictures;
  for (int b = 0; b < 0x20; ++b) {
    controls += static_cast<char>(b);
    pictures += static_cast<wchar_t>(0x2400 + b);
  }
  controls += "\x7f\x81\x8d\x8f\x90\x9d";
  pictures += L"\u2421\ue081\ue08d\ue08f\ue090\ue09d";
  dialog_->SetEditText("ename", controls);
  const std::wstring shown = Text("ename");
  EXPECT_EQ(shown, pictures);
  HWND name = dialog_->control("ename");
  HDC dc = GetDC(name);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(name, WM_GETFONT, 0, 0)));
  std::vector<WORD> glyphs(shown.size());
  GetGlyphIndicesW(dc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  ReleaseDC(name, dc);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for U+" << std::hex << int(shown[i]) << " in " << win::Narrow(face);
  }
  EXPECT_EQ(dialog_->EditText("ename"), controls);

  SetWindowTextW(name, L"Uhr");
  SendMessageW(name, EM_SETSEL, 3, 3);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const std::wstring tab = L"a\tb";
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (tab.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(data), tab.c_str(), (tab.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(data);
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();
  SendMessageW(name, WM_PASTE, 0, 0);
  EXPECT_EQ(Text("ename"), L"Uhra\u2409b");
  EXPECT_EQ(dialog_->EditText("ename"), "Uhra\tb");
}

TEST_F(DialogTest, OkWritesTheTextsAndCancelWritesNothing) {
  const fs::path file = folder_->path() / L"clocksaver.in1.ini";
  SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(dialog_->hwnd(), nullptr);
  EXPECT_FALSE(Exists(file));

  form_ = std::make_unique<Tscreenconfig>(platform_);
  dialog_ = platform_.dialog();
  SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(dialog_->hwnd(), nullptr);
  EXPECT_EQ(ReadBytes(file), "QZ0TRX\r\n0\r\n-1\r\n");
}
