// The lighting page: screen brightness, the nozzle light idle and while
// dispensing, and the fitted light ribbon (a mono ribbon's brightness, or
// an RGB ribbon's mode, speed, brightness and colours). Every level is a
// percentage on a scroll bar, written to the settings and shown on the
// lights at once; ribbon colours are chosen on the colour page.
#pragma once

#include <stdint.h>

#include "base/rgbcolor.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/radio.h"
#include "cmnctl/scrollbar.h"
#include "cmnctl/txtlabel.h"
#include "controls/smallcontrols.h"
#include "pages/treelayout.h"
#include "winman/simplecontrols.h"

class myscrnman;

// A level from 0 to 100 on a scroll bar with the percentage beside it.
class lightingadj : public control {
 public:
  lightingadj(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, uint32_t uId);

  void SetRect(const rect& r) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  cmnctl::scrollbar& GetScroll() { return m_Scroll; }
  const cmnctl::txtlabel& GetValue() const { return m_Value; }

 private:
  uint32_t m_uOrient;
  cmnctl::scrollbar m_Scroll;
  cmnctl::txtlabel m_Value;
  uint32_t m_uId;
};

constexpr uint32_t LIGHTING_RAMP = 5;
constexpr int32_t LIGHTING_TYPE_ID = 3;
constexpr int32_t LIGHTING_COLOR_ID = 6;  // and 7

class lightingpg : public treelayout {
 public:
  lightingpg(myscrnman* pMan, myscrnman* pAux);
  ~lightingpg() override;

  control* GetControl(uint32_t uScreen) override;
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  int32_t BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) override;

  lightingadj& GetAdjuster(uint32_t uId);
  cmnctl::radio& GetType() { return m_TypeRadio; }
  cmnctl::menubtn& GetColorBtn(uint32_t i) { return *m_apColorBtn[i]; }

 private:
  static void OnColour(const rgbcolor& colour, uint32_t uIndex);
  // A level set by the page itself is not the user's change.
  void Fill(lightingadj& adj, uint32_t uLevel);
  void OnLevel(int iCode, int32_t iId, uint32_t uLevel);

  lightingadj m_ScreenAdj;
  lightingadj m_AccScreenAdj;
  lightingadj m_NozzleIdleAdj;
  lightingadj m_NozzleDispAdj;
  cmnctl::radio m_TypeRadio;
  lightingadj m_SpeedAdj;
  lightingadj m_BrightAdj;
  borderrect m_aSwatch0;
  cmnctl::menubtn m_aColorBtn0;
  borderrect m_aSwatch1;
  cmnctl::menubtn m_aColorBtn1;
  borderrect* m_apSwatch[2];
  cmnctl::menubtn* m_apColorBtn[2];
  controlfill* m_apRamp[LIGHTING_RAMP];
  pagestack m_AuxStack;
  controlfill m_AuxFill;
  controlfill* m_apAuxRamp[LIGHTING_RAMP];
  uint8_t m_bMono;
  uint8_t m_bRGB;
  uint8_t m_bShown;
  uint8_t m_bFilling;
};
