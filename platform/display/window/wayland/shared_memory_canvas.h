// The window's own framebuffer under Wayland, which SDL 2 does not offer: two
// shared-memory buffers of the window's size that the compositor reads. The
// presenters draw the scaled picture straight into the one the compositor
// does not hold, and only the changed rectangles are damaged, as the X11
// window surface pushes only them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/display/window/wayland/wayland_connection.h"
#include "platform/display/window/window_canvas.h"

struct wl_buffer;
struct wl_shm_pool;

namespace platform {

class SharedMemoryCanvas : public WindowCanvas {
 public:
  // The surface's size in pixels, as its window or role says it now.
  using SurfaceSize = std::function<void(int& width, int& height)>;

  // Draws into `window` through buffers made on `connection`, which must outlive the canvas.
  SharedMemoryCanvas(SDL_Window* window, WaylandConnection& connection);
  // Draws into `surface` of the size `size` gives, through buffers made on `connection`, which must outlive the canvas.
  SharedMemoryCanvas(wl_surface* surface, SurfaceSize size, WaylandConnection& connection);
  ~SharedMemoryCanvas() override;
  SharedMemoryCanvas(const SharedMemoryCanvas&) = delete;
  SharedMemoryCanvas& operator=(const SharedMemoryCanvas&) = delete;

  bool BeginFrame(int source_width, int source_height) override;
  void EndFrame(DirtyTiles& changed) override;
  void NoteWindowChange(WindowChange change) override;
  bool FrameOwed() const override { return resized_ || exposed_; }
  void ShowBlack() override;

  // One buffer and what it lacks of the newest picture.
  struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool held_by_compositor = false;
    bool lacks_everything = false;
    std::vector<ScreenRect> lacking;  // changed since the buffer was last drawn
  };

 private:
  bool MakeBuffers(int width, int height);
  void DropBuffers();
  Buffer* FreeBuffer();
  void CatchUp(Buffer& buffer);
  void Commit(Buffer& buffer);

  SurfaceSize size_;
  WaylandConnection& connection_;
  wl_surface* wayland_surface_;
  int memory_fd_ = -1;
  void* memory_ = nullptr;
  size_t memory_bytes_ = 0;
  wl_shm_pool* pool_ = nullptr;
  std::array<Buffer, 2> buffers_;
  Buffer* drawing_ = nullptr;  // the buffer between BeginFrame and EndFrame
  Buffer* newest_ = nullptr;   // the buffer that holds the newest picture
  bool resized_ = true;
  bool exposed_ = false;
};

}  // namespace platform
