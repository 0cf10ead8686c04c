#include "qt_dialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <limits>

#include "builtin_fonts.h"
#include "cp1252.h"

namespace {

QString FromCp1252(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char b : bytes) text += QChar(static_cast<char16_t>(cp1252::ToUnicode(static_cast<unsigned char>(b))));
  return text;
}

// What a field shows: every byte, control bytes as their pictures.
QString ToField(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char b : bytes) text += QChar(static_cast<char16_t>(cp1252::ToField(static_cast<unsigned char>(b))));
  return text;
}

std::string FromField(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (char32_t c : text.toUcs4()) {
    const int b = cp1252::FromField(c);
    if (b >= 0) bytes += static_cast<char>(b);
  }
  return bytes;
}

bool RawControl(QChar c) { return cp1252::ShownOtherwise(c.unicode()); }

}  // namespace

// What an edit field takes from the keyboard and the clipboard: only what
// Windows-1252 can hold (and the pictures control bytes show as), so that
// what is saved is what is shown, and no more than maxLength characters,
// cutting a paste to what still fits. Texts set by the program are taken
// whole.
class FieldValidator : public QValidator {
 public:
  FieldValidator(int maxLength, QLineEdit* edit)
      : QValidator(edit), maxLength_(maxLength), accepted_(edit->text()) {
    QObject::connect(edit, &QLineEdit::textChanged, this,
                     [this](const QString& text) { accepted_ = text; });
  }

  void SetProgrammatic(bool on) { programmatic_ = on; }

  State validate(QString& input, int& pos) const override {
    if (programmatic_) return Acceptable;
    // A pasted tab, say, shows as its picture, as a loaded one does.
    for (QChar& c : input) {
      if (RawControl(c)) {
        const auto byte = static_cast<unsigned char>(cp1252::FromUnicode(c.unicode()));
        c = QChar(static_cast<char16_t>(cp1252::ToField(byte)));
      }
    }
    for (char32_t c : input.toUcs4()) {
      if (cp1252::FromField(c) < 0) return Invalid;
    }
    if (maxLength_ <= 0 || input.size() <= maxLength_ || input.size() <= accepted_.size()) {
      return Acceptable;
    }
    // The old text around the change stays; of the inserted part only what
    // fits is kept.
    const qsizetype shorter = std::min(input.size(), accepted_.size());
    qsizetype prefix = 0;
    while (prefix < shorter && input[prefix] == accepted_[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           input[input.size() - 1 - suffix] == accepted_[accepted_.size() - 1 - suffix]) {
      ++suffix;
    }
    const qsizetype inserted = input.size() - prefix - suffix;
    const qsizetype room = std::max<qsizetype>(0, maxLength_ - prefix - suffix);
    if (room == 0 || inserted == 0) return Invalid;
    input.remove(prefix + room, inserted - room);
    pos = static_cast<int>(prefix + room);
    return Acceptable;
  }

 private:
  int maxLength_;
  QString accepted_;
  bool programmatic_ = false;
};

class QtDialog::Window : public QWidget {
 public:
  explicit Window(QtDialog& owner)
      : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
        owner_(owner) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Reaches here when the focused control leaves the key alone.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      auto* focused = qobject_cast<QPushButton*>(focusWidget());
      owner_.Click(focused != nullptr ? focused : owner_.defaultButton_);
      return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
      owner_.Click(owner_.cancelButton_);
      return;
    }
    QWidget::keyPressEvent(event);
  }

  void showEvent(QShowEvent* event) override {
    if (!centred_ && !event->spontaneous()) {
      centred_ = true;
      if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
      // The field that has the focus at opening shows its text selected, so
      // that typing replaces it.
      if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) edit->selectAll();
      // Ask for the keyboard: without a window manager nobody else gives
      // it, and keys would reach the dialog only under the pointer, with no
      // Tab selection and no accelerators.
      activateWindow();
    }
    QWidget::showEvent(event);
  }

 private:
  QtDialog& owner_;
  bool centred_ = false;
};

QtDialog::QtDialog(const plat::DialogLayout& layout, plat::DialogEvents& events)
    : events_(events) {
  if (QScreen* s = QGuiApplication::primaryScreen()) scale_ = s->logicalDotsPerInch() / 96.0;
  const auto px = [this](int v) { return qRound(v * scale_); };

  window_ = std::make_unique<Window>(*this);
  window_->setWindowTitle(FromCp1252(layout.title));
  window_->setFixedSize(px(layout.clientWidth), px(layout.clientHeight));
  // The built-in face, not layout.font: see DialogFace.
  const QFont font = DialogFace(false, scale_);
  window_->setFont(font);

  QWidget* previous = nullptr;
  for (const plat::ControlLayout& c : layout.controls) {
    QWidget* widget = nullptr;
    switch (c.kind) {
      case plat::ControlKind::Edit: {
        auto* edit = new QLineEdit(window_.get());
        // The limit is the validator's, which does not cut texts that the
        // program sets.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setText(ToField(c.text));
        auto* validator = new FieldValidator(c.maxLength, edit);
        edit->setValidator(validator);
        edits_.emplace(c.name, Field{edit, validator});
        widget = edit;
        break;
      }
      case plat::ControlKind::Button: {
        auto* button = new QPushButton(FromCp1252(c.text), window_.get());
        button->setAutoDefault(false);  // Enter is handled by the window
        if (c.role == plat::ButtonRole::Default) {
          button->setDefault(true);
          defaultButton_ = button;
        } else if (c.role == plat::ButtonRole::Cancel) {
          cancelButton_ = button;
        }
        QObject::connect(button, &QPushButton::clicked, button, [this, button] { Click(button); });
        widget = button;
        break;
      }
      case plat::ControlKind::Label: {
        auto* label = new QLabel(FromCp1252(c.text), window_.get());
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
      }
    }
    widget->setObjectName(QString::fromStdString(c.name));
    QFont own = c.bold ? DialogFace(true, scale_) : font;
    if (c.kind == plat::ControlKind::Edit) {
      own = FieldFace(scale_);
      // Lightly hinted, the dots of a capital umlaut rise above the line
      // and vanish while the text is selected; the fields' widths are free.
      own.setHintingPreference(QFont::PreferFullHinting);
    }
    widget->setFont(own);

    int width = px(c.width), height = px(c.height);
    if (c.kind == plat::ControlKind::Label && !c.text.empty()) {
      // Labels size themselves to their text in the dialog's font.
      const QFontMetrics metrics(own);
      width = metrics.horizontalAdvance(FromCp1252(c.text)) + 1;
      height = std::max(height, metrics.height());
    }
    widget->setGeometry(px(c.left), px(c.top), width, height);

    if (c.kind == plat::ControlKind::Label) {
      widget->setFocusPolicy(Qt::NoFocus);
    } else {
      widget->setFocusPolicy(Qt::StrongFocus);
      if (previous == nullptr) {
        widget->setFocus();
      } else {
        QWidget::setTabOrder(previous, widget);
      }
      previous = widget;
    }
    controls_.emplace(c.name, widget);
  }
}

QtDialog::~QtDialog() = default;

void QtDialog::Click(QPushButton* button) {
  if (button == nullptr) return;
  events_.ButtonClick(button->objectName().toStdString());
}

void QtDialog::SetEditText(std::string_view name, std::string_view text) {
  const auto it = edits_.find(name);
  if (it == edits_.end()) return;
  it->second.validator->SetProgrammatic(true);
  it->second.edit->setText(ToField(text));
  it->second.validator->SetProgrammatic(false);
}

std::string QtDialog::EditText(std::string_view name) const {
  const auto it = edits_.find(name);
  return it == edits_.end() ? std::string() : FromField(it->second.edit->text());
}

void QtDialog::ShowError(std::string_view text) {
  const QString message = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
  const auto show = [this, message] {
    QMessageBox::warning(window_.get(), window_->windowTitle(), message);
  };
  // Before the dialog is shown, the message waits for the message loop,
  // which shows the dialog first, so that it comes up over the dialog.
  if (window_->isVisible()) {
    show();
  } else {
    QTimer::singleShot(0, window_.get(), show);
  }
}

void QtDialog::Close() { window_->close(); }

QWidget* QtDialog::widget() { return window_.get(); }

QWidget* QtDialog::control(std::string_view name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}
