// The keys the shown display delivers are kept here, never in the show's
// queue, so no key can reach the show's own key handling (blank, back to the
// menu); the first one becomes an end like a closed window's.
#include "app/saver/end_on_key_display.h"

using platform::EndRequest;
using platform::KeyQueue;
using platform::VideoState;

EndRequest EndOnKeyDisplay::EndOnKey(const EndRequest& request) {
  if (request.requested) return request;
  if (typed_.empty()) return {};
  typed_.clear();
  return EndRequest{true, 0, 0};
}

EndRequest EndOnKeyDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& /*keys*/) {
  return EndOnKey(shown_->WaitUntil(video, deadline_ns, typed_));
}

EndRequest EndOnKeyDisplay::WaitForKey(const VideoState& video, KeyQueue& /*keys*/) {
  return EndOnKey(shown_->WaitForKey(video, typed_));
}

EndRequest EndOnKeyDisplay::PollKeys(const VideoState& video, KeyQueue& /*keys*/) {
  return EndOnKey(shown_->PollKeys(video, typed_));
}
