/*
 * Converts logical anchors, sides, sizes and offsets into screen coordinates for an orientation
 * word, and places controls with the result. The conversion swaps the axes first and mirrors
 * afterwards, because the mirror bits refer to screen axes. AxisCodes and AxisOffset do this for
 * anchors, GrowLogical and SideOnScreen for sides. The placing functions chain these steps: find
 * an anchor point, move it by the logical offset, then set the control's position or rect from it.
 * Sums are formed in 64 bits and narrowed when stored.
 */
#include "winman/rect.h"

#include "winman/control.h"

namespace geom {

namespace {

bool Swapped(uint32_t uOrient) { return (uOrient & orient::SWAP) != 0; }

// The axis codes (0 start, 1 middle, 2 end) an anchor names on the screen
// x and y axes.
void AxisCodes(uint32_t uOrient, int iAnchor, int& iCodeX, int& iCodeY) {
  // A negative column or a row outside 0 to 2 falls back to 0, so the codes stay within 0 to 2.
  // With orientation 5, anchor 0 gives codes 0 and 0, and mirroring x makes them 2 and 0: the
  // logical top left is the screen's top right.
  const int iCol = iAnchor % 3 < 0 ? 0 : iAnchor % 3;
  const int iRow = iAnchor / 3 < 0 || iAnchor / 3 > 2 ? 0 : iAnchor / 3;
  iCodeX = Swapped(uOrient) ? iRow : iCol;
  iCodeY = Swapped(uOrient) ? iCol : iRow;
  if (uOrient & orient::MIRRORX) iCodeX = 2 - iCodeX;
  if (uOrient & orient::MIRRORY) iCodeY = 2 - iCodeY;
}

// The offset of an axis code's coordinate from the start of an extent.
int64_t AxisOffset(int iCode, int64_t iLen) {
  // A length of 10 gives offsets 0, 5 and 9. The end code names the last pixel inside, so an empty
  // extent gives -1.
  if (iCode == 1) return iLen / 2;
  if (iCode == 2) return iLen - 1;
  return 0;
}

// Reads the unsigned size as signed, so a rect shrunk below zero keeps a small negative length
// instead of a huge positive one.
int64_t Extent(uint32_t u) { return static_cast<int32_t>(u); }

rect Make(int64_t x, int64_t y, int64_t w, int64_t h) {
  return rect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint32_t>(w),
              static_cast<uint32_t>(h)};
}

// Screen-axis start and extent of r: axis 0 is x, 1 is y.
int64_t Start(const rect& r, int iAxis) { return iAxis ? r.y : r.x; }
int64_t Len(const rect& r, int iAxis) { return Extent(iAxis ? r.h : r.w); }

// Adds at the screen start and end of one screen axis of r.
void GrowAxis(rect& r, int iAxis, int64_t iAtStart, int64_t iAtEnd) {
  // Growing at the start moves the origin back and lengthens by the same amount, so the far edge
  // stays put: start 10, length 20, grown by 3 and 2, becomes 7 and 25.
  const int64_t iStart = Start(r, iAxis) - iAtStart;
  const int64_t iLen = Len(r, iAxis) + iAtStart + iAtEnd;
  if (iAxis) {
    r.y = static_cast<int32_t>(iStart);
    r.h = static_cast<uint32_t>(iLen);
  } else {
    r.x = static_cast<int32_t>(iStart);
    r.w = static_cast<uint32_t>(iLen);
  }
}

// Grows along the screen axis that carries logical axis iLogical (0 x,
// 1 y): side 0 at the logical start, 1 both ends, 2 at the logical end.
void GrowLogical(rect* pOut, uint32_t uOrient, const rect* pIn, int iLogical, int iSide, int n) {
  const int iAxis = Swapped(uOrient) ? 1 - iLogical : iLogical;
  const bool bMirror = (uOrient & (iAxis ? orient::MIRRORY : orient::MIRRORX)) != 0;
  int64_t iAtLogicalStart = 0;
  int64_t iAtLogicalEnd = 0;
  if (iSide == 0) {
    iAtLogicalStart = n;
  } else if (iSide == 1) {
    iAtLogicalStart = n / 2;
    // The end takes what the truncated half leaves, so the two parts add up to n: 5 splits into 2
    // and 3, -5 into -2 and -3.
    iAtLogicalEnd = static_cast<int64_t>(n) - n / 2;
  } else {
    iAtLogicalEnd = n;
  }
  // Working on a copy lets pOut and pIn be the same rect.
  rect r = *pIn;
  if (bMirror)
    GrowAxis(r, iAxis, iAtLogicalEnd, iAtLogicalStart);
  else
    GrowAxis(r, iAxis, iAtLogicalStart, iAtLogicalEnd);
  *pOut = r;
}

// The screen axis and end (false start, true end) of a logical side.
void SideOnScreen(uint32_t uOrient, int iSideCode, int& iAxis, bool& bEnd) {
  const int iLogical = iSideCode >= side::LEFT ? 0 : 1;  // left/right on x, top/bottom on y
  const bool bLogicalEnd = iSideCode == side::BOTTOM || iSideCode == side::RIGHT;
  iAxis = Swapped(uOrient) ? 1 - iLogical : iLogical;
  const bool bMirror = (uOrient & (iAxis ? orient::MIRRORY : orient::MIRRORX)) != 0;
  // Mirroring flips the end. With orientation 5, TOP runs on screen x, which is mirrored, and
  // becomes the right edge; LEFT runs on screen y and becomes the top edge.
  bEnd = bLogicalEnd != bMirror;
}

rect RectOfControl(const control* pCtl) { return pCtl->GetRect(); }

}  // namespace

// The rect is already in screen terms, so only the anchor is converted; its w and h are not
// swapped.
void AnchorPoint(point* pOut, uint32_t uOrient, const rect* pR, int iAnchor) {
  int iCodeX, iCodeY;
  AxisCodes(uOrient, iAnchor, iCodeX, iCodeY);
  pOut->x = static_cast<int32_t>(pR->x + AxisOffset(iCodeX, Extent(pR->w)));
  pOut->y = static_cast<int32_t>(pR->y + AxisOffset(iCodeY, Extent(pR->h)));
}

// The inverse of AnchorPoint for a given size. The logical size is swapped first, since the
// offsets are taken along screen axes: a middle point at 50 with a screen width of 21 starts the
// rect at 40.
void RectAtPoint(rect* pOut, uint32_t uOrient, const point* pQ, int iAnchor, int w, int h) {
  int iCodeX, iCodeY;
  AxisCodes(uOrient, iAnchor, iCodeX, iCodeY);
  const int64_t iW = Swapped(uOrient) ? h : w;
  const int64_t iH = Swapped(uOrient) ? w : h;
  *pOut = Make(pQ->x - AxisOffset(iCodeX, iW), pQ->y - AxisOffset(iCodeY, iH), iW, iH);
}

// Here w and h count as logical sizes, so a size already in screen terms would be swapped once
// more under SWAP.
void RectAtPointSized(rect* pOut, uint32_t uOrient, const point* pQ, int iAnchor, const rect* pSize) {
  RectAtPoint(pOut, uOrient, pQ, iAnchor, static_cast<int32_t>(pSize->w), static_cast<int32_t>(pSize->h));
}

void RectInRect(rect* pOut, uint32_t uOrient, const rect* pOuter, int iAnchor, int w, int h) {
  int iCodeX, iCodeY;
  AxisCodes(uOrient, iAnchor, iCodeX, iCodeY);
  const int64_t iW = Swapped(uOrient) ? h : w;
  const int64_t iH = Swapped(uOrient) ? w : h;
  const int64_t aiLen[2] = {iW, iH};
  const int aiCode[2] = {iCodeX, iCodeY};
  int64_t aiStart[2];
  for (int iAxis = 0; iAxis < 2; ++iAxis) {
    const int64_t s = Start(*pOuter, iAxis);
    const int64_t m = Len(*pOuter, iAxis);
    const int64_t l = aiLen[iAxis];
    // With an outer start of 0 and length 100, an inner length of 21 starts at 0, 40 or 79. An
    // inner rect longer than the outer is not clipped and starts before it at the middle and end
    // codes.
    aiStart[iAxis] = aiCode[iAxis] == 0 ? s : aiCode[iAxis] == 1 ? s + m / 2 - l / 2 : s + m - l;
  }
  *pOut = Make(aiStart[0], aiStart[1], iW, iH);
}

// Both points belong to the rect, hence the + 1: x 3 and 7 give a width of 5, and two equal points
// give one pixel.
void RectFromPoints(rect* pOut, const point* pA, const point* pB) {
  const int64_t x0 = pA->x < pB->x ? pA->x : pB->x;
  const int64_t x1 = pA->x < pB->x ? pB->x : pA->x;
  const int64_t y0 = pA->y < pB->y ? pA->y : pB->y;
  const int64_t y1 = pA->y < pB->y ? pB->y : pA->y;
  *pOut = Make(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

void SizeRect(rect* pOut, uint32_t uOrient, int w, int h) {
  *pOut = Swapped(uOrient) ? Make(0, 0, h, w) : Make(0, 0, w, h);
}

// Logical (10, 3) under orientation 5 swaps to (3, 10) and then mirrors to (-3, 10). pOut may be
// pP, as the placing functions rely on.
void OffsetPoint(point* pOut, const point* pP, uint32_t uOrient, int dx, int dy) {
  int64_t sx = Swapped(uOrient) ? dy : dx;
  int64_t sy = Swapped(uOrient) ? dx : dy;
  if (uOrient & orient::MIRRORX) sx = -sx;
  if (uOrient & orient::MIRRORY) sy = -sy;
  pOut->x = static_cast<int32_t>(pP->x + sx);
  pOut->y = static_cast<int32_t>(pP->y + sy);
}

// Undoes OffsetPoint together with DistanceY: the screen difference (-3, 10) under orientation 5
// gives back 10 here and 3 there.
int DistanceX(const point* pA, uint32_t uOrient, const point* pB) {
  const bool bSwap = Swapped(uOrient);
  const int64_t d = bSwap ? int64_t(pA->y) - pB->y : int64_t(pA->x) - pB->x;
  const bool bMirror = (uOrient & (bSwap ? orient::MIRRORY : orient::MIRRORX)) != 0;
  return static_cast<int>(bMirror ? -d : d);
}

int DistanceY(const point* pA, uint32_t uOrient, const point* pB) {
  const bool bSwap = Swapped(uOrient);
  const int64_t d = bSwap ? int64_t(pA->x) - pB->x : int64_t(pA->y) - pB->y;
  const bool bMirror = (uOrient & (bSwap ? orient::MIRRORX : orient::MIRRORY)) != 0;
  return static_cast<int>(bMirror ? -d : d);
}

void GrowX(rect* pOut, uint32_t uOrient, const rect* pIn, int iSide, int n) {
  GrowLogical(pOut, uOrient, pIn, 0, iSide, n);
}

void GrowY(rect* pOut, uint32_t uOrient, const rect* pIn, int iSide, int n) {
  GrowLogical(pOut, uOrient, pIn, 1, iSide, n);
}

void GrowSide(rect* pOut, uint32_t uOrient, const rect* pIn, int iSideCode, int n) {
  switch (iSideCode) {
    case side::TOP: GrowY(pOut, uOrient, pIn, 0, n); break;
    case side::BOTTOM: GrowY(pOut, uOrient, pIn, 2, n); break;
    case side::LEFT: GrowX(pOut, uOrient, pIn, 0, n); break;
    case side::RIGHT: GrowX(pOut, uOrient, pIn, 2, n); break;
    // An unknown side code copies the rect unchanged.
    default: *pOut = *pIn; break;
  }
}

void EdgeStrip(rect* pOut, uint32_t uOrient, const rect* pIn, int iSideCode, int n) {
  int iAxis;
  bool bEnd;
  SideOnScreen(uOrient, iSideCode, iAxis, bEnd);
  const int64_t t = n < 0 ? -int64_t(n) : n;
  const int64_t s = Start(*pIn, iAxis);
  const int64_t m = Len(*pIn, iAxis);
  int64_t iStart;
  // For start 10 and length 100, n = 4 puts the strip at 10 or 106, and n = -4 at 6 or 110. Zero
  // gives an empty strip on the edge. The thickness is not limited to the rect's length.
  if (n > 0)
    iStart = bEnd ? s + m - t : s;
  else
    iStart = bEnd ? s + m : s - t;
  rect r = *pIn;
  if (iAxis) {
    r.y = static_cast<int32_t>(iStart);
    r.h = static_cast<uint32_t>(t);
  } else {
    r.x = static_cast<int32_t>(iStart);
    r.w = static_cast<uint32_t>(t);
  }
  *pOut = r;
}

// The result is an orientation word for the uOrient parameters, not an anchor code.
uint32_t RotationAnchor(uint32_t uTextFlags) {
  switch (uTextFlags & 0xC) {
    case 4: return 5;
    case 8: return 3;
    case 12: return 6;
    default: return 0;
  }
}

// The control's current size is a screen size, so unlike in RectAtPoint w and h are not swapped
// here.
void PlaceAt(uint32_t uOrient, control* pCtl, const point* pQ, int iAnchor) {
  int iCodeX, iCodeY;
  AxisCodes(uOrient, iAnchor, iCodeX, iCodeY);
  const rect rc = RectOfControl(pCtl);
  pCtl->SetPos(static_cast<int32_t>(pQ->x - AxisOffset(iCodeX, Extent(rc.w))),
               static_cast<int32_t>(pQ->y - AxisOffset(iCodeY, Extent(rc.h))));
}

void PlaceInParent(uint32_t uOrient, control* pCtl, int dx, int dy, int iAnchor) {
  const control* pParent = pCtl->GetParent();
  if (!pParent) return;
  // The area starts at 0, 0 because a child's position is relative to its parent. In an upright
  // parent 200 wide, a control 50 wide at RIGHT with dx -10 lands at x 140, leaving 10 pixels
  // free.
  const rect rArea = {0, 0, pParent->GetRect().w, pParent->GetRect().h};
  point q;
  AnchorPoint(&q, uOrient, &rArea, iAnchor);
  OffsetPoint(&q, &q, uOrient, dx, dy);
  PlaceAt(uOrient, pCtl, &q, iAnchor);
}

// The point is in the coordinates of pOther's parent, so both controls need the same origin. End
// anchors name the last pixel: LEFT on the other's RIGHT overlaps by one column at dx 0 and abuts
// at dx 1.
void PlaceBeside(uint32_t uOrient, control* pCtl, int dx, int dy, int iAnchor, control* pOther,
                 int iOtherAnchor) {
  const rect rOther = RectOfControl(pOther);
  point q;
  AnchorPoint(&q, uOrient, &rOther, iOtherAnchor);
  OffsetPoint(&q, &q, uOrient, dx, dy);
  PlaceAt(uOrient, pCtl, &q, iAnchor);
}

void PlaceInRect(uint32_t uOrient, control* pCtl, const rect* pR, int iAnchor) {
  point q;
  AnchorPoint(&q, uOrient, pR, iAnchor);
  PlaceAt(uOrient, pCtl, &q, iAnchor);
}

void SetRectAt(uint32_t uOrient, control* pCtl, const point* pQ, int w, int h, int iAnchor) {
  rect r;
  RectAtPoint(&r, uOrient, pQ, iAnchor, w, h);
  pCtl->SetRect(r);
}

// Unlike PlaceInParent this also sets the size, and w and h are logical, so they are swapped on a
// turned screen.
void SetRectInParent(uint32_t uOrient, control* pCtl, int dx, int dy, int w, int h, int iAnchor) {
  const control* pParent = pCtl->GetParent();
  if (!pParent) return;
  const rect rArea = {0, 0, pParent->GetRect().w, pParent->GetRect().h};
  point q;
  AnchorPoint(&q, uOrient, &rArea, iAnchor);
  OffsetPoint(&q, &q, uOrient, dx, dy);
  SetRectAt(uOrient, pCtl, &q, w, h, iAnchor);
}

void SetRectBeside(uint32_t uOrient, control* pCtl, int dx, int dy, int w, int h, int iAnchor,
                   control* pOther, int iOtherAnchor) {
  const rect rOther = RectOfControl(pOther);
  point q;
  AnchorPoint(&q, uOrient, &rOther, iOtherAnchor);
  OffsetPoint(&q, &q, uOrient, dx, dy);
  SetRectAt(uOrient, pCtl, &q, w, h, iAnchor);
}

void SetRectInRect(uint32_t uOrient, control* pCtl, const rect* pR, int w, int h, int iAnchor) {
  rect r;
  RectInRect(&r, uOrient, pR, iAnchor, w, h);
  pCtl->SetRect(r);
}

}  // namespace geom
