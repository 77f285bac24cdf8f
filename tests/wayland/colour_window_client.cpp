// A tiny Wayland client for the harness's own tests: a full-screen SDL window
// in one colour (an SDL renderer with a streaming texture) on a chosen
// display, which prints every key it receives on standard output.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Under the sanitizers: Mesa's EGL, which SDL's Wayland driver loads and unloads, leaves allocations that
// LeakSanitizer can only show from libraries already gone; they are not this fixture's to mend.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct Picture {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

// Fills the whole window with `colour` (0xRRGGBB), making a new texture when the window's size changed.
void Paint(Picture& picture, uint32_t colour) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(picture.renderer, &width, &height);
  if (width <= 0 || height <= 0) return;
  if (picture.texture == nullptr || width != picture.width || height != picture.height) {
    if (picture.texture != nullptr) SDL_DestroyTexture(picture.texture);
    picture.texture =
        SDL_CreateTexture(picture.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    picture.width = width;
    picture.height = height;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (picture.texture == nullptr || SDL_LockTexture(picture.texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(pixels) + static_cast<size_t>(y) * pitch);
    for (int x = 0; x < width; ++x) row[x] = 0xff000000u | colour;
  }
  SDL_UnlockTexture(picture.texture);
  SDL_RenderCopy(picture.renderer, picture.texture, nullptr, nullptr);
  SDL_RenderPresent(picture.renderer);
}

std::string KeyLine(const SDL_Keysym& key) {
  std::string line = std::string("key ") + SDL_GetKeyName(key.sym);
  if (key.mod & KMOD_CTRL) line += " ctrl";
  if (key.mod & KMOD_ALT) line += " alt";
  if (key.mod & KMOD_SHIFT) line += " shift";
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments: the colour as RRGGBB in hexadecimal, and the display index (from 0).
  const uint32_t colour = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 16)) : 0xff00ff;
  const int display = argc > 2 ? std::atoi(argv[2]) : 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "colour-window-client: %s\n", SDL_GetError());
    return 1;
  }
  // The window's own size is the display's: when sway configures the window before it is full-screen, SDL 2.26
  // falls back to that size and may keep it, even once the window is full-screen.
  SDL_Rect bounds{0, 0, 640, 480};
  SDL_GetDisplayBounds(display, &bounds);
  const int position = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display));
  SDL_Window* window =
      SDL_CreateWindow("Colour window", position, position, bounds.w, bounds.h, SDL_WINDOW_FULLSCREEN_DESKTOP);
  Picture picture;
  if (window != nullptr) picture.renderer = SDL_CreateRenderer(window, -1, 0);
  if (picture.renderer == nullptr) {
    std::fprintf(stderr, "colour-window-client: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("video driver %s\n", SDL_GetCurrentVideoDriver());
  std::fflush(stdout);
  Paint(picture, colour);
  for (;;) {
    SDL_Event event;
    if (!SDL_WaitEvent(&event)) continue;
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_KEYDOWN) {
      std::printf("%s\n", KeyLine(event.key.keysym).c_str());
      std::fflush(stdout);
      if (event.key.keysym.sym == SDLK_ESCAPE) break;
    }
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      Paint(picture, colour);
    }
  }
  SDL_DestroyTexture(picture.texture);
  SDL_DestroyRenderer(picture.renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  // SDL's Wayland video leaves xkbcommon's and Mesa's memory behind even after SDL_Quit; like the program, the client
  // ends without the sanitizer's leak check at exit, which would count that memory and change the exit code.
  std::fflush(stdout);
  std::_Exit(0);
}
