// The settings dialog on Win32: a real dialog box built in memory from the
// dialog's table of controls, then placed to the table's pixels (scaled by
// the monitor's pixels per inch / 96), in the form's font or, where the
// system lacks it, the system's dialog font.
#pragma once

#include "win_api.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

class WinDialog : public plat::Dialog {
 public:
  WinDialog(const plat::DialogLayout& layout, plat::DialogEvents& events);
  WinDialog(const WinDialog&) = delete;
  WinDialog& operator=(const WinDialog&) = delete;
  ~WinDialog() override;

  void SetEditText(std::string_view name, std::string_view text) override;
  std::string EditText(std::string_view name) const override;
  // The text in UTF-8 (file names, the system's reasons). Before Show(),
  // it waits to come up over the dialog once it is shown.
  void ShowError(std::string_view text) override;
  void Close() override;

  // Shows the dialog centred on the desktop, the focus in the first field.
  void Show();
  HWND hwnd() const { return hwnd_; }
  HWND control(std::string_view name) const;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Layout();
  // Puts the controls on the table's pixels at dpi_, in fonts for it.
  void Place();
  struct FontChoice {
    std::wstring face;
    BYTE precision;  // OUT_TT_ONLY_PRECIS: the scalable face of that name
  };
  void MakeFonts();
  static HFONT ExactFont(HDC dc, const FontChoice& choice, int height, int weight);
  bool LabelsFit(HDC dc, HFONT regular, HFONT bold) const;
  int IdOf(std::string_view name) const;
  void KeepCp1252(int id, HWND item);

  const plat::DialogLayout& spec_;
  plat::DialogEvents& events_;
  std::vector<int> ids_;  // per control of the table
  std::vector<std::wstring> kept_;  // per control: an edit's last text that holds in cp1252
  HWND hwnd_ = nullptr;
  std::wstring face_;  // the form's, or the one that stands in for it
  int dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  HFONT fieldFont_ = nullptr;  // the edit fields'
  bool closing_ = false;
  std::vector<std::string> waiting_;  // messages for when the dialog shows
};
