// What a window is drawn through: its own framebuffer, or an SDL renderer
// that copies a texture of the window's size into it. Either way the
// presenters get a pixel surface and a layout, and the canvas shows what they
// marked.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/pixel_surface.h"
#include "platform/display/render/scaler.h"
#include "platform/display/window/window_options.h"

namespace platform {

// What happened to a window that the canvas must make up for on its next frame.
enum class WindowChange {
  kResized,        // a new size: a new surface, or a new place for the picture
  kExposed,        // what the window showed was lost
  kRendererReset,  // the renderer lost its textures
};

class WindowCanvas {
 public:
  virtual ~WindowCanvas() = default;

  // Readies a frame of a source_width x source_height picture; false when the window cannot be drawn now.
  virtual bool BeginFrame(int source_width, int source_height) = 0;
  // Shows what `changed` marks on Surface() and whatever the window lost, and starts `changed` over.
  virtual void EndFrame(DirtyTiles& changed) = 0;
  // Notes what happened to the window; the next frame makes up for it.
  virtual void NoteWindowChange(WindowChange change) = 0;
  // True while the window owes a frame of its own (after a resize, an expose or a reset).
  virtual bool FrameOwed() const = 0;
  // Paints the whole window black and shows it.
  virtual void ShowBlack() = 0;
  // True when Surface() is the window's own X11 surface, which painting straight into the X window may bypass.
  virtual bool ShowsWindowSurface() const { return false; }

  // The pushes of the window surface so far, one push of its changed rectangles each.
  uint64_t SurfacePushes() const { return surface_pushes_; }
  // The window pixels in those pushes.
  uint64_t PushedPixels() const { return pushed_pixels_; }

  // After BeginFrame: nothing drawn before was kept (a new surface or picture size), so the presenters must draw the
  // whole picture again onto the black that Surface() now holds.
  bool Fresh() const { return fresh_; }
  // After BeginFrame: the pixels the presenters draw into, valid until EndFrame.
  const PixelSurface& Surface() const { return surface_; }
  // After BeginFrame: where the picture's pixels lie on Surface().
  const PictureLayout& Layout() const { return layout_; }

 protected:
  PixelSurface surface_;
  PictureLayout layout_;
  bool fresh_ = false;
  uint64_t surface_pushes_ = 0;
  uint64_t pushed_pixels_ = 0;
};

class WaylandConnection;

// The canvas for `window` that `choice` asks for: the window's own framebuffer (SDL's window surface, or shared memory
// on `wayland`, the window's Wayland connection when it has one), else an SDL renderer; nullptr when none can be had,
// with SDL's reason in `why_not`.
std::unique_ptr<WindowCanvas> MakeWindowCanvas(SDL_Window* window, WindowCanvasChoice choice,
                                               WaylandConnection* wayland, std::string& why_not);

}  // namespace platform
