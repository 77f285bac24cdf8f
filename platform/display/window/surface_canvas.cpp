// Drawing into the window surface: taken again whenever SDL replaced it (a
// resize), locked while the presenters draw when SDL asks for that.
#include "platform/display/window/surface_canvas.h"

#include <vector>

#include "platform/display/render/picture_blit.h"

namespace platform {

void SurfaceCanvas::TakeSurface(SDL_Surface* surface) {
  surface_.pixels = static_cast<uint32_t*>(surface->pixels);
  surface_.width = surface->w;
  surface_.height = surface->h;
  surface_.pitch_pixels = surface->pitch / 4;
  surface_.format.red_shift = surface->format->Rshift;
  surface_.format.green_shift = surface->format->Gshift;
  surface_.format.blue_shift = surface->format->Bshift;
  stale_ = false;
}

bool SurfaceCanvas::BeginFrame(int source_width, int source_height) {
  fresh_ = false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // SDL makes a new surface after a resize even before its event is read.
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
  if (SDL_MUSTLOCK(surface)) {
    if (SDL_LockSurface(surface) != 0) return false;
    locked_ = surface;
  }
  if (stale_ || surface->pixels != surface_.pixels || surface->w != surface_.width || surface->h != surface_.height) {
    TakeSurface(surface);
    fresh_ = true;
  }
  if (fresh_ || source_width != layout_.source_width || source_height != layout_.source_height) {
    layout_ = LayOutPicture(source_width, source_height, surface_.width, surface_.height);
    fresh_ = true;
  }
  if (fresh_) ClearSurface(surface_);
  return true;
}

void SurfaceCanvas::EndFrame(DirtyTiles& changed) {
  if (locked_ != nullptr) {
    SDL_UnlockSurface(locked_);
    locked_ = nullptr;
  }
  if (exposed_) changed.MarkAll();
  exposed_ = false;
  if (changed.Empty()) return;
  const std::vector<ScreenRect> rects = changed.TakeRects();
  std::vector<SDL_Rect> sdl_rects(rects.size());
  for (size_t place = 0; place < rects.size(); ++place) {
    sdl_rects[place] = SDL_Rect{rects[place].x, rects[place].y, rects[place].width, rects[place].height};
    pushed_pixels_ += uint64_t(rects[place].width) * uint64_t(rects[place].height);
  }
  ++surface_pushes_;
  if (SDL_UpdateWindowSurfaceRects(window_, sdl_rects.data(), static_cast<int>(sdl_rects.size())) != 0) {
    stale_ = true;  // the surface went away with a resize; take the new one next time
  }
}

void SurfaceCanvas::NoteWindowChange(WindowChange change) {
  if (change == WindowChange::kExposed) {
    exposed_ = true;
  } else {
    stale_ = true;
  }
}

void SurfaceCanvas::ShowBlack() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, 0);
  stale_ = SDL_UpdateWindowSurface(window_) != 0;
  exposed_ = false;
}

}  // namespace platform
