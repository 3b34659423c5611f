// A one-cell-thick scroll bar: an arrow button at each end, a track and a
// thumb, over an integer range (total, visible amount, position). Arrow taps
// step, taps on the track page, and the thumb is dragged; every change is
// told to the parent:
//   SCROLL (id, position)        after an arrow or paging tap, SetPos, a drag's end
//   SCROLL_BEGIN (id, 0)         a thumb drag starts
//   SCROLL_DRAG (id, position)   the drag moved the position
//   SCROLL_END (id, 0)           the drag ended (SCROLL follows)
//
//   cmnctl::scrollbar m_bar(pMan, uOrient, this, 7);
//   m_bar.SetRange(uRows, uRowsShown, false);
//   m_bar.SetSpan(ptTop, ptBottom, true);   // or SetRect
#pragma once

#include <stdint.h>

#include "cmnctl/menubtn.h"
#include "winman/control.h"

namespace cmnctl {

class screenman;

class scrollbar : public control {
 public:
  // Laid horizontally from (0, 0) over 100 pixels; total 110, visible 10.
  scrollbar(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);

  // The range; fixed: the thumb is always one cell long. A position past
  // the new end moves to it.
  void SetRange(uint32_t uTotal, uint32_t uVisible, bool bFixedThumb);
  // Clamped to the range and always told (SCROLL); ignored when all is
  // visible.
  void SetPos(uint32_t uPos);
  uint32_t GetPos() const { return m_uPos; }
  // Amount of one arrow tap; 0 means 1.
  void SetStep(uint32_t uStep);
  // Share of the visible amount kept on screen by a paging tap (0 to 0.9);
  // taken at the next SetRange.
  void SetPageFraction(float fFraction);
  void SetOrientation(uint32_t uOrient);
  // Lays the bar along the segment a-b (both inclusive), arrow 1 at a.
  // side: the bar lies on the far side of the segment's line (logically).
  void SetSpan(point a, point b, bool bSide);
  // A span from the rect's logical top-left to its bottom-right corner;
  // the bar is one cell thick whatever the rect's thickness.
  void SetRect(const rect& r) override;
  void UpdateThumb();

  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  uint32_t GetTotal() const { return m_uTotal; }
  uint32_t GetVisibleAmount() const { return m_uVisible; }
  uint32_t GetPageStep() const { return m_uPageStep; }
  bool IsThumbHidden() const { return m_bThumbHidden != 0; }
  bool IsReversed() const { return m_bReversed != 0; }
  uint32_t GetThumbLength() const { return m_uThumbLen; }
  float GetPixelsPerUnit() const { return m_fPixelsPerUnit; }
  // Thumb offset from the start of the track, as drawn.
  int32_t GetThumbOffset() const;
  const menubtn& GetArrow(uint32_t n) const { return n == 1 ? m_arrow1 : m_arrow2; }

 private:
  bool IsVertical() const { return m_rc.h > m_rc.w; }
  uint32_t CellAlong() const;
  int32_t TrackLength() const;
  int32_t Offset() const;
  int32_t TouchAlong(const gestureevent* pEvent) const;
  void ApplyArrowRule();
  void Moved(uint32_t uPos);
  void Post(int iCode, int iArg2);

  screenman* m_pMan;
  uint32_t m_uOrient;
  int32_t m_iId;
  menubtn m_arrow1;
  menubtn m_arrow2;
  uint8_t m_bThumbHidden;
  uint8_t m_bFixedThumb;
  uint8_t m_bReversed;
  uint8_t m_bDragging;
  uint8_t m_bAllVisible;
  uint32_t m_uTotal;
  uint32_t m_uVisible;
  uint32_t m_uPageStep;
  uint32_t m_uArrowStep;
  uint32_t m_uPos;
  float m_fPixelsPerUnit;
  uint32_t m_uThumbLen;
  float m_fPageFraction;
};

}  // namespace cmnctl
