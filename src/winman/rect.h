// The rectangle and point records shared by the window manager, the controls
// and the graphics code. A rect whose w or h is 0 is empty; where the
// graphics code clips it reads w and h as signed values, so a negative size
// counts as empty too. right = x + w and bottom = y + h lie just outside.
//
// Beside them, the geometry every control and page places itself with: a
// screen is drawn from one logical layout, shown mirrored, upside down or
// turned by a quarter, and the geom functions turn logical sides, sizes,
// offsets and anchors into screen rectangles for an orientation word.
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

class control;

// Orientation word: the bits combine. 0 upright, 3 turned by 180 degrees,
// 5 turned a quarter clockwise (the portrait screens), 6 a quarter
// anticlockwise; 1, 2, 4 and 7 are mirror images.
namespace orient {
enum : uint32_t {
  MIRRORX = 1,  // along screen x, logical start is the right side
  MIRRORY = 2,  // along screen y, logical start is the bottom
  SWAP = 4,     // logical x runs along screen y and logical y along screen x
};
}  // namespace orient

// Anchor code: which of nine points of a rect a placement refers to, in
// logical terms, row * 3 + column.
namespace anchor {
enum : int {
  TOPLEFT = 0,
  TOP = 1,
  TOPRIGHT = 2,
  LEFT = 3,
  CENTRE = 4,
  RIGHT = 5,
  BOTTOMLEFT = 6,
  BOTTOM = 7,
  BOTTOMRIGHT = 8,
};
}  // namespace anchor

// Side code, logical.
namespace side {
enum : int { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };
}  // namespace side

// Along one screen axis of start s and extent L an axis code 0, 1, 2 names
// s, s + L/2 and s + L - 1 (the last pixel). Halvings truncate toward zero.
// Out parameters come first.
namespace geom {

// The point of r named by the anchor.
void AnchorPoint(point* pOut, uint32_t uOrient, const rect* pR, int iAnchor);
// The rect of logical size w x h whose anchor point lies on q.
void RectAtPoint(rect* pOut, uint32_t uOrient, const point* pQ, int iAnchor, int w, int h);
// As RectAtPoint with the logical size taken from size's w and h.
void RectAtPointSized(rect* pOut, uint32_t uOrient, const point* pQ, int iAnchor, const rect* pSize);
// The rect of logical size w x h aligned inside outer at the anchor.
void RectInRect(rect* pOut, uint32_t uOrient, const rect* pOuter, int iAnchor, int w, int h);
// The bounding rect of two points, both inclusive.
void RectFromPoints(rect* pOut, const point* pA, const point* pB);
// {0, 0, w, h}, or {0, 0, h, w} when the axes are swapped.
void SizeRect(rect* pOut, uint32_t uOrient, int w, int h);
// p moved by the logical offset (dx, dy).
void OffsetPoint(point* pOut, const point* pP, uint32_t uOrient, int dx, int dy);
// Logical horizontal and vertical distance a - b.
int DistanceX(const point* pA, uint32_t uOrient, const point* pB);
int DistanceY(const point* pA, uint32_t uOrient, const point* pB);
// in widened by n along the logical x (y) axis: side 0 adds n at the
// logical left (top), 1 half at each end (the odd pixel at the right or
// bottom), 2 at the right (bottom); a negative n shrinks.
void GrowX(rect* pOut, uint32_t uOrient, const rect* pIn, int iSide, int n);
void GrowY(rect* pOut, uint32_t uOrient, const rect* pIn, int iSide, int n);
// in grown by n at the logical side (side::TOP ... side::RIGHT).
void GrowSide(rect* pOut, uint32_t uOrient, const rect* pIn, int iSideCode, int n);
// A strip of thickness |n| along the logical side of in, as long as that
// side: inside in for n > 0, just outside it for n < 0.
void EdgeStrip(rect* pOut, uint32_t uOrient, const rect* pIn, int iSideCode, int n);
// The orientation word of a text rotation (text flag bits 2-3): 90 degrees
// gives 5, 180 gives 3, 270 gives 6, anything else 0.
uint32_t RotationAnchor(uint32_t uTextFlags);

// Placing a control: each ends in one SetPos or SetRect of the control.
// "Current" sizes are the control's rect w and h, which are screen sizes.
// The control's anchor point (current size) on q.
void PlaceAt(uint32_t uOrient, control* pCtl, const point* pQ, int iAnchor);
// The control's anchor point on its parent's same anchor point moved by the
// logical offset; nothing without a parent.
void PlaceInParent(uint32_t uOrient, control* pCtl, int dx, int dy, int iAnchor);
// The control's anchor point on other's otherAnchor point (in the
// coordinates of other's parent) moved by the logical offset.
void PlaceBeside(uint32_t uOrient, control* pCtl, int dx, int dy, int iAnchor, control* pOther,
                 int iOtherAnchor);
// The control aligned inside r at the anchor.
void PlaceInRect(uint32_t uOrient, control* pCtl, const rect* pR, int iAnchor);
// SetRect to RectAtPoint (q, anchor, w, h).
void SetRectAt(uint32_t uOrient, control* pCtl, const point* pQ, int w, int h, int iAnchor);
// SetRect to the logical w x h rect whose anchor point lies on the parent's
// anchor point moved by (dx, dy); nothing without a parent.
void SetRectInParent(uint32_t uOrient, control* pCtl, int dx, int dy, int w, int h, int iAnchor);
// SetRect to the logical w x h rect whose anchor point lies on other's
// otherAnchor point moved by (dx, dy).
void SetRectBeside(uint32_t uOrient, control* pCtl, int dx, int dy, int w, int h, int iAnchor,
                   control* pOther, int iOtherAnchor);
// SetRect to RectInRect (r, anchor, w, h).
void SetRectInRect(uint32_t uOrient, control* pCtl, const rect* pR, int w, int h, int iAnchor);

}  // namespace geom
