// Presenting through an SDL renderer, for windows that SDL offers no surface
// of their own (a 30-bit X screen, Wayland without shared memory): the
// presenters draw the picture scaled to the window into memory, as into a
// window surface, the changed tiles go into a streaming texture of the
// window's size, and the renderer copies it in one to one, so the picture
// looks the same as through the window's own framebuffer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/window/window_canvas.h"

namespace platform {

class RendererCanvas : public WindowCanvas {
 public:
  // Draws into `window` through `renderer`, which it takes over.
  RendererCanvas(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  ~RendererCanvas() override;
  RendererCanvas(const RendererCanvas&) = delete;
  RendererCanvas& operator=(const RendererCanvas&) = delete;

  bool BeginFrame(int source_width, int source_height) override;
  void EndFrame(DirtyTiles& changed) override;
  void NoteWindowChange(WindowChange change) override;
  bool FrameOwed() const override { return frame_owed_; }
  void ShowBlack() override;

 private:
  bool MakeTexture(int width, int height);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> pixels_;  // the window's picture, as the texture holds it
  bool frame_owed_ = true;
};

}  // namespace platform
