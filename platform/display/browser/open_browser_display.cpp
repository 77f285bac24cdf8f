// The web page display needs nothing opened: the page made the canvas before the program started.
#include "platform/display/browser/open_browser_display.h"

#include "platform/display/browser/browser_display.h"

namespace platform {

std::unique_ptr<Display> OpenBrowserDisplay() { return std::make_unique<BrowserDisplay>(); }

}  // namespace platform
