// Paints what the screen shows at one moment into a picture of the capture's
// size, as the window paints its surface: the shared presenters, the 4:3 fit
// and the sharp scaling, the text page in the VGA font.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/graphics_presenter.h"
#include "platform/display/render/pixel_surface.h"
#include "platform/display/render/scaler.h"
#include "platform/display/render/text_presenter.h"
#include "platform/video_state.h"

class FramePainter {
 public:
  // A painter of width x height pictures; `native` takes each picture at its own size into the whole frame
  // instead of the 4:3 fit (the frame is then the picture's size).
  FramePainter(int width, int height, bool native);

  // Brings the picture up to `video` as it looks `elapsed_ns` after the program started, graphics through `palette`
  // (the program's, or one with a background flash held for this frame).
  void Paint(const platform::VideoState& video, int64_t elapsed_ns, const platform::Palette& palette);

  // The picture: width x height pixels, 8-bit blue, green, red and an unused byte each, row after row.
  const uint32_t* Pixels() const { return pixels_.data(); }
  int Width() const { return surface_.width; }
  int Height() const { return surface_.height; }

 private:
  std::vector<uint32_t> pixels_;
  platform::PixelSurface surface_;
  bool native_;
  platform::ScreenMode shown_mode_ = platform::ScreenMode::kText;
  int shown_source_width_ = 0;  // 0: nothing painted yet
  int shown_source_height_ = 0;
  platform::PictureLayout layout_;
  platform::DirtyTiles changed_;  // the presenters mark what they touch; a capture writes every frame whole
  platform::GraphicsPresenter graphics_presenter_;
  platform::TextPresenter text_presenter_;
};
