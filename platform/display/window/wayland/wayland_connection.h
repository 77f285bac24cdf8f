// The window's Wayland connection: the descriptor the display sleeps on, the
// read protocol libwayland asks of a client that polls that descriptor
// itself, and the program's own objects on the connection (shared memory for
// pictures, the idle inhibitor's manager) on an event queue of their own, so
// that SDL's event handling never meets them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;
struct zwp_idle_inhibit_manager_v1;

namespace platform {

class WaylandConnection {
 public:
  // The connection `window` is on, or nullptr when it is not on Wayland.
  static std::unique_ptr<WaylandConnection> Of(SDL_Window* window);
  // Binds the program's own globals on `display`, on a queue of their own.
  explicit WaylandConnection(wl_display* display);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // The descriptor that turns readable when the compositor sends something.
  int Descriptor() const;
  // Sends what is queued and readies a read of the descriptor, after SDL took its events; false when events wait in
  // SDL's queue already and must be taken first (no read is readied then).
  bool PrepareRead();
  // Ends the read PrepareRead readied: reads what came in when `readable`, else gives the read up; then handles the
  // events of the program's own objects.
  void FinishRead(bool readable);
  // Handles the events of the program's own objects that have come in (buffers the compositor let go).
  void DispatchOwnEvents();
  // Sends the requests made so far.
  void Flush();
  // True once the connection failed: the compositor went away or ended it with a protocol error.
  bool Broken() const;
  // Forgets the program's own objects without a word to the compositor, for a connection that is gone.
  void Abandon();

  // The connection as libwayland names it.
  wl_display* Handle() const { return display_; }
  // The queue the program's own objects live on.
  wl_event_queue* OwnQueue() const { return queue_; }
  // Shared memory for buffers; nullptr when the compositor offers none.
  wl_shm* SharedMemory() const { return shared_memory_; }
  // The idle-inhibit protocol's manager; nullptr when the compositor does not speak it.
  zwp_idle_inhibit_manager_v1* IdleInhibitManager() const { return idle_inhibit_manager_; }

 private:
  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  wl_shm* shared_memory_ = nullptr;
  zwp_idle_inhibit_manager_v1* idle_inhibit_manager_ = nullptr;
};

// The Wayland surface of `window`, or nullptr when it is not on Wayland.
wl_surface* SurfaceOf(SDL_Window* window);

// The compositor's frame callbacks for a window's or the program's own surface, on the program's own queue: the frames
// the frame clock follows on Wayland, which stop coming while the surface is not shown anywhere (its outputs off, or
// hidden).
class CompositorFrames {
 public:
  // Frames of `window`'s surface on `connection`, which must outlive this.
  CompositorFrames(WaylandConnection& connection, SDL_Window* window);
  // Frames of the program's own `surface` (or nullptr) on `connection`; both must outlive this.
  CompositorFrames(WaylandConnection& connection, wl_surface* surface);
  ~CompositorFrames();
  CompositorFrames(const CompositorFrames&) = delete;
  CompositorFrames& operator=(const CompositorFrames&) = delete;

  // True when frames can be asked for: the window has a Wayland surface.
  bool Available() const { return surface_ != nullptr; }
  // Asks for the next frame, committing the surface with nothing new to carry the request; once until it came.
  void Ask();
  // True while a frame is asked for that has not come yet.
  bool Asked() const { return asked_ != nullptr; }
  // The monotonic time at which the frame asked for came, once; -1 when none came since the last call.
  int64_t TakeFrame();
  // Forgets the frame asked for without a word to the compositor, for a connection that is gone.
  void Abandon();

 private:
  static void NoteDone(void* data, wl_callback* callback, uint32_t time_ms);

  WaylandConnection& connection_;
  wl_surface* surface_ = nullptr;  // a wrapper of the window's surface on the program's own queue
  wl_callback* asked_ = nullptr;
  int64_t came_ns_ = -1;
};

// Waits until the compositor has drawn `window` on an output once (its frame callback), for at most `timeout_ms`; by
// then SDL knows the output that holds the window.
void WaitUntilShown(WaylandConnection& connection, SDL_Window* window, int timeout_ms);

}  // namespace platform
