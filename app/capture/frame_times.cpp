// The capture's frame times.
#include "app/capture/frame_times.h"

int64_t FrameTimeNs(int64_t start_ns, int frames_per_second, int64_t frame_index) {
  return start_ns + frame_index * 1'000'000'000 / frames_per_second;
}
