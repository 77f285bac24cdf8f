// The background flash kept for the next frame.
#include "platform/display/background_flash.h"

namespace platform {
namespace {
constexpr PaletteColour kBlack{0, 0, 0};
}

void BackgroundFlash::Note(const PaletteColour& background) {
  // A flash that the last frame shows already needs no frame of its own.
  if (background == kBlack || (!pending_ && background == last_frame_background_)) return;
  pending_ = true;
  colour_ = background;
}

PaletteColour BackgroundFlash::BackgroundForFrame(const PaletteColour& background) {
  last_frame_background_ = pending_ ? colour_ : background;
  last_frame_showed_flash_ = pending_ && background != colour_;
  pending_ = false;
  return last_frame_background_;
}

void BackgroundFlash::Forget() {
  pending_ = false;
  last_frame_showed_flash_ = false;
  last_frame_background_ = kBlack;
}

}  // namespace platform
