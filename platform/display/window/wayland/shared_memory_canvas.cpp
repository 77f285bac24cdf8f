// The shared-memory canvas. A buffer the compositor still holds is not drawn
// into (it may be reading it); the other one is first brought up to the
// newest picture by copying what changed since it was drawn, then drawn.
// Fresh memory reads as zeros, which is black.
#include "platform/display/window/wayland/shared_memory_canvas.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "platform/display/render/picture_blit.h"

namespace platform {
namespace {

// XRGB8888, the format every compositor takes: blue in the lowest byte.
constexpr PixelFormat kBufferFormat{16, 8, 0};
// Past this many rectangles a buffer that lags behind is copied whole.
constexpr size_t kMostLackingRects = 64;

void NoteReleased(void* data, wl_buffer* /*buffer*/) {
  static_cast<SharedMemoryCanvas::Buffer*>(data)->held_by_compositor = false;
}

constexpr wl_buffer_listener kBufferListener = {NoteReleased};

}  // namespace

SharedMemoryCanvas::SharedMemoryCanvas(SDL_Window* window, WaylandConnection& connection)
    : SharedMemoryCanvas(
          SurfaceOf(window), [window](int& width, int& height) { SDL_GetWindowSize(window, &width, &height); },
          connection) {}

SharedMemoryCanvas::SharedMemoryCanvas(wl_surface* surface, SurfaceSize size, WaylandConnection& connection)
    : size_(std::move(size)), connection_(connection), wayland_surface_(surface) {}

SharedMemoryCanvas::~SharedMemoryCanvas() { DropBuffers(); }

void SharedMemoryCanvas::DropBuffers() {
  // The compositor keeps what it holds of a destroyed buffer; the program's mapping can go at once.
  for (Buffer& buffer : buffers_) {
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    buffer = Buffer{};
  }
  if (pool_ != nullptr) wl_shm_pool_destroy(pool_);
  pool_ = nullptr;
  if (memory_ != nullptr) munmap(memory_, memory_bytes_);
  memory_ = nullptr;
  if (memory_fd_ >= 0) close(memory_fd_);
  memory_fd_ = -1;
  drawing_ = nullptr;
  newest_ = nullptr;
}

bool SharedMemoryCanvas::MakeBuffers(int width, int height) {
  DropBuffers();
  surface_ = PixelSurface{};
  if (width <= 0 || height <= 0 || connection_.SharedMemory() == nullptr) return false;
  const int stride_bytes = width * 4;
  const size_t buffer_bytes = static_cast<size_t>(stride_bytes) * height;
  memory_bytes_ = buffer_bytes * buffers_.size();
  memory_fd_ = memfd_create("dazzle-beads-picture", MFD_CLOEXEC);
  if (memory_fd_ < 0 || ftruncate(memory_fd_, static_cast<off_t>(memory_bytes_)) != 0) {
    DropBuffers();
    return false;
  }
  memory_ = mmap(nullptr, memory_bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, memory_fd_, 0);
  if (memory_ == MAP_FAILED) {
    memory_ = nullptr;
    DropBuffers();
    return false;
  }
  pool_ = wl_shm_create_pool(connection_.SharedMemory(), memory_fd_, static_cast<int32_t>(memory_bytes_));
  for (size_t place = 0; place < buffers_.size(); ++place) {
    Buffer& buffer = buffers_[place];
    buffer.buffer = wl_shm_pool_create_buffer(pool_, static_cast<int32_t>(place * buffer_bytes), width, height,
                                              stride_bytes, WL_SHM_FORMAT_XRGB8888);
    buffer.pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(memory_) + place * buffer_bytes);
    wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
  }
  surface_ = PixelSurface{buffers_[0].pixels, width, height, width, kBufferFormat};
  return true;
}

SharedMemoryCanvas::Buffer* SharedMemoryCanvas::FreeBuffer() {
  connection_.DispatchOwnEvents();  // releases read off the connection meanwhile
  // The newest picture's own buffer needs no catching up, once the compositor has let it go.
  if (newest_ != nullptr && !newest_->held_by_compositor) return newest_;
  for (Buffer& buffer : buffers_) {
    if (!buffer.held_by_compositor) return &buffer;
  }
  return nullptr;
}

void SharedMemoryCanvas::CatchUp(Buffer& buffer) {
  if (newest_ == nullptr || newest_ == &buffer) return;
  const uint32_t* source = newest_->pixels;
  if (buffer.lacks_everything) {
    std::memcpy(buffer.pixels, source, static_cast<size_t>(surface_.width) * surface_.height * 4);
  } else {
    for (const ScreenRect& rect : buffer.lacking) {
      for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const size_t start = static_cast<size_t>(y) * surface_.width + rect.x;
        std::memcpy(buffer.pixels + start, source + start, static_cast<size_t>(rect.width) * 4);
      }
    }
  }
  buffer.lacks_everything = false;
  buffer.lacking.clear();
}

bool SharedMemoryCanvas::BeginFrame(int source_width, int source_height) {
  fresh_ = false;
  int width = 0;
  int height = 0;
  size_(width, height);
  if (resized_ || width != surface_.width || height != surface_.height) {
    if (!MakeBuffers(width, height)) return false;
    resized_ = false;
    fresh_ = true;  // and black already
    layout_ = LayOutPicture(source_width, source_height, width, height);
  }
  drawing_ = FreeBuffer();
  if (drawing_ == nullptr) return false;  // both shown or being read: the next frame draws
  CatchUp(*drawing_);
  surface_.pixels = drawing_->pixels;
  if (source_width != layout_.source_width || source_height != layout_.source_height) {
    layout_ = LayOutPicture(source_width, source_height, width, height);
    ClearSurface(surface_);
    fresh_ = true;
  }
  return true;
}

void SharedMemoryCanvas::Commit(Buffer& buffer) {
  wl_surface_attach(wayland_surface_, buffer.buffer, 0, 0);
  wl_surface_commit(wayland_surface_);
  connection_.Flush();
  buffer.held_by_compositor = true;
  newest_ = &buffer;
}

void SharedMemoryCanvas::EndFrame(DirtyTiles& changed) {
  Buffer* drawn = drawing_;
  drawing_ = nullptr;
  if (drawn == nullptr) return;
  if (exposed_) changed.MarkAll();
  exposed_ = false;
  if (changed.Empty()) return;
  const std::vector<ScreenRect> rects = changed.TakeRects();
  // Buffer coordinates are the surface's: SDL gives the window a buffer scale of 1 unless asked for high DPI.
  const bool damage_in_buffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(wayland_surface_)) >= 4;
  for (const ScreenRect& rect : rects) {
    if (damage_in_buffer) {
      wl_surface_damage_buffer(wayland_surface_, rect.x, rect.y, rect.width, rect.height);
    } else {
      wl_surface_damage(wayland_surface_, rect.x, rect.y, rect.width, rect.height);
    }
  }
  for (Buffer& other : buffers_) {
    if (&other == drawn || other.lacks_everything) continue;
    other.lacking.insert(other.lacking.end(), rects.begin(), rects.end());
    if (other.lacking.size() > kMostLackingRects) {
      other.lacks_everything = true;
      other.lacking.clear();
    }
  }
  Commit(*drawn);
}

void SharedMemoryCanvas::NoteWindowChange(WindowChange change) {
  if (change == WindowChange::kExposed) {
    exposed_ = true;
  } else {
    resized_ = true;
  }
}

void SharedMemoryCanvas::ShowBlack() {
  int width = 0;
  int height = 0;
  size_(width, height);
  if (resized_ || width != surface_.width || height != surface_.height || newest_ == nullptr) {
    if (!MakeBuffers(width, height)) return;
  }
  resized_ = false;
  exposed_ = false;
  wl_surface_damage(wayland_surface_, 0, 0, width, height);
  Commit(newest_ != nullptr ? *newest_ : buffers_[0]);
}

}  // namespace platform
