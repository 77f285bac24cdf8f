// The real program in its window under Xvfb: the welcome page with its
// cursor, the show, the way back, the farewell, Alt+N, and every way the
// window can end.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/display/display.h"
#include "platform/display/render/text_page_rasteriser.h"
#include "tests/support/child_processes.h"
#include "tests/window/e2e/screen_checks.h"
#include "tests/window/e2e/x_session.h"

namespace window_e2e {
namespace {

class WindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.ServerRunning()) << "Xvfb did not start";
    session_.StartProgram();
    window_ = session_.FindAndFocusWindow();
    ASSERT_NE(window_, 0u) << "no window named Dazzle Beads appeared";
    const auto shot = session_.WaitForScreen(WelcomePageShown);
    ASSERT_TRUE(shot) << "the welcome page did not appear";
    page_ = BoundingBoxOf(*shot, kMagenta);
  }

  XSession session_;
  unsigned long window_ = 0;
  Box page_;
};

TEST_F(WindowProgram, WelcomePageIsYellowOnMagentaWithABlinkingCursorAtColumn46OfRow15) {
  const auto shot = session_.TakeScreenshot();
  // The whole 4:3 text picture is magenta, centred on black.
  EXPECT_NEAR(page_.x, (shot.width - page_.x - page_.width), 1);
  EXPECT_NEAR(page_.y, (shot.height - page_.y - page_.height), 1);
  EXPECT_EQ(shot.At(page_.x / 2, page_.y / 2), kBlack);
  // Row 3 carries text; rows 1, 2 and 24 do not.
  auto text_row = [&](int row) {
    return Box{page_.x, CellBox(page_, 1, row).y, page_.width, CellBox(page_, 1, row).height};
  };
  EXPECT_GT(CountInside(shot, text_row(3), kYellow), 500);
  for (int row : {1, 2, 24}) EXPECT_EQ(CountInside(shot, text_row(row), kYellow), 0) << row;
  // The cursor blinks: its underline is seen both shown and hidden, and nowhere else does the page change.
  const Box underline = UnderlineOf(CellBox(page_, 46, 15));
  const auto cursor_shown = session_.WaitForScreen(
      [&](const Screenshot& s) { return CountInside(s, underline, kYellow) == underline.width * underline.height; });
  ASSERT_TRUE(cursor_shown) << "the cursor underline never appeared";
  const auto cursor_hidden =
      session_.WaitForScreen([&](const Screenshot& s) { return CountInside(s, underline, kYellow) == 0; });
  ASSERT_TRUE(cursor_hidden) << "the cursor underline never went away";
  // Between the two, only pixels of the cursor's cell changed, and all of its underline did.
  const Box cursor_cell = CellBox(page_, 46, 15);
  int changed_elsewhere = 0;
  int changed_in_cell = 0;
  for (int y = 0; y < cursor_shown->height; ++y) {
    for (int x = 0; x < cursor_shown->width; ++x) {
      if (cursor_shown->At(x, y) == cursor_hidden->At(x, y)) continue;
      const bool in_cell = x >= cursor_cell.x && x < cursor_cell.x + cursor_cell.width && y >= cursor_cell.y &&
                           y < cursor_cell.y + cursor_cell.height;
      (in_cell ? changed_in_cell : changed_elsewhere) += 1;
    }
  }
  EXPECT_EQ(changed_elsewhere, 0);
  EXPECT_GE(changed_in_cell, underline.width * underline.height);
}

// The page changes by itself only when the cursor's phase does (the blink's changes fall on the cursor's), and each
// change is one wake-up: a push of the cursor that waited for the server's answer was a second one. Counted, not
// timed: the wake-ups are the program's voluntary context switches, which a busy machine does not add to, and the
// phase changes are at most those that fit in the seconds counted.
TEST_F(WindowProgram, TheWelcomePageWakesTheProgramOnceForEachChangeOfItsCursor) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the window's first events read
  const pid_t program = session_.ProgramPid();
  const auto counted_from = std::chrono::steady_clock::now();
  const uint64_t wake_ups_before = testing_support::WakeUps(program);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const uint64_t wake_ups = testing_support::WakeUps(program) - wake_ups_before;
  const int64_t counted_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - counted_from).count();
  const int64_t phase_changes = counted_ns / platform::NextPhaseChangeNs(0) + 1;
  EXPECT_GT(wake_ups, 0u) << "the cursor did not blink";
  // A quarter more for what the desktop may send now and then; two wake-ups a change are far above.
  EXPECT_LE(wake_ups, static_cast<uint64_t>(phase_changes + phase_changes / 4 + 2))
      << "over " << phase_changes << " phase changes at most";
}

TEST_F(WindowProgram, KeyOneStartsTheShowAndBGoesBackToTheWelcomePage) {
  session_.Key("1");
  const auto show = session_.WaitForScreen(ShowRunning);
  ASSERT_TRUE(show) << "no lights on a black picture";
  session_.Key("b");
  ASSERT_TRUE(session_.WaitForScreen(WelcomePageShown)) << "the welcome page did not come back";
  const Box underline = UnderlineOf(CellBox(page_, 46, 15));
  EXPECT_TRUE(session_.WaitForScreen(
      [&](const Screenshot& s) { return WelcomePageShown(s) && CountInside(s, underline, kYellow) > 0; }));
}

TEST_F(WindowProgram, AltNAtTheMenuStarts320x200WithPixelsFourWindowPixelsWide) {
  session_.Key("alt+n");
  const auto show = session_.WaitForScreen([](const Screenshot& s) { return ShowRunning(s) && LitPixels(s) > 60; });
  ASSERT_TRUE(show) << "no show after Alt+N";
  // 320 columns fill the 1280 window pixels: every run of one colour starts and ends on a multiple of 4.
  int runs = 0;
  for (int y = 0; y < show->height; ++y) {
    for (int x = 0; x < show->width;) {
      const uint32_t colour = show->At(x, y);
      int end = x;
      while (end < show->width && show->At(end, y) == colour) ++end;
      if (colour != kBlack) {
        ++runs;
        EXPECT_EQ(x % 4, 0) << x << "," << y;
        EXPECT_EQ(end % 4, 0) << end << "," << y;
      }
      x = end;
    }
  }
  EXPECT_GT(runs, 0);
}

TEST_F(WindowProgram, FiveSaysFarewellWithABlinkingExclamationMarkAndEndsWithExitCode0) {
  session_.Key("5");
  const Box text_cell = CellBox(page_, 2, 4);
  // One window pixel in from the edges, so rounding of the 4:3 rows cannot reach into the rows around it.
  const Box cell = CellBox(page_, 33, 4);
  const Box mark_cell{cell.x + 1, cell.y + 1, cell.width - 2, cell.height - 2};
  auto farewell = [&](const Screenshot& s) {
    return CountInside(s, text_cell, kLightCyan) > 0 && CountInside(s, text_cell, kBlue) > 0 &&
           BoundingBoxOf(s, kMagenta).width == 0;
  };
  const auto mark_shown = session_.WaitForScreen(
      [&](const Screenshot& s) { return farewell(s) && CountInside(s, mark_cell, kLightCyan) > 0; }, 3000);
  ASSERT_TRUE(mark_shown) << "no farewell with its exclamation mark";
  const auto mark_hidden = session_.WaitForScreen(
      [&](const Screenshot& s) {
        return farewell(s) && CountInside(s, mark_cell, kLightCyan) == 0 &&
               CountInside(s, mark_cell, kBlue) == mark_cell.width * mark_cell.height;
      },
      3000);
  ASSERT_TRUE(mark_hidden) << "the exclamation mark did not blink";
  // Column 35 of row 4 is outside the farewell text: light grey on black, nothing blue.
  EXPECT_EQ(CountInside(*mark_hidden, CellBox(page_, 36, 4), kBlue), 0);
  const auto end = session_.WaitForProgramEnd();
  ASSERT_TRUE(end) << "the program did not end after the farewell";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, 0);
}

TEST_F(WindowProgram, ShowKeyOtherThanNOrBEndsThroughTheFarewell) {
  session_.Key("4");
  ASSERT_TRUE(session_.WaitForScreen(ShowRunning));
  session_.Key("q");
  EXPECT_TRUE(session_.WaitForScreen(
      [&](const Screenshot& s) { return CountInside(s, CellBox(page_, 2, 4), kLightCyan) > 0; }, 4000));
  const auto end = session_.WaitForProgramEnd();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->exit_code, 0);
}

TEST_F(WindowProgram, AResizedWindowShowsThePageAgain4To3AndCentred) {
  session_.Resize(window_, 1000, 700);
  const Box expected = Largest4To3(1000, 700);  // 933x700 from x 33
  const auto shot = session_.WaitForScreen([&](const Screenshot& s) {
    const Box page = BoundingBoxOf(s, kMagenta);
    return page.width == expected.width && page.height == expected.height && page.x == expected.x &&
           page.y == expected.y;
  });
  ASSERT_TRUE(shot) << "the page was not laid out again in the smaller window";
  EXPECT_TRUE(WelcomePageShown(*shot));
  EXPECT_EQ(shot->At(expected.x / 2, 350), kBlack);
}

TEST_F(WindowProgram, KeysTypedRightAfterAResizeReachTheShowAndTheMenu) {
  // The presents a resize asks for read the connection; the keys they read must still be taken.
  session_.Key("1");
  ASSERT_TRUE(session_.WaitForScreen(ShowRunning)) << "the show did not start";
  session_.Resize(window_, 1000, 700);
  session_.Key("b");
  const auto menu = session_.WaitForScreen([](const Screenshot& s) {
    const Box page = BoundingBoxOf(s, kMagenta);
    return page.width == Largest4To3(1000, 700).width && page.height == 700 && WelcomePageShown(s);
  });
  ASSERT_TRUE(menu) << "B typed right after a resize did not bring the menu back";
  session_.Resize(window_, 1280, 1024);
  session_.Key("5");
  const auto end = session_.WaitForProgramEnd();
  ASSERT_TRUE(end) << "5 typed right after a resize did not end the program";
  EXPECT_EQ(end->exit_code, 0);
}

struct CloseWay {
  const char* name;
  bool by_key;
};

class WindowClose : public WindowProgram, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(WindowClose, EndsTheProgramAtOnceWithExitCode0) {
  if (GetParam().by_key) {
    session_.Key("alt+F4");
  } else {
    session_.RequestClose(window_);
  }
  const auto end = session_.WaitForProgramEnd(2000);
  ASSERT_TRUE(end) << "the program did not end";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowClose,
                         ::testing::Values(CloseWay{"WindowManagerClose", false}, CloseWay{"AltF4", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowProgram, TerminationSignalEndsTheProgramByThatSignal) {
  session_.Key("2");
  ASSERT_TRUE(session_.WaitForScreen(ShowRunning));
  session_.SignalProgram(SIGTERM);
  const auto end = session_.WaitForProgramEnd(3000);
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->exited);
  EXPECT_EQ(end->signal_number, SIGTERM);
}

TEST_F(WindowProgram, InterruptAtTheMenuIsAKeyThatRedrawsThePage) {
  session_.SignalProgram(SIGINT);
  session_.Key("ctrl+c");
  EXPECT_FALSE(session_.WaitForProgramEnd(500)) << "the program ended on Ctrl-C";
  EXPECT_TRUE(session_.WaitForScreen(WelcomePageShown));
  session_.Key("5");
  const auto end = session_.WaitForProgramEnd();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->exit_code, 0);
}

TEST_F(WindowProgram, LostDisplayEndsWithOneLineOnStandardErrorAndExitCode129) {
  session_.Key("3");
  ASSERT_TRUE(session_.WaitForScreen(ShowRunning));
  session_.KillServer();
  const auto end = session_.WaitForProgramEnd(3000);
  ASSERT_TRUE(end) << "the program did not end when its display went away";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, platform::kScreenGoneExitCode);
  const std::string errors = session_.ProgramErrorOutput();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("lost the connection"), std::string::npos) << errors;
}

// The server dies while the program writes to it: strace, attached once the show runs, holds each of the program's
// writes back (as a busy machine may, between the poll that found the socket writable and the write), and the server
// is killed while one is held. The write then finds the connection gone, which must end the program as any lost
// display does, not by SIGPIPE.
TEST_F(WindowProgram, AServerGoneUnderAWriteEndsWithOneLineOnStandardErrorAndExitCode129) {
  session_.Key("3");
  ASSERT_TRUE(session_.WaitForScreen(ShowRunning));
  const std::string pid = std::to_string(session_.ProgramPid());
  testing_support::Launch holder;
  holder.arguments = {
      "strace", "-qq", "-o", "/dev/null", "-e", "trace=writev", "-e", "inject=writev:delay_enter=100000", "-p", pid};
  holder.environment = {"PATH=/usr/local/bin:/usr/bin:/bin"};
  const pid_t holder_pid = testing_support::StartProcess(holder);
  ASSERT_GT(holder_pid, 0) << "strace did not start";
  // Held by strace at the start of a writev: stopped, the call not yet made.
  const auto held_in_a_write = [&] {
    std::ifstream status("/proc/" + pid + "/stat");
    std::string process_id, name, state;
    status >> process_id >> name >> state;
    std::ifstream call("/proc/" + pid + "/syscall");
    long number = -1;
    call >> number;
    return state == "t" && number == SYS_writev;
  };
  const bool held = WaitFor(held_in_a_write, 10000);
  if (held) session_.KillServer();
  const auto end = session_.WaitForProgramEnd(held ? 10000 : 0);
  testing_support::EndProcessGroup(holder_pid);
  ASSERT_TRUE(held) << "the program was never held in a write";
  ASSERT_TRUE(end) << "the program did not end when its display went away";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, platform::kScreenGoneExitCode);
  const std::string errors = session_.ProgramErrorOutput();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("lost the connection"), std::string::npos) << errors;
}

// Started with a termination signal ignored (under nohup, or in the background of a script), the program keeps
// ignoring it: the signal ends nothing, and the next key is read as always.
TEST(WindowStart, ATerminationSignalIgnoredAtStartStaysIgnored) {
  for (const int signal_number : {SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal_number));
    XSession session;
    ASSERT_TRUE(session.ServerRunning()) << "Xvfb did not start";
    ProgramStart start;
    start.ignored_signals = {signal_number};
    session.StartProgram(start);
    ASSERT_NE(session.FindAndFocusWindow(), 0u) << "no window named Dazzle Beads appeared";
    ASSERT_TRUE(session.WaitForScreen(WelcomePageShown)) << "the welcome page did not appear";
    session.SignalProgram(signal_number);
    session.Key("5");
    const auto end = session.WaitForProgramEnd();
    ASSERT_TRUE(end) << "the program did not end";
    EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
    EXPECT_EQ(end->exit_code, 0);
  }
}

// The X connection breaks where only a probe can break it: before the platform has started, and under a wait.
// Either way the wait hands the end to the program, which ends with the screen-gone exit code and one line on
// standard error.
TEST(WindowLostConnection, TheWaitEndsTheProgramWithTheScreenGoneExitCode) {
  for (const char* moment : {"before-start", "under-a-wait"}) {
    SCOPED_TRACE(moment);
    XSession session;
    ASSERT_TRUE(session.ServerRunning()) << "Xvfb did not start";
    ProgramStart start;
    start.path = DAZZLE_LOST_CONNECTION_PROBE;
    start.arguments = {moment};
    session.StartProgram(start);
    const auto end = session.WaitForProgramEnd();
    ASSERT_TRUE(end) << "the probe did not end";
    EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
    EXPECT_EQ(end->exit_code, platform::kScreenGoneExitCode);
    EXPECT_EQ(session.ProgramStandardOutput(),
              "end request: requested=1 exit_code=" + std::to_string(platform::kScreenGoneExitCode) + " signal=0\n");
    const std::string errors = session.ProgramErrorOutput();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("lost the connection"), std::string::npos) << errors;
  }
}

TEST(WindowStart, ADisplayThatIsNotThereGivesNoWindowAndTheProgramSaysWhyItCannotStart) {
  XSession session;
  ASSERT_TRUE(session.ServerRunning());
  // A display number no server here takes (a killed server's number may be taken at once by a test beside this one).
  ProgramStart start;
  start.display_name = ":65000";
  session.StartProgram(start);
  const auto end = session.WaitForProgramEnd(10000);
  ASSERT_TRUE(end) << "the program kept running without a screen";
  EXPECT_TRUE(end->exited) << "ended by signal " << end->signal_number;
  EXPECT_EQ(end->exit_code, 1);
  EXPECT_NE(session.ProgramErrorOutput().find("cannot start"), std::string::npos) << session.ProgramErrorOutput();
}

}  // namespace
}  // namespace window_e2e
