// The role that makes a surface cover one output whole, above every window
// and panel: an overlay-layer surface of the layer shell, with an exclusive
// zone of -1 and the keyboard to itself; where the compositor has no layer
// shell, a full-screen window on that output.
#pragma once

#include <cstdint>

struct wl_output;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;

namespace platform {

class DesktopGlobals;

class OutputSurface {
 public:
  // Gives `surface` its role on `output` and commits it without a buffer, which asks the compositor for a size;
  // Failed() when `globals` has neither shell.
  OutputSurface(wl_surface* surface, wl_output* output, const DesktopGlobals& globals);
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  // Neither shell is offered: the surface has no role.
  bool Failed() const { return layer_surface_ == nullptr && toplevel_ == nullptr; }
  // A size has come (and was acknowledged): the surface may be drawn.
  bool Configured() const { return width_ > 0 && height_ > 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The compositor will not show the surface any more: its output went away, or its window was closed.
  bool Closed() const { return closed_; }
  // The surface is a layer surface, not a window.
  bool OnLayer() const { return layer_surface_ != nullptr; }

  // From the listeners: the compositor's size (0 along an axis it leaves to the client) and serial.
  void NoteLayerConfigure(uint32_t serial, uint32_t width, uint32_t height);
  void NoteWindowSize(int32_t width, int32_t height);
  void NoteWindowConfigure(uint32_t serial);
  void NoteClosed() { closed_ = true; }

 private:
  wl_surface* surface_;
  zwlr_layer_surface_v1* layer_surface_ = nullptr;
  xdg_surface* window_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int window_width_ = 0;  // from the toplevel's configure, applied with the xdg surface's
  int window_height_ = 0;
  bool closed_ = false;
};

}  // namespace platform
