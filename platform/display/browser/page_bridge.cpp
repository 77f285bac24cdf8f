// The calls into the web page's script. Each one only hands its arguments to
// the page object `dazzlePage` that page/screen_page.js defines.
#include "platform/display/browser/page_bridge.h"

#include <emscripten.h>

// The script gets `pixels` as a plain number, a byte address in the program's memory, and has to
// read the picture from there.
EM_JS(void, dazzle_page_show_picture, (const uint32_t* pixels, int width, int height),
      { dazzlePage.showPicture(pixels, width, height); });
EM_JS(void, dazzle_page_put_rects, (const int* rects, int count), { dazzlePage.putRects(rects, count); });
EM_JS(int, dazzle_page_take_key, (), { return dazzlePage.takeKey(); });
// The await suspends the C++ caller until the page's promise settles, so the page's event handlers
// can run in the middle of this call.
EM_ASYNC_JS(void, dazzle_page_wait, (double until_ms, int wake_on_key),
            { await dazzlePage.wait(until_ms, wake_on_key != 0); });
// Counts cross as doubles, which JavaScript numbers hold exactly up to 2^53.
EM_JS(void, dazzle_page_publish_counters, (double steps, double pauses, double requested_pause_ms, double now_ms),
      { dazzlePage.publishCounters(steps, pauses, requested_pause_ms, now_ms); });
// The ternary turns whatever the page returns into 1 or 0, so an undefined result counts as no
// hold.
EM_JS(int, dazzle_page_holds_at_step, (double steps), { return dazzlePage.holdsAtStep(steps) ? 1 : 0; });
EM_JS(void, dazzle_page_keep_last_screen, (double origin_ms, double start_ms, double end_ms, double cycle_ms),
      { dazzlePage.keepLastScreen(origin_ms, start_ms, end_ms, cycle_ms); });

namespace platform {

// PagePutRects casts on the strength of this: rectangle i starts at int 4 * i, so 3 rectangles are
// 12 ints. A field added to ScreenRect stops the build here.
static_assert(sizeof(ScreenRect) == 4 * sizeof(int), "the page reads rectangles as four ints");

double PageNowMs() { return emscripten_get_now(); }
void PageShowPicture(const uint32_t* pixels, int width, int height) { dazzle_page_show_picture(pixels, width, height); }
// `count` stays in rectangles, not ints, across the cast.
void PagePutRects(const ScreenRect* rects, int count) {
  dazzle_page_put_rects(reinterpret_cast<const int*>(rects), count);
}
int PageTakeKey() { return dazzle_page_take_key(); }
void PageWait(double until_ms, bool wake_on_key) { dazzle_page_wait(until_ms, wake_on_key ? 1 : 0); }
void PagePublishCounters(double steps, double pauses, double requested_pause_ms, double now_ms) {
  dazzle_page_publish_counters(steps, pauses, requested_pause_ms, now_ms);
}
bool PageHoldsAtStep(double steps) { return dazzle_page_holds_at_step(steps) != 0; }
void PageKeepLastScreen(double origin_ms, double start_ms, double end_ms, double cycle_ms) {
  dazzle_page_keep_last_screen(origin_ms, start_ms, end_ms, cycle_ms);
}

}  // namespace platform
