// Direct drawing read back from a real X server (Xvfb): the presenter on an X
// window of the test's own, at a scale of 1 and at a non-integer scale, ends
// with the picture a whole repaint gives; and the window display itself,
// after drawing directly, repaints the same picture when its window is exposed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "platform/display/render/picture_blit.h"
#include "platform/display/vga_colours.h"
#include "platform/display/window/direct_presenter.h"
#include "platform/display/window/open_window_display.h"
#include "platform/display/window/window_display.h"
#include "platform/display/window/x11/x11_direct_canvas.h"
#include "tests/render/memory_surface.h"
#include "tests/support/graphics_changes.h"
#include "tests/window/e2e/own_x_window.h"
#include "tests/window/e2e/x_session.h"
#include "tests/window/stretched_layout.h"

namespace window_e2e {
namespace {

using platform::DirectPresenter;
using testing_support::OpenPicture;
using testing_support::Plot;
using testing_support::SetEntry;
using window_testing::MemorySurface;

// The pixel values of Xvfb's 24-bit visual: 8 bits of red, green and blue from the top.
const platform::PixelFormat kServerFormat{16, 8, 0};

platform::PackedColours PackedPalette(const platform::VideoState& video) {
  platform::PackedColours colours{};
  for (int index = 0; index < 256; ++index)
    colours[index] = kServerFormat.Pack(platform::PaletteEntryRgb(video.palette[index]));
  return colours;
}

// The whole picture as a repaint draws it, in a window-sized surface.
MemorySurface WholeRepaint(const platform::VideoState& video, const platform::PictureLayout& layout, int width,
                           int height) {
  MemorySurface surface(width, height, kServerFormat);
  platform::ClearSurface(surface.surface);
  platform::ConvertWholePicture(video.framebuffer.data(), layout, PackedPalette(video), surface.surface);
  return surface;
}

// Pixels inside `rect` where `shown(x, y)` differs from `expected`; reports the first few.
template <typename Shown>
int Differences(const MemorySurface& expected, const platform::ScreenRect& rect, Shown shown) {
  int differences = 0;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      if ((shown(x, y) & 0xFFFFFF) == expected.At(x, y)) continue;
      if (++differences <= 3) {
        ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << (shown(x, y) & 0xFFFFFF)
                      << " instead of " << expected.At(x, y);
      }
    }
  }
  return differences;
}

struct Scene {
  const char* name;
  int width;
  int height;
  platform::ScreenRect picture;
};

class DirectDrawingOnAnXWindow : public ::testing::TestWithParam<Scene> {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.ServerRunning()) << "Xvfb did not start"; }

  // Pixels of the window inside `rect` that differ from `expected`.
  int DifferencesFrom(const OwnXWindow& window, const MemorySurface& expected, const platform::ScreenRect& rect) {
    const std::vector<uint32_t> shown = window.Read(rect);
    if (shown.size() != static_cast<size_t>(rect.width) * rect.height) {
      ADD_FAILURE() << "the window could not be read back";
      return -1;
    }
    return Differences(expected, rect,
                       [&](int x, int y) { return shown[static_cast<size_t>(y - rect.y) * rect.width + x - rect.x]; });
  }

  static constexpr int kWindowWidth = 1100;
  static constexpr int kWindowHeight = 800;
  XSession session_;
};

TEST_P(DirectDrawingOnAnXWindow, EndsEqualToAWholeRepaintAfterPlotsPaletteChangesAndClears) {
  const Scene scene = GetParam();
  const platform::PictureLayout layout = window_testing::StretchedLayout(scene.width, scene.height, scene.picture);
  const OwnXWindow window(session_.DisplayName(), kWindowWidth, kWindowHeight);
  ASSERT_NE(window.Window().connection, nullptr);
  platform::X11DirectCanvas canvas(window.Window().connection, window.Window().window);
  ASSERT_TRUE(canvas.Usable());
  std::mt19937 random(11u + scene.picture.width);
  platform::VideoState video;
  OpenPicture(video, scene.width, scene.height, random);
  DirectPresenter presenter;
  int drawn = 0;
  for (int round = 0; round < 80; ++round) {
    testing_support::ChangeAtRandom(video, random);
    const DirectPresenter::Outcome outcome = presenter.Present(video, layout, &canvas);
    canvas.Flush();
    // The stand-in for the window display's push of its repainted surface.
    if (outcome == DirectPresenter::Outcome::kRepaintWhole) {
      window.Put(WholeRepaint(video, layout, kWindowWidth, kWindowHeight).surface, layout.rect);
    }
    drawn += outcome == DirectPresenter::Outcome::kDrawn;
    if (round % 20 == 19) {
      ASSERT_EQ(DifferencesFrom(window, WholeRepaint(video, layout, kWindowWidth, kWindowHeight), layout.rect), 0)
          << "round " << round;
    }
  }
  EXPECT_GT(drawn, 30);
  EXPECT_GT(canvas.PixelsPainted(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, DirectDrawingOnAnXWindow,
                         ::testing::Values(Scene{"scale_1", 320, 200, {17, 9, 320, 200}},
                                           Scene{"scale_3_125_by_3_75", 320, 200, {20, 10, 1000, 750}},
                                           Scene{"scale_1_6", 640, 480, {5, 0, 1024, 768}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A flash of the background under a few thousand lights, as the 1024x768 show's early on: one fill of the picture
// with the lights painted over it, read back from the server in the flash's colour and then in black again.
TEST(DirectDrawingOfTheBackgroundOnAnXWindow, ShowsTheFlashAndItsEndAsAWholeRepaintWould) {
  XSession session;
  ASSERT_TRUE(session.ServerRunning()) << "Xvfb did not start";
  constexpr int kWindowWidth = 1100;
  constexpr int kWindowHeight = 800;
  const platform::PictureLayout layout = window_testing::StretchedLayout(640, 480, {38, 0, 1024, 768});
  const OwnXWindow window(session.DisplayName(), kWindowWidth, kWindowHeight);
  ASSERT_NE(window.Window().connection, nullptr);
  platform::X11DirectCanvas canvas(window.Window().connection, window.Window().window);
  ASSERT_TRUE(canvas.Usable());
  std::mt19937 random(23);
  platform::VideoState video;
  OpenPicture(video, 640, 480, random);
  SetEntry(video, 0, {0, 0, 0});
  DirectPresenter presenter;
  ASSERT_EQ(presenter.Present(video, layout, &canvas), DirectPresenter::Outcome::kRepaintWhole);
  window.Put(WholeRepaint(video, layout, kWindowWidth, kWindowHeight).surface, layout.rect);
  for (int light = 0; light < 2000; ++light) {
    Plot(video, random() % video.framebuffer.size(), static_cast<uint8_t>(1 + random() % 255));
  }
  ASSERT_EQ(presenter.Present(video, layout, &canvas), DirectPresenter::Outcome::kDrawn);
  for (const platform::PaletteColour background : {platform::PaletteColour{63, 20, 0}, platform::PaletteColour{}}) {
    SetEntry(video, 0, background);
    ASSERT_EQ(presenter.Present(video, layout, &canvas), DirectPresenter::Outcome::kDrawn);
    canvas.Flush();
    const std::vector<uint32_t> shown = window.Read(layout.rect);
    ASSERT_EQ(shown.size(), static_cast<size_t>(layout.rect.width) * layout.rect.height);
    EXPECT_EQ(
        Differences(WholeRepaint(video, layout, kWindowWidth, kWindowHeight), layout.rect,
                    [&](int x, int y) {
                      return shown[static_cast<size_t>(y - layout.rect.y) * layout.rect.width + x - layout.rect.x];
                    }),
        0)
        << "background " << int(background.red);
  }
}

// The window display on Xvfb's 1280x1024 screen with a 1024x768 picture, shown at a scale of 1.
class WindowDisplayDrawingDirectly : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.ServerRunning()) << "Xvfb did not start";
    setenv("DISPLAY", session_.DisplayName().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    display_ = platform::OpenWindowDisplay();
    ASSERT_NE(display_, nullptr);
    std::mt19937 random(21);
    OpenPicture(video_, 1024, 768, random);
    SetEntry(video_, 0, {0, 0, 0});
    ShowFor(100);
  }

  void ShowFor(int duration_ms) {
    platform::KeyQueue keys;
    display_->WaitUntil(video_, display_->NowNs() + int64_t{duration_ms} * 1'000'000, keys);
  }

  // Shows the video state until a screenshot of the picture equals a whole repaint of it; returns the differences
  // of the last screenshot.
  int ShowUntilPictureIsRight() {
    const MemorySurface expected = WholeRepaint(video_, layout_, 1280, 1024);
    for (int attempt = 0; attempt < 40; ++attempt) {
      ShowFor(50);
      const Screenshot shot = session_.TakeScreenshot();
      if (shot.width != 1280) continue;
      int differences = 0;
      for (int y = layout_.rect.y; y < layout_.rect.y + layout_.rect.height && differences == 0; ++y) {
        for (int x = layout_.rect.x; x < layout_.rect.x + layout_.rect.width; ++x) {
          if (shot.At(x, y) != expected.At(x, y)) ++differences;
        }
      }
      if (differences == 0) return 0;
      if (attempt == 39) return Differences(expected, layout_.rect, [&](int x, int y) { return shot.At(x, y); });
    }
    return -1;
  }

  XSession session_;
  // What the window display sent so far.
  platform::WindowPresentCounts Sent() const {
    return dynamic_cast<const platform::WindowDisplay&>(*display_).PresentCounts();
  }

  std::unique_ptr<platform::Display> display_;
  platform::VideoState video_;
  const platform::PictureLayout layout_ = platform::LayOutPicture(1024, 768, 1280, 1024);
};

TEST_F(WindowDisplayDrawingDirectly, AnExposeAfterDirectDrawingRepaintsTheSamePicture) {
  // A picture full of lights, then light-show steps: lights plotted and palette entries changed.
  std::mt19937 random(22);
  for (int light = 0; light < 300000; ++light) {
    Plot(video_, random() % (1024 * 768), static_cast<uint8_t>(1 + random() % 255));
  }
  ShowFor(50);
  for (int step = 0; step < 60; ++step) {
    for (int light = 0; light < 20; ++light) {
      Plot(video_, random() % (1024 * 768), static_cast<uint8_t>(1 + random() % 255));
    }
    SetEntry(video_, static_cast<int>(1 + random() % 255), testing_support::RandomColour(random));
    ShowFor(20);
  }
  ASSERT_EQ(ShowUntilPictureIsRight(), 0) << "direct drawing did not show the picture";
  // Each step's palette change alone recolours about a thousand pixels.
  EXPECT_GT(Sent().drawn_pixels, 50u * 1000);
  const uint64_t pushes_before = Sent().surface_pushes;

  // Another client's white window over the picture, then gone: the display must repaint what it covered.
  {
    const OwnXWindow cover(session_.DisplayName(), 600, 500, 300, 200, 0xFFFFFF);
    ASSERT_NE(cover.Window().connection, nullptr);
    const auto covered = session_.WaitForScreen([](const Screenshot& shot) { return shot.At(600, 450) == 0xFFFFFF; });
    ASSERT_TRUE(covered) << "the covering window never showed";
  }

  EXPECT_EQ(ShowUntilPictureIsRight(), 0) << "the expose did not repaint the picture";
  EXPECT_GT(Sent().surface_pushes, pushes_before);
}

}  // namespace
}  // namespace window_e2e
