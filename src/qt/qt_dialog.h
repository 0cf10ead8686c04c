// The settings dialog on Qt: a fixed-size window built from the dialog's
// table of controls, at the table's pixel positions scaled by the screen's
// logical dpi / 96.
#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform.h"

class QLineEdit;
class QPushButton;
class FieldValidator;

class QtDialog : public plat::Dialog {
 public:
  QtDialog(const plat::DialogLayout& layout, plat::DialogEvents& events);
  ~QtDialog() override;

  void SetEditText(std::string_view name, std::string_view text) override;
  std::string EditText(std::string_view name) const override;
  // The text is in the encoding of file names and system messages.
  void ShowError(std::string_view text) override;
  void Close() override;

  // The window; it centres itself on its screen when first shown.
  QWidget* widget();
  // A control by its name in the table, or nullptr.
  QWidget* control(std::string_view name) const;
  // Screen pixels per table pixel.
  double scale() const { return scale_; }

 private:
  class Window;
  struct Field {
    QLineEdit* edit;
    FieldValidator* validator;
  };

  void Click(QPushButton* button);

  plat::DialogEvents& events_;
  double scale_ = 1.0;
  std::unique_ptr<Window> window_;
  std::map<std::string, QWidget*, std::less<>> controls_;
  std::map<std::string, Field, std::less<>> edits_;
  QPushButton* defaultButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};
