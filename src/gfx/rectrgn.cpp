/*
 * Holds an area of pixels as an array of disjoint rects and performs union, difference and
 * intersection on it. AddRect, SubtractRect and the intersections first cut or append rects and
 * then call Normalise, which splits overlaps into bands and merges neighbours; AddRegion and
 * SubtractRegion repeat the single-rect forms. Removing a rect moves the last one into its slot,
 * so a loop that removes must look at the same index again. Edges are computed in 64 bits so that
 * x + w cannot wrap.
 */
#include "gfx/rectrgn.h"

#include <new>

#include "base/dbg.h"

namespace {

constexpr uint32_t RGN_INITIAL = 10;

int64_t Right(const rect& r) { return static_cast<int64_t>(r.x) + r.w; }
int64_t Bottom(const rect& r) { return static_cast<int64_t>(r.y) + r.h; }
// Sizes are read signed: a negative width or height is empty.
bool HasArea(const rect& r) { return static_cast<int32_t>(r.w) > 0 && static_cast<int32_t>(r.h) > 0; }

rect MakeRect(int64_t iLeft, int64_t iTop, int64_t iRight, int64_t iBottom) {
  rect r;
  r.x = static_cast<int32_t>(iLeft);
  r.y = static_cast<int32_t>(iTop);
  r.w = static_cast<uint32_t>(iRight - iLeft);
  r.h = static_cast<uint32_t>(iBottom - iTop);
  return r;
}

// Shares a positive area.
bool Overlaps(const rect& a, const rect& b) {
  return HasArea(a) && HasArea(b) && a.x < Right(b) && b.x < Right(a) && a.y < Bottom(b) &&
         b.y < Bottom(a);
}

}  // namespace

rectrgn::rectrgn() : rpRects(new (std::nothrow) rect[RGN_INITIAL]), uRectMax(RGN_INITIAL), uRectCount(0) {
  DBG_ASSERT(rpRects);
}

// One slot more than the copied rects, but at least RGN_INITIAL: 12 rects get 13 slots, 3 rects
// get 10.
rectrgn::rectrgn(const rectrgn& other)
    : rpRects(nullptr),
      uRectMax(other.uRectCount + 1 < RGN_INITIAL ? RGN_INITIAL : other.uRectCount + 1),
      uRectCount(other.uRectCount) {
  rpRects = new (std::nothrow) rect[uRectMax];
  DBG_ASSERT(rpRects);
  for (uint32_t i = 0; i < uRectCount; ++i) rpRects[i] = other.rpRects[i];
}

rectrgn& rectrgn::operator=(const rectrgn& other) {
  if (this == &other) return *this;
  // The array is replaced only when the other's rects do not fit; otherwise the larger capacity is
  // kept.
  if (other.uRectCount > uRectMax) {
    delete[] rpRects;
    uRectMax = other.uRectCount + 1;
    rpRects = new (std::nothrow) rect[uRectMax];
    DBG_ASSERT(rpRects);
  }
  uRectCount = other.uRectCount;
  for (uint32_t i = 0; i < uRectCount; ++i) rpRects[i] = other.rpRects[i];
  return *this;
}

rectrgn::~rectrgn() { delete[] rpRects; }

void rectrgn::Clear() { uRectCount = 0; }

// Doubling needs a capacity above 0, which both constructors give. Growing frees the old array, so
// references into rpRects die here and callers work on copies of a rect.
void rectrgn::Reserve() {
  if (uRectCount < uRectMax) return;
  rect* rpTemp = new (std::nothrow) rect[uRectMax * 2];
  DBG_ASSERT(rpTemp);
  for (uint32_t i = 0; i < uRectCount; ++i) rpTemp[i] = rpRects[i];
  delete[] rpRects;
  rpRects = rpTemp;
  uRectMax *= 2;
}

void rectrgn::Append(const rect& r) {
  Reserve();
  rpRects[uRectCount++] = r;
}

void rectrgn::RemoveAt(uint32_t i) {
  --uRectCount;
  rpRects[i] = rpRects[uRectCount];
}

// Compares rect k with those before it. When a pair meets, it is replaced by a band over the
// shared rows plus what is left above and below, and the band is tested again; otherwise k moves
// on, so the rects before k are settled.
void rectrgn::Normalise(uint32_t uFirst) {
  uint32_t k = uFirst;
  while (k < uRectCount) {
    // The lower rest below may go into the slot behind the last rect.
    Reserve();
    const rect R = rpRects[k];
    if (k == 0 || !HasArea(R)) {
      ++k;
      continue;
    }
    uint32_t j = 0;
    for (; j < k; ++j) {
      const rect& P = rpRects[j];
      if (!HasArea(P)) continue;
      // Side edges may merely touch (<=), but rows must really be shared (<). Stacked rects count
      // only with equal x and width.
      const bool bMeets = R.x <= Right(P) && P.x <= Right(R) && R.y < Bottom(P) && P.y < Bottom(R);
      const bool bColumn = R.x == P.x && R.w == P.w && (Bottom(R) == P.y || R.y == Bottom(P));
      if (bMeets || bColumn) break;
    }
    if (j == k) {
      ++k;
      continue;
    }
    // P's slot takes the rect before k, which frees slots k - 1 and k for the band and the upper
    // rest.
    const rect P = rpRects[j];
    rpRects[j] = rpRects[k - 1];

    // P {0,0,10,10} and R {5,5,10,10} share rows 5 to 10: the band is {0,5,15,5}, the upper rest
    // {0,0,10,5} and the lower rest {5,10,10,5}. For stacked rects the band starts with height 0
    // and grows by both rests.
    const int64_t iTop = R.y > P.y ? R.y : P.y;
    const int64_t iBottom = Bottom(P) < Bottom(R) ? Bottom(P) : Bottom(R);
    rect band = MakeRect(R.x < P.x ? R.x : P.x, iTop, Right(P) > Right(R) ? Right(P) : Right(R),
                         iBottom);

    // Rows below the band: of the rect reaching lower (R on a tie).
    const rect& rLow = Bottom(P) > Bottom(R) ? P : R;
    rect lower = MakeRect(rLow.x, iBottom, Right(rLow), Bottom(rLow));
    // Rows above the band: of the rect starting higher (R on a tie).
    const rect& rHigh = P.y < R.y ? P : R;
    rect upper = MakeRect(rHigh.x, rHigh.y, Right(rHigh), iTop);

    if (upper.x == band.x && upper.w == band.w) {
      band.y = upper.y;
      band.h += upper.h;
      upper.w = 0;
      upper.h = 0;
    }
    bool bLowerCounted = false;
    if (lower.x == band.x && lower.w == band.w) {
      band.h += lower.h;
    } else if (HasArea(lower)) {
      rpRects[uRectCount] = lower;
      bLowerCounted = true;
    }
    rpRects[k - 1] = band;
    rpRects[k] = upper;
    // The lower rest must be counted before RemoveAt, which may move it from the end into slot k.
    if (bLowerCounted) ++uRectCount;
    if (!HasArea(upper)) RemoveAt(k);
    // The band may now meet rects before it.
    --k;
  }
}

void rectrgn::AddRect(const rect& r) {
  if (!HasArea(r)) return;
  Append(r);
  Normalise(uRectCount - 1);
}

void rectrgn::AddRegion(const rectrgn& other) {
  // The union with itself changes nothing, and the loop would read an array that AddRect may
  // replace.
  if (&other == this) return;
  for (uint32_t i = 0; i < other.uRectCount; ++i) AddRect(other.rpRects[i]);
}

// Each overlapped rect is replaced by up to four parts around s. Taking {2,2,3,3} from {0,0,10,10}
// leaves {0,0,10,2} above, {0,5,10,5} below, {0,2,2,3} left and {5,2,5,3} right.
void rectrgn::SubtractRect(const rect& s) {
  if (!HasArea(s)) return;
  // Rects below n are originals still to be tested or kept; parts gather from n on and need no
  // test, as they lie outside s.
  uint32_t n = uRectCount;
  uint32_t i = 0;
  while (i < n) {
    const rect R = rpRects[i];
    if (!Overlaps(R, s)) {
      ++i;
      continue;
    }
    const int64_t iTop = R.y > s.y ? R.y : s.y;
    const int64_t iBottom = Bottom(R) < Bottom(s) ? Bottom(R) : Bottom(s);
    if (s.y > R.y) Append(MakeRect(R.x, R.y, Right(R), s.y));
    if (Bottom(R) > Bottom(s)) Append(MakeRect(R.x, Bottom(s), Right(R), Bottom(R)));
    if (s.x > R.x) Append(MakeRect(R.x, iTop, s.x, iBottom));
    if (Right(R) > Right(s)) Append(MakeRect(Right(s), iTop, Right(R), iBottom));
    // R's slot takes the last original rect, whose slot takes the last part.
    rpRects[i] = rpRects[n - 1];
    rpRects[n - 1] = rpRects[uRectCount - 1];
    --uRectCount;
    --n;
  }
  Normalise(n);
}

void rectrgn::SubtractRegion(const rectrgn& other) {
  if (&other == this) {
    Clear();
    return;
  }
  for (uint32_t i = 0; i < other.uRectCount; ++i) SubtractRect(other.rpRects[i]);
}

void rectrgn::IntersectRect(const rect& r) {
  uint32_t i = 0;
  while (i < uRectCount) {
    if (gfx::IntersectRect(rpRects[i], r))
      ++i;
    else
      RemoveAt(i);
  }
  // Clipping can make neighbours mergeable: {0,0,10,5} over {0,5,20,5}, cut at x = 10, becomes one
  // column {0,0,10,10}. So all rects are checked again.
  if (uRectCount != 0) Normalise(0);
}

void rectrgn::IntersectRegion(const rectrgn& other) {
  if (uRectCount == 0 || &other == this) return;
  if (other.uRectCount == 0) {
    Clear();
    return;
  }
  if (other.uRectCount == 1) {
    IntersectRect(other.rpRects[0]);
    return;
  }
  // Going down keeps finished parts at index n or above, so no part is clipped a second time.
  for (uint32_t n = uRectCount; n-- > 0;) {
    const rect R = rpRects[n];
    RemoveAt(n);
    for (uint32_t j = 0; j < other.uRectCount; ++j) {
      const rect& O = other.rpRects[j];
      if (!HasArea(O)) continue;
      rect part = R;
      if (gfx::IntersectRect(part, O)) Append(part);
    }
  }
  Normalise(0);
}

rect rectrgn::GetBounds() const {
  rect r = {0, 0, 0, 0};
  if (uRectCount == 0) return r;
  int64_t iLeft = rpRects[0].x, iTop = rpRects[0].y;
  int64_t iRight = Right(rpRects[0]), iBottom = Bottom(rpRects[0]);
  for (uint32_t i = 1; i < uRectCount; ++i) {
    const rect& q = rpRects[i];
    if (q.x < iLeft) iLeft = q.x;
    if (q.y < iTop) iTop = q.y;
    if (Right(q) > iRight) iRight = Right(q);
    if (Bottom(q) > iBottom) iBottom = Bottom(q);
  }
  return MakeRect(iLeft, iTop, iRight, iBottom);
}

// Slot 0 exists even in an empty region, because the capacity starts at 10 and does not shrink.
void rectrgn::SetRect(const rect& r) {
  rpRects[0] = r;
  uRectCount = 1;
}

bool rectrgn::PtInRegion(int32_t x, int32_t y) const {
  for (uint32_t i = 0; i < uRectCount; ++i) {
    const rect& q = rpRects[i];
    if (q.x <= x && x < Right(q) && q.y <= y && y < Bottom(q)) return true;
  }
  return false;
}

bool rectrgn::IntersectsRect(const rect& r) const {
  for (uint32_t i = 0; i < uRectCount; ++i)
    if (Overlaps(rpRects[i], r)) return true;
  return false;
}

bool rectrgnitt::Next(rect& out) {
  if (m_pRegion == nullptr) return false;
  if (m_iIndex + 1 >= static_cast<int32_t>(m_pRegion->uRectCount)) {
    // Parking the index at the count keeps later calls returning false.
    m_iIndex = static_cast<int32_t>(m_pRegion->uRectCount);
    return false;
  }
  ++m_iIndex;
  out = m_pRegion->rpRects[m_iIndex];
  return true;
}
