// XTGETTCAP (DCS + q), DECRQSS (DCS $ q), DECRQM (CSI ? mode $ p), the cursor
// position report (CSI 6 n) and DA1 (CSI c). The queries go in an order each
// answer cannot be mistaken in: at most one cursor position report, and the
// device attributes last.
#include "platform/display/terminal/terminal_query.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/display/terminal/ansi_output.h"

namespace platform {
namespace {

// The colour set and read back with DECRQSS: one no 256-colour terminal has, so that only a terminal that keeps
// 24 bits gives it back.
constexpr uint8_t kProbeRed = 1;
constexpr uint8_t kProbeGreen = 2;
constexpr uint8_t kProbeBlue = 3;

// The test character for UTF-8: the pound sign, U+00A3, as C2 A3. Both bytes are printable in every 8-bit
// character set (no C1 control a terminal would act on), and the character is narrow in East Asian settings too.
constexpr char kTwoByteCharacter[] = "\xc2\xa3";
constexpr int kTestRow = 0;
constexpr int kTestColumn = 0;

std::string HexOf(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char character : text) {
    hex.push_back(kDigits[character >> 4]);
    hex.push_back(kDigits[character & 0x0F]);
  }
  return hex;
}

ModeState ModeStateOf(int value) {
  switch (value) {
    case 0:
      return ModeState::kNotRecognized;
    case 1:
      return ModeState::kSet;
    case 2:
      return ModeState::kReset;
    case 3:
      return ModeState::kPermanentlySet;
    case 4:
      return ModeState::kPermanentlyReset;
    default:
      return ModeState::kNotRecognized;
  }
}

// The numbers of an SGR string as DECRQSS gives it back, ';' and ':' both separating; an empty one as -1.
std::vector<int> SgrNumbers(const std::string& text) {
  std::vector<int> numbers;
  int value = -1;
  for (char character : text) {
    if (character >= '0' && character <= '9') {
      value = (value < 0 ? 0 : value * 10) + (character - '0');
      if (value > 100000) value = 100000;
    } else if (character == ';' || character == ':') {
      numbers.push_back(value);
      value = -1;
    } else {
      break;
    }
  }
  numbers.push_back(value);
  return numbers;
}

// Whether an SGR read back holds the probe colour as a 24-bit foreground: 38;2;r;g;b, or 38:2:[space]:r:g:b.
bool HoldsProbeColour(const std::string& sgr) {
  const std::vector<int> numbers = SgrNumbers(sgr);
  for (size_t at = 0; at + 4 < numbers.size(); ++at) {
    if (numbers[at] != 38 || numbers[at + 1] != 2) continue;
    for (const size_t first : {at + 2, at + 3}) {
      if (first + 2 < numbers.size() && numbers[first] == kProbeRed && numbers[first + 1] == kProbeGreen &&
          numbers[first + 2] == kProbeBlue) {
        return true;
      }
    }
  }
  return false;
}

void TakeStringAnswer(const std::string& text, TerminalAnswers& answers) {
  // XTGETTCAP: "1+r" and the hex name (with "=" and the hex value for a number or string); "0+r" for unknown names.
  if (text.rfind("1+r", 0) == 0) {
    const size_t equals = text.find('=');
    const std::string name = text.substr(3, equals == std::string::npos ? std::string::npos : equals - 3);
    if (name == HexOf("RGB") || name == HexOf("Tc")) answers.direct_colour = true;
    return;
  }
  // DECRQSS: "1$r" and the SGR in force, ended by its final 'm'.
  if (text.rfind("1$r", 0) == 0 && !text.empty() && text.back() == 'm' && HoldsProbeColour(text.substr(3))) {
    answers.direct_colour = true;
  }
}

}  // namespace

std::string QueryBatch(const TerminalQuestions& questions) {
  if (!questions.Any()) return {};
  std::string bytes;
  AnsiOutput output(bytes);
  if (questions.direct_colour) {
    // One name a query: xterm stops at the first name it does not know.
    output.RequestCapability("RGB");
    output.RequestCapability("Tc");
    CellStyle probe;
    probe.foreground = TerminalColour{TerminalColour::Kind::kRgb, 0, kProbeRed, kProbeGreen, kProbeBlue};
    output.SetStyle(probe);
    output.RequestRendition();
    output.ResetAttributes();
  }
  if (questions.modes) {
    for (const int mode : {kSynchronizedOutputMode, kMetaSendsEscapeMode, kAltSendsEscapeMode, kEightBitMetaMode}) {
      output.RequestPrivateModeState(mode);
    }
  }
  if (questions.utf8) {
    // The character at a known place, the report of where it left the cursor, then blanks over the one or two
    // columns it took; the cursor saved before and put back after.
    output.SaveCursor();
    output.ResetAttributes();
    output.MoveTo(kTestRow, kTestColumn);
    output.Text(kTwoByteCharacter);
    output.RequestCursorPosition();
    output.MoveTo(kTestRow, kTestColumn);
    output.Text("  ");
    output.RestoreCursor();
  }
  output.RequestDeviceAttributes();
  return bytes;
}

void TakeAnswer(const TerminalReport& report, TerminalAnswers& answers) {
  switch (report.kind) {
    case TerminalReportKind::kDeviceControlString:
      TakeStringAnswer(report.text, answers);
      break;
    case TerminalReportKind::kModeState:
      if (report.private_marker == '?' && report.parameters.size() == 2) {
        const ModeState state = ModeStateOf(report.parameters[1]);
        switch (report.parameters[0]) {
          case kSynchronizedOutputMode:
            answers.synchronized_output = state;
            break;
          case kMetaSendsEscapeMode:
            answers.meta_sends_escape = state;
            break;
          case kAltSendsEscapeMode:
            answers.alt_sends_escape = state;
            break;
          case kEightBitMetaMode:
            answers.eight_bit_meta = state;
            break;
          default:
            break;
        }
      }
      break;
    case TerminalReportKind::kCursorPosition:
      // One column on for one character; two when the terminal took each byte for a character of its own.
      if (report.parameters.size() == 2 && report.parameters[0] == kTestRow + 1) {
        if (report.parameters[1] == kTestColumn + 2) answers.utf8 = true;
        if (report.parameters[1] == kTestColumn + 3) answers.utf8 = false;
      }
      break;
    case TerminalReportKind::kDeviceAttributes:
      if (report.private_marker == '?') answers.complete = true;
      break;
    default:
      break;
  }
}

AnswerWaits AnswerWaitsFor(const char* start_up_wait_ms) {
  constexpr long kLongestWaitMs = 60'000;
  AnswerWaits waits;
  if (start_up_wait_ms == nullptr || *start_up_wait_ms < '0' || *start_up_wait_ms > '9') return waits;
  char* end = nullptr;
  errno = 0;
  const long wait_ms = std::strtol(start_up_wait_ms, &end, 10);
  if (*end != '\0' || errno != 0 || wait_ms > kLongestWaitMs) return waits;
  waits.start_up_ns = static_cast<int64_t>(wait_ms) * 1'000'000;
  waits.before_hand_back_ns = std::max(waits.before_hand_back_ns, waits.start_up_ns);
  return waits;
}

}  // namespace platform
