// The rectangle and point records shared by the window manager, the controls
// and the graphics code. A rect whose w or h is 0 is empty; where the
// graphics code clips it reads w and h as signed values, so a negative size
// counts as empty too. right = x + w and bottom = y + h lie just outside.
#pragma once

#include <stdint.h>

struct rect {
  int32_t x;
  int32_t y;
  uint32_t w;
  uint32_t h;
};

struct point {
  int32_t x;
  int32_t y;
};
