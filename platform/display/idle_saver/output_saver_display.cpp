// The output saver's display. It sleeps in ppoll() on the connection and the
// signal-wake pipe, reading with libwayland's prepare/read protocol; frames
// are drawn only when the compositor has shown the one before (its frame
// callback), and when none comes for a while the program sleeps until one
// does: an output that is off costs no wake-ups.
#include "platform/display/idle_saver/output_saver_display.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>

#include "platform/display/idle_saver/round_trips.h"
#include "platform/display/real_clock.h"
#include "platform/display/render/text_page_rasteriser.h"
#include "platform/signal_wake.h"

namespace platform {
namespace {

// The frame rate when the output does not say its own.
constexpr int kUsualRefreshRateHz = 60;
// A frame callback unanswered for this long means the output shows nothing now (off, or another surface over it).
constexpr int64_t kUnseenAfterNs = 250'000'000;
// How long the opening waits for the compositor to describe the outputs and size the surface.
constexpr int kOpeningTimeoutMs = 5000;

void OnFrameDone(void* data, wl_callback* /*callback*/, uint32_t /*time_ms*/) {
  static_cast<OutputSaverDisplay*>(data)->NoteFrameShown();
}

constexpr wl_callback_listener kFrameListener = {OnFrameDone};

timespec TimespecFromNs(int64_t duration_ns) {
  timespec result{};
  result.tv_sec = static_cast<time_t>(duration_ns / 1'000'000'000);
  result.tv_nsec = static_cast<long>(duration_ns % 1'000'000'000);
  return result;
}

int64_t FramePeriodNs(const DesktopOutput& output) {
  const int64_t refresh_mhz = output.refresh_mhz > 0 ? output.refresh_mhz : kUsualRefreshRateHz * 1000;
  return 1'000'000'000'000 / refresh_mhz;
}

}  // namespace

OutputSaverOpening OpenOutputSaverDisplay(const std::string& output_name) {
  OutputSaverOpening opening;
  opening.exit_code = 1;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    opening.failure = "cannot start: no Wayland desktop answers at WAYLAND_DISPLAY";
    return opening;
  }
  auto input = std::make_unique<SeatInput>();
  auto globals = std::make_unique<DesktopGlobals>(display, input.get());
  const auto refuse = [&](int exit_code, const std::string& failure) {
    opening.exit_code = exit_code;
    opening.failure = "cannot start: " + failure;
    input.reset();
    globals.reset();
    wl_display_disconnect(display);
    return std::move(opening);
  };
  // The globals come with the first round trip, the outputs' descriptions with the next.
  if (!RoundTripsWithin(display, 2, kOpeningTimeoutMs)) return refuse(1, "the Wayland desktop does not answer");
  if (globals->OutputNamed(output_name) == nullptr) {
    return refuse(kOutputGoneExitCode, "the Wayland desktop has no output " + output_name);
  }
  if (globals->Compositor() == nullptr) return refuse(1, "the Wayland desktop offers no compositor");
  if (globals->LayerShell() == nullptr && globals->WindowShell() == nullptr) {
    return refuse(1, "the Wayland desktop offers neither the layer shell nor xdg-shell");
  }
  auto saver = std::make_unique<OutputSaverDisplay>(display, std::move(input), std::move(globals), output_name);
  if (!saver->WaitUntilConfigured(kOpeningTimeoutMs)) {
    opening.failure = "cannot start: the compositor gave the surface on " + output_name + " no size";
    return opening;
  }
  opening.place = saver->Place();
  opening.exit_code = 0;
  opening.display = std::move(saver);
  return opening;
}

OutputSaverDisplay::OutputSaverDisplay(wl_display* display, std::unique_ptr<SeatInput> input,
                                       std::unique_ptr<DesktopGlobals> globals, const std::string& output_name)
    : display_(display),
      input_(std::move(input)),
      globals_(std::move(globals)),
      connection_(std::make_unique<WaylandConnection>(display)),
      output_name_(output_name),
      opened_ns_(MonotonicNowNs()),
      pacing_(FramePeriodNs(*globals_->OutputNamed(output_name))) {
  const DesktopOutput& output = *globals_->OutputNamed(output_name);
  output_x_ = output.x;
  output_y_ = output.y;
  surface_ = wl_compositor_create_surface(globals_->Compositor());
  role_ = std::make_unique<OutputSurface>(surface_, output.output, *globals_);
  canvas_ = std::make_unique<SharedMemoryCanvas>(
      surface_,
      [this](int& width, int& height) {
        width = role_->Width();
        height = role_->Height();
      },
      *connection_);
  wl_display_flush(display_);
  UseFineTimerSlack();
}

OutputSaverDisplay::~OutputSaverDisplay() { Close(); }

bool OutputSaverDisplay::WaitUntilConfigured(int timeout_ms) {
  // The compositor answers the surface's first commit with its size, before the round trip's answer.
  return RoundTripsWithin(display_, 1, timeout_ms) && role_->Configured();
}

WindowPlace OutputSaverDisplay::Place() const {
  return WindowPlace{0, output_x_, output_y_, role_->Width(), role_->Height()};
}

int64_t OutputSaverDisplay::NowNs() { return MonotonicNowNs(); }

void OutputSaverDisplay::NoteFrameShown() {
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  frame_ = nullptr;
}

EndRequest OutputSaverDisplay::PendingEnd() {
  if (const int signal_number = CaughtTerminationSignal(); signal_number != 0)
    return EndRequest{true, 0, signal_number};
  if (connection_lost_) return EndRequest{true, kScreenGoneExitCode, 0};
  if (output_gone_ || (role_ != nullptr && role_->Closed())) return EndRequest{true, kOutputGoneExitCode, 0};
  if (input_ != nullptr && input_->UserBack()) return EndRequest{true, 0, 0};
  return {};
}

void OutputSaverDisplay::Dispatch() {
  if (closed_ || connection_lost_) return;
  wl_display_dispatch_pending(display_);
  connection_->DispatchOwnEvents();
  for (const std::string& gone : globals_->TakeOutputsGone()) {
    if (gone == output_name_) output_gone_ = true;
  }
  globals_->TakeOutputsDescribed();
  if (wl_display_get_error(display_) != 0) connection_lost_ = true;
}

void OutputSaverDisplay::CollectInput(KeyQueue& /*keys*/) { Dispatch(); }

void OutputSaverDisplay::NoteBackgroundFlash(const VideoState& video) {
  if (video.mode == ScreenMode::kGraphics) flash_.Note(video.palette[0]);
}

bool OutputSaverDisplay::ChangePending(const VideoState& video, int64_t now_ns) {
  if (closed_ || connection_lost_) return false;
  if (canvas_->FrameOwed() || !dirty_.Empty()) return true;
  const bool text = video.mode == ScreenMode::kText;
  if (video.mode != shown_mode_ || (text ? kTextPictureWidth : video.graphics_width) != shown_width_ ||
      (text ? kTextPictureHeight : video.graphics_height) != shown_height_) {
    return true;
  }
  if (text) return video.text_generation != shown_text_generation_ || !(PhasesAt(now_ns - opened_ns_) == shown_phases_);
  return flash_.NeedsFrame() || video.palette_generation != shown_palette_generation_ ||
         video.plots.plot_count != shown_plot_count_ || video.plots.whole_picture_epoch != shown_picture_epoch_;
}

int64_t OutputSaverDisplay::NextChangeByItselfNs(const VideoState& video, int64_t now_ns) {
  if (video.mode != ScreenMode::kText) return -1;
  return opened_ns_ + NextPhaseChangeNs(now_ns - opened_ns_);
}

void OutputSaverDisplay::Present(const VideoState& video) {
  // The compositor has not shown the last frame yet: this one waits for it.
  if (closed_ || connection_lost_ || frame_ != nullptr || !role_->Configured()) return;
  const bool text = video.mode == ScreenMode::kText;
  const int width = text ? kTextPictureWidth : video.graphics_width;
  const int height = text ? kTextPictureHeight : video.graphics_height;
  if (!canvas_->BeginFrame(width, height)) return;
  const PixelSurface& surface = canvas_->Surface();
  const PictureLayout& layout = canvas_->Layout();
  if (canvas_->Fresh() || video.mode != shown_mode_ || width != shown_width_ || height != shown_height_) {
    shown_mode_ = video.mode;
    shown_width_ = width;
    shown_height_ = height;
    dirty_.Reset(surface.width, surface.height);
    dirty_.MarkAll();
    text_presenter_.Invalidate();
    graphics_presenter_.Invalidate();
  }
  if (text) {
    const int64_t elapsed_ns = NowNs() - opened_ns_;
    text_presenter_.Present(video, elapsed_ns, surface, layout, dirty_);
    shown_phases_ = PhasesAt(elapsed_ns);
  } else if (width > 0 && height > 0) {
    frame_palette_ = video.palette;
    // A flash of the background that ended between frames still gets one frame.
    frame_palette_[0] = flash_.BackgroundForFrame(video.palette[0]);
    graphics_presenter_.Present(video, frame_palette_, surface, layout, dirty_);
  }
  shown_text_generation_ = video.text_generation;
  shown_palette_generation_ = video.palette_generation;
  shown_plot_count_ = video.plots.plot_count;
  shown_picture_epoch_ = video.plots.whole_picture_epoch;
  // The callback goes with the commit the canvas makes for what changed; without a change there is no commit.
  if (!dirty_.Empty() || canvas_->FrameOwed()) {
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &kFrameListener, this);
    frame_asked_ns_ = NowNs();
  }
  canvas_->EndFrame(dirty_);
}

bool OutputSaverDisplay::FramesStopped(int64_t now_ns) const {
  return frame_ != nullptr && now_ns - frame_asked_ns_ > kUnseenAfterNs;
}

PacedScreen::Wake OutputSaverDisplay::Sleep(int64_t wake_ns) {
  if (closed_ || connection_lost_) {
    if (wake_ns >= 0) SleepUntilNs(wake_ns);
    return Wake::kDeadline;
  }
  if (!connection_->PrepareRead()) {
    // Events wait in the default queue already.
    Dispatch();
    return Wake::kActivity;
  }
  pollfd watched[2] = {{connection_->Descriptor(), POLLIN, 0}, {SignalWakeReadFd(), POLLIN, 0}};
  timespec timeout{};
  if (wake_ns >= 0) timeout = TimespecFromNs(std::max<int64_t>(wake_ns - NowNs(), 0));
  const int ready = ppoll(watched, 2, wake_ns >= 0 ? &timeout : nullptr, nullptr);
  const int poll_errno = errno;
  connection_->FinishRead(ready > 0 && (watched[0].revents & POLLIN) != 0);
  Dispatch();
  if (ready < 0) return poll_errno == EINTR ? Wake::kSignal : Wake::kActivity;
  if (watched[1].revents != 0) {
    DrainSignalWake();
    return Wake::kSignal;
  }
  if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    connection_lost_ = true;
    return Wake::kActivity;
  }
  if (ready == 0 && wake_ns >= 0 && NowNs() >= wake_ns) return Wake::kDeadline;
  return Wake::kActivity;
}

EndRequest OutputSaverDisplay::WaitWhileUnseen() {
  while (FramesStopped(NowNs())) {
    if (EndRequest end = PendingEnd(); end.requested) return end;
    if (Sleep(PacedWait::kNoDeadline) == Wake::kSignal) break;
  }
  return PendingEnd();
}

EndRequest OutputSaverDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  NoteBackgroundFlash(video);
  if (EndRequest end = WaitWhileUnseen(); end.requested) return end;
  return pacing_.Wait(*this, video, std::max<int64_t>(deadline_ns, 0), false, keys);
}

EndRequest OutputSaverDisplay::WaitForKey(const VideoState& video, KeyQueue& keys) {
  NoteBackgroundFlash(video);
  if (EndRequest end = WaitWhileUnseen(); end.requested) return end;
  return pacing_.Wait(*this, video, PacedWait::kNoDeadline, true, keys);
}

EndRequest OutputSaverDisplay::PollKeys(const VideoState& video, KeyQueue& /*keys*/) {
  NoteBackgroundFlash(video);
  Dispatch();
  return PendingEnd();
}

GraphicsOffer OutputSaverDisplay::OpenGraphicsScreen(int /*width*/, int /*height*/) {
  flash_.Forget();
  // Every size is scaled into the 4:3 picture, so every size is offered.
  return GraphicsOffer::kOffered;
}

void OutputSaverDisplay::Shutdown(const VideoState& /*video*/) { Close(); }

void OutputSaverDisplay::Close() {
  if (closed_) return;
  closed_ = true;
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  frame_ = nullptr;
  canvas_.reset();
  role_.reset();
  input_.reset();
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  surface_ = nullptr;
  connection_.reset();
  globals_.reset();
  wl_display_flush(display_);
  wl_display_disconnect(display_);
  termination_signals_.Release();
}

}  // namespace platform
