/*
 * Runs one keypad edit: a text, a state and a blinking cursor that the edit and its mirrors share.
 * A tap or BeginEntry asks the screen manager to start; KEYPAD_OPEN then makes the state active,
 * and KEYPAD_CLOSE parses the text and makes it idle again. Subclasses supply the conversions
 * between text and value and react to typed keys by changing the text and calling Typed.
 */
#include "cmnctl/editbase.h"

#include "base/os.h"
#include "cmnctl/keypad.h"
#include "cmnctl/screenman.h"
#include "cmnctl/txtctl.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace cmnctl {

namespace {

constexpr uint32_t BLINK_MS = 700;

}  // namespace

editbase::editbase(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : editmirrorable(pMan, uOrient, pParent),
      m_iId(iId),
      m_uState(EDIT_IDLE),
      m_uBlinkTime(os::GetTimeMs()),
      m_bCursorOn(0),
      m_bLeftAlign(0) {
  const scrndesc& d = pMan->GetDesc();
  // With a 40 by 30 cell the edit starts 80 by 30, or 40 by 60 when the axes are swapped.
  m_rc = (uOrient & orient::SWAP) ? rect{0, 0, d.m_uCellW, 2 * d.m_uCellH} : rect{0, 0, 2 * d.m_uCellW, d.m_uCellH};
}

void editbase::Post(int iCode, int iArg1, int iArg2) { Notify(this, notifydir::UP, this, iCode, iArg1, iArg2); }

void editbase::SetDisabled(bool bDisabled) {
  if (bDisabled) {
    // EndEdit comes first: should KEYPAD_CLOSE arrive during the call, OnNotify makes the state
    // idle, and the assignment below still leaves the edit disabled.
    m_pMan->EndEdit(this);
    m_uState = EDIT_DISABLED;
    m_bCursorOn = 0;
  } else if (m_uState == EDIT_DISABLED) {
    m_uState = EDIT_IDLE;
  }
  InvalidateAll();
}

void editbase::SetLeftAlign(bool bLeft) {
  if ((m_bLeftAlign != 0) == bLeft) return;
  m_bLeftAlign = bLeft ? 1 : 0;
  InvalidateAll();
}

void editbase::RestartBlink() {
  if (m_uState != EDIT_ACTIVE) return;
  m_bCursorOn = 1;
  m_uBlinkTime = os::GetTimeMs();
}

void editbase::Typed() {
  RestartBlink();
  InvalidateAll();
}

void editbase::AcceptEntry() {
  // Parsing must precede formatting, because FormatValue rewrites the text from the value and what
  // was typed would be lost. The state stays active, and KEYPAD_CLOSE parses the text again, so
  // ParseText must be able to read what FormatValue writes.
  ParseText();
  FormatValue();
  Post(notifycode::EDIT_DONE, m_iId, 0);
}

// Either pointer may be null. The flags are 0x5 without negatives and 0x85 with them.
uint32_t editbase::NumberKeypadSpec(bool bNegatives, uint32_t* puFlags, uint32_t* puCustomKeys) {
  const uint32_t u = bNegatives ? (KPF_DIGITS | KPF_SEPARATOR | KPF_MINUS) : (KPF_DIGITS | KPF_SEPARATOR);
  if (puFlags) *puFlags = u;
  if (puCustomKeys) *puCustomKeys = 0;
  return u;
}

// Clear counts as a change even on an empty text; Backspace on one returns false without a redraw.
bool editbase::NumberCommandKey(int iCmd, bool bNegativeOnly) {
  switch (iCmd) {
    case keycmd::ACCEPT:
      AcceptEntry();
      return false;
    case keycmd::CLEAR:
      m_wsText = bNegativeOnly ? L"-" : L"";
      Typed();
      return true;
    case keycmd::BACKSPACE:
      if (!m_wsText.GetLength()) return false;
      m_wsText = widestr(m_wsText.c_str(), m_wsText.GetLength() - 1);
      Typed();
      return true;
    default: return false;
  }
}

void editbase::BeginEntry() {
  // A tap calls BeginEdit directly and so keeps the old text; this path drops it first.
  m_wsText = widestr();
  InvalidateAll();
  m_pMan->BeginEdit(this);
}

void editbase::Tick() {
  if (m_uState != EDIT_ACTIVE || os::GetElapsedMs(m_uBlinkTime) < BLINK_MS) return;
  m_bCursorOn = m_bCursorOn ? 0 : 1;
  // Timing restarts from now, so a tick that comes after 1500 ms flips the cursor once and does
  // not catch up.
  m_uBlinkTime = os::GetTimeMs();
  InvalidateAll();
}

int editbase::OnNotify(control* pSender, int iCode, int, int) {
  if (pSender == this) return 0;
  if (iCode == static_cast<int>(notifycode::KEYPAD_OPEN)) {
    if (m_uState == EDIT_DISABLED) {
      m_pMan->EndEdit(this);
      return 1;
    }
    // The state is active before the posts below, so a parent handling EDIT_BEGIN or EDIT_START
    // finds IsEditing true.
    ConfigureKeypad();
    m_uState = EDIT_ACTIVE;
    m_uBlinkTime = os::GetTimeMs();
    m_bCursorOn = 1;
    InvalidateAll();
    Post(notifycode::EDIT_BEGIN, 0, 0);
    Post(notifycode::EDIT_START, m_iId, 0);
    return 1;
  }
  if (iCode == static_cast<int>(notifycode::KEYPAD_CLOSE)) {
    m_bCursorOn = 0;
    ParseText();
    FormatValue();
    // A disabled edit whose keypad closes stays disabled.
    if (m_uState == EDIT_ACTIVE) m_uState = EDIT_IDLE;
    InvalidateAll();
    Post(notifycode::EDIT_DONE, m_iId, 1);
    return 1;
  }
  return 0;
}

int editbase::OnEditGesture(gestureevent* pEvent, control*, const rect&, screenman*, uint32_t) {
  if (m_uState == EDIT_DISABLED) return 0;
  switch (pEvent->m_iType) {
    case gesturetype::PRESS: pEvent->m_uFlags |= gestureflag::TAP; return 1;
    case gesturetype::MOVE: return 1;
    case gesturetype::TAP:
      // A tap on an edit that is already active starts nothing but still reports CLICK.
      if (m_uState == EDIT_IDLE) m_pMan->BeginEdit(this);
      Post(notifycode::CLICK, m_iId, 0);
      return 1;
    default: return 0;
  }
}

void editbase::DrawEdit(gfxdc& dc, const rect& rPlace, control*, screenman* pMan, uint32_t uOrient) {
  const scrndesc& d = pMan->GetDesc();
  const scrntextstyle& st = pMan->GetStyle(txtstyle::EDIT);
  const int32_t g = static_cast<int32_t>(d.m_uGap);
  const int32_t e = static_cast<int32_t>(st.m_uMarginH);
  const bool bEditing = m_uState == EDIT_ACTIVE;
  rect r = {0, 0, rPlace.w, rPlace.h};
  rect rFill = r;
  dc.SetBgColor(bEditing ? 0xFF000000 : 0xFFB0B0B0);
  dc.FillRect(rFill);
  // The box inside a frame g wide; the text stays inside it.
  rect rBox = rPlace;
  geom::GrowX(&rBox, 0, &rBox, 1, -2 * g);
  geom::GrowY(&rBox, 0, &rBox, 1, -2 * g);
  m_rgnClip = dc.GetClip();
  m_rgnClip.IntersectRect(rBox);
  dc.SetClipRegion(m_rgnClip);
  dc.SetBgColor(bEditing ? 0xFFFFFFFF : m_uState == EDIT_IDLE ? 0xFFD4D4D4 : 0xFF808080);
  rFill = r;
  dc.FillRect(rFill);
  if (!st.m_pFont) return;
  dc.SetFgColor(0xFF000000);
  uint32_t uFlags = RotationFlags(uOrient) | BMPFONT_DRAW_MIDDLE;
  const bool bSwap = (uOrient & orient::SWAP) != 0;
  const int32_t iLogW = static_cast<int32_t>(bSwap ? r.h : r.w);
  point q;
  point cur;
  bool bLeft = false;
  if (m_bLeftAlign) {
    const rect m = bmpfont::DrawText(nullptr, 0, 0, uFlags, m_wsText.c_str(), st.m_pFont);
    const int32_t iExtent = static_cast<int32_t>(bSwap ? m.h : m.w);
    // Both margins must stay free: with g 2 and e 3 that is 9 + 5 = 14 pixels. A longer text falls
    // back to right alignment, which keeps its end and the cursor in view.
    if (iLogW - iExtent >= (3 * g + e) + (g + e)) {
      geom::AnchorPoint(&q, uOrient, &r, anchor::LEFT);
      geom::OffsetPoint(&q, &q, uOrient, g + e, 0);
      geom::OffsetPoint(&cur, &q, uOrient, iExtent + 1, 0);
      bLeft = true;
    }
  }
  if (!bLeft) {
    uFlags |= BMPFONT_DRAW_R;
    geom::AnchorPoint(&q, uOrient, &r, anchor::RIGHT);
    // The 3g + e kept free on the right holds the cursor, 2g wide and starting one pixel past the
    // text.
    geom::OffsetPoint(&q, &q, uOrient, -(3 * g + e), 0);
    geom::OffsetPoint(&cur, &q, uOrient, 1, 0);
  }
  if (m_wsText.GetLength()) bmpfont::DrawText(&dc, q.x, q.y, uFlags, m_wsText.c_str(), st.m_pFont);
  if (m_bCursorOn) {
    rect rc;
    geom::RectAtPoint(&rc, uOrient, &cur, anchor::LEFT, 2 * g, static_cast<int32_t>(st.m_uHeight));
    dc.SetBgColor(0xFF000000);
    dc.FillRect(rc);
  }
}

}  // namespace cmnctl
