// Encodes the capture's frames into a file through FFmpeg's libraries: one
// PNG picture, or a video of H.264 in MP4, VP9 in WebM or FFV1 in Matroska.
// FFmpeg's types stay in the .cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/capture/capture_options.h"

class VideoFileWriter {
 public:
  VideoFileWriter();
  ~VideoFileWriter();
  VideoFileWriter(const VideoFileWriter&) = delete;
  VideoFileWriter& operator=(const VideoFileWriter&) = delete;

  // Opens `path` for frames of width x height, `frames_per_second` a second, in `kind`; false with Failure().
  bool Open(const std::string& path, OutputKind kind, int width, int height, int frames_per_second);
  // Encodes the next frame: width x height pixels of blue, green, red and an unused byte, row after row. A picture
  // takes one. False with Failure() when the encoder or the file refused it.
  bool WriteFrame(const uint32_t* pixels);
  // Drains the encoder, ends the file and closes it; false with Failure() when any of it could not be written.
  bool Finish();
  // Closes the file without ending it, after a failure or an interrupt.
  void Abandon();
  // What went wrong, in one line.
  const std::string& Failure() const { return failure_; }

 private:
  struct Codec;
  bool Fail(const std::string& what, int error_code);
  // Writes every packet the encoder has ready.
  bool Drain();

  std::unique_ptr<Codec> codec_;
  int64_t frames_sent_ = 0;
  std::string failure_;
};
