// Drawing into the window surface: taken again whenever SDL replaced it (a
// resize), locked while the presenters draw when SDL asks for that; or into a
// picture in memory that SDL converts into the surface, rectangle by rectangle.
#include "platform/display/window/surface_canvas.h"

#include <algorithm>
#include <vector>

#include "platform/display/render/picture_blit.h"

namespace platform {
namespace {

// The layout of the picture in memory beside a surface that holds other pixels: XRGB8888.
constexpr PixelFormat kConvertedPictureFormat{16, 8, 0};

// True when the presenters' 32-bit pixels of 8-bit channels are what `surface` holds itself.
bool HoldsPresenterPixels(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0;
}

}  // namespace

bool SurfaceCanvas::CanDrawInto(const SDL_Surface* surface) {
  return surface != nullptr && surface->format->BytesPerPixel >= 2 && surface->format->palette == nullptr;
}

void SurfaceCanvas::TakeSurface(SDL_Surface* surface) {
  taken_pixels_ = surface->pixels;
  surface_.width = surface->w;
  surface_.height = surface->h;
  // Made with the first frame: the black windows on the other monitors are never drawn into and need none.
  if (!x11_push_looked_for_) {
    x11_push_looked_for_ = true;
    if (const X11Window x11_window = X11WindowOf(window_); x11_window.connection != nullptr) {
      x11_push_ = std::make_unique<X11SurfacePush>(x11_window);
    }
  }
  if (x11_push_ &&
      !x11_push_->Take(surface->pixels, surface->w, surface->h, surface->pitch, surface->format->BytesPerPixel)) {
    x11_push_.reset();  // a depth that does not take the surface's pixels as they are: SDL converts them
  }
  if (HoldsPresenterPixels(*surface->format)) {
    converted_picture_ = {};
    surface_.pixels = static_cast<uint32_t*>(surface->pixels);
    surface_.pitch_pixels = surface->pitch / 4;
    surface_.format.red_shift = surface->format->Rshift;
    surface_.format.green_shift = surface->format->Gshift;
    surface_.format.blue_shift = surface->format->Bshift;
  } else {
    converted_picture_.assign(static_cast<size_t>(surface->w) * surface->h, 0);
    surface_.pixels = converted_picture_.data();
    surface_.pitch_pixels = surface->w;
    surface_.format = kConvertedPictureFormat;
  }
  stale_ = false;
}

bool SurfaceCanvas::BeginFrame(int source_width, int source_height) {
  fresh_ = false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // SDL makes a new surface after a resize even before its event is read.
  if (!CanDrawInto(surface)) return false;
  // A picture in memory is drawn without the surface; it is locked only to convert into.
  if (HoldsPresenterPixels(*surface->format) && SDL_MUSTLOCK(surface)) {
    if (SDL_LockSurface(surface) != 0) return false;
    locked_ = surface;
  }
  if (stale_ || surface->pixels != taken_pixels_ || surface->w != surface_.width || surface->h != surface_.height) {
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

SDL_Surface* SurfaceCanvas::TakenSurface() const {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  const bool taken = surface != nullptr && surface->pixels == taken_pixels_ && surface->w == surface_.width &&
                     surface->h == surface_.height;
  return taken ? surface : nullptr;
}

bool SurfaceCanvas::ConvertIntoSurface(const std::vector<ScreenRect>& rects) {
  SDL_Surface* surface = TakenSurface();
  if (surface == nullptr) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const int bytes_per_pixel = surface->format->BytesPerPixel;
  for (const ScreenRect& rect : rects) {
    auto* into = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(rect.y) * surface->pitch +
                 static_cast<size_t>(rect.x) * bytes_per_pixel;
    SDL_ConvertPixels(rect.width, rect.height, SDL_PIXELFORMAT_RGB888, surface_.Row(rect.y) + rect.x,
                      surface_.pitch_pixels * 4, surface->format->format, into, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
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
  if (!converted_picture_.empty() && !ConvertIntoSurface(rects)) {
    stale_ = true;  // the surface went away with a resize; the next frame draws the whole picture anew
    return;
  }
  std::vector<SDL_Rect> sdl_rects(rects.size());
  for (size_t place = 0; place < rects.size(); ++place) {
    sdl_rects[place] = SDL_Rect{rects[place].x, rects[place].y, rects[place].width, rects[place].height};
    pushed_pixels_ += uint64_t(rects[place].width) * uint64_t(rects[place].height);
  }
  ++surface_pushes_;
  // SDL's push waits for the server to have read its shared memory; a small one is sent in the requests instead.
  if (x11_push_ && TakenSurface() != nullptr && x11_push_->Push(rects)) return;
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
  std::fill(converted_picture_.begin(), converted_picture_.end(), 0);
  stale_ = SDL_UpdateWindowSurface(window_) != 0;
  exposed_ = false;
}

}  // namespace platform
