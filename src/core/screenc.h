// The settings dialog "Bildschirmschoner-Einstellungen".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform.h"

class Tscreenconfig : public plat::DialogEvents {
 public:
  // Builds the dialog from its stored layout and runs FormCreate.
  explicit Tscreenconfig(plat::Platform& platform);
  ~Tscreenconfig() override;

  // The stored layout: the form, then its controls in tab order, then the
  // labels; positions and sizes at 96 dpi.
  static const plat::DialogLayout& Layout();

  void FormCreate();
  void btnOKClick();
  void Button2Click();
  void ButtonClick(std::string_view name) override;

  plat::Dialog& dialog() { return *dialog_; }

 private:
  plat::Platform& platform_;
  std::unique_ptr<plat::Dialog> dialog_;
};
