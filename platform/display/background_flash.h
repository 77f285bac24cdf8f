// A flash of the whole background (palette entry 0 away from black) that the
// display saw between two frames: it gets a frame of its own even when it
// ended before the frame came, and the frame after takes it off again.
#pragma once

#include "platform/video_state.h"

namespace platform {

class BackgroundFlash {
 public:
  // Looks at the background the program has now; any colour but black that the last frame did not show is a flash.
  void Note(const PaletteColour& background);
  // True while a frame is owed to a flash: to show it, or to take it off after it ended.
  bool NeedsFrame() const { return pending_ || last_frame_showed_flash_; }
  // The background of the frame drawn now, when the program's background is `background`; call once a frame.
  PaletteColour BackgroundForFrame(const PaletteColour& background);
  // Forgets every flash, for a new picture.
  void Forget();

 private:
  bool pending_ = false;
  PaletteColour colour_;  // the flash waiting for a frame
  PaletteColour last_frame_background_;
  bool last_frame_showed_flash_ = false;  // the last frame showed a flash that had already ended
};

}  // namespace platform
