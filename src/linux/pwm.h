// The PWM lights: brightness files named by the board description, written
// as bare decimal digits scaled into each channel's raw range.
#pragma once

#include <stdint.h>

const uint32_t PWMCOUNT = 7;

namespace pwm {

// Channels: backlight, nozzle, ribbon, red, green, blue, auxtsbacklight.
void Open();
void Close();
// min + (max - min) x nPercent / 100.
void SetPercent(uint32_t iIdx, uint32_t nPercent);
// min + (max - min) x level / 255.
void SetLevel(uint32_t iIdx, uint8_t uLevel);

}  // namespace pwm
