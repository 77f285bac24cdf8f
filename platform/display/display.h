// The interface between the platform and a screen: a display backend shows
// the video state, delivers typed keys and keeps time. Every rule of the
// console and the graphics device lives in the platform, never here.
#pragma once

#include <cstdint>

#include "platform/display/pc_key.h"
#include "platform/video_state.h"

namespace platform {

// The exit code when the screen goes away under the program (a terminal that hung up, a lost connection to the
// desktop display): that of the hang-up signal, with one line on standard error.
constexpr int kScreenGoneExitCode = 129;

// A display's request to end the program (window closed, terminal gone,
// termination signal). With `signal_number` set, the program dies by that
// signal once everything is restored; otherwise it exits with `exit_code`.
struct EndRequest {
  bool requested = false;
  int exit_code = 0;
  int signal_number = 0;
};

// What a display can do with a requested graphics size.
enum class GraphicsOffer {
  kOffered,            // shows that size
  kOnlyLowResolution,  // shows no size but 320x200
  kUnavailable,        // cannot show 256 colours at all
};

class Display {
 public:
  virtual ~Display() = default;

  // Monotonic time in nanoseconds: the clock all pauses are measured on.
  virtual int64_t NowNs() = 0;

  // Appends typed keys to `keys` until NowNs() reaches `deadline_ns`, showing `video` by the wait rule (CONTRIBUTING.md); may return early after a signal.
  virtual EndRequest WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) = 0;

  // Shows `video` as it is now and waits until `keys` is not empty; may return early after a signal.
  virtual EndRequest WaitForKey(const VideoState& video, KeyQueue& keys) = 0;

  // Appends keys typed so far to `keys` without waiting; the screen need not be brought up to date.
  virtual EndRequest PollKeys(const VideoState& video, KeyQueue& keys) = 0;

  // Prepares the screen for a width x height picture in 256 colours and says what it can show.
  virtual GraphicsOffer OpenGraphicsScreen(int width, int height) = 0;

  // Returns the screen to the text page after graphics.
  virtual void CloseGraphicsScreen() = 0;

  // Shows `video` a last time and gives the screen back as it was found; called once, as the program ends.
  virtual void Shutdown(const VideoState& video) = 0;

  // The I/O result of the text the console just wrote to the page: 0 when the screen took it, else the error.
  virtual uint16_t TextWriteResult() { return 0; }
};

}  // namespace platform
