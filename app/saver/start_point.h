// Where in the show's one random sequence a screen saver starts: derived from
// its window's place on the desk, so that a saver on each monitor shows
// lights of its own, and the same place always starts at the same point.
#pragma once

#include <cstdint>

// How many draws of the sequence the show skips for a window at (x, y) on X screen `screen`: 0 at 0,0 on screen 0
// (the plain start), else a point up to kMostStartDraws into the sequence.
uint32_t StartDrawsFor(int screen, int x, int y);

// The bound of StartDrawsFor: about two hours of lights at 1024x768, yet skipped in a few milliseconds.
constexpr uint32_t kMostStartDraws = uint32_t{1} << 22;
