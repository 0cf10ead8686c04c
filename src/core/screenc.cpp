#include "screenc.h"

#include "OpDate.h"
#include "settings.h"

Tscreenconfig* screenconfig = nullptr;

namespace {

using plat::ButtonRole;
using plat::ControlKind;
using plat::ControlSpec;

plat::DialogSpec MakeLayout() {
  plat::DialogSpec spec;
  spec.title = "Bildschirmschoner-Einstellungen";
  // Label6 at the top-left and Label5 at the bottom-right corner span it.
  spec.clientWidth = 307;
  spec.clientHeight = 173;
  spec.font = plat::Font{"MS Sans Serif", false, 8, plat::clBlack};
  spec.controls = {
      ControlSpec{ControlKind::Edit, "ename", 16, 24, 273, 21, "", false, 0},
      ControlSpec{ControlKind::Edit, "eLocal", 240, 80, 49, 21, "", false, 2},
      ControlSpec{ControlKind::Edit, "eUTC", 240, 112, 49, 21, "", false, 2},
      ControlSpec{ControlKind::Button, "btnOK", 136, 144, 75, 25, "&OK", false, 0,
                  ButtonRole::Default},
      ControlSpec{ControlKind::Button, "Button2", 216, 144, 75, 25, "&Abbruch", false, 0,
                  ButtonRole::Cancel},
      ControlSpec{ControlKind::Label, "Label3", 16, 8, 276, 13,
                  "Text, der am unteren Rand des Bildschirms angezeigt wird:"},
      ControlSpec{ControlKind::Label, "Label4", 16, 56, 243, 13,
                  "Zeitversatz der eingestellten Computerzeit:", true},
      ControlSpec{ControlKind::Label, "Label1", 72, 80, 154, 13,
                  "Differenz Lokalzeit-Computerzeit:"},
      ControlSpec{ControlKind::Label, "Label2", 72, 112, 134, 13, "Differenz UTC-Computerzeit:"},
      ControlSpec{ControlKind::Label, "Label5", 304, 160, 3, 13, ""},
      ControlSpec{ControlKind::Label, "Label6", 0, 0, 3, 13, ""},
  };
  return spec;
}

}  // namespace

const plat::DialogSpec& Tscreenconfig::Layout() {
  static const plat::DialogSpec layout = MakeLayout();
  return layout;
}

Tscreenconfig::Tscreenconfig(plat::Platform& platform) : platform_(platform) {
  dialog_ = platform_.CreateDialog(Layout(), *this);
  FormCreate();
}

Tscreenconfig::~Tscreenconfig() = default;

void Tscreenconfig::FormCreate() {
  std::string captionText = "QZ0TRX";
  LoadSettings(captionText);
  // The fields show the numbers that loading gave, not the lines as read.
  dialog_->SetEditText("ename", captionText);
  dialog_->SetEditText("eUTC", std::to_string(utcOffset));
  dialog_->SetEditText("eLocal", std::to_string(localOffset));
}

void Tscreenconfig::btnOKClick() {
  const std::string caption = dialog_->EditText("ename");
  const std::string utcText = dialog_->EditText("eUTC");
  const std::string localText = dialog_->EditText("eLocal");
  std::string reason;
  if (!SaveSettings(caption, localText, utcText, &reason)) {
    // Stay open with the texts as typed, so nothing is lost.
    dialog_->ShowError("Die Einstellungen konnten nicht gespeichert werden.\n" +
                       SettingsFileName() + ": " + reason);
    return;
  }
  dialog_->Close();
}

void Tscreenconfig::Button2Click() { dialog_->Close(); }

void Tscreenconfig::ButtonClick(std::string_view name) {
  if (name == "btnOK") {
    btnOKClick();
  } else if (name == "Button2") {
    Button2Click();
  }
}
