/*
 * Drives the settings dialog without a window: a form is built on a recording platform, its fields
 * are read and typed through `dialog.texts`, and buttons are pressed by name with `ButtonClick`.
 * Results are judged by the bytes of the settings file and by the closes and error messages the
 * dialog recorded. Building the form already loads the file, so a test has to put the file in
 * place before it calls `Open`. The path comes from `lockFileName`, which the fixture points into
 * a scratch folder.
 */
#include "screenc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

#include "OpDate.h"
#include "file_bytes.h"
#include "fake_dialog.h"
#include "hauptw.h"
#include "program_values_guard.h"
#include "settings.h"

namespace fs = std::filesystem;

namespace {

// `kept_` is declared first, so it copies the program-wide values before `SetUp` changes them and,
// being destroyed last, puts them back after the form has gone. Offsets loaded by one test
// therefore do not become the starting values of the next.
class ScreenconfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("screenc_test_");
    dir_ = folder_->path();
    // Has to come before `SettingsFileName()`, which derives its result from this value.
    lockFileName = (dir_ / "clocksaver.in1").string();
    file_ = SettingsFileName();
  }
  void TearDown() override { folder_.reset(); }

  // Builds a new form and returns the dialog that goes with it, already filled with the loaded
  // values. The new form is constructed before the assignment destroys an older one; a test that
  // needs the old one gone first resets `form_` itself.
  RecordingDialog& Open() {
    form_ = std::make_unique<Tscreenconfig>(platform_);
    return *platform_.dialog;
  }

  ProgramValuesGuard kept_;
  std::optional<ScratchFolder> folder_;
  fs::path dir_;
  fs::path file_;
  DialogOnlyPlatform platform_;
  std::unique_ptr<Tscreenconfig> form_;
};

TEST_F(ScreenconfigTest, BuildsTheDialogFromItsLayout) {
  Open();
  EXPECT_EQ(platform_.layout.title, "Bildschirmschoner-Einstellungen");
  // Compares the number of controls only, not their kinds, names or places.
  EXPECT_EQ(platform_.layout.controls.size(), Tscreenconfig::Layout().controls.size());
}

// `file` without a value means that no file is written; an empty string would instead create an
// empty file. The last three are the texts expected in the fields.
struct OpenCase {
  const char* name;
  std::optional<std::string> file;
  std::string ename, eLocal, eUTC;
};

class OpenTest : public ScreenconfigTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, FillsTheFields) {
  const OpenCase& c = GetParam();
  if (c.file) WriteBytes(file_, *c.file);
  RecordingDialog& dialog = Open();
  EXPECT_EQ(dialog.texts["ename"], c.ename);
  EXPECT_EQ(dialog.texts["eLocal"], c.eLocal);
  EXPECT_EQ(dialog.texts["eUTC"], c.eUTC);
  EXPECT_EQ(dialog.closes, 0);
}

// The offset fields show the converted number, not the line: "05" appears as "5" and "+7" as "7".
// An empty first line is a valid empty caption, while empty offset lines leave 0 and -1 standing.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenTest,
    ::testing::Values(
        OpenCase{"NoFile", std::nullopt, "QZ0TRX", "0", "-1"},
        OpenCase{"Values", "Hello\r\n2\r\n-3\r\n", "Hello", "2", "-3"},
        OpenCase{"WiderThanTheField", "A\r\n-10\r\n100\r\n", "A", "-10", "100"},
        OpenCase{"NumbersNotLines", "A\r\n05\r\n+7\r\n", "A", "5", "7"},
        OpenCase{"EmptyLinesGiveDefaults", "\r\n\r\n\r\n", "", "0", "-1"},
        OpenCase{"Extremes", "Q0\r\n-2147483648\r\n2147483647\r\n", "Q0", "-2147483648",
                 "2147483647"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenconfigTest, OkAtOnceWritesTheFirstFileAndCloses) {
  RecordingDialog& dialog = Open();
  form_->ButtonClick("btnOK");
  EXPECT_EQ(ReadBytes(file_), "QZ0TRX\r\n0\r\n-1\r\n");
  EXPECT_EQ(dialog.closes, 1);
  EXPECT_TRUE(dialog.errors.empty());
}

// OK does not check or convert what was typed. On a later load "ab" would count as 0 and " 3" as
// 3, but the file keeps both exactly as entered.
TEST_F(ScreenconfigTest, OkWritesTheTextsAsTyped) {
  RecordingDialog& dialog = Open();
  dialog.texts["ename"] = "";
  dialog.texts["eLocal"] = "ab";
  dialog.texts["eUTC"] = " 3";
  form_->ButtonClick("btnOK");
  EXPECT_EQ(ReadBytes(file_), "\r\nab\r\n 3\r\n");
  // Memory keeps the loaded values until the next start.
  EXPECT_EQ(localOffset, 0);
  EXPECT_EQ(utcOffset, -1);
}

TEST_F(ScreenconfigTest, FailedSaveSaysSoAndStaysOpen) {
  WriteBytes(file_, "old\r\n1\r\n2\r\n");
  // Reading stays allowed, so the form still opens with the old values and only the save is
  // refused.
  fs::permissions(file_, fs::perms::owner_read);
  RecordingDialog& dialog = Open();
  dialog.texts["ename"] = "typed";
  form_->ButtonClick("btnOK");

  EXPECT_EQ(dialog.closes, 0);
  ASSERT_EQ(dialog.errors.size(), 1u);
  // Only the start of the message is compared exactly, since the reason after it comes from the
  // system and differs between platforms.
  const std::string head =
      "Die Einstellungen konnten nicht gespeichert werden.\n" + file_.string() + ": ";
  EXPECT_EQ(dialog.errors[0].substr(0, head.size()), head);
  EXPECT_GT(dialog.errors[0].size(), head.size());  // the system's reason
  EXPECT_EQ(dialog.texts["ename"], "typed");
  EXPECT_EQ(ReadBytes(file_), "old\r\n1\r\n2\r\n");
}

TEST_F(ScreenconfigTest, AFileOverTheLimitGivesTheDefaultsAndSaysSo) {
  // Eight bytes over the limit: the caption alone fills it, and the line ends and two digits
  // follow. The 5 and 6 are valid offsets, so fields showing 0 and -1 prove that nothing was taken
  // from the file.
  const std::string big = std::string(kSettingsLimit, 'x') + "\r\n5\r\n6\r\n";
  WriteBytes(file_, big);
  // The capture has to surround `Open`, because the report is written while the form is being
  // built.
  testing::internal::CaptureStderr();
  RecordingDialog& dialog = Open();
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_EQ(dialog.texts["ename"], "QZ0TRX");
  EXPECT_EQ(dialog.texts["eLocal"], "0");
  EXPECT_EQ(dialog.texts["eUTC"], "-1");
  ASSERT_EQ(dialog.errors.size(), 1u);
  EXPECT_EQ(dialog.errors[0], "Die Einstellungen konnten nicht geladen werden.\n" + file_.string() +
                                  ": Die Datei ist größer als 1 MiB. Es gelten die Standardwerte.");
  EXPECT_EQ(reported, "clocksaver: settings file " + file_.string() +
                          " is larger than 1 MiB: not read, the defaults are used\n");
  EXPECT_EQ(dialog.closes, 0);
  // Left alone until OK; OK then writes what the dialog shows.
  form_->ButtonClick("Button2");
  // Compared inside `EXPECT_TRUE` so that a failure does not print a mebibyte of text.
  EXPECT_TRUE(ReadBytes(file_) == big);
}

struct CaptionCase {
  const char* name;
  std::size_t extra;  // bytes over the limit that the file would have
  bool saved;
};

class CaptionSizeTest : public ScreenconfigTest,
                        public ::testing::WithParamInterface<CaptionCase> {};

// The 9 bytes are three line ends of 2, one for "0" and two for "-1". With `extra` 0 the caption
// has 1048567 bytes and the file exactly 1048576, which is saved; with `extra` 1 the file would
// have 1048577 and is refused before anything is created.
TEST_P(CaptionSizeTest, OkSavesUpToTheLimitAndOtherwiseSaysWhy) {
  RecordingDialog& dialog = Open();
  // With the offsets 0 and -1 the file holds the caption and 9 bytes more.
  const std::string caption(kSettingsLimit - 9 + GetParam().extra, 'Q');
  dialog.texts["ename"] = caption;
  form_->ButtonClick("btnOK");
  if (GetParam().saved) {
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_TRUE(dialog.errors.empty());
    EXPECT_EQ(fs::file_size(file_), kSettingsLimit);
    // The next start shows it whole.
    form_.reset();
    EXPECT_TRUE(Open().texts["ename"] == caption);
  } else {
    EXPECT_EQ(dialog.closes, 0);
    ASSERT_EQ(dialog.errors.size(), 1u);
    EXPECT_EQ(dialog.errors[0],
              "Die Einstellungen konnten nicht gespeichert werden.\n"
              "Der Text ist zu lang: Die Datei darf höchstens 1 MiB groß werden.");
    EXPECT_TRUE(dialog.texts["ename"] == caption);
    // No file existed before, so a refused save must not leave even an empty one.
    EXPECT_FALSE(fs::exists(file_));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CaptionSizeTest,
                         ::testing::Values(CaptionCase{"ExactlyTheLimit", 0, true},
                                           CaptionCase{"OneByteMore", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenconfigTest, AbbruchClosesWithoutWriting) {
  RecordingDialog& dialog = Open();
  dialog.texts["ename"] = "changed";
  form_->ButtonClick("Button2");
  EXPECT_EQ(dialog.closes, 1);
  EXPECT_FALSE(fs::exists(file_));
}

// "ename" is a field of the dialog, not one of its buttons; a click under that name must neither
// save nor close.
TEST_F(ScreenconfigTest, OtherNamesDoNothing) {
  RecordingDialog& dialog = Open();
  form_->ButtonClick("ename");
  EXPECT_EQ(dialog.closes, 0);
  EXPECT_FALSE(fs::exists(file_));
}

}  // namespace
