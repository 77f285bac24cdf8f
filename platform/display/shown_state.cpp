// What the last frame showed, and the comparisons with the video state now.
#include "platform/display/shown_state.h"

namespace platform {

// In text mode this does nothing, so graphics palette entry 0 is the one colour that reaches the
// flash record.
void ShownState::NoteBackground(const VideoState& video) {
  if (video.mode == ScreenMode::kGraphics) flash_.Note(video.palette[0]);
}

bool ShownState::PictureChanged(const VideoState& video) const {
  if (!picture_laid_out_ || video.mode != mode_) return true;
  // The graphics size counts only in graphics mode, because the text picture is a fixed 720x400.
  return video.mode == ScreenMode::kGraphics &&
         (video.graphics_width != graphics_width_ || video.graphics_height != graphics_height_);
}

bool ShownState::TextChanged(const VideoState& video, const TextPhases& phases) const {
  // A phase flip alone is enough: going from frame 7 to frame 8 turns the cursor off and asks for
  // a frame though the page is the same.
  return !text_shown_ || video.text_generation != text_generation_ || !(phases == phases_);
}

bool ShownState::GraphicsChanged(const VideoState& video) const {
  // The counters are tested for inequality, not order, so one that restarts lower also counts as a
  // change.
  return !graphics_shown_ || flash_.NeedsFrame() || video.palette_generation != palette_generation_ ||
         video.plots.plot_count != plot_count_ || video.plots.whole_picture_epoch != picture_epoch_;
}

bool ShownState::Changed(const VideoState& video, const TextPhases& phases) const {
  if (PictureChanged(video)) return true;
  return video.mode == ScreenMode::kText ? TextChanged(video, phases) : GraphicsChanged(video);
}

void ShownState::PictureShown(const VideoState& video) {
  picture_laid_out_ = true;
  mode_ = video.mode;
  graphics_width_ = video.graphics_width;
  graphics_height_ = video.graphics_height;
}

void ShownState::TextShown(const VideoState& video, const TextPhases& phases) {
  text_shown_ = true;
  text_generation_ = video.text_generation;
  phases_ = phases;
}

const Palette& ShownState::GraphicsShown(const VideoState& video) {
  graphics_shown_ = true;
  palette_generation_ = video.palette_generation;
  plot_count_ = video.plots.plot_count;
  picture_epoch_ = video.plots.whole_picture_epoch;
  // The flash colour goes into a copy, leaving the video state's palette alone. The returned
  // reference shows this member, which the next call overwrites.
  frame_palette_ = video.palette;
  // A flash of the background that ended between frames still gets one frame.
  frame_palette_[0] = flash_.BackgroundForFrame(video.palette[0]);
  return frame_palette_;
}

void ShownState::Forget() {
  // Clearing the flags suffices: the old generations stay but are not compared until a new frame
  // is recorded.
  picture_laid_out_ = false;
  text_shown_ = false;
  graphics_shown_ = false;
  flash_.Forget();
}

}  // namespace platform
