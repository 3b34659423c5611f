/*
 * Builds a control's displayed text from a literal string or from a phrase with up to four
 * parameters, and places it in a rect for each text rotation. The setters record the source in
 * m_uMode, where bit 0 marks a phrase and the next four bits mark parameters that are phrases
 * themselves, and then call Resolve. Resolve also runs on a language notification, so phrase text
 * is looked up afresh. DrawText reads only the resolved string.
 */
#include "cmnctl/txtctl.h"

#include <wctype.h>

#include "base/dbg.h"
#include "base/phrasetable.h"
#include "gfx/bmpfont.h"
#include "winman/notifycode.h"

namespace cmnctl {

namespace {

const uint32_t ROTATION_FLAGS[8] = {0, 0, 8, 8, 12, 4, 12, 4};
const bool MIRRORS_TEXT[8] = {false, true, true, false, true, false, false, true};

}  // namespace

uint32_t RotationFlags(uint32_t uOrient) { return ROTATION_FLAGS[uOrient & 7]; }

bool MirrorsText(uint32_t uOrient) { return MIRRORS_TEXT[uOrient & 7]; }

// Mirrored text swaps alignments 0 and 2. Values 1 and 3 are kept; for 3 the unsigned subtraction
// would wrap.
uint32_t AlignFlags(uint32_t uOrient, int32_t iAlign) {
  uint32_t u = static_cast<uint32_t>(iAlign) & 3;
  if (MirrorsText(uOrient) && u != 1 && u != 3) u = 2 - u;
  return u;
}

txtctl::txtctl(control* pParent, const bmpfont* pFont)
    : control(pParent, true), m_uPhrase(0), m_auParamPhrase{0, 0, 0, 0}, m_pFont(pFont), m_uMode(0), m_uUpper(0) {}

void txtctl::SetText(const widestr& wsText) {
  // The shortcut applies only to literal text. In phrase mode an equal string must still go
  // through, to detach the control from its phrase.
  if (!(m_uMode & 1) && wsText == m_wsText) return;
  // Cleared before Resolve, which would otherwise overwrite the new text with the phrase.
  m_uMode &= static_cast<uint8_t>(~1u);
  m_wsText = wsText;
  Resolve();
  Notify(this, notifydir::UP, this, notifycode::TEXT_CHANGED, 0, 0);
}

void txtctl::SetPhrase(uint32_t uId) {
  m_uMode |= 1;
  m_uPhrase = uId;
  Resolve();
}

void txtctl::SetParamText(uint32_t uIdx, const widestr& wsText) {
  DBG_ASSERT(uIdx<4);
  // Parameter 0 uses bit value 2 and parameter 3 uses 16, leaving bit 0 for the phrase mode. The
  // index also selects an array slot, so it must be below 4. Parameters set while the text is
  // literal are kept for a later SetPhrase.
  m_uMode &= static_cast<uint8_t>(~(2u << uIdx));
  m_awsParam[uIdx] = wsText;
  Resolve();
}

void txtctl::SetParamPhrase(uint32_t uIdx, uint32_t uId) {
  DBG_ASSERT(uIdx<4);
  m_uMode |= static_cast<uint8_t>(2u << uIdx);
  m_auParamPhrase[uIdx] = uId;
  Resolve();
}

void txtctl::SetFont(const bmpfont* pFont) {
  m_pFont = pFont;
  Invalidate();
}

void txtctl::Resolve() {
  const widestr wsOld = m_wsDisplay;
  if (m_uMode & 1) {
    // Phrase parameters are fetched again on each call so that they follow the language; literal
    // ones keep the text they were given.
    for (uint32_t i = 0; i < 4; ++i)
      if (m_uMode & (2u << i)) m_awsParam[i] = vPhraseTable.GetTextCopy(m_auParamPhrase[i]);
    m_wsText = vPhraseTable.Format(m_uPhrase, m_awsParam[0], m_awsParam[1], m_awsParam[2], m_awsParam[3]);
  }
  // Only the displayed copy is put in capitals. m_wsText keeps its original letters, which SetText
  // compares against.
  if (m_uUpper == 1) {
    const unsigned n = m_wsText.GetLength();
    widestr ws;
    wchar_t* p = ws.GetBuffer(n);
    for (unsigned i = 0; i < n; ++i) p[i] = static_cast<wchar_t>(towupper(static_cast<wint_t>(m_wsText.c_str()[i])));
    ws.ReleaseBuffer(n);
    m_wsDisplay = ws;
  } else {
    m_wsDisplay = m_wsText;
  }
  if (m_wsDisplay != wsOld) Notify(this, notifydir::UP, this, notifycode::TEXT_CHANGED, 0, 0);
}

int txtctl::OnNotify(control*, int iCode, int, int) {
  if (iCode != static_cast<int>(notifycode::LANGUAGE)) return 0;
  Resolve();
  return 1;
}

rect txtctl::DrawText(gfxdc* pCanvas, const rect& r, uint32_t uMode, uint32_t uFlags) const {
  const wchar_t* psz = m_wsDisplay.c_str();
  // Only the rect's corner counts in this mode; its size is ignored.
  if (uMode == txtmode::POINT) return bmpfont::DrawText(pCanvas, r.x, r.y, uFlags, psz, m_pFont);
  if ((uFlags & 124) > 76) DBG_ASSERT(0);
  const int32_t w = static_cast<int32_t>(r.w);
  const int32_t h = static_cast<int32_t>(r.h);
  const uint32_t uRot = uFlags & BMPFONT_DRAW_ROTMASK;
  const uint32_t uAnchor = uFlags & BMPFONT_DRAW_VMASK;
  // 0 top or cap top, 1 middle, 2 baseline or bottom.
  const int iCross = uAnchor == BMPFONT_DRAW_MIDDLE ? 1 : uAnchor >= BMPFONT_DRAW_BASE ? 2 : 0;
  int32_t x = r.x;
  int32_t y = r.y;
  // Places the text across its reading direction. The two halvings keep the middle the same under
  // rotation: at height 20 unrotated text sits at row 9, and text turned by 180 degrees at row 10,
  // which is row 9 counted from the bottom.
  switch (uRot) {
    case 0: y = iCross == 0 ? r.y : iCross == 1 ? r.y + (h - 1) / 2 : r.y + h - 1; break;
    case BMPFONT_DRAW_ROT90: x = iCross == 0 ? r.x + w - 1 : iCross == 1 ? r.x + w / 2 : r.x; break;
    case BMPFONT_DRAW_ROT180: y = iCross == 0 ? r.y + h - 1 : iCross == 1 ? r.y + h / 2 : r.y; break;
    default: x = iCross == 0 ? r.x : iCross == 1 ? r.x + (w - 1) / 2 : r.x + w - 1; break;
  }
  const bool bAlongX = uRot == 0 || uRot == BMPFONT_DRAW_ROT180;
  // The length available along the reading direction, which is the rect's height for text turned
  // by a quarter.
  const int32_t iWidth = bAlongX ? w : h;
  if (uMode == txtmode::ALIGNED) {
    const uint32_t uAlign = uFlags & BMPFONT_DRAW_JUSTMASK;
    int32_t a = 0;
    // The same mirroring along the reading direction: start, centre or end of the rect as the
    // rotated text sees it.
    switch (uRot) {
      case 0: a = uAlign == 0 ? r.x : uAlign == 1 ? r.x + (w - 1) / 2 : r.x + w - 1; break;
      case BMPFONT_DRAW_ROT180: a = uAlign == 0 ? r.x + w - 1 : uAlign == 1 ? r.x + w / 2 : r.x; break;
      case BMPFONT_DRAW_ROT90: a = uAlign == 0 ? r.y : uAlign == 1 ? r.y + (h - 1) / 2 : r.y + h - 1; break;
      default: a = uAlign == 0 ? r.y + h - 1 : uAlign == 1 ? r.y + h / 2 : r.y; break;
    }
    if (uAlign == 3) a = 0;
    if (bAlongX)
      x = a;
    else
      y = a;
    return bmpfont::DrawTextEx(pCanvas, x, y, iWidth, uFlags & ~(BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP), psz,
                               m_pFont, 0);
  }
  // The other modes begin at the edge where reading starts, whatever the alignment. The
  // justification bits stay in the flags passed on together with iWidth.
  switch (uRot) {
    case 0: x = r.x; break;
    case BMPFONT_DRAW_ROT90: y = r.y; break;
    case BMPFONT_DRAW_ROT180: x = r.x + w - 1; break;
    default: y = r.y + h - 1; break;
  }
  // Wrapped mode turns on both flags; any remaining mode keeps to the width but drops a wrap flag
  // the caller may have passed.
  const uint32_t uDraw = uMode == txtmode::WRAPPED ? uFlags | BMPFONT_DRAW_INWIDTH | BMPFONT_DRAW_WRAP
                                                   : (uFlags & ~BMPFONT_DRAW_WRAP) | BMPFONT_DRAW_INWIDTH;
  return bmpfont::DrawTextEx(pCanvas, x, y, iWidth, uDraw, psz, m_pFont, 0);
}

}  // namespace cmnctl
