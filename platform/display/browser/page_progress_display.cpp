// The counters go to the page after every step; the time goes on the page's
// clock, which the program's runs up to a frame ahead of: the pace is the
// page's.
#include "platform/display/browser/page_progress_display.h"

#include "platform/display/browser/page_bridge.h"

namespace platform {

EndRequest PageProgressDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  counter_.NoteWait(deadline_ns, Inner().NowNs());
  return Inner().WaitUntil(video, deadline_ns, keys);
}

EndRequest PageProgressDisplay::PollKeys(const VideoState& video, KeyQueue& keys) {
  if (video.mode == ScreenMode::kGraphics) {
    counter_.NoteStep();
    const double steps = static_cast<double>(counter_.Steps());
    PagePublishCounters(steps, static_cast<double>(counter_.Pauses()),
                        static_cast<double>(counter_.RequestedPauseNs()) / 1e6, PageNowMs());
    if (PageHoldsAtStep(steps))
      browser_.HoldWhile(
          video, [steps] { return PageHoldsAtStep(steps); }, keys);
  }
  return Inner().PollKeys(video, keys);
}

}  // namespace platform
