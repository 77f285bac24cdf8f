// The web page display needs nothing opened: the page made the canvas before the program started. The counters
// the page reads stand in front of it.
#include "platform/display/browser/open_browser_display.h"

#include "platform/display/browser/browser_display.h"
#include "platform/display/browser/page_progress_display.h"

namespace platform {

std::unique_ptr<Display> OpenBrowserDisplay() {
  return std::make_unique<PageProgressDisplay>(std::make_unique<BrowserDisplay>());
}

}  // namespace platform
