// Presenting, input and sleeping of the window display. The waits are the
// one paced wait; the window sleeps in poll() on the display connection and
// the signal wake pipe against an absolute deadline.
#include "platform/display/window/window_display.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/display/real_clock.h"
#include "platform/display/render/text_page_rasteriser.h"
#include "platform/display/window/display_connection.h"
#include "platform/display/window/screen_saver.h"
#include "platform/display/window/foreign_window.h"
#include "platform/signal_wake.h"

namespace platform {
namespace {

// The window stays after a normal end, so the farewell or a notice can be read; a key ends it sooner.
constexpr int64_t kLastScreenShownNs = 3'000'000'000;
// Without a descriptor to wait on, SDL's waits are cut into slices so signals are noticed.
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

WindowDisplay::WindowDisplay(SDL_Window* window, int display_fd, const WindowDisplayOptions& options)
    : window_(window),
      display_fd_(display_fd),
      options_(options),
      opened_ns_(MonotonicNowNs()),
      pacing_(FramePeriodNs(window)),
      x11_window_(X11WindowOf(window)) {
  if (options_.draw_into_x_window && x11_window_.connection != nullptr) {
    x11_presenter_ = std::make_unique<X11DirectPresenter>(x11_window_);
    if (!x11_presenter_->CanPaint()) x11_presenter_.reset();
  }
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

bool WindowDisplay::TakeSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
  surface_.pixels = static_cast<uint32_t*>(surface->pixels);
  surface_.width = surface->w;
  surface_.height = surface->h;
  surface_.pitch_pixels = surface->pitch / 4;
  surface_.format.red_shift = surface->format->Rshift;
  surface_.format.green_shift = surface->format->Gshift;
  surface_.format.blue_shift = surface->format->Bshift;
  surface_must_lock_ = SDL_MUSTLOCK(surface);
  dirty_.Reset(surface_.width, surface_.height);
  shown_width_ = -1;  // lay the picture out again on the new surface
  surface_stale_ = false;
  return true;
}

void WindowDisplay::Present(const VideoState& video) {
  if (closed_ || DisplayLost() || ForeignWindowGone()) return;
  // Flushing requests and pushing the surface can both read events off the connection.
  input_may_wait_ = true;
  const uint64_t requests_before = x11_window_.connection ? X11RequestsIssued(x11_window_.connection) : 0;
  const uint64_t drawn_pixels_before = x11_presenter_ ? x11_presenter_->PixelsPainted() : 0;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // SDL makes a new surface after a resize even before its event is read.
  if (surface == nullptr) return;
  if (surface->pixels != surface_.pixels) surface_stale_ = true;
  if (surface_stale_ && !TakeSurface()) return;
  const bool text = video.mode == ScreenMode::kText;
  const int width = text ? kTextPictureWidth : video.graphics_width;
  const int height = text ? kTextPictureHeight : video.graphics_height;
  if (surface_must_lock_) SDL_LockSurface(surface);
  if (video.mode != shown_mode_ || width != shown_width_ || height != shown_height_) {
    shown_mode_ = video.mode;
    shown_width_ = width;
    shown_height_ = height;
    layout_ = LayOutPicture(width, height, surface_.width, surface_.height);
    ClearSurface(surface_);
    dirty_.MarkAll();
    text_presenter_.Invalidate();
    graphics_presenter_.Invalidate();
    if (x11_presenter_) x11_presenter_->Invalidate();
  }
  if (text) {
    const int64_t elapsed_ns = NowNs() - opened_ns_;
    text_presenter_.Present(video, elapsed_ns, surface_, layout_, dirty_);
    shown_phases_ = PhasesAt(elapsed_ns);
  } else if (width > 0 && height > 0) {
    if (options_.repaint_everything_each_present) {
      full_repaint_presenter_.Present(video, surface_, layout_, dirty_);
    } else if (!x11_presenter_ || !x11_presenter_->Present(video, surface_, layout_, dirty_)) {
      graphics_presenter_.Present(video, surface_, layout_, dirty_);
    }
  }
  if (surface_must_lock_) SDL_UnlockSurface(surface);
  shown_text_generation_ = video.text_generation;
  shown_palette_generation_ = video.palette_generation;
  shown_plot_count_ = video.plots.plot_count;
  shown_picture_epoch_ = video.plots.whole_picture_epoch;
  PushChanges();
  if (options_.counts != nullptr) CountPresent(requests_before, drawn_pixels_before);
}

void WindowDisplay::PushChanges() {
  if (dirty_.Empty()) return;
  const std::vector<ScreenRect> rects = dirty_.TakeRects();
  std::vector<SDL_Rect> sdl_rects(rects.size());
  for (size_t place = 0; place < rects.size(); ++place) {
    sdl_rects[place] = SDL_Rect{rects[place].x, rects[place].y, rects[place].width, rects[place].height};
  }
  if (options_.counts != nullptr) {
    ++options_.counts->surface_pushes;
    for (const ScreenRect& rect : rects) options_.counts->pushed_pixels += uint64_t(rect.width) * rect.height;
  }
  if (SDL_UpdateWindowSurfaceRects(window_, sdl_rects.data(), static_cast<int>(sdl_rects.size())) != 0) {
    surface_stale_ = true;  // the surface went away with a resize; take the new one next time
  }
}

void WindowDisplay::CountPresent(uint64_t requests_before, uint64_t drawn_pixels_before) {
  if (x11_window_.connection == nullptr) return;
  WindowPresentCounts& counts = *options_.counts;
  const uint64_t requests = X11RequestsIssued(x11_window_.connection) - requests_before;
  counts.x_requests += requests;
  if (x11_presenter_) counts.drawn_pixels += x11_presenter_->PixelsPainted() - drawn_pixels_before;
  if (requests > 0) ++counts.presents;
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
  input_may_wait_ = display_fd_ < 0;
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
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            close_requested_ = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            surface_stale_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            dirty_.MarkAll();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_TEXTINPUT:
        if (options_.input == WindowInput::kKeys) {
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
}

bool WindowDisplay::ChangePending(const VideoState& video, int64_t now_ns) {
  if (closed_ || DisplayLost()) return false;
  if (surface_stale_ || !dirty_.Empty()) return true;
  const bool text = video.mode == ScreenMode::kText;
  if (video.mode != shown_mode_ || (text ? kTextPictureWidth : video.graphics_width) != shown_width_ ||
      (text ? kTextPictureHeight : video.graphics_height) != shown_height_) {
    return true;
  }
  if (text) return video.text_generation != shown_text_generation_ || !(PhasesAt(now_ns - opened_ns_) == shown_phases_);
  return video.palette_generation != shown_palette_generation_ || video.plots.plot_count != shown_plot_count_ ||
         video.plots.whole_picture_epoch != shown_picture_epoch_;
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
  pollfd watched[2] = {{display_fd_, POLLIN, 0}, {SignalWakeReadFd(), POLLIN, 0}};
  timespec timeout{};
  if (wake_ns >= 0) timeout = TimespecFromNs(std::max<int64_t>(wake_ns - NowNs(), 0));
  const int ready = ppoll(watched, 2, wake_ns >= 0 ? &timeout : nullptr, nullptr);
  if (ready < 0) {
    input_may_wait_ = true;
    return errno == EINTR ? Wake::kSignal : Wake::kActivity;
  }
  if (watched[1].revents != 0) {
    DrainSignalWake();
    return Wake::kSignal;
  }
  if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    ReportDisplayLost();
    return Wake::kActivity;
  }
  if (ready == 0) return Wake::kDeadline;
  input_may_wait_ = true;
  return Wake::kActivity;
}

EndRequest WindowDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  return pacing_.Wait(*this, video, std::max<int64_t>(deadline_ns, 0), false, keys);
}

EndRequest WindowDisplay::WaitForKey(const VideoState& video, KeyQueue& keys) {
  return pacing_.Wait(*this, video, PacedWait::kNoDeadline, true, keys);
}

EndRequest WindowDisplay::PollKeys(const VideoState& /*video*/, KeyQueue& keys) {
  CollectEvents(keys);
  return PendingEnd();
}

GraphicsOffer WindowDisplay::OpenGraphicsScreen(int /*width*/, int /*height*/) {
  HoldOffScreenSaver(true);
  // Every size is scaled into the 4:3 picture, so every size is offered.
  return GraphicsOffer::kOffered;
}

void WindowDisplay::CloseGraphicsScreen() { HoldOffScreenSaver(false); }

void WindowDisplay::HoldOffScreenSaver(bool hold) {
  // A show is watched; a text page left waiting for a key must not keep the monitor lit all night.
  // A screen saver's own display never holds it off: the desktop's power saving must still act.
  if (options_.let_desktop_idle || closed_ || DisplayLost() || hold == screen_saver_held_off_) return;
  screen_saver_held_off_ = hold;
  LetScreenSaverAct(window_, !hold);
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
  if (!DisplayLost()) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  termination_signals_.Release();
}

}  // namespace platform
