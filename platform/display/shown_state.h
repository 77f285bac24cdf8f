// What the screen's last frame showed of the video state: the picture's mode
// and size, the generations it was drawn at and the background flash it owes,
// so that every display tells alike whether the state has moved on since.
#pragma once

#include "platform/display/background_flash.h"
#include "platform/display/render/text_page_rasteriser.h"
#include "platform/video_state.h"

namespace platform {

class ShownState {
 public:
  // Looks at the background of `video` at a wait or key poll: a flash that no frame showed yet is owed one.
  void NoteBackground(const VideoState& video);
  // True when `video` has a picture of another mode or size than the one laid out on the screen.
  bool PictureChanged(const VideoState& video) const;
  // True when the text page of `video`, its blink and cursor in `phases`, looks different from the last frame.
  bool TextChanged(const VideoState& video, const TextPhases& phases) const;
  // True when the graphics of `video` differ from the last frame, or a background flash is owed a frame.
  bool GraphicsChanged(const VideoState& video) const;
  // PictureChanged, or the text page or the graphics changed, whichever `video` shows.
  bool Changed(const VideoState& video, const TextPhases& phases) const;

  // Records that the screen is laid out for the picture of `video`.
  void PictureShown(const VideoState& video);
  // Records a frame of the text page of `video` in `phases`.
  void TextShown(const VideoState& video, const TextPhases& phases);
  // Records a frame of the graphics of `video`; returns the palette to draw it with, a flash owed in entry 0.
  const Palette& GraphicsShown(const VideoState& video);
  // Forgets every frame and flash, for a new screen: the next frame draws everything.
  void Forget();

 private:
  bool picture_laid_out_ = false;
  ScreenMode mode_ = ScreenMode::kText;
  int graphics_width_ = 0;
  int graphics_height_ = 0;
  bool text_shown_ = false;
  uint64_t text_generation_ = 0;
  TextPhases phases_;
  bool graphics_shown_ = false;
  uint64_t palette_generation_ = 0;
  uint64_t plot_count_ = 0;
  uint64_t picture_epoch_ = 0;
  BackgroundFlash flash_;
  Palette frame_palette_{};
};

}  // namespace platform
