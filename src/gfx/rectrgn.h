// A set of pixels held as a list of disjoint rectangles: the clip of every
// canvas, the window manager's dirty areas. After every operation no two
// rects share a pixel, every rect has w and h above 0, and neighbours that
// touch along a whole edge (left to right over shared rows, or stacked with
// the same x and width) have been merged. Drawing visits the rects in their
// stored order; the order has no other meaning.
#pragma once

#include <stdint.h>

#include "gfx/gfxrect.h"
#include "winman/rect.h"

class rectrgn {
 public:
  rectrgn();
  rectrgn(const rectrgn& other);
  rectrgn& operator=(const rectrgn& other);
  ~rectrgn();

  // Count 0; the capacity is kept.
  void Clear();
  // Union with r; a rect with w or h of 0 is ignored.
  void AddRect(const rect& r);
  // Difference with r.
  void SubtractRect(const rect& r);
  // Union with every rect of other, one at a time.
  void AddRegion(const rectrgn& other);
  // Intersection with r.
  void IntersectRect(const rect& r);
  // Intersection with other.
  void IntersectRegion(const rectrgn& other);
  // Bounding box; an empty region gives w = 0 (the other fields undefined).
  rect GetBounds() const;

  // Exactly one rect (count 1; r is not tested for emptiness).
  void SetRect(const rect& r);
  bool PtInRegion(int32_t x, int32_t y) const;
  // True when r shares a positive area with the region.
  bool IntersectsRect(const rect& r) const;
  // Difference with each rect of other in turn.
  void SubtractRegion(const rectrgn& other);

  uint32_t GetCount() const { return uRectCount; }
  uint32_t GetCapacity() const { return uRectMax; }
  const rect& GetRect(uint32_t i) const { return rpRects[i]; }

 private:
  friend class rectrgnitt;

  // Makes the rects from index uFirst on disjoint from those before them,
  // splitting and merging where the invariants ask.
  void Normalise(uint32_t uFirst);
  // Room for one more rect: the array doubles when full.
  void Reserve();
  void Append(const rect& r);
  void RemoveAt(uint32_t i);

  rect* rpRects;
  uint32_t uRectMax;
  uint32_t uRectCount;
};

// Visits the rects of a region in stored order. It reads the region's array
// and count at each step, so it must not outlive changes to the region.
class rectrgnitt {
 public:
  explicit rectrgnitt(const rectrgn& region) : m_pRegion(&region), m_iIndex(-1) {}
  // The next rect into out; false at the end (and after it).
  bool Next(rect& out);

 private:
  const rectrgn* m_pRegion;
  int32_t m_iIndex;
};
