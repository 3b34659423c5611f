#include "gfx/gfxrect.h"

namespace gfx {

namespace {

int64_t Right(const rect& r) { return static_cast<int64_t>(r.x) + static_cast<int32_t>(r.w); }
int64_t Bottom(const rect& r) { return static_cast<int64_t>(r.y) + static_cast<int32_t>(r.h); }
bool IsEmpty(const rect& r) { return static_cast<int32_t>(r.w) <= 0 || static_cast<int32_t>(r.h) <= 0; }

}  // namespace

bool IntersectRect(rect& a, const rect& b) {
  if (a.w == 0 || a.h == 0 || b.w == 0 || b.h == 0) {
    a.w = 0;
    return false;
  }
  // Edges in 64 bits with the sizes read as signed values, so that a
  // negative size is empty and rects reaching past the 32-bit range cannot
  // wrap into a result larger than b: the result always lies inside b.
  const int64_t iLeft = a.x > b.x ? a.x : b.x;
  const int64_t iTop = a.y > b.y ? a.y : b.y;
  const int64_t iRight = Right(a) < Right(b) ? Right(a) : Right(b);
  const int64_t iBottom = Bottom(a) < Bottom(b) ? Bottom(a) : Bottom(b);
  a.x = static_cast<int32_t>(iLeft);
  a.y = static_cast<int32_t>(iTop);
  if (iRight <= iLeft || iBottom <= iTop) {
    a.w = 0;
    a.h = 0;
    return false;
  }
  a.w = static_cast<uint32_t>(iRight - iLeft);
  a.h = static_cast<uint32_t>(iBottom - iTop);
  return true;
}

bool UnionRect(rect& a, const rect& b) {
  if (IsEmpty(b)) return false;
  if (IsEmpty(a)) {
    a = b;
    return true;
  }
  const int64_t iLeft = a.x < b.x ? a.x : b.x;
  const int64_t iTop = a.y < b.y ? a.y : b.y;
  const int64_t iRight = Right(a) > Right(b) ? Right(a) : Right(b);
  const int64_t iBottom = Bottom(a) > Bottom(b) ? Bottom(a) : Bottom(b);
  const rect rOld = a;
  a.x = static_cast<int32_t>(iLeft);
  a.y = static_cast<int32_t>(iTop);
  a.w = static_cast<uint32_t>(iRight - iLeft);
  a.h = static_cast<uint32_t>(iBottom - iTop);
  return a.x != rOld.x || a.y != rOld.y || a.w != rOld.w || a.h != rOld.h;
}

bool PtInRect(const rect& r, int32_t x, int32_t y) {
  return r.x <= x && x < Right(r) && r.y <= y && y < Bottom(r);
}

}  // namespace gfx
