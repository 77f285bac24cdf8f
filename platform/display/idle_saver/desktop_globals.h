// The globals of a Wayland desktop that the screen saver uses, bound as the
// compositor announces them: the compositor, the shells, the seats, and the
// outputs with their names and places in the layout, which come and go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace platform {

class DesktopGlobals;

// An output as the compositor describes it.
struct DesktopOutput {
  DesktopGlobals* globals = nullptr;  // that follow it, for its listeners
  uint32_t global_name = 0;           // the registry's name of the output
  wl_output* output = nullptr;
  zxdg_output_v1* xdg_output = nullptr;
  std::string name;  // e.g. "HEADLESS-1"; empty until the compositor said it
  int x = 0;         // the output's place in the desktop's layout, in logical pixels
  int y = 0;
  int refresh_mhz = 0;     // of its current mode; 0 when not said
  bool placed = false;     // xdg-output gave its place
  bool done = false;       // the compositor finished describing it at least once
  bool announced = false;  // TakeOutputsDescribed gave its name
  // Its name is known, and its place where xdg-output tells it.
  bool Described() const { return done && !name.empty() && (xdg_output == nullptr || placed); }
};

class SeatInput;

class DesktopGlobals {
 public:
  // Listens to the registry of `display` on its default queue; the events come with the display's dispatches. Every
  // seat is heard by `input` from its binding on, when one is given; it must outlive the globals.
  explicit DesktopGlobals(wl_display* display, SeatInput* input = nullptr);
  ~DesktopGlobals();
  DesktopGlobals(const DesktopGlobals&) = delete;
  DesktopGlobals& operator=(const DesktopGlobals&) = delete;

  // The names of the outputs described for the first time since the last call.
  std::vector<std::string> TakeOutputsDescribed();
  // The names of the described outputs that went away since the last call.
  std::vector<std::string> TakeOutputsGone();
  // The described output of that name, or nullptr.
  const DesktopOutput* OutputNamed(const std::string& name) const;
  // How many outputs the desktop has now.
  size_t OutputCount() const { return outputs_.size(); }

  wl_compositor* Compositor() const { return compositor_; }
  // The layer shell; nullptr when the compositor does not offer it.
  zwlr_layer_shell_v1* LayerShell() const { return layer_shell_; }
  // The xdg shell, for a full-screen window where there is no layer shell; nullptr when not offered.
  xdg_wm_base* WindowShell() const { return window_shell_; }

  // Registry events, from the listener.
  void NoteGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void NoteGlobalGone(uint32_t name);
  // An output's description came to an end.
  void NoteOutputDone(DesktopOutput& output);

 private:
  void DescribeWithXdgOutput(DesktopOutput& output);

  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  zwlr_layer_shell_v1* layer_shell_ = nullptr;
  xdg_wm_base* window_shell_ = nullptr;
  zxdg_output_manager_v1* xdg_output_manager_ = nullptr;
  std::vector<std::unique_ptr<DesktopOutput>> outputs_;
  SeatInput* input_;
  std::vector<wl_seat*> seats_;
  std::vector<std::string> described_;
  std::vector<std::string> gone_;
};

}  // namespace platform
