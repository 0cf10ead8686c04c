/*
 * Shows the settings form, fills its fields from the settings file and writes them back on OK. The
 * constructor creates the dialog from a layout built once, with this object as its event receiver,
 * then fills the fields. Button presses arrive by control name in ButtonClick, which passes them
 * to the handler that saves or the one that only closes. Loading may overwrite the program-wide
 * utcOffset and localOffset; saving writes the file and leaves both as they are.
 */
#include "screenc.h"

#include "OpDate.h"
#include "os/process.h"
#include "program_values.h"
#include "settings.h"

namespace {

using plat::ButtonRole;
using plat::ControlKind;
using plat::ControlLayout;

plat::DialogLayout MakeLayout() {
  plat::DialogLayout layout;
  layout.title = "Bildschirmschoner-Einstellungen";
  // Label6 at the top-left and Label5 at the bottom-right corner span it.
  layout.clientWidth = 307;
  // Label5 sets both sizes: 304 + 3 = 307 wide, 160 + 13 = 173 high.
  layout.clientHeight = 173;
  layout.font = plat::Font{"MS Sans Serif", false, 8, plat::clBlack};
  // The names are keys: EditText, SetEditText and ButtonClick use the same strings, so a rename
  // must be made in both places.
  layout.controls = {
      ControlLayout{ControlKind::Edit, "ename", 16, 24, 273, 21, "", false, 0},
      ControlLayout{ControlKind::Edit, "eLocal", 240, 80, 49, 21, "", false, 2},
      ControlLayout{ControlKind::Edit, "eUTC", 240, 112, 49, 21, "", false, 2},
      ControlLayout{ControlKind::Button, "btnOK", 136, 144, 75, 25, "&OK", false, 0,
                  ButtonRole::Default},
      ControlLayout{ControlKind::Button, "Button2", 216, 144, 75, 25, "&Abbruch", false, 0,
                  ButtonRole::Cancel},
      ControlLayout{ControlKind::Label, "Label3", 16, 8, 276, 13,
                  "Text, der am unteren Rand des Bildschirms angezeigt wird:"},
      ControlLayout{ControlKind::Label, "Label4", 16, 56, 243, 13,
                  "Zeitversatz der eingestellten Computerzeit:", true},
      ControlLayout{ControlKind::Label, "Label1", 72, 80, 154, 13,
                  "Differenz Lokalzeit-Computerzeit:"},
      ControlLayout{ControlKind::Label, "Label2", 72, 112, 134, 13, "Differenz UTC-Computerzeit:"},
      ControlLayout{ControlKind::Label, "Label5", 304, 160, 3, 13, ""},
      ControlLayout{ControlKind::Label, "Label6", 0, 0, 3, 13, ""},
  };
  return layout;
}

}  // namespace

const plat::DialogLayout& Tscreenconfig::Layout() {
  static const plat::DialogLayout layout = MakeLayout();
  return layout;
}

Tscreenconfig::Tscreenconfig(plat::Platform& platform) : platform_(platform) {
  // The dialog must exist before FormCreate, which writes into its fields.
  dialog_ = platform_.CreateDialog(Layout(), *this);
  FormCreate();
}

Tscreenconfig::~Tscreenconfig() = default;

void Tscreenconfig::FormCreate() {
  // Stays the caption unless a file is read; then even an empty first line replaces it.
  std::string captionText(kDefaultCaption);
  if (LoadSettings(captionText) == SettingsLoad::TooLarge) {
    os::ReportNotice(TooLargeReport());
    dialog_->ShowError("Die Einstellungen konnten nicht geladen werden.\n" + SettingsFileName() +
                       ": Die Datei ist größer als 1 MiB. Es gelten die Standardwerte.");
  }
  // The fields show the numbers that loading gave, not the lines as read.
  dialog_->SetEditText("ename", captionText);
  // A stored "12x" shows as 0, while an empty line keeps the offset held before.
  dialog_->SetEditText("eUTC", std::to_string(utcOffset));
  dialog_->SetEditText("eLocal", std::to_string(localOffset));
}

void Tscreenconfig::btnOKClick() {
  const std::string caption = dialog_->EditText("ename");
  const std::string utcText = dialog_->EditText("eUTC");
  const std::string localText = dialog_->EditText("eLocal");
  // Stay open with the texts as typed, so nothing is lost.
  if (SettingsFileSize(caption, localText, utcText) > kSettingsLimit) {
    dialog_->ShowError(
        "Die Einstellungen konnten nicht gespeichert werden.\n"
        "Der Text ist zu lang: Die Datei darf höchstens 1 MiB groß werden.");
    return;
  }
  std::string reason;
  // The offsets go out unparsed: "12x" is saved as typed and becomes 0 at the next load.
  if (!SaveSettings(caption, localText, utcText, &reason)) {
    dialog_->ShowError("Die Einstellungen konnten nicht gespeichert werden.\n" +
                       SettingsFileName() + ": " + reason);
    return;
  }
  dialog_->Close();
}

void Tscreenconfig::Button2Click() { dialog_->Close(); }

// Names other than these two are ignored.
void Tscreenconfig::ButtonClick(std::string_view name) {
  if (name == "btnOK") {
    btnOKClick();
  } else if (name == "Button2") {
    Button2Click();
  }
}
