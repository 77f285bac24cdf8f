// Choosing a window's canvas. SDL is told (SDL_FRAMEBUFFER_ACCELERATION=0)
// to offer a window surface only where the desktop has one of its own (X11),
// never one it emulates through an OpenGL texture. Under Wayland the program
// makes its own shared-memory buffers; a renderer is the way left elsewhere.
#include "platform/display/window/window_canvas.h"

#include "platform/display/window/renderer_canvas.h"
#include "platform/display/window/surface_canvas.h"
#include "platform/display/window/wayland/shared_memory_canvas.h"

namespace platform {

std::unique_ptr<WindowCanvas> MakeWindowCanvas(SDL_Window* window, WindowCanvasChoice choice,
                                               WaylandConnection* wayland, std::string& why_not) {
  if (choice == WindowCanvasChoice::kOwnFramebuffer) {
    if (wayland != nullptr && wayland->SharedMemory() != nullptr) {
      return std::make_unique<SharedMemoryCanvas>(window, *wayland);
    }
    SDL_Surface* surface = wayland == nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (SurfaceCanvas::CanDrawInto(surface)) return std::make_unique<SurfaceCanvas>(window);
  }
  // The presents are paced by the display's wait; a renderer waiting for the refresh would make waits late.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    why_not = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<RendererCanvas>(window, renderer);
}

}  // namespace platform
