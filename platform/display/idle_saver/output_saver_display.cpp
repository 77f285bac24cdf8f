// The output saver's display. It sleeps in ppoll() on the connection and the
// signal-wake pipe, reading with libwayland's prepare/read protocol; its waits
// follow the compositor's frame callbacks on the frame clock, which holds the
// show while none come: an output that is off costs no wake-ups.
#include "platform/display/idle_saver/output_saver_display.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>

#include "platform/display/descriptor_wait.h"
#include "platform/display/idle_saver/round_trips.h"
#include "platform/display/real_clock.h"
#include "platform/display/render/text_page_rasteriser.h"

namespace platform {
namespace {

// The frame rate when the output does not say its own.
constexpr int kUsualRefreshRateHz = 60;
// How long the opening waits for the compositor to describe the outputs and size the surface.
constexpr int kOpeningTimeoutMs = 5000;

// The rate is in thousandths of a hertz, hence 10^12 rather than 10^9: 60000 gives 16,666,666 ns
// and 59940 gives 16,683,350 ns. A rate of 0 or less falls back to the usual one, which also
// avoids a division by zero.
int64_t FramePeriodNs(const DesktopOutput& output) {
  const int64_t refresh_mhz = output.refresh_mhz > 0 ? output.refresh_mhz : kUsualRefreshRateHz * 1000;
  return 1'000'000'000'000 / refresh_mhz;
}

}  // namespace

// Checks everything the display's constructor takes for granted before it builds one. On failure
// `display` stays empty and `failure` and `exit_code` tell why; a missing output has an exit code
// of its own, so the caller can tell it from a desktop that does not work.
OutputSaverOpening OpenOutputSaverDisplay(const std::string& output_name) {
  OutputSaverOpening opening;
  opening.exit_code = 1;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    opening.failure = "cannot start: no Wayland desktop answers at WAYLAND_DISPLAY";
    return opening;
  }
  // Made before the globals, which pass it each seat as they bind it.
  auto input = std::make_unique<SeatInput>();
  auto globals = std::make_unique<DesktopGlobals>(display, input.get());
  // For failures while this function still owns the connection: what holds proxies goes first,
  // then the connection itself.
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
  // From here the saver owns the connection and its destructor closes it, so the failure below
  // must not go through `refuse`, which would disconnect a second time. The exit code is still the
  // 1 set at the top.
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

// Takes over the connection. The output must exist and the compositor must be bound, as neither is
// checked here. The frame clock reads `globals_` and not the parameter, which has been moved from
// by then.
OutputSaverDisplay::OutputSaverDisplay(wl_display* display, std::unique_ptr<SeatInput> input,
                                       std::unique_ptr<DesktopGlobals> globals, const std::string& output_name)
    : display_(display),
      input_(std::move(input)),
      globals_(std::move(globals)),
      connection_(std::make_unique<WaylandConnection>(display)),
      output_name_(output_name),
      opened_ns_(MonotonicNowNs()),
      frame_clock_(FramePeriodNs(*globals_->OutputNamed(output_name))) {
  // The place at opening is kept as the reference that OutputChanged compares with.
  const DesktopOutput& output = *globals_->OutputNamed(output_name);
  output_x_ = output.x;
  output_y_ = output.y;
  surface_ = wl_compositor_create_surface(globals_->Compositor());
  role_ = std::make_unique<OutputSurface>(surface_, output.output, *globals_);
  // The canvas asks for the size through this callback, so it follows what the role holds at that
  // moment and not a size copied here.
  canvas_ = std::make_unique<SharedMemoryCanvas>(
      surface_,
      [this](int& width, int& height) {
        width = role_->Width();
        height = role_->Height();
      },
      *connection_);
  compositor_frames_ = std::make_unique<CompositorFrames>(*connection_, surface_);
  frame_clock_.FollowScreenFrames(MonotonicNowNs());
  // Requests only gather in libwayland's buffer until they are flushed.
  wl_display_flush(display_);
  UseFineTimerSlack();
}

OutputSaverDisplay::~OutputSaverDisplay() { Close(); }

// Until this succeeds `opened_width_` is 0, which keeps OutputChanged from taking the first size
// for a change.
bool OutputSaverDisplay::WaitUntilConfigured(int timeout_ms) {
  // The compositor answers the surface's first commit with its size, before the round trip's answer.
  if (!RoundTripsWithin(display_, 1, timeout_ms) || !role_->Configured()) return false;
  opened_width_ = role_->Width();
  opened_height_ = role_->Height();
  return true;
}

WindowPlace OutputSaverDisplay::Place() const {
  return WindowPlace{0, output_x_, output_y_, role_->Width(), role_->Height()};
}

// The program's time as the frame clock gives it, which can stand still during a hold, unlike the
// wall clock below. Deadlines are in this time, wake moments in the other.
int64_t OutputSaverDisplay::NowNs() { return frame_clock_.ProgramNowNs(MonotonicNowNs()); }

int64_t OutputSaverDisplay::WallNowNs() { return MonotonicNowNs(); }

// A negative time means that no frame came since the last call.
void OutputSaverDisplay::NoteScreenFrame(FrameClock& frame_clock) {
  if (compositor_frames_ == nullptr) return;
  if (const int64_t came_ns = compositor_frames_->TakeFrame(); came_ns >= 0) frame_clock.FrameCame(came_ns);
}

void OutputSaverDisplay::AskForFrame() {
  if (!closed_ && !connection_lost_ && compositor_frames_ != nullptr) compositor_frames_->Ask();
}

// The order decides which reason wins when several hold: a signal first, then a lost connection,
// then the output gone, then changed, and the user's return last. If the output is unplugged just
// as the user comes back, the exit code is kOutputGoneExitCode and not 0. The null checks are for
// calls after Close().
EndRequest OutputSaverDisplay::PendingEnd() {
  if (const int signal_number = CaughtTerminationSignal(); signal_number != 0)
    return EndRequest{true, 0, signal_number};
  if (connection_lost_) return EndRequest{true, kScreenGoneExitCode, 0};
  if (output_gone_ || (role_ != nullptr && role_->Closed())) return EndRequest{true, kOutputGoneExitCode, 0};
  if (output_changed_) return EndRequest{true, kOutputChangedExitCode, 0};
  if (input_ != nullptr && input_->UserBack()) return EndRequest{true, 0, 0};
  return {};
}

// Runs the handlers for events already read, then turns what they noted into flags. The flags are
// never cleared, so PendingEnd keeps reporting an end once it is found.
void OutputSaverDisplay::Dispatch() {
  if (closed_ || connection_lost_) return;
  wl_display_dispatch_pending(display_);
  connection_->DispatchOwnEvents();
  for (const std::string& gone : globals_->TakeOutputsGone()) {
    if (gone == output_name_) output_gone_ = true;
  }
  // Newly described outputs do not matter here; taking the names only keeps the list from growing.
  globals_->TakeOutputsDescribed();
  if (!output_gone_ && OutputChanged()) output_changed_ = true;
  if (wl_display_get_error(display_) != 0) connection_lost_ = true;
}

bool OutputSaverDisplay::OutputChanged() const {
  // A compositor may give an output its configured mode and place only after announcing it (a monitor plugged in,
  // an output made), so the opening can see its first ones.
  const DesktopOutput* output = globals_->OutputNamed(output_name_);
  // No output of that name means it went away, which `output_gone_` reports, not a change.
  if (output == nullptr || opened_width_ == 0) return false;
  return output->x != output_x_ || output->y != output_y_ || role_->Width() != opened_width_ ||
         role_->Height() != opened_height_;
}

// Puts nothing into `keys`: the user's return shows up in PendingEnd instead, as an end of the
// show.
void OutputSaverDisplay::CollectInput(KeyQueue& /*keys*/) { Dispatch(); }

// A frame still owed or an area still dirty counts as a change even when the picture is the same.
// With no connection the answer is false, because Present would draw nothing and the change would
// stay pending for good.
bool OutputSaverDisplay::ChangePending(const VideoState& video, int64_t clock_ns) {
  if (closed_ || connection_lost_) return false;
  if (canvas_->FrameOwed() || !dirty_.Empty()) return true;
  return shown_.Changed(video, PhasesAt(clock_ns - opened_ns_));
}

// Only text changes by itself. Phases count from the opening, so the time is made relative for the
// lookup and turned back afterwards.
int64_t OutputSaverDisplay::NextChangeByItselfNs(const VideoState& video, int64_t clock_ns) const {
  if (video.mode != ScreenMode::kText) return -1;
  return opened_ns_ + NextPhaseChangeNs(clock_ns - opened_ns_);
}

void OutputSaverDisplay::Present(const VideoState& video) {
  if (closed_ || connection_lost_ || !role_->Configured()) return;
  const bool text = video.mode == ScreenMode::kText;
  const int width = text ? kTextPictureWidth : video.graphics_width;
  const int height = text ? kTextPictureHeight : video.graphics_height;
  // Leaving here records nothing as shown, so the change stays pending and a later pass tries
  // again.
  if (!canvas_->BeginFrame(width, height)) return;
  const PixelSurface& surface = canvas_->Surface();
  const PictureLayout& layout = canvas_->Layout();
  // The buffer's old content or the presenters' memory of it cannot be relied on in these cases,
  // so the whole surface is marked and both presenters start over.
  if (canvas_->Fresh() || shown_.PictureChanged(video)) {
    shown_.PictureShown(video);
    dirty_.Reset(surface.width, surface.height);
    dirty_.MarkAll();
    text_presenter_.Invalidate();
    graphics_presenter_.Invalidate();
  }
  if (text) {
    // Read once, so that the phases drawn are the ones recorded as shown; a second reading could
    // fall past a blink and hide that change from ChangePending.
    const int64_t elapsed_ns = NowNs() - opened_ns_;
    text_presenter_.Present(video, elapsed_ns, surface, layout, dirty_);
    shown_.TextShown(video, PhasesAt(elapsed_ns));
  } else if (const Palette& palette = shown_.GraphicsShown(video); width > 0 && height > 0) {
    graphics_presenter_.Present(video, palette, surface, layout, dirty_);
  }
  canvas_->EndFrame(dirty_);
}

// Follows libwayland's order: prepare, poll, read or cancel, dispatch. A lost connection is not
// returned as kGone but set as a flag, which the loop finds through PendingEnd.
SleepWake OutputSaverDisplay::Sleep(int64_t wake_ns, bool /*for_key*/) {
  if (closed_ || connection_lost_) {
    if (wake_ns >= 0) SleepUntilNs(wake_ns);
    return SleepWake::kDeadline;
  }
  if (!connection_->PrepareRead()) {
    // Events wait in the default queue already.
    Dispatch();
    return SleepWake::kActivity;
  }
  const DescriptorWake wake = WaitForDescriptorOrSignal(connection_->Descriptor(), POLLIN, wake_ns);
  // Has to follow every successful PrepareRead, also when nothing came, since a prepared read must
  // be either carried out or cancelled.
  connection_->FinishRead(wake.ready > 0 && (wake.revents & POLLIN) != 0);
  // Comes before the results are looked at, so that events just read are handled even when a
  // signal or a hang-up ends the sleep.
  Dispatch();
  if (wake.ready < 0) return wake.poll_errno == EINTR ? SleepWake::kSignal : SleepWake::kActivity;
  if (wake.signalled) return SleepWake::kSignal;
  if (wake.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    connection_lost_ = true;
    return SleepWake::kActivity;
  }
  // A poll that ends a little early is not taken for the deadline; it counts as activity, and the
  // loop works out the sleep again.
  if (wake.ready == 0 && wake_ns >= 0 && MonotonicNowNs() >= wake_ns) return SleepWake::kDeadline;
  return SleepWake::kActivity;
}

// A negative deadline would mean "no limit" to the wait loop, so one that lies before 0 is raised
// to 0: -5 returns as already past and does not wait forever.
EndRequest OutputSaverDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  return WaitOnFrameClock(*this, frame_clock_, shown_, video, std::max<int64_t>(deadline_ns, 0), false, keys);
}

EndRequest OutputSaverDisplay::WaitForKey(const VideoState& video, KeyQueue& keys) {
  return WaitOnFrameClock(*this, frame_clock_, shown_, video, -1, true, keys);
}

// Neither draws nor sleeps; it only handles events and reports an end.
EndRequest OutputSaverDisplay::PollKeys(const VideoState& video, KeyQueue& /*keys*/) {
  shown_.NoteBackground(video);
  Dispatch();
  return PendingEnd();
}

GraphicsOffer OutputSaverDisplay::OpenGraphicsScreen(int /*width*/, int /*height*/) {
  shown_.Forget();
  // Every size is scaled into the 4:3 picture, so every size is offered.
  return GraphicsOffer::kOffered;
}

void OutputSaverDisplay::Shutdown(const VideoState& /*video*/) { Close(); }

// Runs once, whether Shutdown or the destructor comes first. The canvas goes before the role its
// size callback reads, the role before its surface as the shell protocols demand, and every proxy
// before the disconnect. The pointers left null are what PendingEnd and NoteScreenFrame test for.
void OutputSaverDisplay::Close() {
  if (closed_) return;
  closed_ = true;
  if (compositor_frames_ != nullptr && connection_lost_) compositor_frames_->Abandon();
  compositor_frames_.reset();
  canvas_.reset();
  role_.reset();
  input_.reset();
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  surface_ = nullptr;
  connection_.reset();
  globals_.reset();
  // Sends the destroy requests still in the buffer, which the disconnect would drop.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
  termination_signals_.Release();
}

}  // namespace platform
