// Reads back what the capture wrote, with FFmpeg's libraries: the facts of a
// picture's or a video's stream, and its frames one by one as 8-bit RGB.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace capture_testing {

// A decoded frame: width x height pixels packed as 0x00RRGGBB, row after row.
struct DecodedFrame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct VideoFacts {
  std::string container;  // FFmpeg's name of the demuxer, such as "mov,mp4,m4a,3gp,3g2,mj2"
  std::string codec;      // FFmpeg's name of the codec, such as "h264"
  int width = 0;
  int height = 0;
  int frame_rate_numerator = 0;  // the stream's average frame rate
  int frame_rate_denominator = 1;
  double duration_seconds = 0;  // the container's
  int64_t frame_count = 0;      // frames decoded
};

// Decodes every frame of `path` in order, handing each to `take` (its index and the frame); returns the facts, or
// throws std::runtime_error when the file cannot be read.
VideoFacts ReadFrames(const std::string& path, const std::function<void(int64_t, const DecodedFrame&)>& take);

// The one picture of a PNG file.
DecodedFrame ReadPicture(const std::string& path);

}  // namespace capture_testing
