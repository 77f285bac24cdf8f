// Holding the desktop's screen saver and power saving off, and letting them
// act again, through SDL and around what SDL 2 leaves undone.
#pragma once

#include <SDL.h>

namespace platform {

// Lets the desktop's screen saver and power saving act when `may_act`, holds them off otherwise.
void LetScreenSaverAct(SDL_Window* window, bool may_act);

}  // namespace platform
