// The crumb of the service pages' navigation trail: a text button drawn as
// a box with an arrow tab pointing up on top of it. It sizes itself to its
// text and keeps one dependant (the next crumb) directly below it, so a
// column of crumbs moves and grows as one.
#pragma once

#include <stdint.h>

#include "cmnctl/txtctl.h"

class arrowbtn;
using arrowbtncallback = void (*)(arrowbtn* pBtn, int iCode, int iId);

class arrowbtn : public cmnctl::txtctl {
 public:
  // States: 0 normal, 1 highlighted, 2 disabled look (still tapped), 3
  // hidden.
  enum : int32_t { NORMAL = 0, HIGHLIGHT = 1, DISABLED = 2, HIDDEN = 3 };

  // The default font, 49 x 35 at 0, 0; a tap calls the callback (default
  // PostCode) with CLICK and the id.
  arrowbtn(control* pParent, int32_t iId, arrowbtncallback pfnCallback = nullptr);

  void SetState(int32_t iState);
  // Kept directly below this crumb; not this crumb itself.
  void SetDependant(control* pDependant);
  // The code sent up from the button with arg1 = id.
  static void PostCode(arrowbtn* pBtn, int iCode, int iId);
  void SetUserData(uint32_t u) { m_uUserData = u; }
  uint32_t GetUserData() const { return m_uUserData; }

  // The height follows the text and the arrow: text height + 10 + arrow.
  void SetRect(const rect& r) override;
  void SetPos(int32_t x, int32_t y) override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnGesture(gestureevent* pEvent) override;
  // TEXT_CHANGED measures the text again and resizes.
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  int32_t GetState() const { return m_iState; }
  int32_t GetArrow() const { return m_iArrow; }
  int32_t GetTextHeight() const { return m_iTextHeight; }

 private:
  arrowbtncallback m_pfnCallback;
  int32_t m_iState;
  int32_t m_iId;
  int32_t m_iArrow;
  int32_t m_iTextHeight;
  control* m_pDependant;
  uint32_t m_uUserData;
};
