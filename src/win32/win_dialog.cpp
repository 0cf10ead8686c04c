#include "win_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "cp1252.h"
#include "win_text.h"

extern const std::uint8_t kFieldFaceFile[];
extern const std::size_t kFieldFaceFileSize;

namespace {

constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082;
constexpr wchar_t kPreviousProc[] = L"ClocksaverEditProc";

// Dialog units for the table's pixels with "MS Sans Serif" 8 points at 96
// pixels per inch (6 x 13 pixels a base unit). Place() then puts every
// control on its exact pixels, scaled by the monitor's pixels per inch.
short DluX(int px) { return static_cast<short>(MulDiv(px, 4, 6)); }
short DluY(int px) { return static_cast<short>(MulDiv(px, 8, 13)); }

bool HasFamily(HDC dc, const std::wstring& face) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExW(
      dc, &lf,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// A face the system has, itself or as one of its font substitutes (as
// "MS Shell Dlg" names the system's dialog font).
bool Available(HDC dc, const std::wstring& face) {
  if (HasFamily(dc, face)) return true;
  wchar_t target[LF_FACESIZE + 8] = {};
  DWORD size = sizeof target;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                   face.c_str(), RRF_RT_REG_SZ, nullptr, target, &size) != ERROR_SUCCESS) {
    return false;
  }
  std::wstring family = target;
  return HasFamily(dc, family.substr(0, family.find(L',')));  // "Tahoma,0": face, character set
}

// The form's font where the system has it, else the system's dialog font:
// what GDI would put in its place may be far wider than the table's labels.
std::wstring DialogFace(const std::string& wanted) {
  HDC screen = GetDC(nullptr);
  std::wstring face = win::Widen(wanted);
  for (const wchar_t* fallback : {L"MS Shell Dlg", L"Tahoma"}) {
    if (Available(screen, face)) break;
    face = fallback;
  }
  ReleaseDC(nullptr, screen);
  return face;
}

// The system's scalable dialog face: any height is drawn at that height.
std::wstring ScalableFace(HDC dc) {
  for (const wchar_t* face : {L"MS Shell Dlg", L"Tahoma", L"Segoe UI"}) {
    if (Available(dc, face)) return face;
  }
  return L"MS Shell Dlg";
}

// The pixels per inch of the monitor the window is on; the system's before
// Windows 10.
int DpiOf(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow) {
    if (const UINT dpi = getDpiForWindow(hwnd)) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

class Template {
 public:
  void Word(WORD w) { words_.push_back(w); }
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(std::wstring_view s) {
    for (wchar_t c : s) Word(static_cast<WORD>(c));
    Word(0);
  }
  void AlignDword() {
    if (words_.size() % 2) Word(0);
  }
  const WORD* data() const { return words_.data(); }

 private:
  std::vector<WORD> words_;
};

// Raw control characters come in only to be shown as their pictures.
bool RawControl(wchar_t c) { return cp1252::ShownOtherwise(static_cast<char32_t>(c)); }
bool FieldHolds(wchar_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // half of a pair: beyond the plane
  return cp1252::FromField(static_cast<char32_t>(c)) >= 0;
}

// The face of the fields: the dialog's faces have no control pictures.
constexpr wchar_t kFieldFace[] = L"Clocksaver Fields";
// Whether the face is there for the process, loaded on first use.
bool LoadFieldFace() {
  static const bool loaded = [] {
    DWORD count = 0;
    return AddFontMemResourceEx(const_cast<std::uint8_t*>(kFieldFaceFile),
                                static_cast<DWORD>(kFieldFaceFileSize), nullptr, &count) != nullptr;
  }();
  return loaded;
}

std::wstring WindowText(HWND item) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
  const int n = GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(0, n)));
  return text;
}

// Fields that keep Windows-1252: a character it cannot hold is refused,
// typed or pasted, so what is saved is what is shown. (Other ways in are
// caught when the field has changed, see KeepCp1252.)
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kPreviousProc));
  if (message == WM_CHAR) {
    const auto c = static_cast<wchar_t>(wParam);
    if (c >= 0x20 && !FieldHolds(c)) {
      MessageBeep(MB_OK);
      return 0;
    }
  } else if (message == WM_PASTE) {
    bool refuse = false;
    if (OpenClipboard(hwnd)) {
      if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
          // A one-line field takes the text up to its first line end.
          for (const wchar_t* p = text; *p && *p != L'\r' && *p != L'\n'; ++p) {
            if (!FieldHolds(*p)) refuse = true;
          }
          GlobalUnlock(data);
        }
      }
      CloseClipboard();
    }
    if (refuse) {
      MessageBeep(MB_OK);
      return 0;
    }
  } else if (message == WM_NCDESTROY) {
    RemovePropW(hwnd, kPreviousProc);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

}  // namespace

WinDialog::WinDialog(const plat::DialogLayout& layout, plat::DialogEvents& events)
    : spec_(layout), events_(events), face_(DialogFace(layout.font.name)) {
  int nextId = 100;
  bool haveDefault = false, haveCancel = false;
  for (const plat::ControlLayout& c : spec_.controls) {
    int id = nextId++;
    if (c.kind == plat::ControlKind::Button && c.role == plat::ButtonRole::Default && !haveDefault) {
      id = IDOK;
      haveDefault = true;
    } else if (c.kind == plat::ControlKind::Button && c.role == plat::ButtonRole::Cancel &&
               !haveCancel) {
      id = IDCANCEL;
      haveCancel = true;
    }
    ids_.push_back(id);
  }
  kept_.resize(spec_.controls.size());

  Template t;
  t.Dword(DS_SETFONT | DS_MODALFRAME | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  t.Dword(0);
  t.Word(static_cast<WORD>(spec_.controls.size()));
  t.Word(0);
  t.Word(0);
  t.Word(static_cast<WORD>(DluX(spec_.clientWidth)));
  t.Word(static_cast<WORD>(DluY(spec_.clientHeight)));
  t.Word(0);  // no menu
  t.Word(0);  // the standard dialog class
  t.Text(win::FromCp1252(spec_.title));
  t.Word(static_cast<WORD>(spec_.font.size));
  t.Text(face_);
  for (std::size_t i = 0; i < spec_.controls.size(); ++i) {
    const plat::ControlLayout& c = spec_.controls[i];
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    WORD atom = kStaticAtom;
    switch (c.kind) {
      case plat::ControlKind::Edit:
        style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
        exStyle = WS_EX_CLIENTEDGE;
        atom = kEditAtom;
        break;
      case plat::ControlKind::Button:
        style |= WS_TABSTOP | (ids_[i] == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        atom = kButtonAtom;
        break;
      case plat::ControlKind::Label:
        style |= SS_LEFT | SS_NOPREFIX;
        break;
    }
    t.AlignDword();
    t.Dword(style);
    t.Dword(exStyle);
    t.Word(static_cast<WORD>(DluX(c.left)));
    t.Word(static_cast<WORD>(DluY(c.top)));
    t.Word(static_cast<WORD>(DluX(c.width)));
    t.Word(static_cast<WORD>(DluY(c.height)));
    t.Word(static_cast<WORD>(ids_[i]));
    t.Word(0xFFFF);
    t.Word(atom);
    t.Text(c.kind == plat::ControlKind::Edit ? std::wstring() : win::FromCp1252(c.text));
    t.Word(0);  // no creation data
  }

  hwnd_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                     reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr,
                                     &DialogProc, reinterpret_cast<LPARAM>(this));
}

WinDialog::~WinDialog() {
  closing_ = true;
  if (hwnd_) DestroyWindow(hwnd_);
  for (HFONT font : {font_, boldFont_, fieldFont_}) {
    if (font) DeleteObject(font);
  }
}

int WinDialog::IdOf(std::string_view name) const {
  for (std::size_t i = 0; i < spec_.controls.size(); ++i) {
    if (spec_.controls[i].name == name) return ids_[i];
  }
  return -1;
}

HWND WinDialog::control(std::string_view name) const {
  const int id = IdOf(name);
  return (hwnd_ && id >= 0) ? GetDlgItem(hwnd_, id) : nullptr;
}

void WinDialog::Layout() {
  for (std::size_t i = 0; i < spec_.controls.size(); ++i) {
    const plat::ControlLayout& c = spec_.controls[i];
    HWND item = GetDlgItem(hwnd_, ids_[i]);
    if (!item || c.kind != plat::ControlKind::Edit) continue;
    // 0 asks for the largest limit there is (0x7FFFFFFE characters on one
    // line); left alone, it would be 32,767.
    SendMessageW(item, EM_LIMITTEXT, static_cast<WPARAM>(std::max(c.maxLength, 0)), 0);
    SetPropW(item, kPreviousProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(item, GWLP_WNDPROC)));
    SetWindowLongPtrW(item, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc));
  }
  dpi_ = DpiOf(hwnd_);
  Place();

  // The client area exactly as the table has it, centred on the desktop.
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  RECT frame{0, 0, MulDiv(spec_.clientWidth, dpi_, 96), MulDiv(spec_.clientHeight, dpi_, 96)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT desk{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desk, 0);
  SetWindowPos(hwnd_, nullptr, desk.left + (desk.right - desk.left - width) / 2,
               desk.top + (desk.bottom - desk.top - height) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinDialog::Place() {
  auto px = [this](int v) { return MulDiv(v, dpi_, 96); };
  // The controls keep the fonts so far until they have the new ones.
  const HFONT oldFonts[] = {font_, boldFont_, fieldFont_};
  font_ = boldFont_ = fieldFont_ = nullptr;
  MakeFonts();
  for (std::size_t i = 0; i < spec_.controls.size(); ++i) {
    const plat::ControlLayout& c = spec_.controls[i];
    HWND item = GetDlgItem(hwnd_, ids_[i]);
    if (!item) continue;
    SetWindowPos(item, nullptr, px(c.left), px(c.top), px(c.width), px(c.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const HFONT font = c.kind == plat::ControlKind::Edit ? fieldFont_ : c.bold ? boldFont_ : font_;
    SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  for (HFONT font : oldFonts) {
    if (font) DeleteObject(font);
  }
}

// A font of face at exactly height pixels (the em, as the dialog box makes
// the font of its template), or nullptr where the system would draw
// another face or another size instead: a bitmap face has few sizes, and
// asked for one it lacks, GDI takes a smaller one.
HFONT WinDialog::ExactFont(HDC dc, const FontChoice& choice, int height, int weight) {
  HFONT font = CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           choice.precision, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_DONTCARE,
                           choice.face.c_str());
  if (!font) return nullptr;
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  wchar_t face[LF_FACESIZE] = {};
  GetTextMetricsW(dc, &metrics);
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  if (metrics.tmHeight - metrics.tmInternalLeading != height || lstrcmpiW(face, choice.face.c_str()) != 0) {
    DeleteObject(font);
    return nullptr;
  }
  return font;
}

// Whether every label's text fits its place at dpi_ in these fonts.
bool WinDialog::LabelsFit(HDC dc, HFONT regular, HFONT bold) const {
  for (const plat::ControlLayout& c : spec_.controls) {
    if (c.kind != plat::ControlKind::Label || c.text.empty()) continue;
    const HGDIOBJ old = SelectObject(dc, c.bold ? bold : regular);
    const std::wstring text = win::FromCp1252(c.text);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    if (size.cx > MulDiv(c.width, dpi_, 96)) return false;
  }
  return true;
}

// The form's font at dpi_, its 8 points scaled, so the text grows with the
// layout: the face itself where it has that size, else its scalable twin
// (the TrueType one of the same name, or "Microsoft Sans Serif"), else the
// system's scalable dialog face. Where a face that stands in runs wider, a
// few pixels less, as long as every label fits its place; only where none
// fits even so, the largest height of the dialog face at which they do.
void WinDialog::MakeFonts() {
  HDC dc = GetDC(hwnd_);
  std::vector<FontChoice> choices{{face_, OUT_DEFAULT_PRECIS}, {face_, OUT_TT_ONLY_PRECIS}};
  if (lstrcmpiW(face_.c_str(), L"MS Sans Serif") == 0) choices.push_back({L"Microsoft Sans Serif", OUT_TT_ONLY_PRECIS});
  const FontChoice scalable{ScalableFace(dc), OUT_TT_ONLY_PRECIS};
  choices.push_back(scalable);
  const int scaled = MulDiv(spec_.font.size, dpi_, 72);
  int fieldHeight = scaled;
  auto take = [&](const FontChoice& choice, int height) {
    HFONT regular = ExactFont(dc, choice, height, FW_NORMAL);
    HFONT bold = regular ? ExactFont(dc, choice, height, FW_BOLD) : nullptr;
    if (bold && LabelsFit(dc, regular, bold)) {
      font_ = regular;
      boldFont_ = bold;
      fieldHeight = height;
      return true;
    }
    for (HFONT font : {regular, bold}) {
      if (font) DeleteObject(font);
    }
    return false;
  };
  bool made = false;
  for (int height = scaled; height >= scaled - std::max(1, scaled / 10) && height > 0 && !made; --height) {
    for (const FontChoice& choice : choices) {
      if ((made = take(choice, height))) break;
    }
  }
  for (int height = scaled; !made && height > 0; --height) {
    if (take(scalable, height)) break;
  }
  if (!font_) {  // no face drew its exact size: the dialog face as GDI gives it
    font_ = CreateFontW(-scaled, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_DONTCARE,
                        scalable.face.c_str());
    boldFont_ = CreateFontW(-scaled, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_DONTCARE,
                            scalable.face.c_str());
  }
  // Every byte a field holds is seen, control bytes as their pictures
  // (cp1252::ToField), in a face that has them, at the labels' height.
  // (A scalable face: any height is its own, give or take the rounding of
  // its leading.)
  fieldFont_ = CreateFontW(-fieldHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_DONTCARE,
                           LoadFieldFace() ? kFieldFace : face_.c_str());
  ReleaseDC(hwnd_, dc);
}

void WinDialog::Show() {
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  // The first field has the focus, its text selected, as when tabbed to.
  if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) {
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
  }
  for (const std::string& text : std::exchange(waiting_, {})) ShowError(text);
}

void WinDialog::SetEditText(std::string_view name, std::string_view text) {
  // Not cut to the field's limit, which holds only for typing and pasting.
  HWND item = control(name);
  if (!item) return;
  std::wstring shown;
  shown.reserve(text.size());
  for (char b : text) shown += static_cast<wchar_t>(cp1252::ToField(static_cast<unsigned char>(b)));
  SetWindowTextW(item, shown.c_str());
}

std::string WinDialog::EditText(std::string_view name) const {
  HWND item = control(name);
  if (!item) return {};
  std::string out;
  for (wchar_t c : WindowText(item)) {
    const int b = FieldHolds(c) ? cp1252::FromField(static_cast<char32_t>(c)) : '?';
    out += static_cast<char>(b);
  }
  return out;
}

// Shift+Insert, an IME or another program put text in without WM_CHAR or
// WM_PASTE: a character outside Windows-1252 there would be saved as "?",
// so the field goes back to what it held, the caret where the text came in.
void WinDialog::KeepCp1252(int id, HWND item) {
  const auto at = std::find(ids_.begin(), ids_.end(), id);
  if (at == ids_.end() || spec_.controls[at - ids_.begin()].kind != plat::ControlKind::Edit) return;
  std::wstring& kept = kept_[at - ids_.begin()];
  std::wstring text = WindowText(item);
  if (std::any_of(text.begin(), text.end(), RawControl)) {
    // A pasted tab, say: shown as its picture, as a loaded one is; the
    // change comes back here with the text as shown.
    DWORD start = 0, end = 0;
    SendMessageW(item, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    for (wchar_t& c : text) {
      if (RawControl(c)) {
        c = static_cast<wchar_t>(cp1252::ToField(static_cast<unsigned char>(cp1252::FromUnicode(c))));
      }
    }
    SetWindowTextW(item, text.c_str());
    SendMessageW(item, EM_SETSEL, start, end);
    return;
  }
  if (std::all_of(text.begin(), text.end(), FieldHolds)) {
    kept = std::move(text);
    return;
  }
  const auto same = std::mismatch(kept.begin(), kept.end(), text.begin(), text.end()).first;
  const auto caret = static_cast<WPARAM>(same - kept.begin());
  SetWindowTextW(item, kept.c_str());
  SendMessageW(item, EM_SETSEL, caret, caret);
  MessageBeep(MB_OK);
}

void WinDialog::ShowError(std::string_view text) {
  if (hwnd_ && !IsWindowVisible(hwnd_)) {
    waiting_.emplace_back(text);
    return;
  }
  const std::wstring message = win::Widen(text);
  const std::wstring title = win::FromCp1252(spec_.title);
  MessageBoxW(hwnd_, message.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

void WinDialog::Close() {
  if (closing_ || !hwnd_) return;
  closing_ = true;
  DestroyWindow(hwnd_);
}

INT_PTR CALLBACK WinDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<WinDialog*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
    self->Layout();
    return FALSE;  // Show() sets the focus
  }
  auto* self = reinterpret_cast<WinDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (!self) return FALSE;
  return self->Handle(message, wParam, lParam);
}

INT_PTR WinDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      if (HIWORD(wParam) == EN_CHANGE) {
        KeepCp1252(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
      }
      if (closing_ || HIWORD(wParam) != BN_CLICKED) return FALSE;
      const int id = LOWORD(wParam);
      for (std::size_t i = 0; i < spec_.controls.size(); ++i) {
        if (ids_[i] == id && spec_.controls[i].kind == plat::ControlKind::Button) {
          // Enter and Esc arrive here as clicks of the default and cancel
          // buttons, and so do the accelerators.
          events_.ButtonClick(spec_.controls[i].name);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of other pixels per inch: the same layout at the
      // new scale, where Windows suggests.
      dpi_ = HIWORD(wParam);
      Place();
      const auto* r = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    }
    case WM_CLOSE:  // the close box and Alt+F4: closed without writing
      Close();
      return TRUE;
    case WM_DESTROY:
      closing_ = true;
      PostQuitMessage(0);
      return TRUE;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
      hwnd_ = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
