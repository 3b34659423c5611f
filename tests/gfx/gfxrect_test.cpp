/*
 * Checks rect intersection, union and point tests against fixed expectations. IntersectRect and
 * UnionRect overwrite their first argument and return a bool, so each table row works on a copy
 * and compares both results.
 */
#include "gfx/gfxrect.h"

#include <gtest/gtest.h>

namespace {

bool Same(const rect& a, const rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

TEST(Gfxrect, IntersectRect) {
  struct example {
    rect a, b;
    bool bWant;
    rect rWant;
  };
  // The bool tells whether anything is left. On a miss the position still moves to the larger left
  // and top and both sizes become 0, but a zero size in either input clears only w. In the row
  // with x INT32_MIN and width 0x7FFFFFFF the right edge is -1, left of 5, hence empty.
  const example table[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}},
      {{-10, -10, 50, 50}, {0, 0, 100, 100}, true, {0, 0, 40, 40}},
      {{0, 0, 10, 10}, {10, 0, 10, 10}, false, {10, 0, 0, 0}},  // touching: empty
      {{0, 0, 10, 10}, {200, 200, 5, 5}, false, {200, 200, 0, 0}},
      {{3, 4, 0, 10}, {0, 0, 100, 100}, false, {3, 4, 0, 10}},  // empty input: only w cleared
      {{3, 4, 10, 10}, {0, 0, 100, 0}, false, {3, 4, 0, 10}},
      {{0, 0, uint32_t(-5), 10}, {-100, -100, 200, 200}, false, {0, 0, 0, 0}},  // negative width
      // Rects reaching past the 32-bit range never wrap into a result
      // larger than b.
      {{-3, 2, 0x80000000u, 4}, {0, 0, 100, 100}, false, {0, 2, 0, 0}},
      {{INT32_MIN, 0, 1, 1}, {5, 0, 100, 100}, false, {5, 0, 0, 0}},
      {{INT32_MIN, 0, 0x7FFFFFFFu, 1}, {5, 0, 100, 100}, false, {5, 0, 0, 0}},
      {{-1000, -1000, 0x7FFFFFFFu, 0x7FFFFFFFu}, {5, 6, 100, 100}, true, {5, 6, 100, 100}},
      {{INT32_MAX - 1, 0, 0x7FFFFFFFu, 5}, {0, 0, 100, 100}, false, {INT32_MAX - 1, 0, 0, 0}},
  };
  for (const example& e : table) {
    rect a = e.a;
    EXPECT_EQ(gfx::IntersectRect(a, e.b), e.bWant);
    EXPECT_TRUE(Same(a, e.rWant)) << a.x << "," << a.y << "," << a.w << "," << a.h;
  }
}

TEST(Gfxrect, UnionRect) {
  struct example {
    rect a, b;
    bool bWant;
    rect rWant;
  };
  // Here the bool tells whether a changed. An empty b adds nothing wherever it lies, and an empty
  // a is replaced by b, not stretched from (7, 7).
  const example table[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, false, {0, 0, 10, 10}},  // inside: unchanged
      {{0, 0, 10, 10}, {50, 50, 0, 3}, false, {0, 0, 10, 10}},
      {{7, 7, 0, 0}, {50, 50, 0, 3}, false, {7, 7, 0, 0}},  // both empty
      {{7, 7, 0, 0}, {1, 2, 3, 4}, true, {1, 2, 3, 4}},
  };
  for (const example& e : table) {
    rect a = e.a;
    EXPECT_EQ(gfx::UnionRect(a, e.b), e.bWant);
    EXPECT_TRUE(Same(a, e.rWant));
  }
}

TEST(Gfxrect, PtInRect) {
  // Right and bottom edges are exclusive: x 10 to 14 and y 20 to 24 are inside.
  const rect r = {10, 20, 5, 5};
  EXPECT_TRUE(gfx::PtInRect(r, 10, 20));
  EXPECT_TRUE(gfx::PtInRect(r, 14, 24));
  EXPECT_FALSE(gfx::PtInRect(r, 15, 24));
  EXPECT_FALSE(gfx::PtInRect(r, 14, 25));
  EXPECT_FALSE(gfx::PtInRect(r, 9, 20));
  EXPECT_FALSE(gfx::PtInRect({0, 0, 0, 0}, 0, 0));
}

}  // namespace
