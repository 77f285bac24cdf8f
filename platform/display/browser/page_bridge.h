// What the browser display asks of its web page. The page's script
// (page/screen_page.js) does the work; Emscripten types stay in this folder.
#pragma once

#include <cstdint>

#include "platform/display/render/pixel_surface.h"

namespace platform {

// The page's clock (performance.now()), in milliseconds.
double PageNowMs();
// The canvas shows a width x height picture whose pixels (RGBA bytes in memory order) live at `pixels`.
void PageShowPicture(const uint32_t* pixels, int width, int height);
// Copies `count` changed rectangles of the picture to the canvas, which shows them on its next frame.
void PagePutRects(const ScreenRect* rects, int count);
// The oldest key typed and not yet taken, as character | scan code << 8, or -1 when none is waiting.
int PageTakeKey();
// Suspends the program until the first animation frame (or timer) within half a frame of `until_ms` or later
// (negative: no limit), or sooner when the page moves or ends a hold or, with `wake_on_key`, a key is typed.
void PageWait(double until_ms, bool wake_on_key);
// Tells the page how far the show is: steps, pauses and the pause time asked for, at `now_ms` of the page's clock.
void PagePublishCounters(double steps, double pauses, double requested_pause_ms, double now_ms);
// True while the page asks the show to stand still at step `steps`.
bool PageHoldsAtStep(double steps);
// Keeps a copy of the picture as it is now, shown from `start_ms` to `end_ms` of each cycle of `cycle_ms` after
// `origin_ms` once the program has ended (one picture with cycle 0 stays for good).
void PageKeepLastScreen(double origin_ms, double start_ms, double end_ms, double cycle_ms);

}  // namespace platform
