// The board's sysfs GPIO lines: "LCDEn" (0), "SO1".."SO10" (1..10) and
// "Button1".."Button6" (11..16). A worker thread reads every line's value
// each 50 ms into a level mask that the main thread reads without waiting.
// A line the board description does not describe reads high: inactive for
// the active-low buttons and sensors.
#pragma once

#include <stdint.h>

namespace gpio {

const uint32_t GPIO_LINE_CNT = 17;
const uint32_t GPIO_BUTTON_CNT = 6;

void Start();
void Stop();

void SetDirection(int iIdx, bool bOut);
void SetButtonDirection(int iIdx, bool bOut);
void SetOutput(int iIdx, bool bOn);
void SetButtonOutput(int iIdx, bool bOn);
bool GetInput(int iIdx);
bool GetButtonInput(int iIdx);
void SetButtonsAsInputs();
// Bit i set when button line map[i] reads low (the buttons are active low).
uint32_t GetButtons();

}  // namespace gpio
