// The renderer canvas. A locked streaming texture need not keep its old
// pixels and unlocking all of it would upload the whole window, so the
// scaled picture is kept in memory and only the changed rectangles are
// uploaded. The window's back buffer keeps nothing between presents: each
// frame copies the whole texture in again, one to one.
#include "platform/display/window/renderer_canvas.h"

#include "platform/display/render/picture_blit.h"

namespace platform {
namespace {

// The texture's layout of a 32-bit pixel: ARGB8888 in memory order on a little-endian machine.
constexpr PixelFormat kTextureFormat{16, 8, 0};

SDL_Rect SdlRect(const ScreenRect& rect) { return SDL_Rect{rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

RendererCanvas::~RendererCanvas() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
}

bool RendererCanvas::MakeTexture(int width, int height) {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture_ == nullptr) return false;
  pixels_.assign(static_cast<size_t>(width) * height, 0);
  surface_ = PixelSurface{pixels_.data(), width, height, width, kTextureFormat};
  return true;
}

bool RendererCanvas::BeginFrame(int source_width, int source_height) {
  fresh_ = false;
  int window_width = 0;
  int window_height = 0;
  if (source_width <= 0 || source_height <= 0 ||
      SDL_GetRendererOutputSize(renderer_, &window_width, &window_height) != 0 || window_width <= 0 ||
      window_height <= 0) {
    return false;
  }
  if (texture_ == nullptr || window_width != surface_.width || window_height != surface_.height) {
    if (!MakeTexture(window_width, window_height)) return false;
    fresh_ = true;
  }
  if (fresh_ || source_width != layout_.source_width || source_height != layout_.source_height) {
    layout_ = LayOutPicture(source_width, source_height, surface_.width, surface_.height);
    fresh_ = true;
  }
  if (fresh_) ClearSurface(surface_);
  return true;
}

void RendererCanvas::EndFrame(DirtyTiles& changed) {
  const bool picture_changed = !changed.Empty();
  if (picture_changed) {
    for (const ScreenRect& rect : changed.TakeRects()) {
      const SDL_Rect area = SdlRect(rect);
      SDL_UpdateTexture(texture_, &area, surface_.Row(rect.y) + rect.x, surface_.pitch_pixels * 4);
    }
  }
  if (!picture_changed && !frame_owed_) return;
  frame_owed_ = false;
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void RendererCanvas::NoteWindowChange(WindowChange change) {
  frame_owed_ = true;
  if (change == WindowChange::kRendererReset && texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
}

void RendererCanvas::ShowBlack() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  frame_owed_ = false;
}

}  // namespace platform
