// Picks the screen the program runs on: a desktop window when a desktop
// display can be opened, else the controlling terminal.
#pragma once

#include <memory>
#include <string>

#include "platform/display/display.h"

// The display to run on, or nothing with `missing` saying what was not found.
std::unique_ptr<platform::Display> ChooseDisplay(std::string& missing);
