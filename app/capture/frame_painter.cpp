// The capture's painting: the window's presenters on a surface in memory.
#include "app/capture/frame_painter.h"

#include "platform/display/render/picture_blit.h"
#include "platform/display/render/text_page_rasteriser.h"

// Keeps one picture in memory and brings it up to date with each Paint, through the text or the
// graphics presenter. The surface points into pixels_, which must therefore never be resized.
// Layout and presenters carry over from frame to frame until the mode or source size changes.
FramePainter::FramePainter(int width, int height, bool native)
    : pixels_(static_cast<size_t>(width) * height, 0), native_(native) {
  surface_.pixels = pixels_.data();
  surface_.width = width;
  surface_.height = height;
  surface_.pitch_pixels = width;
}

void FramePainter::Paint(const platform::VideoState& video, int64_t elapsed_ns, const platform::Palette& palette) {
  const bool text = video.mode == platform::ScreenMode::kText;
  const int source_width = text ? platform::kTextPictureWidth : video.graphics_width;
  const int source_height = text ? platform::kTextPictureHeight : video.graphics_height;
  if (source_width <= 0 || source_height <= 0) return;
  // The source sizes start at 0, so the first call always enters here, even for a text page, the
  // mode shown_mode_ starts with. Clearing removes what the old layout left outside the new
  // picture.
  if (video.mode != shown_mode_ || source_width != shown_source_width_ || source_height != shown_source_height_) {
    shown_mode_ = video.mode;
    shown_source_width_ = source_width;
    shown_source_height_ = source_height;
    layout_ = native_ ? platform::LayOutPictureIn(source_width, source_height,
                                                  platform::ScreenRect{0, 0, surface_.width, surface_.height})
                      : platform::LayOutPicture(source_width, source_height, surface_.width, surface_.height);
    platform::ClearSurface(surface_);
    text_presenter_.Invalidate();
    graphics_presenter_.Invalidate();
  }
  changed_.Reset(surface_.width, surface_.height);
  if (text) {
    text_presenter_.Present(video, elapsed_ns, surface_, layout_, changed_);
    return;
  }
  graphics_presenter_.Present(video, palette, surface_, layout_, changed_);
}
