/*
 * Splits a long text into line boundaries once and reuses them for height and painting. Setters
 * that affect the breaks only set m_bStale; GetLineStarts, GetHeight and Draw call BreakLines when
 * it is set, so several changes in a row cost one pass. Draw maps the clip band to a range of
 * boundaries and hands the font just that slice. Font metrics are in half pixels here: lines lie
 * (line height + gap) / 2 apart.
 */
#include "cmnctl/txtlong.h"

#include <wchar.h>

#include "cmnctl/screenman.h"
#include "cmnctl/txtctl.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"

namespace cmnctl {

namespace {

// The orientation without its mirror part: where the text is placed from.
const uint32_t PLACEMENT[8] = {0, 0, 3, 3, 6, 5, 6, 5};

}  // namespace

txtlong::txtlong(screenman* pMan, uint32_t uOrient, control* pParent)
    : control(pParent, true),
      m_uOrient(uOrient),
      m_pszText(L""),
      m_pFont(pMan->GetDefaultFont()),
      m_uTextColour(0xFF000000),
      m_uBackColour(0xFFB0B0B0),
      m_bBack(0),
      m_bWrap(1),
      m_iPadV(0),
      m_iPadH(0),
      m_bStale(1),
      m_uLastWidth(0) {}

void txtlong::SetText(const wchar_t* pszText) {
  // No comparison with the old pointer, so a buffer changed in place can be set again to have its
  // lines broken anew.
  m_pszText = pszText ? pszText : L"";
  m_bStale = 1;
  Invalidate();
}

void txtlong::SetRotation(uint32_t uFlags) {
  const uint32_t uOrient = geom::RotationAnchor(uFlags);
  if (uOrient == m_uOrient) return;
  m_uOrient = uOrient;
  m_bStale = 1;
  Invalidate();
}

// The vertical pad does not change the line width, so the breaks stay valid, unlike in SetPadH.
void txtlong::SetPadV(int32_t iPad) {
  m_iPadV = iPad;
  Invalidate();
}

void txtlong::SetPadH(int32_t iPad) {
  if (iPad == m_iPadH) return;
  m_iPadH = iPad;
  m_bStale = 1;
  Invalidate();
}

void txtlong::SetFont(const bmpfont* pFont) {
  m_pFont = pFont;
  m_bStale = 1;
  Invalidate();
}

void txtlong::SetTextColour(uint32_t uArgb) {
  m_uTextColour = uArgb;
  Invalidate();
}

void txtlong::SetBackColour(uint32_t uArgb) {
  m_uBackColour = uArgb;
  m_bBack = 1;
  Invalidate();
}

void txtlong::SetWrap(bool bWrap) {
  m_bWrap = bWrap ? 1 : 0;
  m_bStale = 1;
  Invalidate();
}

uint32_t txtlong::TextExtent() const { return (m_uOrient & orient::SWAP) ? m_rc.h : m_rc.w; }

void txtlong::SetRect(const rect& r) {
  const uint32_t uExtent = (m_uOrient & orient::SWAP) ? r.h : r.w;
  // Compared with the width last used for breaking. A move or a change across the lines keeps the
  // breaks, which makes scrolling cheap.
  if (uExtent != m_uLastWidth) m_bStale = 1;
  control::SetRect(r);
}

void txtlong::BreakLines() {
  const uint32_t uWidth = TextExtent();
  m_uLastWidth = uWidth;
  bmpfontitt itt;
  itt.m_iWidth = static_cast<int32_t>(uWidth) - 2 * m_iPadH;
  // Width and break flags must match those in Draw, or the font would wrap the slice differently
  // from the stored boundaries.
  itt.m_uFlags = BMPFONT_DRAW_INWIDTH | (m_bWrap ? BMPFONT_DRAW_WRAP : 0) | (MirrorsText(m_uOrient) ? BMPFONT_DRAW_R : 0);
  itt.m_pFont = m_pFont;
  itt.m_pszText = m_pszText;
  itt.m_uLength = 0;
  m_vLines.clear();
  m_vLines.push_back(0);
  while (bmpfont::NextLine(itt)) {
    const uint32_t uNext = static_cast<uint32_t>(itt.m_pszNext - m_pszText);
    // A boundary that does not advance would loop forever.
    if (uNext <= m_vLines.back()) break;
    m_vLines.push_back(uNext);
    itt.m_pszText = itt.m_pszNext;
  }
  // Text left after the last boundary becomes the final line: boundaries 0, 10, 20 in 25
  // characters get 25 appended. Empty text keeps the single entry 0, meaning no lines.
  const uint32_t uLast = m_vLines.back();
  const size_t uRest = wcslen(m_pszText + uLast);
  if (uRest) m_vLines.push_back(uLast + static_cast<uint32_t>(uRest));
  m_bStale = 0;
  Invalidate();
}

const std::vector<uint32_t>& txtlong::GetLineStarts() {
  if (m_bStale) BreakLines();
  return m_vLines;
}

int32_t txtlong::GetHeight() {
  if (m_bStale) BreakLines();
  const uint32_t n = static_cast<uint32_t>(m_vLines.size());
  if (n < 2) return 2 * m_iPadV;
  const int32_t iGap = m_pFont->m_iLineGap;
  // The first line counts its cap height and the gap, each further line a full pitch; the 1 rounds
  // the halving up. Cap height 28, gap 4, line height 40 and three lines (n = 4) give 33 + 44 * 2
  // = 121, so 60 plus the pads.
  const uint32_t uSum = static_cast<uint32_t>(iGap + static_cast<int32_t>(m_pFont->m_uCapHeight) + 1 +
                                              (static_cast<int32_t>(m_pFont->m_uLineHeight) + iGap) * static_cast<int32_t>(n - 2));
  return 2 * m_iPadV + static_cast<int32_t>(uSum / 2);
}

void txtlong::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  if (m_bStale) BreakLines();
  const rect r = {0, 0, m_rc.w, m_rc.h};
  if (m_bBack) {
    dc.SetBgColor(m_uBackColour);
    rect rFill = r;
    dc.FillRect(rFill);
  }
  dc.SetFgColor(m_uTextColour);
  // The band being repainted, in the control's coordinates.
  rect rBand = dc.GetClip().GetBounds();
  rBand.x -= dc.GetOrgX();
  rBand.y -= dc.GetOrgY();
  const bmpfont* f = m_pFont;
  // Raises the first line by the blank above its capitals, so that these start at the pad.
  const int32_t t0 = m_iPadV - (static_cast<int32_t>(f->m_uAscent) - static_cast<int32_t>(f->m_uCapHeight) + 1) / 2;
  const int32_t p = static_cast<int32_t>(f->m_uLineHeight) + f->m_iLineGap;
  // p is a divisor below.
  if (p <= 0) return;
  point qTop, qBandTop, qBandBottom;
  geom::AnchorPoint(&qTop, m_uOrient, &r, anchor::TOPLEFT);
  geom::AnchorPoint(&qBandTop, m_uOrient, &rBand, anchor::TOPLEFT);
  geom::AnchorPoint(&qBandBottom, m_uOrient, &rBand, anchor::BOTTOMLEFT);
  // Distances along the logical vertical axis, so the line arithmetic is the same for every
  // rotation.
  const int32_t iTop = geom::DistanceY(&qBandTop, m_uOrient, &qTop);
  const int32_t iBottom = geom::DistanceY(&qBandBottom, m_uOrient, &qTop);
  const int32_t n = static_cast<int32_t>(m_vLines.size());
  // First line touching the band, rounded down to an even index so that iFirst * p / 2 is exact
  // for an odd p. With t0 = 1, p = 45 and iTop = 70, 138 / 45 = 3 becomes 2, and drawing starts at
  // y = 46.
  int32_t iFirst = ((iTop - t0) * 2 / p) & ~1;
  if (iFirst < 0) iFirst = 0;
  if (iFirst >= n) return;
  // The boundary that ends the line at the band's bottom; past the last line, the end of the text
  // is used.
  const int32_t iLast = (iBottom - t0) * 2 / p + 1;
  if (iLast < 0) return;
  const uint32_t uStart = m_vLines[static_cast<size_t>(iFirst)];
  const uint32_t uEnd = iLast < n ? m_vLines[static_cast<size_t>(iLast)] : m_vLines.back();
  // A length of 0 would mean the whole text to the font.
  if (uEnd <= uStart) return;
  const int32_t y = t0 + iFirst * p / 2;
  const uint32_t uPlace = PLACEMENT[m_uOrient & 7];
  point q;
  geom::AnchorPoint(&q, uPlace, &r, anchor::TOPLEFT);
  geom::OffsetPoint(&q, &q, uPlace, m_iPadH, y);
  const int32_t iWidth = static_cast<int32_t>((uPlace & orient::SWAP) ? r.h : r.w) - 2 * m_iPadH;
  const uint32_t uFlags = RotationFlags(m_uOrient) | (MirrorsText(m_uOrient) ? BMPFONT_DRAW_R : 0) | BMPFONT_DRAW_INWIDTH |
                          (m_bWrap ? BMPFONT_DRAW_WRAP : 0);
  // The font wraps the slice again; as it starts on a stored boundary, the same lines come out.
  bmpfont::DrawTextEx(&dc, q.x, q.y, iWidth, uFlags, m_pszText + uStart, f, uEnd - uStart);
}

}  // namespace cmnctl
