// The show program's routines: plain procedures over the program-wide
// variables, none taking an argument but RandomBelow.
#pragma once

#include <cstdint>

// The program's entry routine: start-up, then the menu loop; never returns.
[[noreturn]] void RunShowProgram();
// Clears the page and writes the welcome text and menu, cursor behind the prompt.
void DrawWelcomePage();
// Installs and registers the driver, then opens the chosen mode or ends with the failure notice.
void StartGraphicsFirstTime();
// Opens the chosen mode again with the driver known from the first start-up.
void StartGraphicsAgain();
// Writes the four-line notice at the cursor and ends the program with exit code 1.
[[noreturn]] void ShowFailureNotice();
// Runs the lights until B or b (returns, graphics closed) or another key (farewell).
void RunLightShow();
// Clears to the farewell line with its blinking ending and ends the program with exit code 0.
[[noreturn]] void SayFarewell();
// A number in [0, n) from the program's one random sequence; 0 when n is 0.
uint16_t RandomBelow(uint16_t n);
