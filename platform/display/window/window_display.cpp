// Presenting and event routing of the window display. The waits follow the
// frame clock; the window sleeps on the window system's connection
// (connection_sleep).
#include "platform/display/window/window_display.h"

#include <algorithm>

#include "platform/display/real_clock.h"
#include "platform/display/window/connection_lost.h"
#include "platform/display/window/x11/foreign_window.h"

namespace platform {
namespace {

// The window stays after a normal end, so the farewell or a notice can be read; a key ends it sooner.
constexpr int64_t kLastScreenShownNs = 3'000'000'000;
// The frame rate when the desktop does not say its own.
constexpr int kUsualRefreshRateHz = 60;
// How late a compositor's frame may come before the window looks at the connection again.
constexpr int64_t kCompositorLateNs = 1'000'000;

// The refresh period of the monitor under the picture, as the desktop reports it (X11: RandR's mode of that output).
int64_t FramePeriodNs(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int monitor_index = SDL_GetWindowDisplayIndex(window);
  const bool known =
      monitor_index >= 0 && SDL_GetDesktopDisplayMode(monitor_index, &mode) == 0 && mode.refresh_rate > 0;
  return 1'000'000'000 / (known ? mode.refresh_rate : kUsualRefreshRateHz);
}

}  // namespace

WindowDisplay::WindowDisplay(PictureWindow picture, std::unique_ptr<WaylandConnection> wayland, int connection_fd,
                             const WindowDisplayOptions& options)
    : wayland_(std::move(wayland)),
      picture_(std::move(picture)),
      connection_sleep_(connection_fd),
      options_(options),
      opened_ns_(MonotonicNowNs()),
      idle_inhibit_(std::make_unique<IdleInhibit>(picture_.window, wayland_.get())),
      black_windows_(options.canvas, wayland_.get()),
      frame_clock_(FramePeriodNs(picture_.window)) {
  if (!picture_.foreign) black_windows_.OpenAllBut(picture_.monitor_index);
  StartDirectDrawing();
  FollowCompositorFrames();
}

void WindowDisplay::FollowCompositorFrames() {
  compositor_frames_.reset();
  if (wayland_ == nullptr) return;
  compositor_frames_ = std::make_unique<CompositorFrames>(*wayland_, picture_.window);
  // Without a surface to ask frames of, the monitor's refresh rate paces the window instead.
  if (compositor_frames_->Available()) {
    frame_clock_.FollowScreenFrames(MonotonicNowNs());
  } else {
    frame_clock_.FollowGrid();
  }
}

void WindowDisplay::NoteScreenFrame(FrameClock& frame_clock) {
  if (compositor_frames_ == nullptr) return;
  if (const int64_t came_ns = compositor_frames_->TakeFrame(); came_ns >= 0) {
    frame_clock.FrameCame(came_ns);
    compositor_frame_ns_ = came_ns;
  }
}

bool WindowDisplay::SleepThroughCompositorAnswers(int64_t wake_ns) {
  if (compositor_frames_ == nullptr || held_keys_.any()) return false;
  // With a frame asked for, the frame comes a period after the last one, just after the compositor let go of the
  // buffer of the last present. Without one (the text page's phases on an idle screen, drawn at once) the compositor
  // still answers the present within a period: it lets go of the other buffer at once, and SDL keeps a frame callback
  // of its own on the window's surface, done at the first refresh after each commit. Read together, they cost one
  // wake-up instead of two; a key waits at most a period, as during the show.
  const int64_t answered_from_ns = compositor_frames_->Asked() ? compositor_frame_ns_ : presented_ns_;
  int64_t quiet_until_ns = answered_from_ns + frame_clock_.FramePeriodNs() + kCompositorLateNs;
  if (wake_ns >= 0) quiet_until_ns = std::min(quiet_until_ns, wake_ns);
  return connection_sleep_.SleepOnSignalsAlone(quiet_until_ns);
}

void WindowDisplay::StartDirectDrawing() {
  x11_presenter_.reset();
  x11_window_ = X11WindowOf(picture_.window);
  if (!options_.draw_into_x_window || x11_window_.connection == nullptr || !picture_.canvas->ShowsWindowSurface()) {
    return;
  }
  x11_presenter_ = std::make_unique<X11DirectPresenter>(x11_window_);
  if (!x11_presenter_->CanPaint()) x11_presenter_.reset();
}

WindowDisplay::~WindowDisplay() { Close(); }

int64_t WindowDisplay::NowNs() { return frame_clock_.ProgramNowNs(MonotonicNowNs()); }

int64_t WindowDisplay::WallNowNs() { return MonotonicNowNs(); }

EndRequest WindowDisplay::PendingEnd() {
  if (const int signal_number = CaughtTerminationSignal(); signal_number != 0)
    return EndRequest{true, 0, signal_number};
  if (ConnectionLost()) return EndRequest{true, kScreenGoneExitCode, 0};
  // A screen saver's window destroyed under it is the daemon's way of ending it, as a close is the user's.
  if (close_requested_ || ForeignWindowGone()) return EndRequest{true, 0, 0};
  return {};
}

void WindowDisplay::Present(const VideoState& video) {
  if (closed_ || ConnectionLost() || ForeignWindowGone()) return;
  // Flushing requests and pushing the surface can both read events off the connection.
  const bool input_was_waiting = input_may_wait_;
  input_may_wait_ = true;
  const bool text = video.mode == ScreenMode::kText;
  const int width = text ? kTextPictureWidth : video.graphics_width;
  const int height = text ? kTextPictureHeight : video.graphics_height;
  WindowCanvas& canvas = *picture_.canvas;
  if (!canvas.BeginFrame(width, height)) return;
  const PixelSurface& surface = canvas.Surface();
  const PictureLayout& layout = canvas.Layout();
  if (canvas.Fresh() || shown_.PictureChanged(video)) {
    shown_.PictureShown(video);
    dirty_.Reset(surface.width, surface.height);
    dirty_.MarkAll();
    text_presenter_.Invalidate();
    graphics_presenter_.Invalidate();
    if (x11_presenter_) x11_presenter_->Invalidate();
  }
  // The canvas pushes the whole surface for an expose; painting straight into the window left it behind, so the
  // direct presenter must see that push coming and bring the surface up to date first.
  if (x11_presenter_ && canvas.FrameOwed()) dirty_.MarkAll();
  bool painted_directly = false;
  if (text) {
    const int64_t elapsed_ns = NowNs() - opened_ns_;
    text_presenter_.Present(video, elapsed_ns, surface, layout, dirty_);
    shown_.TextShown(video, PhasesAt(elapsed_ns));
  } else if (const Palette& palette = shown_.GraphicsShown(video); width > 0 && height > 0) {
    if (options_.repaint_everything_each_present) {
      full_repaint_presenter_.Present(video, palette, surface, layout, dirty_);
    } else if (x11_presenter_ && x11_presenter_->Present(video, palette, surface, layout, dirty_)) {
      painted_directly = x11_presenter_->LastPresentPainted();
    } else {
      graphics_presenter_.Present(video, palette, surface, layout, dirty_);
    }
  }
  // The canvas shows something, and the compositor answers it, when a piece changed or the window lost its picture.
  const bool shows_change = canvas.FrameOwed() || !dirty_.Empty();
  const uint64_t pushes_before = canvas.SurfacePushes();
  canvas.EndFrame(dirty_);
  if (shows_change) presented_ns_ = MonotonicNowNs();
  // A present that only painted straight into the window read the connection dry with its flush: reading the socket
  // again right after finds nothing, so the input collected next looks in Xlib's queue alone.
  if (painted_directly && canvas.SurfacePushes() == pushes_before) {
    input_may_wait_ = input_was_waiting;
    events_read_by_flush_ = true;
  }
}

WindowPresentCounts WindowDisplay::PresentCounts() const {
  WindowPresentCounts counts = retired_counts_;
  if (picture_.canvas != nullptr) {
    counts.surface_pushes += picture_.canvas->SurfacePushes();
    counts.pushed_pixels += picture_.canvas->PushedPixels();
  }
  if (x11_presenter_) counts.drawn_pixels += x11_presenter_->PixelsPainted();
  if (x11_window_.connection != nullptr && !ConnectionLost()) {
    counts.x_requests = X11RequestsIssued(x11_window_.connection);
  }
  return counts;
}

void WindowDisplay::NoteWindowEvent(const SDL_WindowEvent& event) {
  const bool picture_window = event.windowID == SDL_GetWindowID(picture_.window);
  const auto note = [&](WindowChange change) {
    if (picture_window) {
      picture_.canvas->NoteWindowChange(change);
    } else {
      black_windows_.NoteWindowChange(event.windowID, change);
    }
  };
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // Closing any of the windows ends the program, as closing the picture's does.
      close_requested_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      note(WindowChange::kResized);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      note(WindowChange::kExposed);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      held_keys_.reset();  // their releases go to another window, or to none of the program's
      break;
    default:
      break;
  }
}

void WindowDisplay::NoteMonitorEvent(const SDL_DisplayEvent& event) {
  // Another program's window stays where that program put it, alone.
  if (picture_.foreign) return;
  if (black_windows_.NoteMonitorEvent(event, picture_.monitor_index)) ReopenPicture();
}

// The picture's monitor went away: the desktop put its window somewhere, perhaps where nobody sees it (sway keeps it
// on a hidden workspace behind a black window). So it is opened anew where the user is, as at the start.
void WindowDisplay::ReopenPicture() {
  const bool idle_held_off = idle_inhibit_->HeldOff();
  const WindowPresentCounts counts = PresentCounts();
  retired_counts_ = WindowPresentCounts{counts.surface_pushes, counts.pushed_pixels, counts.drawn_pixels, 0};
  x11_presenter_.reset();
  compositor_frames_.reset();
  black_windows_.CloseAll();
  idle_inhibit_.reset();
  picture_.canvas.reset();
  SDL_DestroyWindow(picture_.window);
  std::string why_not;
  picture_ = OpenPictureWindow(options_.canvas, wayland_, why_not);
  if (picture_.window == nullptr) {
    // No window can be had any more: the screen is gone as surely as with a lost connection.
    ReportConnectionLost();
    return;
  }
  idle_inhibit_ = std::make_unique<IdleInhibit>(picture_.window, wayland_.get());
  if (idle_held_off) idle_inhibit_->HoldOff();
  black_windows_.OpenAllBut(picture_.monitor_index);
  StartDirectDrawing();
  // The compositor shows a new window only once its first picture is committed, and sends no frames to a surface it
  // does not show: that picture is drawn at once, waiting neither for the frame the old window asked for nor for the
  // one after the old window's last picture.
  frame_clock_.Restart(MonotonicNowNs());
  FollowCompositorFrames();
  input_may_wait_ = true;
}

void WindowDisplay::NoteHeldKey(const SDL_KeyboardEvent& event) {
  const size_t scancode = static_cast<size_t>(event.keysym.scancode);
  if (scancode < held_keys_.size()) held_keys_[scancode] = event.type == SDL_KEYDOWN;
}

void WindowDisplay::CollectInput(KeyQueue& keys) {
  // After a wake-up at the deadline with the connection quiet there is nothing to read: the show's own key poll
  // and the next wake-up by the connection collect what comes later.
  // After a present's flush, what came before it waits in Xlib's queue, if anything.
  const bool queued_by_flush = events_read_by_flush_ && X11EventsQueued(x11_window_.connection);
  events_read_by_flush_ = false;
  if (!input_may_wait_ && !queued_by_flush) return;
  CollectEvents(keys);
}

void WindowDisplay::CollectEvents(KeyQueue& keys) {
  if (closed_ || ConnectionLost()) return;
  const bool client_queue_may_hold_input = input_may_wait_;
  // Without a descriptor SDL waits itself; a key held under Wayland repeats only while SDL is pumped.
  input_may_wait_ = connection_sleep_.SdlWaits() || (wayland_ != nullptr && held_keys_.any());
  // SDL's pump reads the connection several times over; a look tells that nothing came, the usual case.
  if (x11_window_.connection != nullptr && !X11EventsWaiting(x11_window_.connection, client_queue_may_hold_input) &&
      SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0) {
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        close_requested_ = true;
        break;
      case SDL_WINDOWEVENT:
        NoteWindowEvent(event.window);
        break;
      case SDL_DISPLAYEVENT:
        // A monitor came or went: a black window appears or goes.
        NoteMonitorEvent(event.display);
        if (ConnectionLost()) return;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        picture_.canvas->NoteWindowChange(WindowChange::kRendererReset);
        break;
      case SDL_KEYUP:
        NoteHeldKey(event.key);
        break;
      case SDL_KEYDOWN:
      case SDL_TEXTINPUT:
        if (options_.input == WindowInput::kKeys) {
          if (event.type == SDL_KEYDOWN) NoteHeldKey(event.key);
          if (key_translator_.Translate(event, keys) == KeyEventOutcome::kCloseRequest) close_requested_ = true;
        } else if (options_.input == WindowInput::kEndOnKeyOrButton && event.type == SDL_KEYDOWN) {
          close_requested_ = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (options_.input == WindowInput::kEndOnKeyOrButton) close_requested_ = true;
        break;
      default:
        break;
    }
  }
  // SDL answers a broken Wayland connection with a quit event; it is a lost connection, not a close.
  if (wayland_ != nullptr && wayland_->Broken()) {
    ReportConnectionLost();
    return;
  }
  if (picture_.foreign) return;
  black_windows_.OpenSettled();
  black_windows_.ShowOwed();
}

bool WindowDisplay::ChangePending(const VideoState& video, int64_t clock_ns) {
  if (closed_ || ConnectionLost()) return false;
  if (picture_.canvas->FrameOwed() || !dirty_.Empty()) return true;
  return shown_.Changed(video, PhasesAt(clock_ns - opened_ns_));
}

int64_t WindowDisplay::NextChangeByItselfNs(const VideoState& video, int64_t clock_ns) const {
  if (video.mode != ScreenMode::kText) return -1;
  return opened_ns_ + NextPhaseChangeNs(clock_ns - opened_ns_);
}

SleepWake WindowDisplay::Sleep(int64_t wake_ns, bool /*for_key*/) {
  if (closed_ || ConnectionLost()) {
    if (wake_ns >= 0) SleepUntilNs(wake_ns);
    return SleepWake::kDeadline;
  }
  if (SleepThroughCompositorAnswers(wake_ns)) return SleepWake::kSignal;
  // A sleep on the connection's descriptor cannot see the events a present's flush took into Xlib's queue.
  if (events_read_by_flush_) {
    events_read_by_flush_ = false;
    if (X11EventsQueued(x11_window_.connection)) input_may_wait_ = true;
  }
  return connection_sleep_.Sleep(wake_ns, wayland_.get(), held_keys_.any(), input_may_wait_);
}

void WindowDisplay::AskForFrame() {
  if (compositor_frames_ != nullptr) compositor_frames_->Ask();
}

EndRequest WindowDisplay::Wait(const VideoState& video, int64_t deadline_ns, bool until_key, KeyQueue& keys) {
  return WaitOnFrameClock(*this, frame_clock_, shown_, video, deadline_ns, until_key, keys);
}

EndRequest WindowDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  return Wait(video, std::max<int64_t>(deadline_ns, 0), false, keys);
}

EndRequest WindowDisplay::WaitForKey(const VideoState& video, KeyQueue& keys) { return Wait(video, -1, true, keys); }

EndRequest WindowDisplay::PollKeys(const VideoState& video, KeyQueue& keys) {
  shown_.NoteBackground(video);
  CollectEvents(keys);
  return PendingEnd();
}

GraphicsOffer WindowDisplay::OpenGraphicsScreen(int /*width*/, int /*height*/) {
  shown_.Forget();
  HoldOffScreenSaver(true);
  // Every size is scaled into the 4:3 picture, so every size is offered.
  return GraphicsOffer::kOffered;
}

void WindowDisplay::CloseGraphicsScreen() { HoldOffScreenSaver(false); }

void WindowDisplay::HoldOffScreenSaver(bool hold) {
  // A show is watched; a text page left waiting for a key must not keep the monitor lit all night.
  // A screen saver's own display never holds it off: the desktop's power saving must still act.
  if (options_.let_desktop_idle || closed_ || ConnectionLost() || idle_inhibit_ == nullptr) return;
  if (hold) {
    idle_inhibit_->HoldOff();
  } else {
    idle_inhibit_->Release();
  }
}

void WindowDisplay::Shutdown(const VideoState& video) {
  if (closed_) return;
  NoteProgramEnding();
  HoldOffScreenSaver(false);
  if (options_.keep_last_screen && !PendingEnd().requested) {
    // The last screen stays its time on the wall clock, even on a screen that sends no frames.
    frame_clock_.FollowGrid();
    KeyQueue pressed;
    Wait(video, NowNs() + kLastScreenShownNs, true, pressed);
  }
  Close();
}

void WindowDisplay::Close() {
  if (closed_) return;
  closed_ = true;
  if (x11_presenter_ && ConnectionLost()) x11_presenter_->Abandon();
  x11_presenter_.reset();
  if (compositor_frames_ != nullptr && ConnectionLost()) compositor_frames_->Abandon();
  compositor_frames_.reset();
  // After a lost connection every call into SDL's video would fail again inside Xlib. A window that another program
  // made stays as it is: SDL neither hides nor destroys a window it did not make.
  if (ConnectionLost()) {
    if (idle_inhibit_ != nullptr) idle_inhibit_->Abandon();
    black_windows_.Abandon();
    static_cast<void>(picture_.canvas.release());
    if (wayland_ != nullptr) wayland_->Abandon();
  } else {
    idle_inhibit_.reset();  // the inhibitor goes before the surface it was made on
    black_windows_.CloseAll();
    picture_.canvas.reset();
    if (picture_.window != nullptr) SDL_DestroyWindow(picture_.window);
    // Destroying a window that another client destroyed first fails: the error must come while the program's
    // handler takes it, before SDL's video ends and gives the errors back to Xlib's handler, which exits.
    if (ForeignWindowGone() && x11_window_.connection != nullptr) XSync(x11_window_.connection, False);
    wayland_.reset();  // its queue goes once nothing of the program's is left on it
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  termination_signals_.Release();
  GiveSignalBack(broken_pipe_ignored_);
}

}  // namespace platform
