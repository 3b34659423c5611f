// The six hardware push-buttons as debounced key presses with auto-repeat.
// Keys are numbered 1 to 6 (button bit i of the GPIO mask is key i + 1) and
// 0 means no key; one key is handled at a time, the lowest pressed from idle.
#pragma once

#include <stdint.h>

namespace keystroke {

// Once at start-up, after the button lines are set as inputs.
void Init();
// Debounce and repeat; once per main-loop pass.
void Tick();
// A new press once, then the held key every 250 ms after 0.5 s and every
// 100 ms after 5 s; 0 otherwise.
uint32_t GetKey();
// True when the key is the held one (so key 0 while nothing is held).
bool IsKeyHeld(uint32_t uKey);
// Now while a key is held, else the time of the last release (or reset).
uint32_t GetLastActivity();
// Forgets the current key; a key still held must be released first.
void Reset();

}  // namespace keystroke
