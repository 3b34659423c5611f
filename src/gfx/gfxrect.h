// Rectangle functions of the graphics code, also used by the window manager
// and the fonts. Sizes are read as signed where a rect is clipped.
#pragma once

#include <stdint.h>

#include "winman/rect.h"

namespace gfx {

// a := a intersected with b; false (and a.w = a.h = 0, or a.w = 0 when an
// input was empty) when nothing is left.
bool IntersectRect(rect& a, const rect& b);
// a := the bounding box of a and b; an empty b leaves a, an empty a takes b.
// True when a changed.
bool UnionRect(rect& a, const rect& b);
// r.x <= x < r.x + r.w and r.y <= y < r.y + r.h.
bool PtInRect(const rect& r, int32_t x, int32_t y);

}  // namespace gfx
