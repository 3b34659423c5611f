/*
 * Backs a one-pixel canvas with static memory.
 */
#include "gfx/gfxdc.h"

namespace {

// Constant-initialised, so set before the canvas constructor runs.
uint32_t vGfxPixelWord = 0;

}  // namespace

gfxdc vGfxPixel(&vGfxPixelWord, 1, 1, 1);
