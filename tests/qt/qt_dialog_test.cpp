#include "qt_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <string>
#include <vector>

#include "screenc.h"

namespace {

struct Clicks : plat::DialogEvents {
  // The view owns no characters, so the name is copied into a string that stays valid after the
  // call.
  void ButtonClick(std::string_view name) override { names.emplace_back(name); }
  std::vector<std::string> names;
};

class QtDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = std::make_unique<QtDialog>(Tscreenconfig::Layout(), clicks_);
    // Set before the window is shown; the focus test expects this text to be selected from the
    // start.
    dialog_->SetEditText("ename", "QZ0TRX");
    dialog_->widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_->widget()));
  }

  QWidget* Control(const char* name) {
    QWidget* w = dialog_->control(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QLineEdit* Edit(const char* name) { return qobject_cast<QLineEdit*>(Control(name)); }

  // Puts the focus into a field and empties it, as the user would.
  QLineEdit* Emptied(const char* name) {
    QLineEdit* edit = Edit(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    return edit;
  }

  // Types characters that have no key of their own.
  void Type(QWidget* widget, const QString& text) {
    // Each UTF-16 unit goes as its own press and release with the text attached, so a field
    // accepts or refuses character by character.
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
  }

  // Goes through the clipboard and Ctrl+V, so the whole text reaches the field as one insertion,
  // not character by character as in Type.
  void Paste(QLineEdit* edit, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  }

  // Declared before dialog_ and so destroyed after it, since the dialog is given a reference to
  // it.
  Clicks clicks_;
  std::unique_ptr<QtDialog> dialog_;
};

// One row of expected geometry. In the rows for labels the last two numbers are no size but the
// right and bottom limits: Label1 with 240, 112 must end before the field that starts at x 240 and
// above the row that starts at y 112.
struct Place {
  const char* name;
  int left, top, width, height;
};

TEST_F(QtDialogTest, ControlsSitWhereTheLayoutSays) {
  // The numbers below are the table's own pixels, which hold only at a scale of 1.
  if (dialog_->scale() != 1.0) GTEST_SKIP() << "screen is not at 96 dpi";
  QWidget* window = dialog_->widget();
  EXPECT_EQ(window->size(), QSize(307, 173));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->windowTitle(), "Bildschirmschoner-Einstellungen");
  EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

  for (const Place& p : {Place{"ename", 16, 24, 273, 21}, Place{"eLocal", 240, 80, 49, 21},
                         Place{"eUTC", 240, 112, 49, 21}, Place{"btnOK", 136, 144, 75, 25},
                         Place{"Button2", 216, 144, 75, 25}}) {
    EXPECT_EQ(Control(p.name)->geometry(), QRect(p.left, p.top, p.width, p.height)) << p.name;
  }
  // Labels keep their place and size themselves to their text; they stay
  // inside the window and clear of the fields beside them.
  for (const Place& p : {Place{"Label3", 16, 8, 307, 24}, Place{"Label4", 16, 56, 307, 80},
                         Place{"Label1", 72, 80, 240, 112}, Place{"Label2", 72, 112, 240, 144}}) {
    const QRect g = Control(p.name)->geometry();
    EXPECT_EQ(g.topLeft(), QPoint(p.left, p.top)) << p.name;
    // Left plus width is the first column past the label; QRect::right() would give one less.
    EXPECT_LE(g.left() + g.width(), p.width) << p.name;
    EXPECT_LE(g.top() + g.height(), p.height) << p.name;
    EXPECT_GE(g.height(), 13) << p.name;
  }
  EXPECT_TRUE(Control("Label4")->font().bold());
  EXPECT_FALSE(Control("Label3")->font().bold());
  // The ampersand marks the accelerator letter, and the AltO and AltA key cases depend on it.
  EXPECT_EQ(qobject_cast<QPushButton*>(Control("btnOK"))->text(), "&OK");
  EXPECT_EQ(qobject_cast<QPushButton*>(Control("Button2"))->text(), "&Abbruch");
}

// The labels in the built-in face against the stored layout: where the
// table puts them, about as wide as the classic face made them, inside the
// margins the other controls keep and clear of the fields beside them.
TEST_F(QtDialogTest, LabelsMatchTheLayoutInTheBuiltInFace) {
  if (dialog_->scale() != 1.0) GTEST_SKIP() << "screen is not at 96 dpi";
  const plat::DialogLayout& layout = Tscreenconfig::Layout();
  QRect extent;  // what the visible controls of the table cover
  for (const plat::ControlLayout& c : layout.controls) {
    // A label without text shows nothing, so it must not widen the extent.
    if (c.kind != plat::ControlKind::Label || !c.text.empty()) {
      extent |= QRect(c.left, c.top, c.width, c.height);
    }
  }
  ASSERT_EQ(extent, QRect(QPoint(16, 8), QPoint(291, 168)));  // right, bottom exclusive: 292, 169

  for (const plat::ControlLayout& c : layout.controls) {
    if (c.kind != plat::ControlKind::Label || c.text.empty()) continue;
    const QWidget* label = Control(c.name.c_str());
    const QRect g = label->geometry();
    EXPECT_EQ(g.topLeft(), QPoint(c.left, c.top)) << c.name;
    // Integer division sets the tolerance: a table width of 95 allows 9 pixels either way.
    EXPECT_NEAR(g.width(), c.width, c.width / 10) << c.name;
    EXPECT_GE(g.height(), c.height) << c.name;
    EXPECT_TRUE(extent.contains(g)) << c.name << " reaches " << g.right() + 1 << ", " << g.bottom() + 1;
    for (const plat::ControlLayout& field : layout.controls) {
      const QRect f(field.left, field.top, field.width, field.height);
      if (field.kind == plat::ControlKind::Edit && f.top() == c.top) {
        // At least four clear pixels between label and field: before a field at x 240 the label's
        // last column may be 235 at most.
        EXPECT_LE(g.right() + 1 + 4, f.left()) << c.name << " runs into " << field.name;
      }
    }
    // QFontInfo tells which face was really matched, while the QFont itself would only repeat what
    // was asked for.
    const QFontInfo face(label->font());
    EXPECT_EQ(face.family(), "DejaVu Sans") << c.name;
    EXPECT_EQ(face.styleName(), c.bold ? "Condensed Bold" : "Condensed") << c.name;
  }
}

TEST_F(QtDialogTest, FocusStartsInTheCaptionAndTabFollowsTheTable) {
  EXPECT_EQ(QApplication::focusWidget(), Control("ename"));
  EXPECT_EQ(Edit("ename")->selectedText(), "QZ0TRX");  // typing replaces it
  // The last step wraps from Button2 round to ename, which is where the Backtab below starts from.
  for (const char* next : {"eLocal", "eUTC", "btnOK", "Button2", "ename"}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control(next)) << next;
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), Control("Button2"));
}

TEST_F(QtDialogTest, OffsetFieldsTakeTwoCharacters) {
  QLineEdit* local = Emptied("eLocal");
  // The third character is dropped and the first two stay. A paste that is too long is cut the
  // same way, "345" to "34", and not refused.
  QTest::keyClicks(local, "-12");
  EXPECT_EQ(dialog_->EditText("eLocal"), "-1");

  QLineEdit* utc = Emptied("eUTC");
  Paste(utc, "345");
  EXPECT_EQ(dialog_->EditText("eUTC"), "34");

  QLineEdit* caption = Emptied("ename");
  const QString longText(300, 'x');
  QTest::keyClicks(caption, longText);
  EXPECT_EQ(caption->text(), longText);
}

TEST_F(QtDialogTest, TextsSetByTheProgramAreNotCut) {
  dialog_->SetEditText("eLocal", "-10");
  // The longest text a 32-bit number can have, 11 characters, in a field that takes two from the
  // user.
  dialog_->SetEditText("eUTC", "-2147483648");
  EXPECT_EQ(dialog_->EditText("eLocal"), "-10");
  EXPECT_EQ(dialog_->EditText("eUTC"), "-2147483648");

  // Nothing more can be typed, but the text can be shortened.
  QLineEdit* local = Edit("eLocal");
  local->setFocus();
  // Puts the cursor at the end without selecting, so the 5 would be appended; over a selection it
  // would replace text and fit the limit.
  local->end(false);
  QTest::keyClick(local, Qt::Key_5);
  EXPECT_EQ(dialog_->EditText("eLocal"), "-10");
  QTest::keyClick(local, Qt::Key_Backspace);
  EXPECT_EQ(dialog_->EditText("eLocal"), "-1");
}

TEST_F(QtDialogTest, RefusesWhatWindows1252CannotHold) {
  QLineEdit* caption = Emptied("ename");
  // Typed one by one, only the omega is lost. The euro sign is byte 0x80 in Windows-1252.
  Type(caption, QString::fromUtf8("a€Ωb"));
  // The literal is split because the b would otherwise be read as another digit of the hex escape.
  EXPECT_EQ(dialog_->EditText("ename"), "a\x80" "b");
  // One character the code page lacks refuses the whole paste, so neither x nor y comes in; the
  // same holds for the Ä beside the emoji.
  Paste(caption, QString::fromUtf8("xΩy"));
  EXPECT_EQ(dialog_->EditText("ename"), "a\x80" "b");
  Paste(caption, QString::fromUtf8("\xC3\x84\xF0\x9F\x98\x80"));  // Ä and an emoji
  EXPECT_EQ(dialog_->EditText("ename"), "a\x80" "b");
  Paste(caption, QString::fromUtf8("Ä"));
  EXPECT_EQ(dialog_->EditText("ename"), "a\x80" "b\xC4");
}

TEST_F(QtDialogTest, EveryByteButCrLfComesBackUnchanged) {
  std::string all;
  // Also covers the bytes to which Windows-1252 assigns no character, such as 0x81. Zero is left
  // to the test below.
  for (int b = 1; b <= 255; ++b) {
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  }
  dialog_->SetEditText("ename", all);
  EXPECT_EQ(dialog_->EditText("ename"), all);
}

// A NUL byte, which a line edit cannot show: the field shows the symbol
// for NUL in its place and gives the NUL back, also after typing.
TEST_F(QtDialogTest, NulBytesAreShownAsTheirSymbolAndComeBack) {
  // The length is given because the constructor would otherwise stop at the first NUL and keep
  // only "AB".
  const std::string caption("AB\0CD\0\0EF", 9);
  dialog_->SetEditText("ename", caption);
  QLineEdit* edit = Edit("ename");
  EXPECT_EQ(edit->text(), QString::fromUtf8("AB\u2400CD\u2400\u2400EF"));
  EXPECT_EQ(dialog_->EditText("ename"), caption);
  edit->setFocus();
  edit->end(false);
  QTest::keyClicks(edit, "x");
  EXPECT_EQ(dialog_->EditText("ename"), caption + "x");
}

// Every control byte, which a line edit would show as nothing or a box:
// the field shows its control picture (a C1 control a private one), in a face of the field's own that
// has a glyph for it (not one the machine happens to have), and gives the
// byte back. A tab pasted in shows as its picture too.
TEST_F(QtDialogTest, ControlBytesShowAsTheirPicturesInAFaceThatHasThem) {
  std::string controls = "Cap\r2\r-3\r";
  for (int b = 0; b < 0x20; ++b) controls += static_cast<char>(b);
  controls += "\x7f\x81\x8d\x8f\x90\x9d";  // and the C1 controls the code page leaves undefined
  dialog_->SetEditText("ename", controls);
  QLineEdit* edit = Edit("ename");
  const QString shown = edit->text();
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Cap\u240d2\u240d-3\u240d"))) << shown.toStdString();
  EXPECT_EQ(dialog_->EditText("ename"), controls);
  const QStringList families = edit->font().families();
  for (QChar c : shown.mid(9)) {
    EXPECT_TRUE(c.unicode() == 0x2421 || (c.unicode() >= 0x2400 && c.unicode() < 0x2420) ||
                (c.unicode() >= 0xE080 && c.unicode() < 0xE0A0))
        << int(c.unicode());
    bool drawn = false;
    for (const QString& family : families) {
      QFont face = edit->font();
      face.setFamilies({family});
      const QRawFont raw = QRawFont::fromFont(face);
      drawn = drawn || (raw.familyName() == family && raw.supportsCharacter(c));
    }
    EXPECT_TRUE(drawn) << "U+" << std::hex << int(c.unicode()) << " in " << families.join(", ").toStdString();
  }
  edit->setFocus();
  edit->setText("Uhr");
  edit->end(false);
  Paste(edit, "a\tb");
  EXPECT_EQ(edit->text(), QString::fromUtf8("Uhra\u2409b"));
  EXPECT_EQ(dialog_->EditText("ename"), "Uhra\tb");
}

// One key press: name becomes the test's name, focus is the control that gets the key, clicked the
// button expected to report.
struct KeyCase {
  const char* name;
  const char* focus;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* clicked;
};

class QtDialogKeyTest : public QtDialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(QtDialogKeyTest, ClicksTheRightButton) {
  const KeyCase& c = GetParam();
  QWidget* focus = Control(c.focus);
  focus->setFocus();
  QTest::keyClick(focus, c.key, c.modifiers);
  // Accelerators click after the button has shown itself pressed.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !clicks_.names.empty(); }, 5000));
  // Comparing the whole list also catches a key that has clicked twice by now.
  EXPECT_EQ(clicks_.names, std::vector<std::string>{c.clicked});
}

// Return clicks btnOK from a field but the focused button itself on Button2; Escape clicks Button2
// even while btnOK has the focus. The row names must be unique and made of letters, digits or
// underscores, as they end up in the test names.
INSTANTIATE_TEST_SUITE_P(
    Keys, QtDialogKeyTest,
    ::testing::Values(KeyCase{"ReturnInCaption", "ename", Qt::Key_Return, Qt::NoModifier, "btnOK"},
                      KeyCase{"EnterInLocal", "eLocal", Qt::Key_Enter, Qt::KeypadModifier, "btnOK"},
                      KeyCase{"ReturnInUtc", "eUTC", Qt::Key_Return, Qt::NoModifier, "btnOK"},
                      KeyCase{"ReturnOnOk", "btnOK", Qt::Key_Return, Qt::NoModifier, "btnOK"},
                      KeyCase{"ReturnOnAbbruch", "Button2", Qt::Key_Return, Qt::NoModifier, "Button2"},
                      KeyCase{"EscInCaption", "ename", Qt::Key_Escape, Qt::NoModifier, "Button2"},
                      KeyCase{"EscOnOk", "btnOK", Qt::Key_Escape, Qt::NoModifier, "Button2"},
                      KeyCase{"AltO", "ename", Qt::Key_O, Qt::AltModifier, "btnOK"},
                      KeyCase{"AltA", "eUTC", Qt::Key_A, Qt::AltModifier, "Button2"},
                      KeyCase{"SpaceOnAbbruch", "Button2", Qt::Key_Space, Qt::NoModifier, "Button2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtDialogTest, PointerClicksReportTheButton) {
  QTest::mouseClick(Control("Button2"), Qt::LeftButton);
  QTest::mouseClick(Control("btnOK"), Qt::LeftButton);
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(clicks_.names, (std::vector<std::string>{"Button2", "btnOK"}));
}

// Unlike Escape, closing the window is not reported as a click on Button2.
TEST_F(QtDialogTest, CloseBoxClicksNothing) {
  dialog_->widget()->close();
  EXPECT_FALSE(dialog_->widget()->isVisible());
  EXPECT_TRUE(clicks_.names.empty());
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform when constructed. A value already
  // set wins, so the tests can also run on a real screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Otherwise closing a test's last window would ask the application to quit while later tests
  // still need its event loop.
  app.setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
