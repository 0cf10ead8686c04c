// The display window on Windows: its size, its refresh, keys and the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <vector>

#include "OpDate.h"
#include "form_test.h"
#include "hauptw.h"
#include "program_values_guard.h"
#include "screen_pixels.h"
#include "snapshot_options.h"
#include "temp_folder.h"
#include "win_api.h"
#include "win_canvas.h"
#include "win_display.h"
#include "win_platform.h"

class DisplayTest : public FormTest<THauptwin> {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    display_ = platform_.display();
    ASSERT_NE(display_, nullptr);
    ASSERT_NE(display_->hwnd(), nullptr);
  }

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
  const ProgramValuesGuard kept;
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
