/*
 * Converts a range of total, visible amount and position into a thumb on a track between two
 * arrows, and turns touches back into positions. SetSpan fixes the axis and direction, then
 * UpdateThumb derives the thumb length and the pixels per unit that Offset, drawing and dragging
 * share. Offset and TouchAlong both count from position 0's end, so gesture code needs no case for
 * a reversed bar. Taps and SetPos go through Moved, while a drag writes the position itself and
 * lets its release bring the arrows up to date.
 */
#include "cmnctl/scrollbar.h"

#include <math.h>

#include "cmnctl/genimg.h"
#include "cmnctl/screenman.h"
#include "gfx/gfxdc.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace cmnctl {

namespace {

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

scrollbar::scrollbar(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : control(pParent, true),
      m_pMan(pMan),
      m_uOrient(uOrient),
      m_iId(iId),
      m_arrow1(pMan, uOrient, this, 1),
      m_arrow2(pMan, uOrient, this, 2),
      m_bThumbHidden(1),
      m_bFixedThumb(0),
      m_bReversed(0),
      m_bDragging(0),
      m_bAllVisible(0),
      m_uTotal(110),
      m_uVisible(10),
      m_uPageStep(10),
      m_uArrowStep(1),
      m_uPos(0),
      m_fPixelsPerUnit(1.0f),
      m_uThumbLen(pMan->GetDesc().m_uCellW),
      m_fPageFraction(0.0f) {
  const scrndesc& d = pMan->GetDesc();
  // The arrows get their size here because SetSpan only moves them and swaps their images.
  m_arrow1.SetRect({0, 0, d.m_uCellW, d.m_uCellH});
  m_arrow2.SetRect({0, 0, d.m_uCellW, d.m_uCellH});
  SetSpan({0, 0}, {99, 0}, false);
  m_arrow1.SetState(BTN_DISABLED);
  m_arrow2.SetState(BTN_NORMAL);
}

uint32_t scrollbar::CellAlong() const {
  const scrndesc& d = m_pMan->GetDesc();
  return IsVertical() ? d.m_uCellH : d.m_uCellW;
}

// What is left of the bar after two arrow cells and two gaps: length 100, cell 20 and gap 1 leave
// 58. The signed 64-bit sum lets a bar shorter than its arrows come out negative and be clamped to
// 0 instead of wrapping.
int32_t scrollbar::TrackLength() const {
  const int64_t iLen = IsVertical() ? m_rc.h : m_rc.w;
  const int64_t c = CellAlong();
  const int64_t g = m_pMan->GetDesc().m_uGap;
  const int64_t l = iLen - 2 * c - 2 * g;
  return l < 0 ? 0 : static_cast<int32_t>(l);
}

void scrollbar::SetRange(uint32_t uTotal, uint32_t uVisible, bool bFixedThumb) {
  m_uTotal = uTotal;
  m_uVisible = uVisible;
  // The kept share is rounded down and the page step is at least 1. With 100 visible and a
  // fraction of 0.1, 10 units stay on screen and a page is 90.
  const uint32_t uKeep = static_cast<uint32_t>(floorf(static_cast<float>(uVisible) * m_fPageFraction));
  m_uPageStep = uVisible > uKeep + 1 ? uVisible - uKeep : 1;
  m_bAllVisible = uVisible >= uTotal ? 1 : 0;
  m_bFixedThumb = bFixedThumb ? 1 : 0;
  if (!m_bAllVisible) {
    // Pulling the position back here posts no SCROLL, so an owner with its own copy has to clamp
    // that too.
    if (m_uPos > uTotal - uVisible) m_uPos = uTotal - uVisible;
    ApplyArrowRule();
  } else {
    m_uPos = 0;
    m_arrow1.SetState(BTN_DISABLED);
    m_arrow2.SetState(BTN_DISABLED);
  }
  UpdateThumb();
  Invalidate();
}

// Needs a total above the visible amount, since the unsigned difference would wrap otherwise;
// callers test m_bAllVisible first.
void scrollbar::ApplyArrowRule() {
  const uint32_t uMax = m_uTotal - m_uVisible;
  m_arrow1.SetState(m_uPos == 0 ? BTN_DISABLED : BTN_NORMAL);
  m_arrow2.SetState(m_uPos != 0 && m_uPos == uMax ? BTN_DISABLED : BTN_NORMAL);
}

void scrollbar::Post(int iCode, int iArg2) { Notify(this, notifydir::UP, this, iCode, m_iId, iArg2); }

// A new position from a tap or SetPos: told, arrows, redraw.
void scrollbar::Moved(uint32_t uPos) {
  // Stored before posting, so a handler that calls GetPos reads the value it is being told. There
  // is no test for a change: an arrow tap at the end of the range posts the same position again.
  m_uPos = uPos;
  Post(notifycode::SCROLL, static_cast<int>(m_uPos));
  ApplyArrowRule();
  Invalidate();
}

void scrollbar::SetPos(uint32_t uPos) {
  if (m_bAllVisible) return;
  const uint32_t uMax = m_uTotal - m_uVisible;
  Moved(uPos < uMax ? uPos : uMax);
}

void scrollbar::SetStep(uint32_t uStep) { m_uArrowStep = uStep ? uStep : 1; }

void scrollbar::SetPageFraction(float fFraction) {
  if (fFraction >= 0.9f)
    m_fPageFraction = 0.9f;
  else if (fFraction > 0.0f)
    m_fPageFraction = fFraction;
  else
    m_fPageFraction = 0.0f;  // also NaN
}

// Nothing is laid out again here; the rect and arrow positions stay as they were until the next
// SetSpan or SetRect.
void scrollbar::SetOrientation(uint32_t uOrient) {
  m_uOrient = uOrient;
  m_arrow1.SetOrientation(uOrient);
  m_arrow2.SetOrientation(uOrient);
}

void scrollbar::SetSpan(point a, point b, bool bSide) {
  const scrndesc& d = m_pMan->GetDesc();
  const int32_t cw = static_cast<int32_t>(d.m_uCellW);
  const int32_t ch = static_cast<int32_t>(d.m_uCellH);
  uint32_t uVar1, uVar2;
  rect r;
  // The longer extent picks the axis, and a tie is laid horizontally. Both end points belong to
  // the bar, hence the + 1 in the lengths below.
  if (Abs(b.x - a.x) >= Abs(b.y - a.y)) {
    // A mirrored axis turns the requested side round. With a cell height of 20 and a.y at 50, the
    // bar covers rows 50 to 69, or 31 to 50 when s is true; the line itself is part of the bar
    // both ways.
    const bool s = bSide != ((m_uOrient & orient::MIRRORY) != 0);
    const int32_t y = a.y - (s ? ch - 1 : 0);
    if (b.x >= a.x) {
      r = {a.x, y, static_cast<uint32_t>(b.x - a.x + 1), d.m_uCellH};
      m_bReversed = 0;
      uVar1 = 4;
      uVar2 = 5;
    } else {
      r = {b.x, y, static_cast<uint32_t>(a.x - b.x + 1), d.m_uCellH};
      m_bReversed = 1;
      uVar1 = 5;
      uVar2 = 4;
    }
    // The base method is called by name because this class's SetRect calls SetSpan and would
    // recurse. It must also run before UpdateThumb, which measures m_rc.
    control::SetRect(r);
    const int32_t xFar = static_cast<int32_t>(r.w) - cw;
    // Arrow positions are relative to the bar. Arrow 1 stays at point a, so in a reversed bar it
    // takes the far end.
    m_arrow1.SetPos(m_bReversed ? xFar : 0, 0);
    m_arrow2.SetPos(m_bReversed ? 0 : xFar, 0);
  } else {
    const bool s = bSide != ((m_uOrient & orient::MIRRORX) != 0);
    const int32_t x = a.x - (s ? cw - 1 : 0);
    if (b.y >= a.y) {
      r = {x, a.y, d.m_uCellW, static_cast<uint32_t>(b.y - a.y + 1)};
      m_bReversed = 0;
      uVar1 = 0;
      uVar2 = 2;
    } else {
      r = {x, b.y, d.m_uCellW, static_cast<uint32_t>(a.y - b.y + 1)};
      m_bReversed = 1;
      uVar1 = 2;
      uVar2 = 0;
    }
    control::SetRect(r);
    const int32_t yFar = static_cast<int32_t>(r.h) - ch;
    m_arrow1.SetPos(0, m_bReversed ? yFar : 0);
    m_arrow2.SetPos(0, m_bReversed ? 0 : yFar);
  }
  m_arrow1.SetImage(genimg::Lookup(genimg::ARROW, uVar1, &m_pMan->GetDesc()));
  m_arrow2.SetImage(genimg::Lookup(genimg::ARROW, uVar2, &m_pMan->GetDesc()));
  UpdateThumb();
  Invalidate();
}

void scrollbar::SetRect(const rect& r) {
  point a, b;
  geom::AnchorPoint(&a, m_uOrient, &r, anchor::TOPLEFT);
  geom::AnchorPoint(&b, m_uOrient, &r, anchor::BOTTOMRIGHT);
  SetSpan(a, b, false);
}

void scrollbar::UpdateThumb() {
  const int32_t l = TrackLength();
  const int32_t c = static_cast<int32_t>(CellAlong());
  // A track no longer than one cell has no room to move a thumb along.
  if (m_uTotal <= m_uVisible || l <= c) {
    m_bThumbHidden = 1;
    // The old scale and thumb length remain here, which is why Draw and OnGesture test
    // m_bThumbHidden before using them.
    return;
  }
  m_bThumbHidden = 0;
  // The smallest visible amount whose proportional thumb fills a cell, rounded up. Track 200, cell
  // 20 and total 1000 give 100: with 150 visible the thumb is 30 pixels at 0.2 pixels per unit,
  // while 50 visible falls to the one-cell branch. The product is 64-bit because a large total
  // times the cell could overflow 32 bits.
  const uint64_t uLimit = (static_cast<uint64_t>(l) - 1 + static_cast<uint64_t>(m_uTotal) * static_cast<uint64_t>(c)) /
                          static_cast<uint64_t>(l);
  if (!m_bFixedThumb && m_uVisible >= uLimit) {
    m_fPixelsPerUnit = static_cast<float>(l) / static_cast<float>(m_uTotal);
    m_uThumbLen = static_cast<uint32_t>(ceilf(m_fPixelsPerUnit * static_cast<float>(m_uVisible)));
    if (m_uThumbLen > static_cast<uint32_t>(l)) m_uThumbLen = static_cast<uint32_t>(l);
  } else {
    m_uThumbLen = static_cast<uint32_t>(c);
    // With a one-cell thumb, the remaining room is spread over the reachable positions instead of
    // the whole total, so the last position still lands at the track's end.
    m_fPixelsPerUnit = static_cast<float>(l - c) / static_cast<float>(m_uTotal - m_uVisible);
  }
}

// Offset of the thumb from the track's start counted from position 0's end.
int32_t scrollbar::Offset() const {
  const int32_t l = TrackLength();
  const int32_t iRoom = l - static_cast<int32_t>(m_uThumbLen);
  const float f = m_fPixelsPerUnit * static_cast<float>(m_uPos);
  int32_t o = f < static_cast<float>(iRoom) ? static_cast<int32_t>(f) : iRoom;
  // The last position is pinned to the end, as float rounding could otherwise truncate it to one
  // pixel short.
  if (m_uPos == m_uTotal - m_uVisible) o = iRoom;
  return o < 0 ? 0 : o;
}

int32_t scrollbar::GetThumbOffset() const {
  const int32_t o = Offset();
  // Mirrored for drawing: on a track of 200, a 30-pixel thumb at offset 50 is drawn at 120.
  return m_bReversed ? TrackLength() - static_cast<int32_t>(m_uThumbLen) - o : o;
}

void scrollbar::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  const scrndesc& d = m_pMan->GetDesc();
  const int32_t c = static_cast<int32_t>(CellAlong());
  const int32_t g = static_cast<int32_t>(d.m_uGap);
  const bool bVert = IsVertical();
  // The painted track includes the gaps beside the arrows, but the thumb starts one gap further
  // in, matching TrackLength.
  const int64_t iTrack = static_cast<int64_t>(bVert ? m_rc.h : m_rc.w) - 2 * c;
  if (iTrack < 1) return;
  rect r = bVert ? rect{0, c, m_rc.w, static_cast<uint32_t>(iTrack)} : rect{c, 0, static_cast<uint32_t>(iTrack), m_rc.h};
  dc.SetBgColor(0xFF808080);
  dc.FillRect(r);
  if (m_bThumbHidden) return;
  const int32_t o = GetThumbOffset();
  rect t = bVert ? rect{0, c + g + o, d.m_uCellW, m_uThumbLen} : rect{c + g + o, 0, m_uThumbLen, d.m_uCellH};
  dc.SetBgColor(0xFFD4D4D4);
  dc.FillRect(t);
}

// Touch position along the track, counted from position 0's end.
int32_t scrollbar::TouchAlong(const gestureevent* pEvent) const {
  int x = static_cast<int>(pEvent->m_fX);
  int y = static_cast<int>(pEvent->m_fY);
  ScreenToLocal(x, y);
  const int32_t t = (IsVertical() ? y : x) - static_cast<int32_t>(CellAlong() + m_pMan->GetDesc().m_uGap);
  // Pixel 0 and the last pixel change places in a reversed bar. The result can be negative or past
  // the track, so OnGesture checks the range on a press.
  return m_bReversed ? TrackLength() - 1 - t : t;
}

int scrollbar::OnGesture(gestureevent* pEvent) {
  if (m_bThumbHidden) return 0;
  const int32_t l = TrackLength();
  const int32_t t = TouchAlong(pEvent);
  const int32_t o = Offset();
  const int32_t iLen = static_cast<int32_t>(m_uThumbLen);
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      m_bDragging = 0;
      if (t < 0 || t >= l) return 0;
      if (t >= o && t < o + iLen) {
        pEvent->m_uFlags |= gestureflag::DRAG;
        // The grab point is kept along the track even for a vertical bar; the DRAG case subtracts
        // it so the thumb does not jump under the finger.
        pEvent->m_fGrabX = static_cast<float>(t - o);
        m_bDragging = 1;
      } else {
        pEvent->m_uFlags |= gestureflag::TAP;
      }
      return 1;
    case gesturetype::MOVE: return 1;
    case gesturetype::DRAGSTART:
      Post(notifycode::SCROLL_BEGIN, 0);
      m_bDragging = 1;
      return 1;
    case gesturetype::DRAG: {
      if (m_bAllVisible || m_fPixelsPerUnit <= 0.0f) return 1;
      // Rounding up undoes the truncation in Offset. At 1.5 pixels per unit, position 3 is drawn
      // at 4, and 4 / 1.5 rounds up to 3 again, where rounding down would give 2.
      const float f = ceilf((static_cast<float>(t) - pEvent->m_fGrabX) / m_fPixelsPerUnit);
      const uint32_t uMax = m_uTotal - m_uVisible;
      // The limits are compared as floats before the cast, because converting a negative or too
      // large float to unsigned is undefined.
      const uint32_t uPos = f <= 0.0f ? 0 : f >= static_cast<float>(uMax) ? uMax : static_cast<uint32_t>(f);
      if (uPos != m_uPos) {
        m_uPos = uPos;
        Post(notifycode::SCROLL_DRAG, static_cast<int>(m_uPos));
        Invalidate();
      }
      return 1;
    }
    case gesturetype::RELEASE:
      if (m_bDragging) {
        m_bDragging = 0;
        Post(notifycode::SCROLL_END, 0);
        // SetPos posts the final SCROLL and sets the arrow states, which dragging leaves
        // untouched.
        if (!m_bAllVisible) SetPos(m_uPos);
      }
      return 1;
    case gesturetype::TAP: {
      if (m_bAllVisible) return 1;
      const uint32_t uMax = m_uTotal - m_uVisible;
      if (t < o) {
        // Tested first because the unsigned subtraction would wrap; at position 0 nothing is
        // posted.
        if (m_uPos < m_uPageStep) {
          if (m_uPos) Moved(0);
        } else {
          const uint32_t u = m_uPos - m_uPageStep;
          Moved(u < uMax ? u : uMax);
        }
      } else if (t >= o + iLen) {
        const uint32_t r = m_uTotal - m_uPos;
        if (r <= m_uPageStep) return 1;
        // Total 105, visible 10, page step 9 and position 90 leave 15 units, less than two pages,
        // so u is 96 and the clamp below makes it 95, the last position.
        const uint64_t u = r < 2 * static_cast<uint64_t>(m_uPageStep) ? m_uTotal - m_uPageStep
                                                                        : static_cast<uint64_t>(m_uPos) + m_uPageStep;
        Moved(u < uMax ? static_cast<uint32_t>(u) : uMax);
      }
      return 1;
    }
    default: return 0;
  }
}

int scrollbar::OnNotify(control* pSender, int iCode, int, int) {
  if (iCode != static_cast<int>(notifycode::CLICK)) return 0;
  if (m_bAllVisible) return 1;
  const uint32_t uMax = m_uTotal - m_uVisible;
  if (pSender == &m_arrow1) {
    // A step larger than the position goes to 0: position 3 with step 5 gives 0, not a wrapped
    // value.
    const uint32_t u = m_uPos > m_uArrowStep ? m_uPos - m_uArrowStep : 0;
    Moved(u < uMax ? u : uMax);
  } else if (pSender == &m_arrow2) {
    const uint64_t u = static_cast<uint64_t>(m_uPos) + m_uArrowStep;
    Moved(u < uMax ? static_cast<uint32_t>(u) : uMax);
  }
  return 1;
}

}  // namespace cmnctl
