// Presenting, input and sleeping of the window display. The waits are the
// one paced wait; the window sleeps in poll() on the display connection and
// the signal wake pipe against an absolute deadline.
#include "platform/display/window/window_display.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/display/real_clock.h"
#include "platform/display/window/display_connection.h"
#include "platform/display/window/x11/foreign_window.h"
#include "platform/signal_wake.h"

namespace platform {
namespace {

// The window stays after a normal end, so the farewell or a notice can be read; a key ends it sooner.
constexpr int64_t kLastScreenShownNs = 3'000'000'000;
// Without a descriptor to wait on, SDL's waits are cut into slices so signals are noticed; the same slices while a
// key is held under Wayland, whose key repeat SDL makes only while it is pumped.
constexpr int kLongestSdlWaitMs = 10;
// The frame rate when the desktop does not say its own.
constexpr int kUsualRefreshRateHz = 60;

int64_t FramePeriodNs(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int refresh_rate_hz =
      SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : kUsualRefreshRateHz;
  return 1'000'000'000 / refresh_rate_hz;
}

timespec TimespecFromNs(int64_t duration_ns) {
  timespec result{};
  result.tv_sec = static_cast<time_t>(duration_ns / 1'000'000'000);
  result.tv_nsec = static_cast<long>(duration_ns % 1'000'000'000);
  return result;
}

bool SignalWakePending() {
  pollfd wake{SignalWakeReadFd(), POLLIN, 0};
  return poll(&wake, 1, 0) > 0;
}

}  // namespace

WindowDisplay::WindowDisplay(PictureWindow picture, std::unique_ptr<WaylandConnection> wayland, int display_fd,
                             const WindowDisplayOptions& options)
    : wayland_(std::move(wayland)),
      picture_(std::move(picture)),
      display_fd_(display_fd),
      options_(options),
      opened_ns_(MonotonicNowNs()),
      idle_inhibit_(std::make_unique<IdleInhibit>(picture_.window, wayland_.get())),
      black_windows_(options.canvas, wayland_.get()),
      pacing_(FramePeriodNs(picture_.window)) {
  picture_.canvas->CountPushesInto(options_.counts);
  if (!picture_.foreign) black_windows_.OpenAllBut(picture_.display_index);
  StartDirectDrawing();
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

int64_t WindowDisplay::NowNs() { return MonotonicNowNs(); }

EndRequest WindowDisplay::PendingEnd() {
  if (const int signal_number = CaughtTerminationSignal(); signal_number != 0)
    return EndRequest{true, 0, signal_number};
  if (DisplayLost()) return EndRequest{true, kScreenGoneExitCode, 0};
  // A screen saver's window destroyed under it is the daemon's way of ending it, as a close is the user's.
  if (close_requested_ || ForeignWindowGone()) return EndRequest{true, 0, 0};
  return {};
}

void WindowDisplay::NoteBackgroundFlash(const VideoState& video) {
  if (video.mode == ScreenMode::kGraphics) flash_.Note(video.palette[0]);
}

void WindowDisplay::Present(const VideoState& video) {
  if (closed_ || DisplayLost() || ForeignWindowGone()) return;
  // Flushing requests and pushing the surface can both read events off the connection.
  input_may_wait_ = true;
  const uint64_t requests_before = x11_window_.connection ? X11RequestsIssued(x11_window_.connection) : 0;
  const uint64_t drawn_pixels_before = x11_presenter_ ? x11_presenter_->PixelsPainted() : 0;
  const bool text = video.mode == ScreenMode::kText;
  const int width = text ? kTextPictureWidth : video.graphics_width;
  const int height = text ? kTextPictureHeight : video.graphics_height;
  WindowCanvas& canvas = *picture_.canvas;
  if (!canvas.BeginFrame(width, height)) return;
  const PixelSurface& surface = canvas.Surface();
  const PictureLayout& layout = canvas.Layout();
  if (canvas.Fresh() || video.mode != shown_mode_ || width != shown_width_ || height != shown_height_) {
    shown_mode_ = video.mode;
    shown_width_ = width;
    shown_height_ = height;
    dirty_.Reset(surface.width, surface.height);
    dirty_.MarkAll();
    text_presenter_.Invalidate();
    graphics_presenter_.Invalidate();
    if (x11_presenter_) x11_presenter_->Invalidate();
  }
  // The canvas pushes the whole surface for an expose; painting straight into the window left it behind, so the
  // direct presenter must see that push coming and bring the surface up to date first.
  if (x11_presenter_ && canvas.FrameOwed()) dirty_.MarkAll();
  if (text) {
    const int64_t elapsed_ns = NowNs() - opened_ns_;
    text_presenter_.Present(video, elapsed_ns, surface, layout, dirty_);
    shown_phases_ = PhasesAt(elapsed_ns);
  } else if (width > 0 && height > 0) {
    frame_palette_ = video.palette;
    // A flash of the background that ended between frames still gets one frame.
    frame_palette_[0] = flash_.BackgroundForFrame(video.palette[0]);
    if (options_.repaint_everything_each_present) {
      full_repaint_presenter_.Present(video, frame_palette_, surface, layout, dirty_);
    } else if (!x11_presenter_ || !x11_presenter_->Present(video, frame_palette_, surface, layout, dirty_)) {
      graphics_presenter_.Present(video, frame_palette_, surface, layout, dirty_);
    }
  }
  shown_text_generation_ = video.text_generation;
  shown_palette_generation_ = video.palette_generation;
  shown_plot_count_ = video.plots.plot_count;
  shown_picture_epoch_ = video.plots.whole_picture_epoch;
  canvas.EndFrame(dirty_);
  if (options_.counts != nullptr) CountPresent(requests_before, drawn_pixels_before);
}

void WindowDisplay::CountPresent(uint64_t requests_before, uint64_t drawn_pixels_before) {
  if (x11_window_.connection == nullptr) return;
  WindowPresentCounts& counts = *options_.counts;
  const uint64_t requests = X11RequestsIssued(x11_window_.connection) - requests_before;
  counts.x_requests += requests;
  if (x11_presenter_) counts.drawn_pixels += x11_presenter_->PixelsPainted() - drawn_pixels_before;
  if (requests > 0) ++counts.presents;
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

void WindowDisplay::NoteDisplayEvent(const SDL_DisplayEvent& event) {
  // Another program's window stays where that program put it, alone.
  if (picture_.foreign) return;
  const int display_index = static_cast<int>(event.display);
  if (event.event == SDL_DISPLAYEVENT_CONNECTED) {
    if (display_index <= picture_.display_index) ++picture_.display_index;
    black_windows_.NoteDisplayAdded(display_index, picture_.display_index);
  } else if (event.event == SDL_DISPLAYEVENT_DISCONNECTED) {
    black_windows_.NoteDisplayRemoved(display_index);
    if (display_index < picture_.display_index) {
      --picture_.display_index;
    } else if (display_index == picture_.display_index) {
      ReopenPicture();
    }
  }
}

// The picture's display went away: the desktop put its window somewhere, perhaps where nobody sees it (sway keeps it
// on a hidden workspace behind a black window). So it is opened anew where the user is, as at the start.
void WindowDisplay::ReopenPicture() {
  const bool idle_held_off = idle_inhibit_->HeldOff();
  x11_presenter_.reset();
  black_windows_.CloseAll();
  idle_inhibit_.reset();
  picture_.canvas.reset();
  SDL_DestroyWindow(picture_.window);
  std::string why_not;
  picture_ = OpenPictureWindow(options_.canvas, wayland_, why_not);
  if (picture_.window == nullptr) {
    // No window can be had any more: the screen is gone as surely as with a lost connection.
    ReportDisplayLost();
    return;
  }
  picture_.canvas->CountPushesInto(options_.counts);
  idle_inhibit_ = std::make_unique<IdleInhibit>(picture_.window, wayland_.get());
  if (idle_held_off) idle_inhibit_->HoldOff();
  black_windows_.OpenAllBut(picture_.display_index);
  StartDirectDrawing();
  input_may_wait_ = true;
}

void WindowDisplay::NoteHeldKey(const SDL_KeyboardEvent& event) {
  const size_t scancode = static_cast<size_t>(event.keysym.scancode);
  if (scancode < held_keys_.size()) held_keys_[scancode] = event.type == SDL_KEYDOWN;
}

void WindowDisplay::CollectInput(KeyQueue& keys) {
  // After a wake-up at the deadline with the connection quiet there is nothing to read: the show's own key poll
  // and the next wake-up by the connection collect what comes later.
  if (!input_may_wait_) return;
  CollectEvents(keys);
}

void WindowDisplay::CollectEvents(KeyQueue& keys) {
  if (closed_ || DisplayLost()) return;
  const bool client_queue_may_hold_input = input_may_wait_;
  // Without a descriptor SDL waits itself; a key held under Wayland repeats only while SDL is pumped.
  input_may_wait_ = display_fd_ < 0 || (wayland_ != nullptr && held_keys_.any());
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
        // A display came or went: a black window appears or goes.
        NoteDisplayEvent(event.display);
        if (DisplayLost()) return;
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
  // SDL answers a broken Wayland connection with a quit event; it is a lost display, not a close.
  if (wayland_ != nullptr && wayland_->Broken()) {
    ReportDisplayLost();
    return;
  }
  if (picture_.foreign) return;
  black_windows_.OpenSettled();
  black_windows_.ShowOwed();
}

bool WindowDisplay::ChangePending(const VideoState& video, int64_t now_ns) {
  if (closed_ || DisplayLost()) return false;
  if (picture_.canvas->FrameOwed() || !dirty_.Empty()) return true;
  const bool text = video.mode == ScreenMode::kText;
  if (video.mode != shown_mode_ || (text ? kTextPictureWidth : video.graphics_width) != shown_width_ ||
      (text ? kTextPictureHeight : video.graphics_height) != shown_height_) {
    return true;
  }
  if (text) return video.text_generation != shown_text_generation_ || !(PhasesAt(now_ns - opened_ns_) == shown_phases_);
  return flash_.NeedsFrame() || video.palette_generation != shown_palette_generation_ ||
         video.plots.plot_count != shown_plot_count_ || video.plots.whole_picture_epoch != shown_picture_epoch_;
}

int64_t WindowDisplay::NextChangeByItselfNs(const VideoState& video, int64_t now_ns) {
  if (video.mode != ScreenMode::kText) return -1;
  return opened_ns_ + NextPhaseChangeNs(now_ns - opened_ns_);
}

WindowDisplay::Wake WindowDisplay::Sleep(int64_t wake_ns) {
  if (closed_ || DisplayLost()) {
    if (wake_ns >= 0) SleepUntilNs(wake_ns);
    return Wake::kDeadline;
  }
  if (display_fd_ < 0) {
    const int64_t remaining_ns = wake_ns < 0 ? int64_t{kLongestSdlWaitMs} * 1'000'000 : wake_ns - NowNs();
    const int timeout_ms = static_cast<int>(std::min<int64_t>(remaining_ns / 1'000'000, kLongestSdlWaitMs));
    if (timeout_ms > 0) {
      SDL_WaitEventTimeout(nullptr, timeout_ms);
    } else if (wake_ns >= 0) {
      SleepUntilNs(wake_ns);
    }
    if (SignalWakePending()) {
      DrainSignalWake();
      return Wake::kSignal;
    }
    return wake_ns >= 0 && NowNs() >= wake_ns ? Wake::kDeadline : Wake::kActivity;
  }
  // SDL may have read events off the connection after the last collect (a round trip of its own): poll() on the
  // descriptor would not see them, so a key would wait for the deadline.
  if (input_may_wait_) {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return Wake::kActivity;
  }
  if (wayland_ != nullptr && !wayland_->PrepareRead()) {
    input_may_wait_ = true;
    return Wake::kActivity;
  }
  int64_t sleep_until_ns = wake_ns;
  if (wayland_ != nullptr && held_keys_.any()) {
    const int64_t repeat_check_ns = NowNs() + int64_t{kLongestSdlWaitMs} * 1'000'000;
    sleep_until_ns = sleep_until_ns < 0 ? repeat_check_ns : std::min(sleep_until_ns, repeat_check_ns);
  }
  pollfd watched[2] = {{display_fd_, POLLIN, 0}, {SignalWakeReadFd(), POLLIN, 0}};
  timespec timeout{};
  if (sleep_until_ns >= 0) timeout = TimespecFromNs(std::max<int64_t>(sleep_until_ns - NowNs(), 0));
  const int ready = ppoll(watched, 2, sleep_until_ns >= 0 ? &timeout : nullptr, nullptr);
  const int poll_errno = errno;
  if (wayland_ != nullptr) wayland_->FinishRead(ready > 0 && (watched[0].revents & POLLIN) != 0);
  if (ready < 0) {
    input_may_wait_ = true;
    return poll_errno == EINTR ? Wake::kSignal : Wake::kActivity;
  }
  if (watched[1].revents != 0) {
    DrainSignalWake();
    return Wake::kSignal;
  }
  if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    ReportDisplayLost();
    return Wake::kActivity;
  }
  if (ready == 0 && wake_ns >= 0 && NowNs() >= wake_ns) return Wake::kDeadline;
  // Input came, or a held key's repeat is due: SDL makes it when pumped.
  input_may_wait_ = true;
  return Wake::kActivity;
}

EndRequest WindowDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  NoteBackgroundFlash(video);
  return pacing_.Wait(*this, video, std::max<int64_t>(deadline_ns, 0), false, keys);
}

EndRequest WindowDisplay::WaitForKey(const VideoState& video, KeyQueue& keys) {
  NoteBackgroundFlash(video);
  return pacing_.Wait(*this, video, PacedWait::kNoDeadline, true, keys);
}

EndRequest WindowDisplay::PollKeys(const VideoState& video, KeyQueue& keys) {
  NoteBackgroundFlash(video);
  CollectEvents(keys);
  return PendingEnd();
}

GraphicsOffer WindowDisplay::OpenGraphicsScreen(int /*width*/, int /*height*/) {
  flash_.Forget();
  HoldOffScreenSaver(true);
  // Every size is scaled into the 4:3 picture, so every size is offered.
  return GraphicsOffer::kOffered;
}

void WindowDisplay::CloseGraphicsScreen() { HoldOffScreenSaver(false); }

void WindowDisplay::HoldOffScreenSaver(bool hold) {
  // A show is watched; a text page left waiting for a key must not keep the monitor lit all night.
  // A screen saver's own display never holds it off: the desktop's power saving must still act.
  if (options_.let_desktop_idle || closed_ || DisplayLost() || idle_inhibit_ == nullptr) return;
  if (hold) {
    idle_inhibit_->HoldOff();
  } else {
    idle_inhibit_->Release();
  }
}

void WindowDisplay::Shutdown(const VideoState& video) {
  if (closed_) return;
  HoldOffScreenSaver(false);
  if (options_.keep_last_screen && !PendingEnd().requested) {
    KeyQueue pressed;
    pacing_.Wait(*this, video, NowNs() + kLastScreenShownNs, true, pressed);
  }
  Close();
}

void WindowDisplay::Close() {
  if (closed_) return;
  closed_ = true;
  if (x11_presenter_ && DisplayLost()) x11_presenter_->Abandon();
  x11_presenter_.reset();
  // After a lost connection every call into SDL's video would fail again inside Xlib. A window that another program
  // made stays as it is: SDL neither hides nor destroys a window it did not make.
  if (DisplayLost()) {
    if (idle_inhibit_ != nullptr) idle_inhibit_->Abandon();
    black_windows_.Abandon();
    static_cast<void>(picture_.canvas.release());
    if (wayland_ != nullptr) wayland_->Abandon();
  } else {
    idle_inhibit_.reset();  // the inhibitor goes before the surface it was made on
    black_windows_.CloseAll();
    picture_.canvas.reset();
    if (picture_.window != nullptr) SDL_DestroyWindow(picture_.window);
    wayland_.reset();  // its queue goes once nothing of the program's is left on it
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  termination_signals_.Release();
}

}  // namespace platform
