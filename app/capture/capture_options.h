// The capture's command line: what to capture (a mode's show or a text page),
// from when and for how long, at what size and frame rate, into which file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "show/mode_table.h"

// What the capture shows: a mode's light show, or one of the program's text pages.
enum class CapturedScreen { kShow, kWelcome, kNotice, kFarewell };

// The kind of file, from the output's name.
enum class OutputKind { kPicture, kH264, kVp9, kFfv1 };

struct CaptureOptions {
  const ModeChoice* mode = &ModeTable.back();
  CapturedScreen screen = CapturedScreen::kShow;
  int64_t at_ns = 0;
  std::optional<int64_t> length_ns;  // absent: one picture
  bool native_size = false;
  int width = 1440;  // without native_size
  int height = 1080;
  int frames_per_second = 60;
  std::string output;
  OutputKind kind = OutputKind::kPicture;
  bool help = false;

  // How many frames the capture takes: one for a picture.
  int64_t FrameCount() const;
};

// The options, or `error` (one line, without the program's name) when the command line is wrong.
struct CaptureOptionsParse {
  CaptureOptions options;
  std::string error;
  bool Valid() const { return error.empty(); }
};

// Reads the arguments after the program's name.
CaptureOptionsParse ParseCaptureOptions(const std::vector<std::string>& arguments);

// A length of the show's time such as 90s, 8h, 1500ms, 1h30m or 2.5 (seconds), in nanoseconds; nothing when
// `text` is not one.
std::optional<int64_t> ParseShowTime(std::string_view text);

// The kind of file `path` names by its ending, or nothing for an unknown one.
std::optional<OutputKind> OutputKindOf(std::string_view path);

// What --help prints.
std::string CaptureHelpText();
