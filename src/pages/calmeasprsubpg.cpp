/*
 * Runs one measured calibration from test pour to accepted value. Setup binds a pourer and a
 * descriptor and resets the controls. A click on start launches the pour, Tick polls it to its end
 * and then opens the volume entry, and the EDIT_DONE of that entry computes m_fNew. A click on set
 * makes m_fNew the current value and tells the parent. The pourer and descriptor are borrowed and
 * may be null, in which case no pour starts or no value is classified.
 */
#include "pages/calmeasprsubpg.h"

#include "base/phrasetable.h"
#include "base/util.h"
#include "cfgsetting.h"
#include "gfx/bmpfont.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

constexpr int32_t START_ID = 1, VOLUME_ID = 2, SET_ID = 3;
constexpr uint32_t PHRASE_INSTRUCTIONS = 91, PHRASE_START = 92, PHRASE_SET = 93, PHRASE_CURRENT = 94,
                   PHRASE_VOLUME = 95, PHRASE_LEGEND = 96, PHRASE_VALUE_UNIT = 88;
// Must equal the size of m_aLegend and m_aLegendSym. A longer descriptor legend would show its
// first three lines only, though ShowClass would still search all of it.
constexpr uint32_t LEGEND_LINES = 3;

// The setting works as a flag here: zero takes entry 0, anything else entry 1.
const cfgunitvol& VolumeUnit() { return vCfgUnitVol[vCfgSetting.GetVolumeUnit() ? 1 : 0]; }

}  // namespace

calmeasprsubpg::calmeasprsubpg(myscrnman* pMan, uint32_t uOrient, control* pParent, int32_t iId, const rect& r)
    : controlstack(pParent, false, r),
      m_pMan(pMan),
      m_uOrient(uOrient),
      m_instructions(pMan, uOrient, this),
      m_start(pMan, uOrient, this, START_ID),
      m_message(pMan, uOrient, this),
      m_currentCaption(pMan, uOrient, this),
      m_current(pMan, uOrient, this),
      m_currentSym(this, true),
      m_volumeCaption(pMan, uOrient, this),
      m_volume(pMan, uOrient, this, VOLUME_ID),
      m_volumeUnit(pMan, uOrient, this),
      m_new(pMan, uOrient, this),
      m_newSym(this, true),
      m_set(pMan, uOrient, this, SET_ID),
      m_legendCaption(pMan, uOrient, this),
      m_aLegend{{pMan, uOrient, this}, {pMan, uOrient, this}, {pMan, uOrient, this}},
      m_aLegendSym{{this, true}, {this, true}, {this, true}},
      m_iId(iId),
      m_fCurrent(1.0f),
      m_fNew(1.0f),
      m_bPouring(0),
      m_pPourer(nullptr),
      m_pDesc(nullptr) {
  const int32_t w = static_cast<int32_t>(r.w);
  auto place = [uOrient](control& c, int32_t x, int32_t y, int32_t cw, int32_t ch) {
    geom::SetRectInParent(uOrient, &c, x, y, cw, ch, anchor::TOPLEFT);
  };
  place(m_instructions, 0, 5, w, 90);
  m_instructions.SetAlign(0, 0x10);
  m_instructions.SetPadV(5);
  m_instructions.SetWrap(true);
  m_instructions.SetPhrase(PHRASE_INSTRUCTIONS);
  m_instructions.SetParamPhrase(0, PHRASE_START);
  m_instructions.SetParamPhrase(1, PHRASE_SET);
  place(m_start, 0, 95, 300, 80);
  m_start.SetFont(vFontMedium);
  m_start.SetPhrase(PHRASE_START);
  place(m_message, 310, 95, w - 310, 80);
  m_message.SetAlign(0, 0);
  m_message.SetPadH(2);
  m_message.SetWrap(true);
  m_message.SetBackColour(0xFFFFFFFF);
  m_message.SetTextColour(0xFFFF0000);
  place(m_currentCaption, 0, 200, w - 200, 60);
  m_currentCaption.SetFont(vFontMedium);
  m_currentCaption.SetPhrase(PHRASE_CURRENT);
  // Both labels share one phrase with two parameters: 0 is the number, filled in when a value is
  // known, and 1 the unit, filled in by Setup.
  for (cmnctl::txtlabel* p : {&m_current, &m_new}) {
    p->SetAlign(2, 0x20);
    p->SetFont(vFontMedium);
    p->SetPhrase(PHRASE_VALUE_UNIT);
  }
  place(m_current, w - 200, 205, 180, 50);
  PlaceSymbol(m_currentSym, w - 10, 230);
  place(m_volumeCaption, 0, 280, w - 325, 60);
  m_volumeCaption.SetFont(vFontMedium);
  m_volumeCaption.SetPhrase(PHRASE_VOLUME);
  place(m_volume, w - 325, 285, 95, 50);
  place(m_volumeUnit, w - 230, 285, 30, 50);
  m_volumeUnit.SetPadH(3);
  m_volumeUnit.SetWrap(false);
  m_volumeUnit.SetFont(vFontMedium);
  place(m_new, w - 200, 285, 180, 50);
  PlaceSymbol(m_newSym, w - 10, 310);
  place(m_set, w - 150, 335, 150, 50);
  m_set.SetPhrase(PHRASE_SET);
  place(m_legendCaption, 0, 360, w - 150, 25);
  m_legendCaption.SetPhrase(PHRASE_LEGEND);
  for (uint32_t k = 0; k < LEGEND_LINES; ++k) {
    // Lines are 25 apart: for k = 2 the text starts at 385 + 50 = 435 and its symbol is centred at
    // 447.
    place(m_aLegend[k], 30, 385 + 25 * static_cast<int32_t>(k), w - 30, 25);
    PlaceSymbol(m_aLegendSym[k], 18, 397 + 25 * static_cast<int32_t>(k));
  }
  // Leaves the sub-page in a defined idle state, with no pourer, no legend and the entry hidden,
  // until the parent calls Setup.
  Setup(nullptr, nullptr, 1.0f);
}

// Symbols stand centred on a point given from the sub-page's logical
// top-left.
void calmeasprsubpg::PlaceSymbol(scaleimg& s, int32_t dx, int32_t dy) {
  // The area starts at 0, 0 and not at the sub-page's own position, because the point is wanted
  // relative to the sub-page.
  const rect rArea = {0, 0, GetRect().w, GetRect().h};
  point q;
  geom::AnchorPoint(&q, m_uOrient, &rArea, anchor::TOPLEFT);
  geom::OffsetPoint(&q, &q, m_uOrient, dx, dy);
  s.Place(anchor::CENTRE, q.x, q.y, 1.0f);
}

// The first matching entry wins and both bounds are inclusive, so a catch-all hides whatever
// follows it. In VVSM_LEGEND 0.08 lies within 0.0666 to 0.0814 and gets the first symbol, while
// 0.05 falls through to the catch-all. With no descriptor or no match the symbol is hidden.
void calmeasprsubpg::ShowClass(float fValue, scaleimg& symbol) {
  if (m_pDesc) {
    for (uint32_t i = 0; i < m_pDesc->uLegendCount; ++i) {
      const calmeaslegend& e = m_pDesc->pLegend[i];
      if (e.bCatchAll || (e.fLow <= fValue && fValue <= e.fHigh)) {
        symbol.SetImage(e.uImageSet, static_cast<int32_t>(e.uImage));
        symbol.SetVisible(true);
        return;
      }
    }
  }
  symbol.SetVisible(false);
}

// Undone in two stages: Tick brings back the caption, field and unit after a usable pour, OnNotify
// the new value and the set button after a valid volume.
void calmeasprsubpg::HideEntry() {
  m_volumeCaption.SetVisible(false);
  m_volume.SetDisabled(true);
  m_volume.SetVisible(false);
  m_volumeUnit.SetVisible(false);
  m_new.SetVisible(false);
  m_newSym.SetVisible(false);
  m_set.SetState(BTN_HIDDEN);
}

// Replaces the former pourer without stopping it, so a caller with a pour running calls Stop
// first, as calpg::OnMethod does.
void calmeasprsubpg::Setup(pourer* pPourer, const calmeasdesc* pDesc, float fCurrent) {
  m_pPourer = pPourer;
  m_pDesc = pDesc;
  m_bPouring = 0;
  const cfgunitvol& unit = VolumeUnit();
  m_volumeUnit.SetPhrase(unit.m_uShortText);
  // The range keeps five digits whatever the unit: m_uUs = 0 gives one decimal and a top of
  // 9999.9, m_uUs = 1 two decimals and 999.99.
  const uint32_t d = unit.m_uUs + 1;
  float fScale = 1.0f;
  for (uint32_t i = 0; i < d; ++i) fScale /= 10.0f;
  m_volume.SetDecimals(d);
  m_volume.SetRange(0.0f, 99999.0f * fScale);
  m_start.SetState(BTN_NORMAL);
  m_message.SetVisible(false);
  HideEntry();
  const uint32_t uUnit = pDesc ? pDesc->uUnitPhrase : 0;
  m_current.SetParamPhrase(1, uUnit);
  m_new.SetParamPhrase(1, uUnit);
  const uint32_t uCount = pDesc ? pDesc->uLegendCount : 0;
  m_legendCaption.SetVisible(uCount > 0);
  for (uint32_t k = 0; k < LEGEND_LINES; ++k) {
    const bool bShown = k < uCount;
    m_aLegend[k].SetVisible(bShown);
    m_aLegendSym[k].SetVisible(bShown);
    if (!bShown) continue;
    const calmeaslegend& e = pDesc->pLegend[k];
    m_aLegend[k].SetPhrase(e.uPhrase);
    m_aLegend[k].SetParamText(0, util::FloatToText(static_cast<int>(pDesc->uDecimals), e.fNominal));
    m_aLegendSym[k].SetImage(e.uImageSet, static_cast<int32_t>(e.uImage));
  }
  // Needs m_pDesc already replaced, since the value is formatted and classified through it.
  SetCurrent(fCurrent);
}

// The value is kept even without a descriptor; only the display is skipped then.
void calmeasprsubpg::SetCurrent(float fValue) {
  m_fCurrent = fValue;
  if (!m_pDesc) {
    m_currentSym.SetVisible(false);
    return;
  }
  ShowClass(fValue, m_currentSym);
  m_current.SetParamText(0, util::FloatToText(static_cast<int>(m_pDesc->uDecimals), fValue));
}

// Forgetting the pourer makes start clicks and Tick do nothing until the next Setup, and a second
// Stop harmless.
void calmeasprsubpg::Stop() {
  if (!m_pPourer) return;
  m_pPourer->Stop();
  m_pPourer = nullptr;
  m_bPouring = 0;
}

int calmeasprsubpg::OnNotify(control*, int iCode, int iArg1, int) {
  if (iCode == notifycode::CLICK) {
    // The m_bPouring test keeps a second click from restarting a pour under way.
    if (iArg1 == START_ID && !m_bPouring && m_pPourer) {
      m_bPouring = 1;
      m_start.SetState(BTN_DISABLED);
      m_pPourer->Start();
      m_message.SetVisible(false);
      HideEntry();
    } else if (iArg1 == SET_ID) {
      // Must precede the notification: the parent answers it by reading GetValue, which returns
      // m_fCurrent.
      SetCurrent(m_fNew);
      HideEntry();
      if (GetParent()) Notify(GetParent(), notifydir::UP, this, notifycode::EDIT_DONE, m_iId, 0);
    }
    return 1;
  }
  if (iCode == notifycode::EDIT_DONE) {
    if (iArg1 != VOLUME_ID) return 1;
    m_pMan->EndEdit(&m_volume);
    // Pourers compute in ml, whatever unit the volume was entered in.
    const float fMl = m_volume.GetValue() * VolumeUnit().m_fMlPer;
    // A zero volume is refused because pourers may divide by it; the set button then goes away, so
    // an earlier m_fNew cannot be accepted.
    if (fMl > 0.0f && m_pPourer && m_pDesc) {
      m_fNew = m_pPourer->Compute(fMl);
      ShowClass(m_fNew, m_newSym);
      m_new.SetParamText(0, util::FloatToText(static_cast<int>(m_pDesc->uDecimals), m_fNew));
      m_new.SetVisible(true);
      m_set.SetState(BTN_NORMAL);
    } else {
      m_new.SetVisible(false);
      m_newSym.SetVisible(false);
      m_set.SetState(BTN_HIDDEN);
    }
    return 1;
  }
  return 0;
}

void calmeasprsubpg::Tick() {
  // Poll can start a further pour or capture the result, so it is called only while pouring.
  // Clearing m_bPouring on its first false makes the result judged once per pour.
  if (m_bPouring && m_pPourer && !m_pPourer->Poll()) {
    m_bPouring = 0;
    m_start.SetState(BTN_NORMAL);
    widestr wsMessage;
    // True means unusable: the message appears, the entry stays hidden and start is enabled for
    // another try.
    if (m_pPourer->CheckResult(wsMessage)) {
      m_message.SetText(wsMessage);
      m_message.SetVisible(true);
    } else {
      m_volumeCaption.SetVisible(true);
      m_volume.SetDisabled(false);
      m_volume.SetVisible(true);
      // Clears the volume of an earlier pour before entry begins.
      m_volume.SetValue(0.0f);
      m_volume.BeginEntry();
      m_volumeUnit.SetVisible(true);
    }
  }
  controlstack::Tick();
}
