/*
 * Tests the region class by reading its rects back through the iterator and judging them in two
 * ways: as a set of covered pixels, and as a list that must be disjoint and fully merged. Tables
 * check small cases with known results, and a random test applies each operation to a region and
 * to a bitset model in step. The remaining tests cover bounds, array capacity and the iterator's
 * end.
 */
#include "gfx/rectrgn.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <vector>

namespace {

// Random rects start at -6 to 37 and are at most 33 wide, so edges stay within -6 and 70. Wider
// ranges need a larger grid: an x outside it would land on a neighbouring row's bit without an
// error.
constexpr int GRID = 80;  // model pixels cover [-8, 72) on both axes
constexpr int OFF = 8;
using pixelset = std::bitset<GRID * GRID>;

std::vector<rect> Rects(const rectrgn& rgn) {
  std::vector<rect> v;
  rectrgnitt it(rgn);
  rect r;
  while (it.Next(r)) v.push_back(r);
  return v;
}

// Overlapping rects set the same bits twice, so this cannot reveal an overlap; Normalised does.
pixelset Pixels(const rectrgn& rgn) {
  pixelset s;
  for (const rect& r : Rects(rgn))
    for (int64_t y = r.y; y < r.y + int64_t(r.h); ++y)
      for (int64_t x = r.x; x < r.x + int64_t(r.w); ++x) s.set(size_t((y + OFF) * GRID + x + OFF));
  return s;
}

// Goes through a fresh region, so empty rects yield no pixels. The model therefore relies on
// AddRect into an empty region being right, which the fixed pixel counts in the examples table
// check separately.
pixelset Pixels(const rect& r) {
  rectrgn rgn;
  rgn.AddRect(r);
  return Pixels(rgn);
}

// Disjoint, every rect non-empty, and no two rects left that should have
// been merged (side by side over shared rows, or stacked with equal columns).
::testing::AssertionResult Normalised(const rectrgn& rgn) {
  const std::vector<rect> v = Rects(rgn);
  for (size_t i = 0; i < v.size(); ++i) {
    const rect& a = v[i];
    if (int32_t(a.w) <= 0 || int32_t(a.h) <= 0) return ::testing::AssertionFailure() << "empty rect " << i;
    for (size_t j = 0; j < v.size(); ++j) {
      if (i == j) continue;
      const rect& b = v[j];
      const int64_t ar = a.x + int64_t(a.w), ab = a.y + int64_t(a.h);
      const int64_t br = b.x + int64_t(b.w), bb = b.y + int64_t(b.h);
      // Strict comparisons on exclusive edges: rects that merely touch, one ending at row 10 and
      // the other starting there, share no row.
      const bool bRows = a.y < bb && b.y < ab;
      if (bRows && a.x < br && b.x < ar) return ::testing::AssertionFailure() << "overlap " << i << "," << j;
      // One direction is enough, because the loops visit each pair in both orders. Heights need
      // not match: touching rects that share even one row count as unmerged.
      if (bRows && ar == b.x) return ::testing::AssertionFailure() << "unmerged side by side " << i << "," << j;
      if (a.x == b.x && a.w == b.w && ab == b.y)
        return ::testing::AssertionFailure() << "unmerged column " << i << "," << j;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Rectrgn, ExamplesOfUnionAndDifference) {
  struct example {
    std::vector<rect> vAdd;
    rect rSub;  // subtracted after the adds (w 0: none)
    std::vector<rect> vWant;  // exact rects in stored order, or empty to check only counts
    uint32_t uCount, uPixels;
  };
  // In the fourth row 100 + 100 - 25 shared pixels give 175, and the shared rows 5 to 9 become one
  // band 15 wide, stored first. Cutting a 2 x 2 hole from 6 x 6 leaves 36 - 4 = 32 pixels in four
  // rects around it.
  const example table[] = {
      {{{0, 0, 10, 10}, {10, 0, 10, 10}}, {}, {{0, 0, 20, 10}}, 1, 200},
      {{{0, 0, 10, 10}, {0, 10, 10, 5}}, {}, {{0, 0, 10, 15}}, 1, 150},
      {{{0, 0, 10, 10}, {5, 10, 10, 5}}, {}, {}, 2, 150},
      {{{0, 0, 10, 10}, {5, 5, 10, 10}}, {}, {{0, 5, 15, 5}, {0, 0, 10, 5}, {5, 10, 10, 5}}, 3, 175},
      {{{0, 0, 10, 10}, {3, 3, 0, 4}, {3, 3, 4, 0}}, {}, {{0, 0, 10, 10}}, 1, 100},
      {{{0, 0, 10, 10}, {2, 2, 3, 3}}, {}, {{0, 0, 10, 10}}, 1, 100},
      {{{0, 0, 6, 6}}, {2, 2, 2, 2}, {}, 4, 32},
      {{{0, 0, 6, 6}}, {0, 0, 6, 6}, {}, 0, 0},
      {{{0, 0, 6, 6}}, {10, 10, 2, 2}, {{0, 0, 6, 6}}, 1, 36},
  };
  for (const example& e : table) {
    rectrgn rgn;
    for (const rect& r : e.vAdd) rgn.AddRect(r);
    if (e.rSub.w != 0) rgn.SubtractRect(e.rSub);
    const std::vector<rect> v = Rects(rgn);
    EXPECT_EQ(rgn.GetCount(), e.uCount);
    EXPECT_EQ(Pixels(rgn).count(), e.uPixels);
    EXPECT_TRUE(Normalised(rgn));
    // Stops at the shorter list to stay in range; a wrong number of rects has already failed the
    // count check.
    for (size_t i = 0; i < e.vWant.size() && i < v.size(); ++i) {
      EXPECT_EQ(v[i].x, e.vWant[i].x) << i;
      EXPECT_EQ(v[i].y, e.vWant[i].y) << i;
      EXPECT_EQ(v[i].w, e.vWant[i].w) << i;
      EXPECT_EQ(v[i].h, e.vWant[i].h) << i;
    }
  }
}

TEST(Rectrgn, IntersectionAndBounds) {
  rectrgn rgn;
  EXPECT_EQ(rgn.GetBounds().w, 0u);
  rgn.AddRect({0, 0, 10, 10});
  rgn.AddRect({20, 5, 5, 20});
  const rect b = rgn.GetBounds();
  EXPECT_EQ(b.x, 0);
  EXPECT_EQ(b.y, 0);
  EXPECT_EQ(b.w, 25u);
  EXPECT_EQ(b.h, 25u);
  rgn.IntersectRect({0, 0, 0, 0});
  EXPECT_EQ(rgn.GetCount(), 0u);
  EXPECT_EQ(rgn.GetBounds().w, 0u);
  // Sizes are read signed: a negative width adds nothing.
  rgn.AddRect({0, 0, uint32_t(-5), 10});
  EXPECT_EQ(rgn.GetCount(), 0u);
}

// Random unions, differences and intersections against a pixel-set model.
TEST(Rectrgn, AgreesWithAPixelSetModel) {
  // The fixed seed repeats the same sequence, so the run and step in a failure message can be
  // reproduced.
  std::mt19937 rng(12345);
  auto randRect = [&]() {
    rect r;
    // The cast comes before the subtraction so that the result can go negative, down to -6.
    r.x = int32_t(rng() % 44) - 6;
    r.y = int32_t(rng() % 44) - 6;
    r.w = rng() % 14;
    r.h = rng() % 14;
    return r;
  };
  auto randRegion = [&](pixelset& model) {
    rectrgn rgn;
    model.reset();
    for (uint32_t n = rng() % 5; n > 0; --n) {
      const rect r = randRect();
      rgn.AddRect(r);
      model |= Pixels(r);
    }
    return rgn;
  };
  for (int iRun = 0; iRun < 300; ++iRun) {
    rectrgn rgn;
    pixelset model;
    for (int iStep = 0; iStep < 25; ++iStep) {
      // Values 0 and 1 both add a rect, so adding is twice as likely as each other operation.
      const uint32_t uOp = rng() % 7;
      if (uOp <= 1) {
        const rect r = randRect();
        rgn.AddRect(r);
        model |= Pixels(r);
      } else if (uOp == 2) {
        const rect r = randRect();
        rgn.SubtractRect(r);
        model &= ~Pixels(r);
      } else if (uOp == 3) {
        rect r = randRect();
        // Makes the clip 20 to 33 pixels a side; one of at most 13 would often wipe out most of
        // the region.
        r.w += 20;
        r.h += 20;
        rgn.IntersectRect(r);
        model &= Pixels(r);
      } else {
        pixelset other;
        const rectrgn rgnOther = randRegion(other);
        if (uOp == 4) {
          rgn.AddRegion(rgnOther);
          model |= other;
        } else if (uOp == 5) {
          rgn.IntersectRegion(rgnOther);
          model &= other;
        } else {
          rgn.SubtractRegion(rgnOther);
          model &= ~other;
        }
      }
      // Stops at the first mismatch, since later steps build on this region.
      ASSERT_EQ(Pixels(rgn), model) << "run " << iRun << " step " << iStep << " op " << uOp;
      ASSERT_TRUE(Normalised(rgn)) << "run " << iRun << " step " << iStep << " op " << uOp;
    }
    // A copy and an assignment hold the same rects.
    rectrgn copy(rgn), assigned;
    assigned = rgn;
    EXPECT_EQ(Pixels(copy), model);
    EXPECT_EQ(Pixels(assigned), model);
  }
}

TEST(Rectrgn, CapacityDoublesAndIsKept) {
  rectrgn rgn;
  EXPECT_EQ(rgn.GetCapacity(), 10u);
  // Rects two pixels apart never merge.
  for (int32_t i = 0; i < 11; ++i) rgn.AddRect({i * 3, 0, 1, 1});
  EXPECT_EQ(rgn.GetCount(), 11u);
  EXPECT_EQ(rgn.GetCapacity(), 20u);
  for (int32_t i = 11; i < 21; ++i) rgn.AddRect({i * 3, 0, 1, 1});
  EXPECT_EQ(rgn.GetCapacity(), 40u);
  const rectrgn copy(rgn);
  // A copy is sized from the 21 rects held, not from the source's capacity of 40.
  EXPECT_EQ(copy.GetCapacity(), 22u);
  rgn.Clear();
  EXPECT_EQ(rgn.GetCount(), 0u);
  EXPECT_EQ(rgn.GetCapacity(), 40u);
  rectrgn small;
  small = copy;  // 21 rects do not fit in 10: a new array of 22
  EXPECT_EQ(small.GetCapacity(), 22u);
  EXPECT_EQ(small.GetCount(), 21u);
}

TEST(Rectrgn, IteratorStopsAtTheEnd) {
  rectrgn rgn;
  rect r;
  rectrgnitt itEmpty(rgn);
  EXPECT_FALSE(itEmpty.Next(r));
  rgn.AddRect({1, 2, 3, 4});
  rectrgnitt it(rgn);
  ASSERT_TRUE(it.Next(r));
  EXPECT_EQ(r.x, 1);
  EXPECT_FALSE(it.Next(r));
  // Asking again after the end must keep returning false.
  EXPECT_FALSE(it.Next(r));
}

}  // namespace
