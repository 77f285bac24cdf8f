// The watch binds the same globals as a saver's display (DesktopGlobals) and
// follows libwayland's prepare/read protocol on the default queue.
#include "platform/display/idle_saver/output_watch.h"

#include <wayland-client.h>

#include "platform/display/idle_saver/desktop_globals.h"
#include "platform/display/idle_saver/round_trips.h"

namespace platform {

std::unique_ptr<OutputWatch> OutputWatch::Connect(int timeout_ms) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return nullptr;
  auto globals = std::make_unique<DesktopGlobals>(display);
  // The outputs come with the first round trip, their descriptions with the second.
  if (!RoundTripsWithin(display, 2, timeout_ms)) {
    globals.reset();
    wl_display_disconnect(display);
    return nullptr;
  }
  return std::unique_ptr<OutputWatch>(new OutputWatch(display, std::move(globals)));
}

OutputWatch::OutputWatch(wl_display* display, std::unique_ptr<DesktopGlobals> globals)
    : display_(display), globals_(std::move(globals)) {}

OutputWatch::~OutputWatch() {
  globals_.reset();
  wl_display_disconnect(display_);
}

int OutputWatch::Descriptor() const { return wl_display_get_fd(display_); }

bool OutputWatch::PrepareRead() {
  if (wl_display_prepare_read(display_) != 0) return false;
  wl_display_flush(display_);
  return true;
}

void OutputWatch::FinishRead(bool prepared, bool readable) {
  if (prepared) {
    if (readable) {
      wl_display_read_events(display_);
    } else {
      wl_display_cancel_read(display_);
    }
  }
  wl_display_dispatch_pending(display_);
}

std::vector<std::string> OutputWatch::TakeOutputsDescribed() { return globals_->TakeOutputsDescribed(); }

std::vector<std::string> OutputWatch::TakeOutputsGone() { return globals_->TakeOutputsGone(); }

size_t OutputWatch::OutputCount() const { return globals_->OutputCount(); }

bool OutputWatch::Broken() const { return wl_display_get_error(display_) != 0; }

}  // namespace platform
