// A long text (licence files) as word-wrapped lines. The text is the
// caller's and must outlive the control; the control keeps the start of
// every line and draws only the lines inside the area being repainted, so
// a scroller can move a tall one cheaply.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include <vector>

#include "winman/control.h"

class bmpfont;

namespace cmnctl {

class screenman;

class txtlong : public control {
 public:
  txtlong(screenman* pMan, uint32_t uOrient, control* pParent);

  // Kept, not copied; null is the empty text.
  void SetText(const wchar_t* pszText);
  void SetRotation(uint32_t uFlags);
  void SetPadV(int32_t iPad);
  void SetPadH(int32_t iPad);
  void SetFont(const bmpfont* pFont);
  void SetTextColour(uint32_t uArgb);
  void SetBackColour(uint32_t uArgb);
  void SetWrap(bool bWrap);
  // The height the whole text needs at the current width.
  int32_t GetHeight();

  void SetRect(const rect& r) override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;

  // Line boundaries: line k runs from entry k to entry k + 1.
  const std::vector<uint32_t>& GetLineStarts();

 private:
  void BreakLines();
  uint32_t TextExtent() const;

  uint32_t m_uOrient;
  const wchar_t* m_pszText;
  const bmpfont* m_pFont;
  uint32_t m_uTextColour;
  uint32_t m_uBackColour;
  uint8_t m_bBack;
  uint8_t m_bWrap;
  int32_t m_iPadV;
  int32_t m_iPadH;
  std::vector<uint32_t> m_vLines;
  uint8_t m_bStale;
  uint32_t m_uLastWidth;
};

}  // namespace cmnctl
