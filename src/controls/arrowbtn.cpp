/*
 * Draws a box with a triangular tab and keeps its height tied to its text. TEXT_CHANGED measures
 * the text, stores m_iTextHeight and calls SetRect, which derives the arrow and the height from it
 * and repositions the dependant. If that is an arrowbtn too, its SetPos passes the move on, so one
 * change travels down the whole chain. Taps go to the callback.
 */
#include "controls/arrowbtn.h"

#include "base/dbg.h"
#include "gfx/blend.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

constexpr uint32_t TEXT_FLAGS = 36;  // turned a quarter, middle

struct look {
  uint32_t uFill;
  uint32_t uOutline;
  uint32_t uText;
};
// Indexed by m_iState; HIDDEN has no entry, so Draw must return before the lookup.
const look LOOKS[3] = {
    {0xFFD4D4D4, 0x806A6A6A, 0xFF000000},
    {0xFFFFFFC0, 0x80808060, 0xFF000000},
    {0xFFD4D4D4, 0x806A6A6A, 0xFF808080},
};

}  // namespace

arrowbtn::arrowbtn(control* pParent, int32_t iId, arrowbtncallback pfnCallback)
    : cmnctl::txtctl(pParent, vFontDefault),
      m_pfnCallback(pfnCallback ? pfnCallback : &arrowbtn::PostCode),
      m_iState(NORMAL),
      m_iId(iId),
      m_iArrow(25),
      m_iTextHeight(0),
      m_pDependant(nullptr),
      m_uUserData(0) {
  // Agrees with SetRect for an empty text: arrow (49 + 1) / 2 = 25, height 0 + 10 + 25 = 35.
  m_rc = rect{0, 0, 49, 35};
}

void arrowbtn::SetState(int32_t iState) {
  if (iState == m_iState) return;
  m_iState = iState;
  Invalidate();
}

void arrowbtn::SetDependant(control* pDependant) {
  // SetPos and SetRect call the dependant, so a crumb that depended on itself would recurse
  // without end. The dependant is only stored here; it moves at the next SetPos or SetRect.
  DBG_ASSERT(pDependant!=this);
  m_pDependant = pDependant;
}

void arrowbtn::PostCode(arrowbtn* pBtn, int iCode, int iId) { Notify(pBtn, notifydir::UP, pBtn, iCode, iId, 0); }

void arrowbtn::SetRect(const rect& r) {
  m_iArrow = static_cast<int32_t>((r.w + 1) / 2);
  rect rNew = r;
  // The caller's height is ignored. Width 49 and text height 40 give 40 + 10 + 25 = 75, with the
  // dependant 76 below the top.
  rNew.h = static_cast<uint32_t>(m_iTextHeight + 10 + m_iArrow);
  control::SetRect(rNew);
  if (m_pDependant) m_pDependant->SetPos(rNew.x, rNew.y + static_cast<int32_t>(rNew.h) + 1);
}

void arrowbtn::SetPos(int32_t x, int32_t y) {
  control::SetPos(x, y);
  // The height plus 1, as in SetRect; the two offsets must change together.
  if (m_pDependant) m_pDependant->SetPos(x, y + m_iArrow + m_iTextHeight + 11);
}

int arrowbtn::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (iCode != static_cast<int>(notifycode::TEXT_CHANGED))
    return cmnctl::txtctl::OnNotify(pSender, iCode, iArg1, iArg2);
  const int32_t iBoxH = static_cast<int32_t>(m_rc.h) - m_iArrow;
  const rect rBox = {0, m_iArrow, m_rc.w, static_cast<uint32_t>(iBoxH > 0 ? iBoxH : 0)};
  // Must be stored before SetRect, which computes the height from it. Mode and flags are those of
  // Draw, so the box fits what is drawn.
  m_iTextHeight = static_cast<int32_t>(DrawText(nullptr, rBox, cmnctl::txtmode::LINES, TEXT_FLAGS).h);
  SetRect(m_rc);
  Invalidate();
  return 1;
}

void arrowbtn::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  if (m_iState < NORMAL || m_iState > DISABLED) return;
  const look& lk = LOOKS[m_iState];
  const int32_t w = static_cast<int32_t>(m_rc.w), h = static_cast<int32_t>(m_rc.h), a = m_iArrow;
  dc.SetFgColor(lk.uFill);
  // Each row of the tab is one pixel wider on both sides. For w = 49 and a = 25, row 1 runs from
  // 24 to 24 and row 24 from 1 to 47.
  for (int32_t r = 1; r < a; ++r) dc.Line(a - r, r, w - 1 + r - a, r);
  dc.SetFgColor(lk.uOutline);
  dc.Line(0, a - 1, a - 1, 0);
  // With an odd width the tip is a single pixel that the left edge already draws, so the right
  // edge starts one row lower; with an even width both start at row 0.
  dc.Line(a, w % 2, w - 1, a - 1);
  dc.SetBgColor(lk.uFill);
  rect rBox = {0, a, m_rc.w, static_cast<uint32_t>(h - a > 0 ? h - a : 0)};
  dc.FillRect(rBox);
  dc.SetFgColor(lk.uText);
  const rect rText = {0, a, m_rc.w, static_cast<uint32_t>(h - a > 0 ? h - a : 0)};
  DrawText(&dc, rText, cmnctl::txtmode::LINES, TEXT_FLAGS);
}

int arrowbtn::OnGesture(gestureevent* pEvent) {
  if (m_iState == HIDDEN) return 0;
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      pEvent->m_uFlags |= gestureflag::TAP;
      return 1;
    case gesturetype::TAP:
      // DISABLED is not tested, so such a crumb still reports its taps.
      m_pfnCallback(this, notifycode::CLICK, m_iId);
      return 0;
    default:
      return 1;
  }
}
