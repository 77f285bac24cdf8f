// The show program's program-wide variables: they live for the whole run and
// start at zero; the routines of the show read and write them directly.
#pragma once

#include <cstdint>

extern int16_t DriverNumber;    // number the driver installation returned
extern int16_t DriverMode;      // driver mode of the chosen menu entry
extern int16_t GraphStatus;     // last status read after opening graphics
extern uint16_t ScreenWidth;    // width of the chosen mode, bound of x
extern uint16_t ScreenHeight;   // height of the chosen mode, bound of y
extern uint16_t PauseBound;     // bound in ms of each random pause
extern char MenuKey;            // key last read at the welcome page
extern char ShowKey;            // key last read during the show
extern uint32_t RandomState;    // state of the random generator, never seeded
