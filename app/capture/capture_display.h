// The display the show runs on while it is captured: the memory display's
// virtual clock and scripted keys, with every frame that a screen would have
// shown handed to a recorder at its time on the frame rule.
#pragma once

#include <cstdint>
#include <vector>

#include "app/capture/frame_recorder.h"
#include "platform/display/display.h"
#include "platform/display/memory/memory_display.h"
#include "platform/display/shown_state.h"
#include "platform/runtime/termination_signals.h"

// Which frames to take.
struct CapturePlan {
  int64_t start_ns = 0;  // the show's time of the first frame
  int64_t frame_count = 1;
  int frames_per_second = 60;
  // The captured page is the program's last (the notice, the farewell): the program ends, and its page stays.
  bool program_ends_on_page = false;
};

class CaptureDisplay : public platform::Display {
 public:
  CaptureDisplay(std::vector<platform::ScriptedKey> script, const CapturePlan& plan, FrameRecorder& recorder);

  int64_t NowNs() override;
  platform::EndRequest WaitUntil(const platform::VideoState& video, int64_t deadline_ns,
                                 platform::KeyQueue& keys) override;
  platform::EndRequest WaitForKey(const platform::VideoState& video, platform::KeyQueue& keys) override;
  platform::EndRequest PollKeys(const platform::VideoState& video, platform::KeyQueue& keys) override;
  platform::GraphicsOffer OpenGraphicsScreen(int width, int height) override;
  void CloseGraphicsScreen() override;
  // Takes the frames still owed to a page that stays, concludes the capture and ends the process with the
  // capture's exit status, whatever the show's (its notice ends it with 1), or by the signal that ended it.
  void Shutdown(const platform::VideoState& video) override;

  // Makes the first graphics open fail, so that the program shows its notice.
  void FailNextGraphicsOpen() { memory_.FailNextGraphicsOpen(); }

 private:
  // The end owed, kept once found: the capture whole or failed, a termination signal, or an interrupt (counted, or
  // already read as the key Ctrl-C makes, for nobody types into a capture).
  platform::EndRequest PendingEnd(const platform::KeyQueue& keys);
  // Takes the frames due while `video` shows from `from_ns` until before `until_ns`.
  void TakeFrames(const platform::VideoState& video, int64_t from_ns, int64_t until_ns);

  platform::MemoryDisplay memory_;
  platform::TerminationSignalCatch termination_signals_;
  CapturePlan plan_;
  FrameRecorder& recorder_;
  platform::ShownState shown_;  // of the last frame, with the background flash it owes
  int64_t next_frame_ = 0;
  bool whole_ = false;
  platform::EndRequest end_;  // set when the capture is whole or failed, or a signal came
};
