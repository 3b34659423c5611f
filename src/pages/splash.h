// The start-up splash: the logo in white on the product red, drawn straight
// into the framebuffer before any device is opened. The application copies
// it into all three framebuffer pages, so it stays on the display until the
// window manager draws its first frame.
#pragma once

#include <stdint.h>

#include "winman/rect.h"

class gfxdc;

// The logo mask, in framebuffer pixels: 187 x 674, 24 words a row, eight
// 4-bit coverage values (0 to 4) a word. It is drawn without the user
// interface's orientation, so it is stored turned the way the display is
// mounted.
constexpr uint32_t SPLASH_LOGO_STRIDE = 24;
constexpr uint32_t SPLASH_LOGO_WORDS = 674 * SPLASH_LOGO_STRIDE;
extern const rect vSplashRect;
extern const uint32_t SPLASH_LOGO_MASK[SPLASH_LOGO_WORDS];

namespace splash {

// Fills the 1024 x 768 screen and centres the logo on it; the canvas's
// background colour is opaque black again afterwards.
void Draw(gfxdc* pCanvas);

}  // namespace splash
