// Presenting, waiting and key collection of the web page display. The
// picture is the mode's own size (720x400 for text); the page scales it to
// 4:3 with sharp pixels, so no scaling happens here.
#include "platform/display/browser/browser_display.h"

#include <algorithm>

#include "platform/display/browser/page_bridge.h"
#include "platform/display/render/text_page_rasteriser.h"

namespace platform {
namespace {

constexpr double kNsPerMs = 1'000'000.0;
// The longest the program runs without a sleep before it lets the page show a frame and take keys: a frame period.
constexpr int64_t kLongestAwakeNs = 16'666'667;

// The picture's pixels as the canvas takes them: R, G, B, A bytes in memory order, always opaque.
PixelFormat CanvasPixelFormat() {
  PixelFormat format;
  format.red_shift = 0;
  format.green_shift = 8;
  format.blue_shift = 16;
  format.opaque_bits = 0xFF000000u;
  return format;
}

// The page's clock counts milliseconds in a double, the program's whole nanoseconds.
double MsFromNs(int64_t time_ns) { return static_cast<double>(time_ns) / kNsPerMs; }
int64_t NsFromMs(double time_ms) { return static_cast<int64_t>(time_ms * kNsPerMs); }
int64_t PageNowNs() { return NsFromMs(PageNowMs()); }

}  // namespace

BrowserDisplay::BrowserDisplay() {
  frame_clock_.FollowScreenFrames(PageNowNs());
  opened_ns_ = NowNs();
  awake_since_ns_ = opened_ns_;
}

int64_t BrowserDisplay::NowNs() { return frame_clock_.ProgramNowNs(PageNowNs()); }

void BrowserDisplay::Present(const VideoState& video) {
  const bool text = video.mode == ScreenMode::kText;
  const int width = text ? kTextPictureWidth : video.graphics_width;
  const int height = text ? kTextPictureHeight : video.graphics_height;
  if (width <= 0 || height <= 0) return;
  if (shown_.PictureChanged(video)) {
    shown_.PictureShown(video);
    pixels_.assign(static_cast<size_t>(width) * height, CanvasPixelFormat().opaque_bits);
    surface_ = PixelSurface{pixels_.data(), width, height, width, CanvasPixelFormat()};
    layout_ = LayOutPictureIn(width, height, ScreenRect{0, 0, width, height});
    dirty_.Reset(width, height);
    dirty_.MarkAll();
    text_presenter_.Invalidate();
    graphics_presenter_.Invalidate();
    PageShowPicture(pixels_.data(), width, height, text);
  }
  if (text) {
    const int64_t elapsed_ns = NowNs() - opened_ns_;
    text_presenter_.Present(video, elapsed_ns, surface_, layout_, dirty_);
    shown_.TextShown(video, PhasesAt(elapsed_ns));
  } else {
    graphics_presenter_.Present(video, shown_.GraphicsShown(video), surface_, layout_, dirty_);
  }
  if (dirty_.Empty()) return;
  const std::vector<ScreenRect> rects = dirty_.TakeRects();
  PagePutRects(rects.data(), static_cast<int>(rects.size()));
}

int64_t BrowserDisplay::WallNowNs() { return PageNowNs(); }

bool BrowserDisplay::ChangePending(const VideoState& video, int64_t clock_ns) {
  return shown_.Changed(video, PhasesAt(clock_ns - opened_ns_));
}

void BrowserDisplay::CollectInput(KeyQueue& keys) {
  for (int packed = PageTakeKey(); packed >= 0; packed = PageTakeKey()) {
    keys.push_back(PcKey{static_cast<uint8_t>(packed & 0xFF), static_cast<uint8_t>((packed >> 8) & 0xFF)});
  }
}

int64_t BrowserDisplay::NextChangeByItselfNs(const VideoState& video, int64_t clock_ns) const {
  if (video.mode != ScreenMode::kText) return kNoDeadline;
  return opened_ns_ + NextPhaseChangeNs(clock_ns - opened_ns_);
}

void BrowserDisplay::PageSleep(double until_ms, bool wake_on_key) {
  PageWait(until_ms, wake_on_key);
  awake_since_ns_ = PageNowNs();
  // Every wake is at an animation frame or as good as one: what the program draws now shows on the next.
  frame_clock_.FrameCame(awake_since_ns_);
}

SleepWake BrowserDisplay::Sleep(int64_t wake_ns, bool for_key) {
  // A frame wanted is the next animation frame: any moment already past.
  PageSleep(frame_asked_ ? 0.0 : wake_ns < 0 ? -1.0 : MsFromNs(wake_ns), for_key);
  frame_asked_ = false;
  return SleepWake::kActivity;
}

void BrowserDisplay::WaitEnds() {
  // A run of pauses that the page's clock overtakes lets the page show a frame and take keys all the same.
  if (PageNowNs() - awake_since_ns_ > kLongestAwakeNs) PageSleep(0.0, false);
}

EndRequest BrowserDisplay::WaitUntil(const VideoState& video, int64_t deadline_ns, KeyQueue& keys) {
  return WaitOnFrameClock(*this, frame_clock_, shown_, video, deadline_ns, false, keys);
}

EndRequest BrowserDisplay::WaitForKey(const VideoState& video, KeyQueue& keys) {
  return WaitOnFrameClock(*this, frame_clock_, shown_, video, kNoDeadline, true, keys);
}

void BrowserDisplay::HoldWhile(const VideoState& video, const std::function<bool()>& asked, KeyQueue& keys) {
  do {
    // The canvas holds the step as it is: a flash still owed a frame gets it, and the frame after takes it off.
    while (ChangePending(video, NowNs())) Present(video);
    PageSleep(-1.0, false);
  } while (asked());
  CollectInput(keys);
}

EndRequest BrowserDisplay::PollKeys(const VideoState& video, KeyQueue& keys) {
  shown_.NoteBackground(video);
  CollectInput(keys);
  return {};
}

GraphicsOffer BrowserDisplay::OpenGraphicsScreen(int /*width*/, int /*height*/) {
  // Every size is scaled into the 4:3 canvas by the page, so every size is offered.
  return GraphicsOffer::kOffered;
}

void BrowserDisplay::CloseGraphicsScreen() {}

void BrowserDisplay::KeepLastScreen(const VideoState& video) {
  if (video.mode != ScreenMode::kText) {
    Present(video);
    PageKeepLastScreen(0.0, 0.0, 0.0, 0.0);
    return;
  }
  // A cycle ends where the blink and the cursor are both back to how they started.
  const TextPhases first = PhasesAt(0);
  int64_t cycle_ns = NextPhaseChangeNs(0);
  while (!(PhasesAt(cycle_ns) == first)) cycle_ns = NextPhaseChangeNs(cycle_ns);
  for (int64_t start_ns = 0; start_ns < cycle_ns;) {
    const int64_t end_ns = std::min(NextPhaseChangeNs(start_ns), cycle_ns);
    text_presenter_.Present(video, start_ns, surface_, layout_, dirty_);
    PageKeepLastScreen(MsFromNs(opened_ns_), MsFromNs(start_ns), MsFromNs(end_ns), MsFromNs(cycle_ns));
    start_ns = end_ns;
  }
}

void BrowserDisplay::Shutdown(const VideoState& video) {
  Present(video);
  KeepLastScreen(video);
}

}  // namespace platform
