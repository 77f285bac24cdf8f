// Reading the capture's command line, GNU style through getopt_long; every
// wrong argument is named in a one-line error.
#include "app/capture/capture_options.h"

#include <getopt.h>

#include <cmath>
#include <cstdlib>

namespace {

// The largest picture the encoders take comfortably; beyond it a mistyped size would only fill the disk.
constexpr int kLargestWidth = 7680;
// The --fps error and the help text both write 240 out by hand, so a change here needs the same
// change there.
constexpr int kMostFramesPerSecond = 240;
// A capture of more than a day of the show is surely a mistyped length.
constexpr int64_t kLongestLengthNs = int64_t{24} * 3600 * 1'000'000'000;
// This is 366 days, about 3.2e16 nanoseconds. ParseShowTime caps each part and the running total
// at it, so adding one more part stays far below the int64_t limit of about 9.2e18.
constexpr int64_t kLongestTimeNs = kLongestLengthNs * 366;

struct TimeUnit {
  std::string_view name;
  int64_t nanoseconds;
};
// Longest names first, so that "ms" is not read as "m".
constexpr TimeUnit kTimeUnits[] = {
    {"ms", 1'000'000},
    {"min", int64_t{60} * 1'000'000'000},
    {"h", int64_t{3600} * 1'000'000'000},
    {"m", int64_t{60} * 1'000'000'000},
    {"s", 1'000'000'000},
};

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

// A positive whole number of at most nine digits, or nothing.
std::optional<int> ParseCount(std::string_view text) {
  // Nine digits make at most 999,999,999, which fits an int, so the loop below cannot overflow.
  // Signs, spaces and points fail the digit test. Zero does pass, so the callers refuse it
  // themselves.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int number = 0;
  for (char digit : text) {
    if (!IsDigit(digit)) return std::nullopt;
    number = number * 10 + (digit - '0');
  }
  return number;
}

// The show itself has no name here: it is what CaptureOptions starts with, and it stays when
// --screen is not given.
std::optional<CapturedScreen> ScreenNamed(std::string_view name) {
  if (name == "welcome") return CapturedScreen::kWelcome;
  if (name == "notice") return CapturedScreen::kNotice;
  if (name == "farewell") return CapturedScreen::kFarewell;
  return std::nullopt;
}

// Reads WxH into `options`; returns the error, or nothing.
std::string ReadSize(std::string_view value, CaptureOptions& options) {
  if (value == "native") {
    options.native_size = true;
    return {};
  }
  const size_t cross = value.find('x');
  // For "1440x1080" the cross is at 4, which gives "1440" and "1080". A second cross lands in the
  // height part, where ParseCount refuses it.
  const std::optional<int> width = cross == std::string_view::npos ? std::nullopt : ParseCount(value.substr(0, cross));
  const std::optional<int> height =
      cross == std::string_view::npos ? std::nullopt : ParseCount(value.substr(cross + 1));
  if (!width || !height || *width == 0 || *height == 0) {
    return "--size wants WIDTHxHEIGHT (such as 1440x1080) or native, not \"" + std::string(value) + "\"";
  }
  // Cross-multiplying avoids fractions: 1440 * 3 and 1080 * 4 are both 4320. The products are
  // 64-bit because nine digits times 4 can exceed an int.
  if (int64_t{*width} * 3 != int64_t{*height} * 4) {
    return "--size " + std::string(value) + " is not 4:3 (such as 1440x1080, 1024x768 or 640x480)";
  }
  // Only the width is checked, for at 4:3 a width of at most 7680 already keeps the height to
  // 5760.
  if (*width > kLargestWidth) return "--size " + std::string(value) + " is larger than 7680x5760";
  // Clears what an earlier "--size native" set, so that the last --size given wins.
  options.native_size = false;
  options.width = *width;
  options.height = *height;
  return {};
}

// The checks that need every option: the kind against the length, the size against the encoder.
std::string CheckTogether(CaptureOptions& options) {
  // The order matters: the kind must be known from the name before it can be held against the
  // length and the size.
  if (options.output.empty()) return "--output FILE is needed (.png, .mp4, .webm or .mkv)";
  const std::optional<OutputKind> kind = OutputKindOf(options.output);
  if (!kind) {
    return "--output " + options.output + ": unknown kind of file; the name must end in .png, .mp4, .webm or .mkv";
  }
  options.kind = *kind;
  if (options.kind == OutputKind::kPicture && options.length_ns) {
    return "--output " + options.output + " is a picture; --seconds needs a video (.mp4, .webm or .mkv)";
  }
  if (options.kind != OutputKind::kPicture && !options.length_ns) {
    return "--output " + options.output + " is a video; say its length with --seconds";
  }
  // H.264 and VP9 keep colour at half resolution, in blocks of 2x2 pixels.
  const bool subsampled = options.kind == OutputKind::kH264 || options.kind == OutputKind::kVp9;
  // A 4:3 width is a multiple of 4, so in practice the height decides: 1436x1077 is 4:3 but
  // refused here. With native size, width and height are not what the frames use, so they are not
  // tested.
  if (subsampled && !options.native_size && (options.width % 2 != 0 || options.height % 2 != 0)) {
    return "--size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
           ": H.264 and VP9 need an even width and height";
  }
  // FrameCount rounds down, so 0.016 seconds at 60 frames a second is 0.96 of a frame and counts
  // as 0.
  if (options.length_ns && options.FrameCount() == 0) return "--seconds is shorter than one frame";
  return {};
}

}  // namespace

int64_t CaptureOptions::FrameCount() const {
  if (!length_ns) return 1;
  // Multiplies before dividing, so that part seconds count: half a second at 60 gives 30 frames.
  // The longest length, a day, at 240 frames a second makes about 2.1e16, well within int64_t.
  return *length_ns * frames_per_second / 1'000'000'000;
}

std::optional<int64_t> ParseShowTime(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t total_ns = 0;
  // Each pass takes one number with its unit off the front and adds it: "1h30m" is 3600 s, then
  // 1800 s more, 5400 s in all.
  while (!text.empty()) {
    size_t end = 0;
    bool point = false;
    // A second point ends the number. In "1.2.3" the rest, ".3", then matches no unit and the
    // whole text is refused.
    while (end < text.size() && (IsDigit(text[end]) || (text[end] == '.' && !point))) {
      point = point || text[end] == '.';
      ++end;
    }
    if (end == 0 || (end == 1 && point) || end > 15) return std::nullopt;
    // strtod needs a terminated string, which a string_view does not promise, so the digits are
    // copied first.
    const double number = std::strtod(std::string(text.substr(0, end)).c_str(), nullptr);
    text.remove_prefix(end);
    int64_t unit_ns = 0;
    for (const TimeUnit& unit : kTimeUnits) {
      if (text.substr(0, unit.name.size()) == unit.name) {
        unit_ns = unit.nanoseconds;
        text.remove_prefix(unit.name.size());
        break;
      }
    }
    // A bare number is seconds, and only alone.
    if (unit_ns == 0) {
      // "2.5" alone is 2.5 seconds, while "1h30" is refused because the hour has already been
      // added to the total.
      if (!text.empty() || total_ns != 0) return std::nullopt;
      unit_ns = 1'000'000'000;
    }
    // A year of the show at most, which is far beyond any use and far from overflowing.
    const double part_ns = std::round(number * static_cast<double>(unit_ns));
    // Compared while still a double, because converting a value outside int64_t's range is
    // undefined.
    if (part_ns > static_cast<double>(kLongestTimeNs)) return std::nullopt;
    total_ns += static_cast<int64_t>(part_ns);
    if (total_ns > kLongestTimeNs) return std::nullopt;
  }
  return total_ns;
}

std::optional<OutputKind> OutputKindOf(std::string_view path) {
  // The directory is cut off first, so that a dot in it, as in "takes.mp4/clip", is not read as
  // the file's ending.
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A name that only starts with a dot, such as ".png", has no ending.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string ending(name.substr(dot + 1));
  // The ending matches in either case, so "CLIP.MP4" works. tolower is undefined for negative
  // values, hence the cast to unsigned char.
  for (char& character : ending) character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
  if (ending == "png") return OutputKind::kPicture;
  if (ending == "mp4") return OutputKind::kH264;
  if (ending == "webm") return OutputKind::kVp9;
  if (ending == "mkv") return OutputKind::kFfv1;
  return std::nullopt;
}

// Stops at the first wrong option and returns its error. A repeated option overwrites the earlier
// value.
CaptureOptionsParse ParseCaptureOptions(const std::vector<std::string>& arguments) {
  CaptureOptionsParse parse;
  CaptureOptions& options = parse.options;
  // getopt_long takes the first word for the program's name and skips it, so one is put in front.
  std::vector<std::string> words{"dazzle-beads-capture"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into `words`, which must not grow or change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // Starts at 1 to keep clear of getopt_long's own results: -1 at the end, 0 for flags, and the
  // characters '?', ':' and 'h'.
  enum Option { kMode = 1, kScreen, kAt, kSeconds, kSize, kFps, kOutput, kHelp };
  const option long_options[] = {
      {"mode", required_argument, nullptr, kMode},
      {"screen", required_argument, nullptr, kScreen},
      {"at", required_argument, nullptr, kAt},
      {"seconds", required_argument, nullptr, kSeconds},
      {"size", required_argument, nullptr, kSize},
      {"fps", required_argument, nullptr, kFps},
      {"output", required_argument, nullptr, kOutput},
      {"help", no_argument, nullptr, kHelp},
      {nullptr, 0, nullptr, 0},
  };
  // getopt_long keeps its place in the C library; 0 starts it over, so that every call reads its own arguments.
  optind = 0;
  // Silences the C library's own messages, since the error goes back to the caller in one line.
  opterr = 0;
  const int argument_count = static_cast<int>(words.size());
  for (;;) {
    // The plus stops at the first word that is not an option. The colon makes a missing value come
    // back as ':' instead of '?', so the two errors can be told apart.
    const int found = getopt_long(argument_count, argv.data(), "+:h", long_options, nullptr);
    if (found == -1) break;
    const std::string value = optarg != nullptr ? optarg : "";
    const std::string argument = argv[optind - 1];
    switch (found) {
      case kMode: {
        const std::optional<int> number = ParseCount(value);
        if (!number || *number < 1 || *number > static_cast<int>(ModeTable.size())) {
          parse.error = "--mode wants 1, 2, 3 or 4 (320x200, 640x480, 800x600, 1024x768), not \"" + value + "\"";
          return parse;
        }
        // Menu numbers start at 1 and the table at 0. The options keep a pointer into ModeTable,
        // not a copy.
        options.mode = &ModeTable[*number - 1];
        break;
      }
      case kScreen: {
        const std::optional<CapturedScreen> screen = ScreenNamed(value);
        if (!screen) {
          parse.error = "--screen wants welcome, notice or farewell, not \"" + value + "\"";
          return parse;
        }
        options.screen = *screen;
        break;
      }
      case kAt: {
        const std::optional<int64_t> at_ns = ParseShowTime(value);
        if (!at_ns) {
          parse.error = "--at wants a time of the show such as 90s, 8h or 1500ms, not \"" + value + "\"";
          return parse;
        }
        options.at_ns = *at_ns;
        break;
      }
      case kSeconds: {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // Text left after the number, as in "5s", is refused. Writing !(seconds > 0) also catches
        // a NaN, which a plain seconds <= 0 would let through, and the upper limit catches
        // infinity.
        if (value.empty() || *end != '\0' || !(seconds > 0) || seconds * 1e9 > static_cast<double>(kLongestLengthNs)) {
          parse.error = "--seconds wants a length in seconds above 0 and up to a day, not \"" + value + "\"";
          return parse;
        }
        options.length_ns = static_cast<int64_t>(std::round(seconds * 1e9));
        break;
      }
      case kSize:
        parse.error = ReadSize(value, options);
        if (!parse.error.empty()) return parse;
        break;
      case kFps: {
        const std::optional<int> number = ParseCount(value);
        if (!number || *number < 1 || *number > kMostFramesPerSecond) {
          parse.error = "--fps wants frames a second from 1 to 240, not \"" + value + "\"";
          return parse;
        }
        options.frames_per_second = *number;
        break;
      }
      case kOutput:
        options.output = value;
        break;
      case kHelp:
      case 'h':
        // Returns before CheckTogether, so that --help works without --output.
        options.help = true;
        return parse;
      case ':':
        parse.error = argument + " needs a value (see --help)";
        return parse;
      default:
        parse.error = "unknown option \"" + argument + "\" (see --help)";
        return parse;
    }
  }
  // Reached with words left over when the loop stopped at one that is not an option.
  if (optind < argument_count) {
    parse.error = "unexpected argument \"" + std::string(argv[optind]) + "\" (see --help)";
    return parse;
  }
  // Runs only after every option is read, so --seconds may come before or after --output.
  parse.error = CheckTogether(options);
  return parse;
}

// Defaults and limits are written out by hand here, so they must be kept equal to those in
// CaptureOptions and the checks above.
std::string CaptureHelpText() {
  return "Usage: dazzle-beads-capture --output FILE [--mode N | --screen PAGE] [--at TIME]\n"
         "                            [--seconds N] [--size WxH | --size native] [--fps N]\n"
         "Writes what Dazzle Beads shows, as a picture or a video, without a screen and\n"
         "faster than it plays: the show runs on a clock of its own, so any moment of\n"
         "it, hours in, is reached in seconds and looks exactly as it would have.\n"
         "\n"
         "  --output FILE   the file to write; its ending says the kind: .png a picture,\n"
         "                  .mp4 H.264, .webm VP9, .mkv FFV1 (lossless)\n"
         "  --mode N        the light show of menu entry 1 to 4 (320x200, 640x480,\n"
         "                  800x600, 1024x768); 4 unless told\n"
         "  --screen PAGE   a text page instead: welcome, notice (graphics could not\n"
         "                  start, in the mode of --mode) or farewell\n"
         "  --at TIME       the show's time to start from, such as 90s, 8h, 1500ms or\n"
         "                  1h30m; 0 unless told\n"
         "  --seconds N     the video's length; without it, one picture\n"
         "  --size WxH      any 4:3 size, scaled as the window scales; 1440x1080 unless\n"
         "                  told; native: the mode's own pixels (720x400 for a page)\n"
         "  --fps N         frames a second of a video, 1 to 240; 60 unless told\n"
         "  --help          print this help and exit\n"
         "\n"
         "It writes to a hidden file beside FILE and renames it at the end, so a\n"
         "capture that fails or is interrupted leaves no file. On a terminal a\n"
         "progress bar shows on standard error.\n"
         "\n"
         "Exit status: 0 when FILE is written, 1 when it could not be, 2 for a wrong\n"
         "option; interrupted by a signal, it dies by it.\n";
}
