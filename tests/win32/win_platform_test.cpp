// The Win32 platform's own parts, run under Wine: texts, the lock, the GDI
// canvas, the picture, the display's screen updates and the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <random>
#include <vector>

#include "OpDate.h"
#include "builtin_picture.h"
#include "filesys.h"
#include "hauptw.h"
#include "os/win/win_lock.h"
#include "screenc.h"
#include "settings.h"
#include "snapshot_options.h"
#include "win_api.h"
#include "win_canvas.h"
#include "win_dialog.h"
#include "win_display.h"
#include "win_platform.h"
#include "screen_pixels.h"
#include "win_text.h"

namespace fs = std::filesystem;

namespace {

struct Pixel {
  std::uint8_t r, g, b;
  friend bool operator==(Pixel, Pixel) = default;
};

Pixel At(WinBitmap& bitmap, int x, int y) {
  GdiFlush();
  const std::uint32_t p = bitmap.Row(y)[x];
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
          static_cast<std::uint8_t>(p)};
}

constexpr Pixel kWhite{255, 255, 255}, kRed{255, 0, 0}, kGray{128, 128, 128};

void Fill(WinBitmap& bitmap, COLORREF colour) {
  const HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, bitmap.Width(), bitmap.Height()};
  FillRect(bitmap.dc(), &all, brush);
  DeleteObject(brush);
}

// A fresh folder of its own, with a name Windows-1252 cannot spell in
// its ANSI form everywhere.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / (L"win_test_Zeit \u00fcber \u263c" + std::to_wstring(rd()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // A name inside it, as the saver holds file names: UTF-8.
  std::string Utf8(const std::wstring& name) const { return win::Narrow((path_ / name).wstring()); }

 private:
  fs::path path_;
};

bool Exists(const fs::path& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// --- texts ---------------------------------------------------------------

TEST(Texts, EveryByteOfTheCodePageComesBack) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::wstring wide = win::FromCp1252(all);
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(wide[216 - 1], L'\u00d8');   // the slashed zero
  EXPECT_EQ(wide[0x80 - 1], L'\u20ac');  // the euro sign
  std::string back;
  EXPECT_TRUE(win::ToCp1252(wide, back));
  EXPECT_EQ(back, all);
}

TEST(Texts, CharactersBeyondTheCodePageAreRefused) {
  EXPECT_FALSE(win::HoldsInCp1252(L'\u4e00'));
  EXPECT_FALSE(win::HoldsInCp1252(static_cast<wchar_t>(0xD83D)));  // half of an emoji
  EXPECT_TRUE(win::HoldsInCp1252(L'\u00fc'));
  std::string out;
  EXPECT_FALSE(win::ToCp1252(L"a\u4e00b", out));
  EXPECT_EQ(out, "a?b");
}

TEST(Texts, FileNamesTravelAsUtf8) {
  const std::wstring name = L"C:\\Uhren\\Zeit \u00fcber \u263c\\clocksaver.scr";
  const std::string utf8 = win::Narrow(name);
  EXPECT_EQ(utf8, "C:\\Uhren\\Zeit \xc3\xbc" "ber \xe2\x98\xbc\\clocksaver.scr");
  EXPECT_EQ(win::Widen(utf8), name);
}

TEST(Texts, SystemMessagesAreOneTidyLine) {
  const std::string text = win::SystemMessage(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.back(), '.');
}

// The C library's reasons are English only: they come from Windows' own
// texts, in the user's language. Run once more as on a German Windows
// (CLOCKSAVER_GERMAN_REASONS), where they are German.
TEST(Texts, FailureReasonsAreWindowsOwn) {
  const struct {
    int error;
    DWORD code;
  } cases[] = {{EACCES, ERROR_ACCESS_DENIED}, {EISDIR, ERROR_ACCESS_DENIED},
               {ENOENT, ERROR_PATH_NOT_FOUND}, {EEXIST, ERROR_FILE_EXISTS},
               {ENOSPC, ERROR_DISK_FULL}};
  for (const auto& c : cases) {
    EXPECT_EQ(files::ErrnoText(c.error), win::SystemMessage(c.code)) << c.error;
  }

  // Real refusals: a folder where the settings file should be, and a file
  // where a folder should be. Plain names: without the German locale on
  // the host, Wine maps only ASCII file names.
  const fs::path folder = fs::temp_directory_path() / (L"win_reasons" + std::to_wstring(GetCurrentProcessId()));
  ASSERT_TRUE(fs::create_directories(folder / L"clocksaver.in1.ini"));
  std::string saved;
  EXPECT_FALSE(files::ReplaceWhole(win::Narrow((folder / L"clocksaver.in1.ini").wstring()), "x", saved));
  EXPECT_EQ(saved, win::SystemMessage(ERROR_ACCESS_DENIED));
  std::ofstream(folder / L"datei").put('x');
  std::string made;
  EXPECT_FALSE(files::MakeFolder(win::Narrow((folder / L"datei\\sub").wstring()), made));
  EXPECT_EQ(made, win::SystemMessage(ERROR_ALREADY_EXISTS));
  std::error_code ec;
  fs::remove_all(folder, ec);

  if (std::getenv("CLOCKSAVER_GERMAN_REASONS") != nullptr) {
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), LANG_GERMAN);
    EXPECT_EQ(saved, "Zugriff verweigert");
    EXPECT_NE(made.find("existiert"), std::string::npos) << made;
  }
}

// --- the lock --------------------------------------------------------------

TEST(Lock, HeldFileIsEmptyBlocksASecondCopyAndGoesOnRelease) {
  TempFolder folder;
  const std::string name = folder.Utf8(L"clocksaver.in1");
  WinLock first, second;
  std::string error;
  ASSERT_EQ(first.Acquire(name, error), plat::LockResult::Acquired) << error;
  const fs::path file = folder.path() / L"clocksaver.in1";
  EXPECT_TRUE(Exists(file));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 0u);
  EXPECT_EQ(second.Acquire(name, error), plat::LockResult::Busy);
  EXPECT_TRUE(first.Release(error)) << error;
  EXPECT_FALSE(Exists(file));
  // Free again for the next copy.
  EXPECT_EQ(second.Acquire(name, error), plat::LockResult::Acquired) << error;
  EXPECT_TRUE(second.Release(error));
}

TEST(Lock, AFileLeftBehindDoesNotBlock) {
  TempFolder folder;
  const fs::path file = folder.path() / L"clocksaver.in1";
  std::ofstream(file) << "left by a copy that died";
  WinLock lock;
  std::string error;
  EXPECT_EQ(lock.Acquire(folder.Utf8(L"clocksaver.in1"), error), plat::LockResult::Acquired);
  EXPECT_TRUE(lock.Release(error));
  EXPECT_FALSE(Exists(file));
}

TEST(Lock, AFolderOfThatNameOrAMissingFolderFailsWithTheSystemsReason) {
  TempFolder folder;
  fs::create_directory(folder.path() / L"clocksaver.in1");
  WinLock lock;
  std::string error;
  EXPECT_EQ(lock.Acquire(folder.Utf8(L"clocksaver.in1"), error), plat::LockResult::Failed);
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_EQ(lock.Acquire(folder.Utf8(L"no\\clocksaver.in1"), error), plat::LockResult::Failed);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(lock.Release(error));  // nothing held, nothing to do
}

// Something else at the lock's name is refused and left as it was: the open
// that empties the lock and removes it at the end must never reach a link's
// target, nor remove the link.
enum class Stranger { SymbolicLink, HardLink };

class LockStrangerTest : public ::testing::TestWithParam<Stranger> {};

TEST_P(LockStrangerTest, IsRefusedAndLeftAsItIsWithItsTarget) {
  TempFolder folder;
  const fs::path target = folder.path() / L"victim.txt";
  std::ofstream(target, std::ios::binary) << "precious data";
  const fs::path name = folder.path() / L"clocksaver.in1";
  const bool made =
      GetParam() == Stranger::SymbolicLink
          ? CreateSymbolicLinkW(name.c_str(), target.c_str(),
                                SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0
          : CreateHardLinkW(name.c_str(), target.c_str(), nullptr) != 0;
  if (!made) GTEST_SKIP() << "cannot make the link here: " << win::SystemMessage(GetLastError());
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // Wine 8 reports success and makes no link at all.
  if (attributes == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the system made no link";

  WinLock lock;
  std::string error;
  EXPECT_EQ(lock.Acquire(folder.Utf8(L"clocksaver.in1"), error), plat::LockResult::Failed);
  EXPECT_NE(error.find(GetParam() == Stranger::SymbolicLink ? "symbolic link" : "other names"),
            std::string::npos)
      << error;
  EXPECT_TRUE(lock.Release(error));
  EXPECT_EQ(ReadBytes(target), "precious data");
  EXPECT_EQ(GetFileAttributesW(name.c_str()), attributes);
}

INSTANTIATE_TEST_SUITE_P(Links, LockStrangerTest,
                         ::testing::Values(Stranger::SymbolicLink, Stranger::HardLink),
                         [](const auto& info) {
                           return info.param == Stranger::SymbolicLink ? "SymbolicLink" : "HardLink";
                         });

// --- settings beside an executable whose path is not ASCII ---------------------

TEST(Settings, FileNamesWithCharactersBeyondAsciiAreFound) {
  TempFolder folder;
  lockFileName = folder.Utf8(L"clocksaver.in1");
  ASSERT_TRUE(SaveSettings("Hallo", "2", "-3"));
  const fs::path file = folder.path() / L"clocksaver.in1.ini";
  EXPECT_EQ(ReadBytes(file), "Hallo\r\n2\r\n-3\r\n");
  std::string caption = "QZ0TRX";
  LoadSettings(caption);
  EXPECT_EQ(caption, "Hallo");
  EXPECT_EQ(localOffset, 2);
  EXPECT_EQ(utcOffset, -3);
  localOffset = 0;
  utcOffset = -1;
  lockFileName.clear();
}

TEST(Settings, AReadOnlyFileIsNotReplaced) {
  TempFolder folder;
  lockFileName = folder.Utf8(L"clocksaver.in1");
  const fs::path file = folder.path() / L"clocksaver.in1.ini";
  std::ofstream(file, std::ios::binary) << "old\r\n5\r\n6\r\n";
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string reason;
  EXPECT_FALSE(SaveSettings("new", "1", "2", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(ReadBytes(file), "old\r\n5\r\n6\r\n");
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(folder.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);  // no temporary file left
  lockFileName.clear();
}

// --- the canvas ------------------------------------------------------------

TEST(Canvas, LinesLeaveOutTheirLastPointAndKeepThePen) {
  WinBitmap bitmap;
  bitmap.SetSize(20, 20);
  ASSERT_EQ(bitmap.Width(), 20);
  EXPECT_EQ(At(bitmap, 0, 0), kWhite);
  plat::Canvas& canvas = bitmap.GetCanvas();
  canvas.pen = {plat::PenStyle::Solid, 1, plat::clRed};
  canvas.MoveTo(2, 3);
  canvas.LineTo(10, 3);
  for (int x = 2; x < 10; ++x) EXPECT_EQ(At(bitmap, x, 3), kRed) << x;
  EXPECT_EQ(At(bitmap, 10, 3), kWhite);
  EXPECT_EQ(At(bitmap, 5, 2), kWhite);
  EXPECT_EQ(At(bitmap, 5, 4), kWhite);
  // The pen stays as set, and the line goes on from where the last ended.
  canvas.LineTo(10, 8);
  for (int y = 3; y < 8; ++y) EXPECT_EQ(At(bitmap, 10, y), kRed) << y;
}

TEST(Canvas, WiderPensAreWider) {
  WinBitmap bitmap;
  bitmap.SetSize(20, 20);
  plat::Canvas& canvas = bitmap.GetCanvas();
  canvas.pen = {plat::PenStyle::Solid, 3, plat::clYellow};
  canvas.MoveTo(3, 10);
  canvas.LineTo(16, 10);
  for (int y = 9; y <= 11; ++y) EXPECT_EQ(At(bitmap, 8, y), (Pixel{255, 255, 0})) << y;
  EXPECT_EQ(At(bitmap, 8, 7), kWhite);
  EXPECT_EQ(At(bitmap, 8, 13), kWhite);
}

TEST(Canvas, WidePensEndAtTheirEndPoint) {
  WinBitmap bitmap;
  bitmap.SetSize(20, 20);
  plat::Canvas& canvas = bitmap.GetCanvas();
  for (int width : {2, 3}) {
    canvas.pen = {plat::PenStyle::Solid, width, plat::clYellow};
    canvas.MoveTo(10, 15);
    canvas.LineTo(10, 5);  // upwards, like a hand at 12 o'clock
    EXPECT_EQ(At(bitmap, 10, 5), (Pixel{255, 255, 0})) << width;
    for (int x = 7; x <= 13; ++x) EXPECT_EQ(At(bitmap, x, 4), kWhite) << width << " " << x;
  }
}

TEST(Canvas, EllipseIsInscribedWithRightAndBottomExclusive) {
  WinBitmap bitmap;
  bitmap.SetSize(20, 20);
  plat::Canvas& canvas = bitmap.GetCanvas();
  canvas.pen = {plat::PenStyle::Solid, 1, plat::clGray};
  canvas.brush = {plat::BrushStyle::Solid, plat::clGray};
  canvas.Ellipse(5, 5, 15, 15);
  EXPECT_EQ(At(bitmap, 10, 10), kGray);
  EXPECT_EQ(At(bitmap, 10, 5), kGray);
  EXPECT_EQ(At(bitmap, 10, 14), kGray);
  EXPECT_EQ(At(bitmap, 10, 15), kWhite);
  EXPECT_EQ(At(bitmap, 15, 10), kWhite);
  EXPECT_EQ(At(bitmap, 5, 5), kWhite);  // the corner is outside
}

TEST(Canvas, CopyRectIsOneToOne) {
  WinBitmap from, to;
  from.SetSize(10, 10);
  to.SetSize(30, 30);
  Fill(from, RGB(1, 2, 3));
  SetPixel(from.dc(), 4, 6, RGB(200, 100, 50));
  to.GetCanvas().CopyRect({10, 12, 20, 22}, from.GetCanvas(), {0, 0, 10, 10});
  EXPECT_EQ(At(to, 14, 18), (Pixel{200, 100, 50}));
  EXPECT_EQ(At(to, 10, 12), (Pixel{1, 2, 3}));
  EXPECT_EQ(At(to, 19, 21), (Pixel{1, 2, 3}));
  EXPECT_EQ(At(to, 20, 22), kWhite);
  EXPECT_EQ(At(to, 9, 12), kWhite);
}

TEST(Canvas, TextWithAClearBrushPaintsOnlyTheGlyphs) {
  WinBitmap bitmap;
  bitmap.SetSize(300, 100);
  Fill(bitmap, RGB(0, 0, 255));
  plat::Canvas& canvas = bitmap.GetCanvas();
  canvas.font = {"Verdana", false, 40, plat::clWhite};
  canvas.brush.style = plat::BrushStyle::Clear;
  const int width = canvas.TextWidth("Q\xd8");
  const int height = canvas.TextHeight("Q\xd8");
  EXPECT_GT(width, 40);
  EXPECT_GT(height, 40);
  canvas.TextOut(10, 10, "Q\xd8");
  GdiFlush();
  int white = 0, blue = 0;
  for (int y = 10; y < 10 + height; ++y) {
    for (int x = 10; x < 10 + width; ++x) {
      const Pixel p = At(bitmap, x, y);
      white += p == kWhite;
      blue += p == (Pixel{0, 0, 255});
    }
  }
  EXPECT_GT(white, 100);
  EXPECT_GT(blue, white);  // the picture shows between the letters
}

TEST(Canvas, CharacterTwoHundredSixteenIsTheSlashedZeroWhateverTheCodePage) {
  WinBitmap ours, direct;
  ours.SetSize(100, 80);
  direct.SetSize(100, 80);
  plat::Canvas& canvas = ours.GetCanvas();
  canvas.font = {"Verdana", false, 40, plat::clBlack};
  canvas.brush.style = plat::BrushStyle::Clear;
  canvas.TextOut(5, 5, "\xd8");
  const HFONT font = MakeFont({"Verdana", false, 40, plat::clBlack}, 96);
  const HGDIOBJ old = SelectObject(direct.dc(), font);
  SetBkMode(direct.dc(), TRANSPARENT);
  SetTextColor(direct.dc(), RGB(0, 0, 0));
  TextOutW(direct.dc(), 5, 5, L"\u00d8", 1);
  SelectObject(direct.dc(), old);
  DeleteObject(font);
  GdiFlush();
  int differing = 0, inked = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) {
      differing += !(At(ours, x, y) == At(direct, x, y));
      inked += !(At(ours, x, y) == kWhite);
    }
  }
  EXPECT_GT(inked, 50);
  EXPECT_EQ(differing, 0);
}


// --- the picture -------------------------------------------------------------

TEST(Picture, TheBuiltInBmpLoadsTopRowFirst) {
  const auto bmp = BuiltinPicture();
  WinBitmap picture;
  ASSERT_TRUE(picture.LoadBmp(bmp));
  EXPECT_EQ(picture.Width(), 800);
  EXPECT_EQ(picture.Height(), 600);
  // Stored bottom-up: picture row y is stored row 599 - y.
  for (auto [x, y] : {std::pair{0, 0}, {111, 287}, {799, 599}, {400, 10}}) {
    const std::uint8_t* stored = bmp.data() + 54 + (599 - y) * 2400 + x * 3;
    EXPECT_EQ(At(picture, x, y), (Pixel{stored[2], stored[1], stored[0]})) << x << "," << y;
  }
  EXPECT_FALSE(picture.LoadBmp(bmp.first(100)));
  EXPECT_EQ(picture.Width(), 800);
}

// --- the screen --------------------------------------------------------------

// Any area of the form computed on its own is that area of the whole frame:
// black around the picture, the scaled picture within bild's bounds, also
// where the bounds reach past the form (a negative top).
TEST(Screen, AnyAreaAloneIsThatAreaOfTheWholeFrame) {
  WinBitmap picture;
  ASSERT_TRUE(picture.LoadBmp(BuiltinPicture()));
  std::mt19937 random(12);
  for (auto [width, height] : {std::pair{800, 600}, {1024, 768}, {1366, 768}, {1920, 1080},
                               {640, 1000}}) {
    const int shown = (600 * width + 400) / 800;
    const plat::Rect bounds{0, (height - shown) / 2, width, (height - shown) / 2 + shown};
    ScreenPixels screen;
    screen.SetPicture(picture.Row(0), picture.Stride(), 800, 600);
    screen.SetLayout(width, height, bounds);
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height, 0x12345678);
    screen.Render({0, 0, width, height}, frame.data(), width);
    EXPECT_EQ(frame[0], bounds.top > 0 ? 0xFF000000u : frame[0]) << width;
    for (int i = 0; i < 40; ++i) {
      const int left = std::uniform_int_distribution(0, width - 1)(random);
      const int top = std::uniform_int_distribution(0, height - 1)(random);
      const plat::Rect area{left, top, std::uniform_int_distribution(left + 1, width)(random),
                            std::uniform_int_distribution(top + 1, height)(random)};
      std::vector<std::uint32_t> part(static_cast<std::size_t>(area.Width()) * area.Height());
      screen.Render(area, part.data(), area.Width());
      for (int y = area.top; y < area.bottom; ++y) {
        ASSERT_TRUE(std::equal(part.begin() + (y - area.top) * area.Width(),
                               part.begin() + (y - area.top + 1) * area.Width(),
                               frame.begin() + y * width + area.left))
            << width << "x" << height << " area " << area.left << "," << area.top << ","
            << area.right << "," << area.bottom << " row " << y;
      }
    }
  }
}

// A changed picture pixel changes the screen only within its footprint.
TEST(Screen, AChangeReachesNoScreenPixelOutsideItsFootprint) {
  WinBitmap picture;
  ASSERT_TRUE(picture.LoadBmp(BuiltinPicture()));
  const int width = 1366, height = 768;
  const plat::Rect bounds{0, -128, 1366, 897};
  ScreenPixels screen;
  screen.SetPicture(picture.Row(0), picture.Stride(), 800, 600);
  screen.SetLayout(width, height, bounds);
  std::vector<std::uint32_t> before(static_cast<std::size_t>(width) * height);
  screen.Render({0, 0, width, height}, before.data(), width);
  const plat::Rect changed{39, 415, 184, 560};
  for (int y = changed.top; y < changed.bottom; ++y) {
    for (int x = changed.left; x < changed.right; ++x) picture.Row(y)[x] ^= 0x00FFFFFF;
  }
  std::vector<std::uint32_t> after(before.size());
  screen.Render({0, 0, width, height}, after.data(), width);
  const plat::Rect footprint = screen.Footprint(changed);
  EXPECT_FALSE(footprint.Empty());
  int inside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (before[y * width + x] == after[y * width + x]) continue;
      const bool in = x >= footprint.left && x < footprint.right && y >= footprint.top &&
                      y < footprint.bottom;
      inside += in;
      if (!in) ADD_FAILURE() << "changed outside the footprint at " << x << "," << y;
    }
  }
  EXPECT_GT(inside, footprint.Width() * footprint.Height() / 2);
}

// --- the display -------------------------------------------------------------

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
    lockFileName = folder_->Utf8(L"clocksaver.in1");
    form_ = std::make_unique<THauptwin>(platform_);
    display_ = platform_.display();
    ASSERT_NE(display_, nullptr);
    ASSERT_NE(display_->hwnd(), nullptr);
  }
  void TearDown() override {
    form_.reset();
    lockFileName.clear();
  }

  WinPlatform platform_;
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<THauptwin> form_;
  WinDisplayWindow* display_ = nullptr;
};

TEST_F(DisplayTest, FillsThePrimaryScreenWithTheLayoutOfThePicture) {
  form_->FormResize();
  const plat::Rect bounds = display_->pixels().Bounds();
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.Width(), GetSystemMetrics(SM_CXSCREEN));
  RECT client{};
  GetClientRect(display_->hwnd(), &client);
  EXPECT_EQ(client.right - client.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_TRUE(form_->backgroundsSaved);
  EXPECT_EQ(form_->localBackground->Width(), 145);
}

// The manifest makes the process per-monitor DPI aware: the display is
// handed the screen in real pixels, not a shrunken one that Windows would
// stretch (the prefix at 192 pixels per inch runs this too). Wine treats
// every process as aware; Windows needs the manifest.
TEST_F(DisplayTest, CoversTheWholeScreenInRealPixels) {
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  form_->FormResize();
  RECT r;
  GetWindowRect(display_->hwnd(), &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, static_cast<LONG>(mode.dmPelsWidth));
  EXPECT_EQ(r.bottom, static_cast<LONG>(mode.dmPelsHeight));
  EXPECT_EQ(display_->pixels().Bounds().Width(), static_cast<int>(mode.dmPelsWidth));
}

TEST_F(DisplayTest, ARefreshDrawsHandsOnBothDialsAndNothingElse) {
  form_->FormResize();
  auto& picture = static_cast<WinBitmap&>(display_->Picture());
  GdiFlush();
  const std::vector<std::uint32_t> before(picture.Row(0), picture.Row(0) + 800 * 600);
  form_->TimerUhrTimer();
  GdiFlush();
  int yellowLocal = 0, yellowUtc = 0, outside = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const std::uint32_t now = picture.Row(y)[x] & 0xFFFFFF;
      const std::uint32_t was = before[y * 800 + x] & 0xFFFFFF;
      if (now == was) continue;
      const bool yellow = now == 0xFFFF00;
      const bool inLocal = x >= 39 && x < 184 && y >= 415 && y < 560;
      const bool inUtc = x >= 39 && x < 184 && y >= 215 && y < 360;
      yellowLocal += yellow && inLocal;
      yellowUtc += yellow && inUtc;
      const plat::Rect& caption = form_->captionArea;
      const bool inCaption =
          x >= caption.left && x < caption.right && y >= caption.top && y < caption.bottom;
      const bool elsewhere = !inLocal && !inUtc && !inCaption;
      outside += elsewhere;
      if (elsewhere) ADD_FAILURE() << "changed at " << x << "," << y;
    }
  }
  EXPECT_GT(yellowLocal, 40);
  EXPECT_GT(yellowUtc, 40);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(form_->tickCount, 1);
}

TEST_F(DisplayTest, ARefreshWithinTheSameSecondSendsNothingToTheScreen) {
  form_->FormResize();
  form_->TimerUhrTimer();
  display_->FlushPicture();
  // Two refreshes in one clock second change no pixel; try until a pair
  // falls within one second.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const std::int32_t second = LocalDaySeconds();
    form_->TimerUhrTimer();
    const bool toSend = display_->pixels().HasChanged();
    display_->FlushPicture();
    if (LocalDaySeconds() == second) {
      EXPECT_FALSE(toSend);
      return;
    }
  }
  FAIL() << "no two refreshes within one second";
}

// The refresh says which picture pixels it changed, and only those reach
// the screen: GDI's lines, dots and glyphs must all lie inside what it says.
namespace {
class RecordingDisplay : public WinDisplayWindow {
 public:
  using WinDisplayWindow::WinDisplayWindow;
  void InvalidatePicture(const plat::Rect& area) override {
    reported.push_back(area);
    WinDisplayWindow::InvalidatePicture(area);
  }
  std::vector<plat::Rect> reported;
};

class RecordingPlatform : public WinPlatform {
 public:
  std::unique_ptr<plat::DisplayWindow> CreateDisplayWindow(plat::DisplayEvents& events,
                                                           std::span<const std::uint8_t> picture,
                                                           int interval) override {
    auto window = std::make_unique<RecordingDisplay>(events, picture, interval);
    display = window.get();
    return window;
  }
  RecordingDisplay* display = nullptr;
};
}  // namespace

TEST(DisplayReports, EveryPixelARefreshChangesLiesInAnAreaItReports) {
  TempFolder folder;
  {
    std::ofstream ini(folder.path() / L"clocksaver.in1.ini", std::ios::binary);
    ini << "Zeit 0815 \xd8\r\n2\r\n-3\r\n";
  }
  // The snapshot tool's way to a fixed clock and a settings file.
  SnapshotOptions clock;
  clock.settings = folder.Utf8(L"clocksaver.in1.ini");
  ApplySnapshotOptions(clock, {});
  RecordingPlatform platform;
  {
    THauptwin form(platform);
    form.FormResize();
    auto& picture = static_cast<WinBitmap&>(form.window().Picture());
    // From the first drawing on: a second, a minute, an hour, and hands
    // crossing 12, 3, 6 and 9 o'clock, where wide pens end flat.
    const std::vector<std::array<std::uint16_t, 3>> times = {
        {9, 59, 58}, {9, 59, 59}, {10, 0, 0}, {10, 0, 1}, {10, 0, 15}, {10, 14, 30},
        {10, 15, 45}, {15, 30, 44}, {3, 45, 59}, {23, 59, 59}, {0, 0, 0}};
    for (const auto& [h, m, sec] : times) {
      clock.hour = h;
      clock.minute = m;
      clock.second = sec;
      ApplySnapshotOptions(clock, {});
      GdiFlush();
      const std::vector<std::uint32_t> before(picture.Row(0), picture.Row(0) + 800 * 600);
      const ScreenPixels& screen = platform.display->pixels();
      const std::vector<std::uint32_t> screenBefore = screen.RenderFrame();
      platform.display->reported.clear();
      form.TimerUhrTimer();
      GdiFlush();
      const auto& reported = platform.display->reported;
      int changed = 0, outside = 0;
      for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
          if ((picture.Row(y)[x] & 0xFFFFFF) == (before[y * 800 + x] & 0xFFFFFF)) continue;
          ++changed;
          const bool covered = std::any_of(reported.begin(), reported.end(), [&](const plat::Rect& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          });
          if (!covered && ++outside <= 5) {
            ADD_FAILURE() << h << ":" << m << ":" << sec << " changed " << x << "," << y
                          << " outside what the refresh reported";
          }
        }
      }
      EXPECT_GT(changed, 0) << h << ":" << m << ":" << sec;
      EXPECT_EQ(outside, 0) << h << ":" << m << ":" << sec;
      // And every screen pixel that changed is among those to be sent.
      const std::vector<std::uint32_t> screenAfter = screen.RenderFrame();
      const int width = screen.ScreenWidth();
      const auto& sent = screen.Changes();
      int unsent = 0;
      for (std::size_t i = 0; i < screenAfter.size(); ++i) {
        if (screenAfter[i] == screenBefore[i]) continue;
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        unsent += std::none_of(sent.begin(), sent.end(), [&](const plat::Rect& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
      }
      EXPECT_EQ(unsent, 0) << h << ":" << m << ":" << sec;
      platform.display->FlushPicture();
    }
  }
  SetClockSource(nullptr);
  lockFileName.clear();
  localOffset = 0;
  utcOffset = -1;
}

TEST_F(DisplayTest, KeyAndMouseEndTheDisplayAsTheFormSays) {
  display_->Show();  // lays out, shows and refreshes once
  ASSERT_LT(form_->tickCount, 5);
  // Before five refreshes a movement over the picture does nothing.
  SendMessageW(display_->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 300));
  form_->bildMouseMove(10, 10);
  EXPECT_NE(display_->hwnd(), nullptr);
  EXPECT_TRUE(display_->timerRunning());
  SendMessageW(display_->hwnd(), WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_EQ(display_->hwnd(), nullptr);  // closed
  EXPECT_TRUE(display_->timerRunning());  // a key leaves the timer as it was
  EXPECT_EQ(display_->state(), plat::WindowState::Normal);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

namespace {

// Lets the display handle what has been sent to it for a moment.
void Pump(int milliseconds) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  MSG msg;
  while (GetTickCount() < end) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

void Input(std::initializer_list<INPUT> inputs) {
  std::vector<INPUT> all(inputs);
  SendInput(static_cast<UINT>(all.size()), all.data(), sizeof(INPUT));
}

}  // namespace

// Real clicks and keys, which go to whichever window is in front: run alone.
class RealInput : public DisplayTest {};

// The covers over other screens belong to the display: clicked, they leave
// the keyboard with the form, and a key on one ends the display all the same.
TEST_F(RealInput, ACoverTakesNoFocusAndKeysOnItEndTheDisplay) {
  display_->Show();
  HWND cover = display_->CoverScreen(RECT{0, 0, 300, 300});  // over the form, on top of it
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(SendMessageW(cover, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(cover),
                         MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);

  // A real click on the cover, then a real key.
  Pump(200);
  ASSERT_EQ(GetForegroundWindow(), display_->hwnd());
  SetCursorPos(150, 150);
  INPUT down{}, up{};
  down.type = up.type = INPUT_MOUSE;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  Input({down, up});
  Pump(300);
  EXPECT_EQ(GetForegroundWindow(), display_->hwnd());
  EXPECT_EQ(GetFocus(), display_->hwnd());
  INPUT press{}, release{};
  press.type = release.type = INPUT_KEYBOARD;
  press.ki.wVk = release.ki.wVk = 'A';
  release.ki.dwFlags = KEYEVENTF_KEYUP;
  Input({press, release});
  Pump(300);
  EXPECT_EQ(display_->hwnd(), nullptr);  // closed
}

TEST_F(DisplayTest, AKeyThatReachesACoverEndsTheDisplay) {
  display_->Show();
  HWND cover = display_->CoverScreen(RECT{0, 0, 300, 300});
  ASSERT_NE(cover, nullptr);
  SendMessageW(cover, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(display_->hwnd(), nullptr);
  EXPECT_FALSE(IsWindow(cover));
}

// --- the dialog --------------------------------------------------------------

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
    lockFileName = folder_->Utf8(L"clocksaver.in1");
    localOffset = 0;
    utcOffset = -1;
    form_ = std::make_unique<Tscreenconfig>(platform_);
    dialog_ = platform_.dialog();
    ASSERT_NE(dialog_, nullptr);
    ASSERT_NE(dialog_->hwnd(), nullptr);
  }
  void TearDown() override {
    form_.reset();
    lockFileName.clear();
    localOffset = 0;
    utcOffset = -1;
  }
  std::wstring Text(const char* name) {
    wchar_t buffer[256] = {};
    GetWindowTextW(dialog_->control(name), buffer, 256);
    return buffer;
  }

  WinPlatform platform_;
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<Tscreenconfig> form_;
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
  const std::wstring form = faceFor(L"MS Sans Serif");
  const std::wstring expected = form == L"MS Sans Serif" ? form : faceFor(L"MS Shell Dlg");
  for (const plat::ControlLayout& c : Tscreenconfig::Layout().controls) {
    if (c.kind != plat::ControlKind::Label || c.text.empty()) continue;
    HWND item = dialog_->control(c.name);
    ASSERT_NE(item, nullptr) << c.name;
    const auto font = reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0));
    EXPECT_EQ(faceOf(font), expected) << c.name;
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
