// The machine's lights: screen backlight, nozzle light, the auxiliary
// ("accscreen") backlight and a decorative ribbon, single-colour or RGB as the
// board's platform features say, on the PWM channels, plus the LCD enable
// line. Levels come from the settings; the RGB ribbon is animated on every
// pass. Main thread only.
#pragma once

#include <stdint.h>

namespace lighting {

// States of SetState.
enum : uint32_t {
  LIGHTING_IDLE = 0,
  LIGHTING_DISPENSE = 1,
  LIGHTING_OFF = 2,
  LIGHTING_BRIGHT = 3,  // screens full, everything else off
};

// Once at start-up, after PWM.
void Init();
void SetState(uint32_t uState);
// The RGB ribbon's hue cycle or colour cross-fade.
void Tick();
// Shows a colour (0xRRGGBB) on the ribbon until EndColorPreview or SetState.
void PreviewColor(uint32_t uRgb);
void EndColorPreview();
void Shutdown();

}  // namespace lighting
