// The geometry a screen is laid out with, in every orientation: anchors,
// rects at points and in rects, offsets, distances, growing, edge strips,
// and the placing of controls.
#include <gtest/gtest.h>

#include <string>

#include "winman/control.h"
#include "winman/rect.h"

namespace {

// The table below spells its expected rects and points in exactly this form, so a change of format
// here or in P breaks every row.
std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}
std::string P(const point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// One row per orientation word: each column is one computation on fixed
// inputs (named in the column comments).
struct orientcase {
  // Bit 2 swaps the axes, then bit 0 mirrors screen x and bit 1 mirrors screen y. In orientation 5
  // a logical step of (3,7) swaps to (7,3) and mirrors to (-7,3).
  uint32_t uOrient;
  // An anchor is a pixel inside the rect, so the far corner is origin plus size minus one:
  // 10+100-1 = 109 and 20+50-1 = 69.
  const char* pszAnchor8;     // AnchorPoint {10,20,100,50}, anchor 8
  const char* pszAnchor2;     // AnchorPoint {10,20,100,50}, anchor 2
  // The size is logical and swaps with the axes. In orientation 5 the rect is 4 x 6 and anchor 2
  // is its bottom-right screen pixel, giving x = 10-3 = 7 and y = 10-5 = 5.
  const char* pszAtPoint;     // RectAtPoint (10,10), anchor 2, 6 x 4
  const char* pszInRect;      // RectInRect {0,0,101,51}, anchor 4, 30 x 10
  const char* pszSize;        // SizeRect 30 x 10
  const char* pszOffset;      // OffsetPoint (0,0) by (3, 7)
  // The inverse of OffsetPoint: a screen difference of (3,7) in orientation 5 reads as 7 along
  // logical x and -3 along logical y.
  int iDistX, iDistY;         // DistanceX / DistanceY of (3,7) from (0,0)
  // An odd amount splits unevenly, 2 on the logical left and 3 on the right, so mirroring moves
  // the origin to -3 instead of -2.
  const char* pszGrowX;       // GrowX {0,0,10,10}, side 1, n 5
  // Only the logical top edge moves. In orientation 2 that is the lower screen edge, so y stays 10
  // and just the height grows.
  const char* pszGrowTop;     // GrowSide {0,10,10,10}, top, n 4
  const char* pszStripIn;     // EdgeStrip {0,0,10,10}, bottom, n 3
  // The sign picks the side of the edge: 3 takes rows 7 to 9 inside the rect, -3 takes rows 10 to
  // 12 beyond it.
  const char* pszStripOut;    // EdgeStrip {0,0,10,10}, bottom, n -3
};

const orientcase vOrient[] = {
    {0, "109,69", "109,20", "5,10 6x4", "35,20 30x10", "0,0 30x10", "3,7", 3, 7, "-2,0 15x10", "0,6 10x14",
     "0,7 10x3", "0,10 10x3"},
    {1, "10,69", "10,20", "10,10 6x4", "35,20 30x10", "0,0 30x10", "-3,7", -3, 7, "-3,0 15x10", "0,6 10x14",
     "0,7 10x3", "0,10 10x3"},
    {2, "109,20", "109,69", "5,7 6x4", "35,20 30x10", "0,0 30x10", "3,-7", 3, -7, "-2,0 15x10", "0,10 10x14",
     "0,0 10x3", "0,-3 10x3"},
    {3, "10,20", "10,69", "10,7 6x4", "35,20 30x10", "0,0 30x10", "-3,-7", -3, -7, "-3,0 15x10", "0,10 10x14",
     "0,0 10x3", "0,-3 10x3"},
    {4, "109,69", "10,69", "10,5 4x6", "45,10 10x30", "0,0 10x30", "7,3", 7, 3, "0,-2 10x15", "-4,10 14x10",
     "7,0 3x10", "10,0 3x10"},
    {5, "10,69", "109,69", "7,5 4x6", "45,10 10x30", "0,0 10x30", "-7,3", 7, -3, "0,-2 10x15", "0,10 14x10",
     "0,0 3x10", "-3,0 3x10"},
    {6, "109,20", "10,20", "10,10 4x6", "45,10 10x30", "0,0 10x30", "7,-3", -7, 3, "0,-3 10x15", "-4,10 14x10",
     "7,0 3x10", "10,0 3x10"},
    {7, "10,20", "109,20", "7,10 4x6", "45,10 10x30", "0,0 10x30", "-7,-3", -7, -3, "0,-3 10x15", "0,10 14x10",
     "0,0 3x10", "-3,0 3x10"},
};

TEST(Geom, EveryComputationInEveryOrientation) {
  const rect rBox = {10, 20, 100, 50};
  const rect rOuter = {0, 0, 101, 51};
  const rect rTen = {0, 0, 10, 10};
  const rect rLow = {0, 10, 10, 10};
  const point q = {10, 10};
  const point origin = {0, 0};
  const point far = {3, 7};
  for (const orientcase& c : vOrient) {
    SCOPED_TRACE("orientation " + std::to_string(c.uOrient));
    point p;
    rect r;
    geom::AnchorPoint(&p, c.uOrient, &rBox, 8);
    EXPECT_EQ(P(p), c.pszAnchor8);
    geom::AnchorPoint(&p, c.uOrient, &rBox, 2);
    EXPECT_EQ(P(p), c.pszAnchor2);
    // The centre is the same pixel in every orientation, so it needs no column: 10+100/2 = 60 and
    // 20+50/2 = 45.
    geom::AnchorPoint(&p, c.uOrient, &rBox, anchor::CENTRE);
    EXPECT_EQ(P(p), "60,45");
    geom::RectAtPoint(&r, c.uOrient, &q, 2, 6, 4);
    EXPECT_EQ(R(r), c.pszAtPoint);
    geom::RectInRect(&r, c.uOrient, &rOuter, anchor::CENTRE, 30, 10);
    EXPECT_EQ(R(r), c.pszInRect);
    geom::SizeRect(&r, c.uOrient, 30, 10);
    EXPECT_EQ(R(r), c.pszSize);
    geom::OffsetPoint(&p, &origin, c.uOrient, 3, 7);
    EXPECT_EQ(P(p), c.pszOffset);
    EXPECT_EQ(geom::DistanceX(&far, c.uOrient, &origin), c.iDistX);
    EXPECT_EQ(geom::DistanceY(&far, c.uOrient, &origin), c.iDistY);
    geom::GrowX(&r, c.uOrient, &rTen, 1, 5);
    EXPECT_EQ(R(r), c.pszGrowX);
    geom::GrowSide(&r, c.uOrient, &rLow, side::TOP, 4);
    EXPECT_EQ(R(r), c.pszGrowTop);
    geom::EdgeStrip(&r, c.uOrient, &rTen, side::BOTTOM, 3);
    EXPECT_EQ(R(r), c.pszStripIn);
    geom::EdgeStrip(&r, c.uOrient, &rTen, side::BOTTOM, -3);
    EXPECT_EQ(R(r), c.pszStripOut);
  }
}

TEST(Geom, OrientationFreeComputations) {
  const point q = {10, 10};
  rect r;
  geom::RectAtPoint(&r, 0, &q, anchor::CENTRE, 5, 5);
  EXPECT_EQ(R(r), "8,8 5x5");
  const point a = {5, 5}, b = {2, 9};
  // The corners may come in any order and both belong to the rect: x runs from 2 to 5, which is 4
  // wide, and y from 5 to 9, which is 5 high.
  geom::RectFromPoints(&r, &a, &b);
  EXPECT_EQ(R(r), "2,5 4x5");
  const rect rSize = {0, 0, 6, 4};
  geom::RectAtPointSized(&r, 5, &q, 2, &rSize);
  EXPECT_EQ(R(r), "7,5 4x6");
  // Only bits 2 and 3 of the flags count: 0x104 gives the same as 4, and 0x33 the same as 0. The
  // four results are the orientations that turn without mirroring.
  const struct {
    uint32_t uFlags, uOrient;
  } vRot[] = {{0, 0}, {4, 5}, {8, 3}, {12, 6}, {0x104, 5}, {0x33, 0}};
  for (const auto& c : vRot) EXPECT_EQ(geom::RotationAnchor(c.uFlags), c.uOrient) << c.uFlags;
}

// A 100 x 60 panel holding a 20 x 10 control, placed by the functions that
// end in SetPos or SetRect.
TEST(Geom, PlacingControls) {
  controlstack panel(nullptr, false, rect{50, 50, 100, 60});
  control box(&panel);
  box.SetRect(rect{0, 0, 20, 10});
  control other(&panel);
  other.SetRect(rect{30, 20, 10, 10});
  // Results are relative to the panel, whose own origin of 50,50 plays no part: x = 99-5-19 = 75
  // and y = 59-5-9 = 45.
  geom::PlaceInParent(0, &box, -5, -5, anchor::BOTTOMRIGHT);
  EXPECT_EQ(R(box.GetRect()), "75,45 20x10");
  // The Place functions keep the control's size as it is on screen, so the box stays 20 x 10 even
  // with the axes swapped.
  geom::PlaceInParent(5, &box, 0, 0, anchor::TOPLEFT);  // portrait: logical top-left is screen top-right
  EXPECT_EQ(R(box.GetRect()), "80,0 20x10");
  // The right anchor of the other control is pixel 39,25. Two further is 41, which leaves column
  // 40 empty between them.
  geom::PlaceBeside(0, &box, 2, 0, anchor::LEFT, &other, anchor::RIGHT);
  EXPECT_EQ(R(box.GetRect()), "41,20 20x10");
  const rect rArea = {0, 0, 40, 40};
  geom::PlaceInRect(0, &box, &rArea, anchor::CENTRE);
  EXPECT_EQ(R(box.GetRect()), "10,15 20x10");
  const point q = {60, 30};
  // Here the size is passed in as a logical one, so orientation 5 turns 20 x 10 into 10 x 20.
  geom::SetRectAt(5, &box, &q, 20, 10, anchor::TOPLEFT);
  EXPECT_EQ(R(box.GetRect()), "51,30 10x20");
  geom::SetRectInParent(0, &box, 0, 0, 30, 12, anchor::CENTRE);
  EXPECT_EQ(R(box.GetRect()), "35,24 30x12");
  geom::SetRectBeside(0, &box, 0, 1, 10, 5, anchor::TOPLEFT, &other, anchor::BOTTOMLEFT);
  EXPECT_EQ(R(box.GetRect()), "30,30 10x5");
  // Orientation 3 mirrors both axes without swapping them, so the logical top-left is the area's
  // bottom-right: 40-10 = 30 and 40-4 = 36.
  geom::SetRectInRect(3, &box, &rArea, 10, 4, anchor::TOPLEFT);
  EXPECT_EQ(R(box.GetRect()), "30,36 10x4");
  // Without a parent there is nothing to place against, and both calls leave the rect untouched,
  // size included.
  control orphan(nullptr);
  geom::PlaceInParent(0, &orphan, 5, 5, anchor::TOPLEFT);
  geom::SetRectInParent(0, &orphan, 5, 5, 5, 5, anchor::TOPLEFT);
  EXPECT_EQ(R(orphan.GetRect()), "0,0 0x0");
}

}  // namespace
