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
  const int64_t iRight = Right(a);
  const int64_t iBottom = Bottom(a);
  // Sizes shrink in wrapping unsigned arithmetic and are read back signed,
  // so a rect that ends up with nothing left is seen as empty.
  if (b.x > a.x) {
    a.w -= static_cast<uint32_t>(static_cast<int64_t>(b.x) - a.x);
    a.x = b.x;
  }
  if (b.y > a.y) {
    a.h -= static_cast<uint32_t>(static_cast<int64_t>(b.y) - a.y);
    a.y = b.y;
  }
  if (iRight > Right(b)) a.w -= static_cast<uint32_t>(iRight - Right(b));
  if (iBottom > Bottom(b)) a.h -= static_cast<uint32_t>(iBottom - Bottom(b));
  if (static_cast<int32_t>(a.w) > 0 && static_cast<int32_t>(a.h) > 0) return true;
  a.w = 0;
  a.h = 0;
  return false;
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
