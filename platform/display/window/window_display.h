// The desktop window display: a full-screen SDL window (or another program's
// X window) that shows the video state as the VGA did, black windows on the
// other monitors, PC keys from any of them, and real time.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <memory>

#include "platform/display/display.h"
#include "platform/display/frame_clock.h"
#include "platform/display/frame_clock_wait.h"
#include "platform/display/render/dirty_tiles.h"
#include "platform/display/render/full_repaint_presenter.h"
#include "platform/display/render/graphics_presenter.h"
#include "platform/display/render/text_page_rasteriser.h"
#include "platform/display/render/text_presenter.h"
#include "platform/display/shown_state.h"
#include "platform/display/window/connection_sleep.h"
#include "platform/display/window/idle_inhibit.h"
#include "platform/display/window/key_translation.h"
#include "platform/display/window/monitor_windows.h"
#include "platform/display/window/picture_window.h"
#include "platform/display/window/present_counts.h"
#include "platform/display/window/wayland/wayland_connection.h"
#include "platform/display/window/window_options.h"
#include "platform/display/window/x11/x11_direct_presenter.h"
#include "platform/runtime/signal_takeover.h"
#include "platform/runtime/termination_signals.h"

namespace platform {

// Every wait goes through one loop on the frame clock, with the picture's window as its screen.
class WindowDisplay : public Display, private FrameClockScreen {
 public:
  // Takes over `picture`, opened full screen, and `wayland`, the desktop's Wayland connection (or nullptr);
  // `connection_fd` is the window system's connection to wait on, or -1 to let SDL wait.
  WindowDisplay(PictureWindow picture, std::unique_ptr<WaylandConnection> wayland, int connection_fd,
                const WindowDisplayOptions& options);
  ~WindowDisplay() override;

  int64_t NowNs() override;
  EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) override;
  EndRequest WaitForKey(const VideoState& video, KeyQueue& keys) override;
  EndRequest PollKeys(const VideoState& video, KeyQueue& keys) override;
  GraphicsOffer OpenGraphicsScreen(int width, int height) override;
  void CloseGraphicsScreen() override;
  void Shutdown(const VideoState& video) override;

  // What the window sent to the window system so far, for measurements: read when asked, never on a present.
  WindowPresentCounts PresentCounts() const;

 private:
  // Waits until `deadline_ns` (negative: no limit), or with `until_key` also until `keys` is not empty.
  EndRequest Wait(const VideoState& video, int64_t deadline_ns, bool until_key, KeyQueue& keys);
  EndRequest PendingEnd() override;
  int64_t WallNowNs() override;
  // Follows the compositor's frames on Wayland: the frame clock learns of a frame that came.
  void NoteScreenFrame(FrameClock& frame_clock) override;
  bool ChangePending(const VideoState& video, int64_t clock_ns) override;
  int64_t NextChangeByItselfNs(const VideoState& video, int64_t clock_ns) const override;
  void Present(const VideoState& video) override;
  // Takes everything the desktop sent so far (keys into `keys`, exposes, resizes) when some can be waiting.
  void CollectInput(KeyQueue& keys) override;
  void AskForFrame() override;
  SleepWake Sleep(int64_t wake_ns, bool for_key) override;

  void NoteWindowEvent(const SDL_WindowEvent& event);
  void NoteMonitorEvent(const SDL_DisplayEvent& event);
  void ReopenPicture();
  // Under Wayland the frame clock follows the frame callbacks of the picture's window from now on.
  void FollowCompositorFrames();
  // Paints into the picture's X window directly when it is drawn through its X11 window surface.
  void StartDirectDrawing();
  void NoteHeldKey(const SDL_KeyboardEvent& event);
  // With a frame asked of the compositor, sleeps on signals alone until the frame is due (or `wake_ns`, if sooner), so
  // that its answers in between (the buffers it let go) wake the program with the frame, not each on its own; without
  // one, likewise for about a period after a present, so that its answers wake the program once. A key waits at most
  // that long. True when a signal came (its wake taken).
  bool SleepThroughCompositorAnswers(int64_t wake_ns);
  // Holds the desktop's screen saver and power saving off, or lets them act again.
  void HoldOffScreenSaver(bool hold);
  // Takes everything the desktop sent so far, whatever the last wake-up was.
  void CollectEvents(KeyQueue& keys);
  void Close();

  TerminationSignalCatch termination_signals_;
  // Ignored while the window lives: Xlib's transport writes to the X socket with writev, which raises SIGPIPE when
  // the server went between the poll that found the socket writable and the write. Ignored, the write fails, Xlib
  // reports the broken connection, and the program ends through its normal end with its one line.
  TakenSignal broken_pipe_ignored_ = TakeSignal(SIGPIPE, SIG_IGN, 0);
  std::unique_ptr<WaylandConnection> wayland_;
  PictureWindow picture_;
  // Under Wayland the compositor's frame callbacks, which the frame clock follows; null on X11.
  std::unique_ptr<CompositorFrames> compositor_frames_;
  int64_t compositor_frame_ns_ = 0;  // when its last frame came
  int64_t presented_ns_ = 0;         // when the last present that showed something ended
  ConnectionSleep connection_sleep_;
  WindowDisplayOptions options_;
  int64_t opened_ns_;
  KeyTranslator key_translator_;
  std::unique_ptr<IdleInhibit> idle_inhibit_;
  MonitorWindows black_windows_;
  bool close_requested_ = false;
  bool closed_ = false;
  FrameClock frame_clock_;
  // Keys held down now; SDL's own key repeat under Wayland comes only when its events are pumped.
  std::bitset<SDL_NUM_SCANCODES> held_keys_;

  DirtyTiles dirty_;
  TextPresenter text_presenter_;
  GraphicsPresenter graphics_presenter_;
  FullRepaintPresenter full_repaint_presenter_;
  X11Window x11_window_;                               // no connection when the window is not on X11
  std::unique_ptr<X11DirectPresenter> x11_presenter_;  // null when the window is not on X11
  // Input may wait that a sleep on the connection's descriptor would not show: it was on the connection at the last
  // wake-up, or a present may have read it off the connection into a client-side queue.
  bool input_may_wait_ = true;
  // The last present's flush read the connection dry: what came before it waits in Xlib's queue, if anything.
  bool events_read_by_flush_ = false;
  // What the last present showed, to tell whether the video state has moved on since.
  ShownState shown_;
  // What the pieces dropped with a reopened picture had sent.
  WindowPresentCounts retired_counts_;
};

}  // namespace platform
