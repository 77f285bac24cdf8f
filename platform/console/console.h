// The text console, keyboard and pause that the show program uses: an 80x25
// colour text page with a cursor, a keyboard read without echo, and a
// millisecond pause. Columns and rows count from 1 at the top left.
#pragma once

#include <cstdint>
#include <string_view>

// Sets the character colour to c below 16 (blink off) or to c mod 16 with blink on; the background stays.
void SetTextColour(uint8_t colour);
// Sets the background to c mod 8; character colour and blink stay.
void SetTextBackground(uint8_t colour);
// Blanks every cell in the current attribute and puts the cursor at column 1, row 1.
void ClearTextScreen();
// Moves the cursor; a position off the screen (0, or past the last column or row) is ignored.
void PlaceCursor(uint8_t column, uint8_t row);
// Writes the text at the cursor in the current attribute, wrapping after column 80 and scrolling at row 25.
void WriteText(std::string_view text);
// Writes the text as WriteText does, then a carriage return and a line feed.
void WriteLine(std::string_view text);
// Waits for a key and returns its character; for a key without one, returns 0 and keeps its scan code for the next call.
char ReadKeyChar();
// Tells, without waiting or taking anything, whether a scan code is pending or a key is queued.
bool KeyWaiting();
// Waits at least milliseconds ms from now (0 returns at once); keys typed meanwhile stay queued in order.
void PauseMs(uint16_t milliseconds);
