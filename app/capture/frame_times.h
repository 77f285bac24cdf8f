// When the capture takes its frames: the frame rule every display follows,
// one frame a period on the show's clock, counted from the capture's start.
#pragma once

#include <cstdint>

// The show's time in nanoseconds of frame `frame_index` of a capture that starts at `start_ns` and takes
// `frames_per_second` frames a second. Whole nanoseconds, computed from the start each time, so that no rounding
// builds up over hours.
int64_t FrameTimeNs(int64_t start_ns, int frames_per_second, int64_t frame_index);
