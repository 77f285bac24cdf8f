// The screen saver's display on one output of a Wayland desktop: a surface
// of its own that covers the output above everything, the show drawn into
// shared memory by the shared presenters, paced by the frame clock on the
// compositor's frame callbacks, and every key, button, touch or movement of
// the pointer taken as the end. It never holds idle off.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/display/frame_clock.h"
#include "platform/display/frame_clock_wait.h"
#include "platform/display/idle_saver/desktop_globals.h"
#include "platform/display/idle_saver/output_surface.h"
#include "platform/display/idle_saver/seat_input.h"
#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/graphics_presenter.h"
#include "platform/display/render/text_presenter.h"
#include "platform/display/shown_state.h"
#include "platform/display/window/open_window_display.h"
#include "platform/display/window/wayland/shared_memory_canvas.h"
#include "platform/display/window/wayland/wayland_connection.h"
#include "platform/runtime/termination_signals.h"

struct wl_display;
struct wl_surface;

namespace platform {

// The exit code when the output the saver covers went away, so that whoever started it knows it was not the user.
constexpr int kOutputGoneExitCode = 3;
// The exit code when the output the saver covers moved or took another size: the show for its new place is another
// one, so whoever started the saver starts it anew.
constexpr int kOutputChangedExitCode = 4;

// The outcome of opening the saver's display on an output.
struct OutputSaverOpening {
  std::unique_ptr<Display> display;  // nullptr when it did not open
  WindowPlace place;                 // the output's place in the desktop's layout, the surface's size; screen 0
  int exit_code = 0;                 // without a display
  std::string failure;               // without a display: why, one line without the program's name
};

// Connects to the desktop WAYLAND_DISPLAY names and covers its output `output_name` (e.g. "HDMI-A-1").
OutputSaverOpening OpenOutputSaverDisplay(const std::string& output_name);

class OutputSaverDisplay : public Display, private FrameClockScreen {
 public:
  // Takes over `display`, connected, with `globals` bound on it, the output `output_name` described there and
  // `input` hearing its seats.
  OutputSaverDisplay(wl_display* display, std::unique_ptr<SeatInput> input, std::unique_ptr<DesktopGlobals> globals,
                     const std::string& output_name);
  ~OutputSaverDisplay() override;
  OutputSaverDisplay(const OutputSaverDisplay&) = delete;
  OutputSaverDisplay& operator=(const OutputSaverDisplay&) = delete;

  // Waits for the compositor's size for the surface, for at most `timeout_ms`; false when none came.
  bool WaitUntilConfigured(int timeout_ms);
  // The output's place in the desktop's layout and the surface's size.
  WindowPlace Place() const;

  int64_t NowNs() override;
  EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) override;
  EndRequest WaitForKey(const VideoState& video, KeyQueue& keys) override;
  EndRequest PollKeys(const VideoState& video, KeyQueue& keys) override;
  GraphicsOffer OpenGraphicsScreen(int width, int height) override;
  void CloseGraphicsScreen() override {}
  void Shutdown(const VideoState& video) override;

 private:
  EndRequest PendingEnd() override;
  int64_t WallNowNs() override;
  void NoteScreenFrame(FrameClock& frame_clock) override;
  bool ChangePending(const VideoState& video, int64_t clock_ns) override;
  int64_t NextChangeByItselfNs(const VideoState& video, int64_t clock_ns) const override;
  void Present(const VideoState& video) override;
  void CollectInput(KeyQueue& keys) override;
  void AskForFrame() override;
  // While the output shows nothing (off, or covered) no frame comes, and with none asked for before the deadline
  // is near nothing else wakes the sleep but input or a signal.
  SleepWake Sleep(int64_t wake_ns, bool for_key) override;

  // Handles what came from the compositor: events queued, seats added, outputs gone, moved or resized.
  void Dispatch();
  // True once the output lies elsewhere in the layout than at the opening, or the surface was given another size.
  bool OutputChanged() const;
  void Close();

  TerminationSignalCatch termination_signals_;
  wl_display* display_;
  std::unique_ptr<SeatInput> input_;
  std::unique_ptr<DesktopGlobals> globals_;
  std::unique_ptr<WaylandConnection> connection_;  // shared memory, on a queue of its own
  std::string output_name_;
  int output_x_ = 0;
  int output_y_ = 0;
  int opened_width_ = 0;  // the surface's size when the opening configured it; 0 until then
  int opened_height_ = 0;
  bool output_changed_ = false;
  wl_surface* surface_ = nullptr;
  std::unique_ptr<OutputSurface> role_;
  std::unique_ptr<SharedMemoryCanvas> canvas_;
  bool output_gone_ = false;
  bool connection_lost_ = false;
  bool closed_ = false;
  // The surface's frame callbacks, which the frame clock follows: none come while the output shows nothing.
  std::unique_ptr<CompositorFrames> compositor_frames_;
  int64_t opened_ns_;
  FrameClock frame_clock_;

  DirtyTiles dirty_;
  TextPresenter text_presenter_;
  GraphicsPresenter graphics_presenter_;
  // What the last present showed, to tell whether the video state has moved on since.
  ShownState shown_;
};

}  // namespace platform
