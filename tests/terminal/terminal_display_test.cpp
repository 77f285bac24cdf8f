// The terminal display on a pseudo-terminal: the test holds the other end,
// reads everything the display writes into a model terminal and types keys.
#include "platform/display/terminal/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/terminal/pseudo_terminal.h"
#include "tests/terminal/screen_model.h"

namespace {

using platform::PaletteColour;
using platform::TerminalColour;
using platform::TerminalDisplay;
using platform::VideoState;
using terminal_testing::PseudoTerminal;
using terminal_testing::ScreenModel;

constexpr int64_t kMs = 1'000'000;

struct Fixture {
  explicit Fixture(platform::TerminalCapabilities capabilities = {platform::ColourDepth::kTrueColour, true},
                   int columns = 80, int rows = 24)
      : pty(columns, rows), model(columns, rows) {
    if (!pty.Ready()) return;
    tcgetattr(pty.TerminalFd(), &found);
    display = std::make_unique<TerminalDisplay>(pty.TerminalFd(), found, capabilities);
  }
  // Applies everything the display wrote so far to the model terminal.
  void Show() { model.Apply(pty.ReadUpTo(display->OutputStatistics().bytes_written)); }
  PseudoTerminal pty;
  ScreenModel model;
  termios found{};
  std::unique_ptr<TerminalDisplay> display;
};

VideoState Picture() {
  VideoState video;
  video.mode = platform::ScreenMode::kGraphics;
  video.graphics_width = 320;
  video.graphics_height = 200;
  video.framebuffer.assign(320 * 200, 0);
  video.plots.RecordWholePicture();
  return video;
}

TerminalColour Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return TerminalColour{TerminalColour::Kind::kRgb, 0, red, green, blue};
}

void WaitFor(TerminalDisplay& display, const VideoState& video, int64_t length_ns, platform::KeyQueue& keys) {
  const int64_t deadline_ns = display.NowNs() + length_ns;
  while (display.NowNs() < deadline_ns) {
    const platform::EndRequest end = display.WaitUntil(video, deadline_ns, keys);
    ASSERT_FALSE(end.requested);
  }
}

TEST(TerminalDisplay, RawWhileOpenAndSettingsExactlyAsFoundAfterShutdown) {
  Fixture fixture;
  ASSERT_TRUE(fixture.display);
  termios raw{};
  tcgetattr(fixture.pty.TerminalFd(), &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  VideoState video;
  fixture.display->Shutdown(video);
  termios after{};
  tcgetattr(fixture.pty.TerminalFd(), &after);
  EXPECT_EQ(after.c_iflag, fixture.found.c_iflag);
  EXPECT_EQ(after.c_oflag, fixture.found.c_oflag);
  EXPECT_EQ(after.c_cflag, fixture.found.c_cflag);
  EXPECT_EQ(after.c_lflag, fixture.found.c_lflag);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.c_cc), NCCS),
            std::string(reinterpret_cast<const char*>(fixture.found.c_cc), NCCS));
}

void ProfilersHandler(int) {}

void (*HandlerOf(int signal_number))(int) {
  struct sigaction found {};
  sigaction(signal_number, nullptr, &found);
  return found.sa_handler;
}

// The display takes every signal whose default ends the process, to give the terminal back first; one found ignored
// or handled by someone else (a profiler's SIGPROF) is left so, and the shutdown gives each back as found.
TEST(TerminalDisplay, TakesTheSignalsThatWouldEndItFromTheirDefaultAndGivesThemBack) {
  signal(SIGPROF, ProfilersHandler);
  signal(SIGUSR2, SIG_IGN);
  const int taken[] = {SIGUSR1, SIGALRM, SIGXFSZ, SIGPIPE, SIGILL, SIGSYS, SIGRTMIN, SIGRTMAX};
  for (const int signal_number : taken) ASSERT_EQ(HandlerOf(signal_number), SIG_DFL) << strsignal(signal_number);
  {
    Fixture fixture;
    ASSERT_TRUE(fixture.display);
    for (const int signal_number : taken) EXPECT_NE(HandlerOf(signal_number), SIG_DFL) << strsignal(signal_number);
    EXPECT_EQ(HandlerOf(SIGPROF), ProfilersHandler);
    EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN);
    VideoState video;
    fixture.display->Shutdown(video);
  }
  for (const int signal_number : taken) EXPECT_EQ(HandlerOf(signal_number), SIG_DFL) << strsignal(signal_number);
  EXPECT_EQ(HandlerOf(SIGPROF), ProfilersHandler);
  EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN);
  signal(SIGPROF, SIG_DFL);
  signal(SIGUSR2, SIG_DFL);
}

TEST(TerminalDisplay, ShutdownLeavesTheTextPageAndTheCursorOnTheMainScreen) {
  Fixture fixture;
  ASSERT_TRUE(fixture.display);
  VideoState video = Picture();
  platform::KeyQueue keys;
  ASSERT_EQ(fixture.display->OpenGraphicsScreen(320, 200), platform::GraphicsOffer::kOffered);
  WaitFor(*fixture.display, video, 5 * kMs, keys);
  fixture.Show();
  EXPECT_TRUE(fixture.model.OnAlternateScreen());
  EXPECT_FALSE(fixture.model.CursorVisible());
  video.text[3 * 80 + 1] = platform::TextCell{'G', 0x1B};
  video.cursor_row = 5;
  video.cursor_column = 0;
  fixture.display->Shutdown(video);
  fixture.Show();
  EXPECT_FALSE(fixture.model.OnAlternateScreen());
  EXPECT_TRUE(fixture.model.CursorVisible());
  EXPECT_EQ(fixture.model.OpenSynchronizedUpdates(), 0);
  EXPECT_EQ(fixture.model.At(1, 3).glyph, "G");
  EXPECT_EQ(fixture.model.CursorRow(), 5);
  EXPECT_EQ(fixture.model.CursorColumn(), 0);
}

// The frame clock decides when frames come (frame_clock_test.cpp); this checks what a frame is made of: the picture
// in its palette, and a flash of the background seen before the frame although it has ended since.
TEST(TerminalDisplay, FrameShowsAFlashOfTheBackgroundSeenSinceTheLastFrame) {
  Fixture fixture;
  ASSERT_TRUE(fixture.display);
  VideoState video = Picture();
  // The upper half of the picture in colour 1, the lower half in the background.
  std::fill(video.framebuffer.begin(), video.framebuffer.begin() + 320 * 100, 1);
  video.palette[1] = PaletteColour{0, 63, 0};
  platform::KeyQueue keys;
  ASSERT_EQ(fixture.display->OpenGraphicsScreen(320, 200), platform::GraphicsOffer::kOffered);
  video.palette[0] = PaletteColour{63, 0, 0};
  ++video.palette_generation;
  ASSERT_FALSE(fixture.display->PollKeys(video, keys).requested);
  video.palette[0] = PaletteColour{0, 0, 0};
  ++video.palette_generation;
  // The first frame of a new screen is due at once; with a key typed already the wait ends after that frame.
  fixture.pty.Type("x");
  ASSERT_FALSE(fixture.display->WaitForKey(video, keys).requested);
  ASSERT_EQ(fixture.display->OutputStatistics().graphics_frames_written, 1u);
  fixture.Show();
  EXPECT_EQ(fixture.model.At(40, 18).background, Rgb(255, 0, 0)) << "the flash did not show";
  EXPECT_EQ(fixture.model.At(40, 4).background, Rgb(0, 255, 0)) << "the picture is not in its palette's colours";
  EXPECT_EQ(fixture.model.OpenSynchronizedUpdates(), 0);
  EXPECT_EQ(keys.size(), 1u);
}

TEST(TerminalDisplay, KeysTypedOnTheTerminalArriveAsPcKeys) {
  Fixture fixture;
  ASSERT_TRUE(fixture.display);
  VideoState video;
  platform::KeyQueue keys;
  fixture.pty.Type("\x1b[A5\x03");
  ASSERT_FALSE(fixture.display->WaitForKey(video, keys).requested);
  WaitFor(*fixture.display, video, 5 * kMs, keys);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], platform::ExtendedKey(0x48));
  EXPECT_EQ(keys[1], platform::CharacterKey('5'));
  EXPECT_EQ(keys[2], platform::CharacterKey(3));
  keys.clear();
  // A lone Esc is the Esc key once its wait is over, even while the program only waits for keys.
  fixture.pty.Type("\x1b");
  while (keys.empty()) ASSERT_FALSE(fixture.display->WaitForKey(video, keys).requested);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], platform::CharacterKey(27));
}

TEST(TerminalDisplay, HungUpTerminalEndsTheWaitWithTheHangUpExitCode) {
  Fixture fixture;
  ASSERT_TRUE(fixture.display);
  VideoState video;
  platform::KeyQueue keys;
  ASSERT_FALSE(fixture.display->WaitUntil(video, fixture.display->NowNs() + kMs, keys).requested);
  fixture.pty.HangUp();
  const platform::EndRequest end = fixture.display->WaitForKey(video, keys);
  EXPECT_TRUE(end.requested);
  EXPECT_EQ(end.exit_code, platform::kScreenGoneExitCode);
  EXPECT_EQ(end.signal_number, 0);
  fixture.display->Shutdown(video);  // must not hang on the dead terminal
}

TEST(TerminalDisplay, SixteenColourTerminalOffersNoGraphics) {
  Fixture fixture({platform::ColourDepth::kSixteen, true});
  ASSERT_TRUE(fixture.display);
  EXPECT_EQ(fixture.display->OpenGraphicsScreen(320, 200), platform::GraphicsOffer::kUnavailable);
  fixture.Show();
  EXPECT_FALSE(fixture.model.OnAlternateScreen());
  Fixture with_256({platform::ColourDepth::kIndexed256, true});
  ASSERT_TRUE(with_256.display);
  for (const auto& size : {std::pair{320, 200}, std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
    EXPECT_EQ(with_256.display->OpenGraphicsScreen(size.first, size.second), platform::GraphicsOffer::kOffered);
  }
}

}  // namespace
