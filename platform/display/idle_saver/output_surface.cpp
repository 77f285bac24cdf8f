// Giving the surface its role. A configure is acknowledged at once: the next
// commit draws at the size it gave, since the canvas reads the size before
// every frame.
#include "platform/display/idle_saver/output_surface.h"

#include <wayland-client.h>

#include "platform/display/idle_saver/desktop_globals.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform {
namespace {

// What the compositor may show of the surface's purpose (sway's layer rules match it).
constexpr char kNamespace[] = "dazzle-beads-saver";
// The window's size when the compositor leaves it to the client.
constexpr int kUntoldWidth = 640;
constexpr int kUntoldHeight = 480;

OutputSurface& SurfaceOf(void* data) { return *static_cast<OutputSurface*>(data); }

void OnLayerConfigure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
  SurfaceOf(data).NoteLayerConfigure(serial, width, height);
}
void OnLayerClosed(void* data, zwlr_layer_surface_v1*) { SurfaceOf(data).NoteClosed(); }

constexpr zwlr_layer_surface_v1_listener kLayerListener = {OnLayerConfigure, OnLayerClosed};

void OnWindowSurfaceConfigure(void* data, xdg_surface*, uint32_t serial) {
  SurfaceOf(data).NoteWindowConfigure(serial);
}

constexpr xdg_surface_listener kWindowSurfaceListener = {OnWindowSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  SurfaceOf(data).NoteWindowSize(width, height);
}
void OnToplevelClose(void* data, xdg_toplevel*) { SurfaceOf(data).NoteClosed(); }
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

constexpr xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                     OnToplevelCapabilities};

void OnPing(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }

constexpr xdg_wm_base_listener kShellListener = {OnPing};

}  // namespace

OutputSurface::OutputSurface(wl_surface* surface, wl_output* output, const DesktopGlobals& globals)
    : surface_(surface) {
  if (globals.LayerShell() != nullptr) {
    layer_surface_ = zwlr_layer_shell_v1_get_layer_surface(globals.LayerShell(), surface, output,
                                                           ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
    zwlr_layer_surface_v1_add_listener(layer_surface_, &kLayerListener, this);
    zwlr_layer_surface_v1_set_anchor(layer_surface_,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(layer_surface_, 0, 0);
    // Over panels too, which keep zones of their own.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_surface_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_surface_,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  } else if (globals.WindowShell() != nullptr) {
    xdg_wm_base_add_listener(globals.WindowShell(), &kShellListener, nullptr);
    window_surface_ = xdg_wm_base_get_xdg_surface(globals.WindowShell(), surface);
    xdg_surface_add_listener(window_surface_, &kWindowSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(window_surface_);
    xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
    xdg_toplevel_set_title(toplevel_, "Dazzle Beads screen saver");
    xdg_toplevel_set_app_id(toplevel_, kNamespace);
    xdg_toplevel_set_fullscreen(toplevel_, output);
  } else {
    return;
  }
  wl_surface_commit(surface_);
}

OutputSurface::~OutputSurface() {
  if (layer_surface_ != nullptr) zwlr_layer_surface_v1_destroy(layer_surface_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (window_surface_ != nullptr) xdg_surface_destroy(window_surface_);
}

void OutputSurface::NoteLayerConfigure(uint32_t serial, uint32_t width, uint32_t height) {
  zwlr_layer_surface_v1_ack_configure(layer_surface_, serial);
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
}

void OutputSurface::NoteWindowSize(int32_t width, int32_t height) {
  window_width_ = width;
  window_height_ = height;
}

void OutputSurface::NoteWindowConfigure(uint32_t serial) {
  xdg_surface_ack_configure(window_surface_, serial);
  // A full-screen window is told its output's size; a compositor that leaves it open gets the last one kept, or a
  // VGA screen's to begin with.
  if (window_width_ > 0 && window_height_ > 0) {
    width_ = window_width_;
    height_ = window_height_;
  } else if (!Configured()) {
    width_ = kUntoldWidth;
    height_ = kUntoldHeight;
  }
}

}  // namespace platform
