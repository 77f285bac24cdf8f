// Measures what the direct presenter's cost model weighs, under a running X
// server: painting rectangles straight into a window (per request, per
// rectangle) and repainting the whole picture through SDL's surface
// (conversion and push), as the CPU time of this program and of the server
// together.
// Usage: bench-window-drawing-costs SERVER-PID   (DISPLAY names the server)
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/display/render/picture_blit.h"
#include "platform/display/window/x11/x11_connection.h"
#include "platform/display/window/x11/x11_direct_canvas.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t end_of_name = text.rfind(')');
  std::vector<std::string> fields;
  std::string field;
  for (size_t at = end_of_name + 2; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += text[at];
    }
  }
  return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of both processes spent in `work`, which ends with a round trip so the server has done it all.
template <typename Work>
double Measure(pid_t server_pid, Work work) {
  const double own = OwnCpuSeconds();
  const double server = ProcessCpuSeconds(server_pid);
  work();
  return OwnCpuSeconds() - own + ProcessCpuSeconds(server_pid) - server;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench-window-drawing-costs SERVER-PID\n");
    return 2;
  }
  const pid_t server_pid = static_cast<pid_t>(std::atoi(argv[1]));
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("costs", 0, 0, kWidth, kHeight, 0);
  SDL_Surface* sdl_surface = window ? SDL_GetWindowSurface(window) : nullptr;
  const platform::X11Window x11 = window ? platform::X11WindowOf(window) : platform::X11Window{};
  if (sdl_surface == nullptr || x11.connection == nullptr) return 1;
  platform::X11DirectCanvas canvas(x11.connection, x11.window);
  if (!canvas.Usable()) return 1;
  platform::PixelSurface surface{
      static_cast<uint32_t*>(sdl_surface->pixels), sdl_surface->w, sdl_surface->h, sdl_surface->pitch / 4, {}};
  const platform::PictureLayout layout = platform::LayOutPicture(kWidth, kHeight, surface.width, surface.height);
  std::vector<uint8_t> picture(size_t{kWidth} * kHeight);
  std::mt19937 random(7);
  for (uint8_t& index : picture) index = static_cast<uint8_t>(random());
  platform::PackedColours colours{};
  for (uint32_t& colour : colours) colour = random() & 0xFFFFFF;

  constexpr int kRepaints = 200;
  const double repaint_seconds = Measure(server_pid, [&] {
    for (int repaint = 0; repaint < kRepaints; ++repaint) {
      colours[repaint % 256] ^= 0x808080;
      platform::ConvertWholePicture(picture.data(), layout, colours, surface);
      SDL_UpdateWindowSurface(window);  // SDL waits for the server after every push
    }
  });
  const double per_pushed_pixel = repaint_seconds / kRepaints / (double(kWidth) * kHeight);

  // Scattered single pixels as one palette index holds them, and one-rectangle requests as single plots are.
  std::vector<platform::ScreenRect> rects(3500);
  for (auto& rect : rects) rect = {int16_t(random() % kWidth), int16_t(random() % kHeight), 1, 1};
  auto paint = [&](size_t rects_a_request, int requests, uint16_t size, bool as_points) {
    for (auto& rect : rects) rect.width = rect.height = size;
    return Measure(server_pid, [&] {
      for (int request = 0; request < requests; ++request) {
        canvas.PaintRects(platform::Rgb{uint8_t(request), 0, 0}, rects.data(), rects_a_request, as_points);
        if (request % 4 == 3) canvas.Flush();
      }
      XSync(x11.connection, False);
    });
  };
  constexpr int kLargeRequests = 4000;
  constexpr int kSmallRequests = 200000;
  const double per_point = paint(rects.size(), kLargeRequests, 1, true) / kLargeRequests / double(rects.size());
  const double per_request = paint(1, kSmallRequests, 1, true) / kSmallRequests - per_point;
  std::printf("whole repaint (conversion and push): %.2f ns a pixel\n", per_pushed_pixel * 1e9);
  std::printf("painting: %.0f ns a request (%.1f pushed pixels), %.2f ns a point (%.2f)\n", per_request * 1e9,
              per_request / per_pushed_pixel, per_point * 1e9, per_point / per_pushed_pixel);
  for (const uint16_t size : {1, 3, 6}) {
    const double per_rect =
        paint(rects.size(), kLargeRequests / 4, size, false) / (kLargeRequests / 4) / double(rects.size());
    std::printf("painting: %.2f ns a %dx%d rect (%.2f pushed pixels)\n", per_rect * 1e9, size, size,
                per_rect / per_pushed_pixel);
  }
  // One rectangle over the whole picture, as a recolour of the index that holds most of it is painted.
  const platform::ScreenRect whole_picture = layout.rect;
  constexpr int kWholeFills = 400;
  const double per_filled_pixel =
      Measure(server_pid,
              [&] {
                for (int fill = 0; fill < kWholeFills; ++fill) {
                  canvas.PaintRects(platform::Rgb{uint8_t(fill), 0, 0}, &whole_picture, 1, false);
                  canvas.Flush();
                }
                XSync(x11.connection, False);
              }) /
      kWholeFills / (double(whole_picture.width) * whole_picture.height);
  std::printf("painting: %.2f ns a pixel of a fill of the whole picture (%.2f pushed pixels)\n", per_filled_pixel * 1e9,
              per_filled_pixel / per_pushed_pixel);
  // The lights painted again over such a fill: scattered 2x2 rectangles (a 1024x768 picture on a 1920x1080 screen),
  // one request for each index; what a light costs beyond the requests, from a few lights and many.
  auto lights_over_a_fill = [&](size_t light_count) {
    std::vector<std::vector<platform::ScreenRect>> lights_of_index(256);
    for (size_t light = 0; light < light_count; ++light) {
      lights_of_index[1 + light % 255].push_back({int(random() % (kWidth - 1)), int(random() % (kHeight - 1)), 2, 2});
    }
    return Measure(server_pid,
                   [&] {
                     for (int fill = 0; fill < kWholeFills; ++fill) {
                       canvas.PaintRects(platform::Rgb{uint8_t(fill), 0, 0}, &whole_picture, 1, false);
                       for (int index = 1; index < 256; ++index) {
                         const auto& lights = lights_of_index[index];
                         canvas.PaintRects(platform::Rgb{uint8_t(index), uint8_t(fill), 0}, lights.data(),
                                           lights.size(), false);
                       }
                       canvas.Flush();
                     }
                     XSync(x11.connection, False);
                   }) /
           kWholeFills;
  };
  constexpr size_t kFewLights = 1000;
  constexpr size_t kManyLights = 20000;
  const double per_light =
      (lights_over_a_fill(kManyLights) - lights_over_a_fill(kFewLights)) / (kManyLights - kFewLights);
  std::printf("painting: %.2f ns a 2x2 light over a fill of the whole picture (%.2f pushed pixels)\n", per_light * 1e9,
              per_light / per_pushed_pixel);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
