/*
 * Lays out and fills the valve tiles of the service pages, together with the task strip and scroll
 * bar around them. A tile is built once, placed, and can then be refilled for another valve: Fill
 * takes the valve record, chooses colour, texts and image by the valve's function, and ends in
 * Show, which switches the tile's controls together. SetSolenoid changes just the solenoid label
 * and does nothing on a tile built without one.
 */
#include "pages/valvetile.h"

#include "base/phrasetable.h"
#include "base/util.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "cfgvalve.h"
#include "cmnctl/radio.h"
#include "cmnctl/scrollbar.h"
#include "images.h"
#include "pages/scrnman.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t TILE_GREY = 0xFF606060;
constexpr uint32_t BACK_BRAND = 0xFF0000A0, BACK_FLAVOR = 0xFFA000A0, BACK_WATER = 0xFF00A0A0,
                   BACK_NONE = 0xFF000000;
constexpr uint32_t BACK_NOT_CONNECTED = 0xFFFF0080, BACK_FAULT = 0xFFFF0000;

constexpr uint32_t PHRASE_TASK = 40;
constexpr uint32_t PHRASE_NA = 125, PHRASE_UNUSED = 56, PHRASE_NO_WATER = 80;
constexpr uint32_t MENU_UNUSED_IMAGE = 9;

// By water kind (still, carbonated, midcarb, premix).
constexpr uint32_t WATER_SHORT[4] = {34, 33, 118, 158};
constexpr uint32_t WATER_LONG[4] = {22, 23, 119, 159};
// Premix has no picture of its own: entry 3 repeats image 21 of still water.
constexpr uint32_t WATER_IMAGE[4] = {21, 20, 22, 21};
constexpr int32_t WATER_PREMIX = 3;

// By solenoidstate.
constexpr uint32_t SOLENOID_PHRASE[6] = {54, 39, 35, 37, 36, 38};

// A kind outside 0 to 3 counts as 0, still water, so the water tables are never read past their
// ends.
uint32_t WaterIndex(int32_t iKind) { return iKind >= 0 && iKind < 4 ? static_cast<uint32_t>(iKind) : 0; }

}  // namespace

bool HasCompatibleWater(const cfgvalve& valve) { return vCfgSetting.GetWaterKindCountForTech(valve.GetTech()) != 0; }

void PlaceTaskStrip(cmnctl::txtlabel& caption, cmnctl::radio& task, const uint32_t (&auPhrases)[3],
                    cmnctl::scrollbar& scroll) {
  caption.SetRect({790, 0, 184, 50});
  caption.SetPadH(10);
  caption.SetAlign(0, 0x20);
  caption.SetPhrase(PHRASE_TASK);
  task.SetPaging(true);
  task.SetFramed(false);
  task.SetPageAcross(true);
  task.SetOptionCount(3);
  for (uint32_t i = 0; i < 3; ++i) task.SetOptionPhrase(i, auPhrases[i]);
  task.SetRect({70, 0, 720, 50});
  task.Select(0);
  scroll.SetRect({169, 718, 785, 50});
}

int32_t SetValveRows(cmnctl::scrollbar& scroll, uint32_t uVisible) {
  // Rounds up to whole rows: 12 valves need 3 rows and 13 need 4, so with 3 rows in view the bar
  // appears from the 13th valve on.
  const uint32_t uRows = (vCfgModel.GetValveCount() + 3) / 4;
  scroll.SetRange(uRows, uVisible, false);
  scroll.SetVisible(uRows > uVisible);
  return static_cast<int32_t>(scroll.GetPos());
}

valvetile::valvetile(myscrnman* pMan, controlstack* pParent, int32_t iButtonId, bool bSolenoid)
    : m_image(pParent),
      m_back(pParent, TILE_GREY),
      m_name(pMan, pMan->GetOrientation(), pParent),
      m_valve(pMan, pMan->GetOrientation(), pParent),
      m_pSolenoid(bSolenoid ? new cmnctl::txtlabel(pMan, pMan->GetOrientation(), pParent) : nullptr),
      m_ratio(pMan, pMan->GetOrientation(), pParent),
      m_water(pMan, pMan->GetOrientation(), pParent),
      m_button(pMan, pMan->GetOrientation(), pParent, iButtonId),
      m_bShown(1) {
  m_image.SetZ(1);
  m_back.SetZ(0);
  m_back.SetColour(TILE_GREY, 0);
  m_name.SetTextColour(WHITE);
  m_name.SetPadH(2);
  m_name.SetAlign(1, 0x20);
  m_name.SetWrap(true);
  m_valve.SetPadH(5);
  m_valve.SetPadV(5);
  m_valve.SetAlign(0, 0x10);
  m_valve.SetWrap(false);
  if (m_pSolenoid) {
    // This label covers the second half of the valve label's strip, see Place, hence its higher z.
    m_pSolenoid->SetZ(1);
    m_pSolenoid->SetPadH(5);
    m_pSolenoid->SetPadV(5);
    m_pSolenoid->SetAlign(2, 0x10);
    m_pSolenoid->SetWrap(false);
    m_pSolenoid->SetTextColour(WHITE);
  }
  for (cmnctl::txtlabel* p : {&m_ratio, &m_water}) {
    p->SetTextColour(WHITE);
    p->SetPadH(5);
    p->SetPadV(5);
    p->SetWrap(false);
  }
  m_ratio.SetAlign(0, 0x30);
  m_water.SetAlign(2, 0x30);
}

valvetile::~valvetile() { delete m_pSolenoid; }

// The parts are offsets from the corner: with x 749 and y 70 the image stands at (774, 95), the
// valve label at (929, 70) and the button at (699, 70).
void valvetile::Place(int32_t x, int32_t y) {
  m_image.SetRect({x + 25, y + 25, 100, 100});
  m_back.SetRect({x, y, 180, 150});
  m_name.SetRect({x + 125, y, 55, 150});
  m_valve.SetRect({x + 180, y, 25, 150});
  if (m_pSolenoid) m_pSolenoid->SetRect({x + 180, y + 75, 25, 75});
  m_ratio.SetRect({x, y, 25, 75});
  m_water.SetRect({x, y + 75, 25, 75});
  m_button.SetPos(x - 50, y);
}

void valvetile::Show(bool bVisible) {
  m_bShown = bVisible ? 1 : 0;
  m_image.SetVisible(bVisible);
  m_back.SetVisible(bVisible);
  m_name.SetVisible(bVisible);
  m_valve.SetVisible(bVisible);
  if (m_pSolenoid) m_pSolenoid->SetVisible(bVisible);
  m_ratio.SetVisible(bVisible);
  m_water.SetVisible(bVisible);
  // Showing the tile sets the button to normal whatever its state was before, so a caller that
  // wants another state sets it after Fill.
  m_button.SetState(bVisible ? BTN_NORMAL : BTN_HIDDEN);
}

void valvetile::Fill(const cfgvalve* pValve, const widestr& wsPhysical) {
  if (!pValve) {
    Show(false);
    return;
  }
  // These defaults hold for an unused valve and for a brand valve without compatible water: the
  // menu's unused image and empty ratio and water texts. The cases below replace just what they
  // know, so nothing of the valve shown before remains.
  uint32_t uBack = BACK_NONE, uImageSet = IMGCAT_MENU, uImage = MENU_UNUSED_IMAGE;
  widestr wsRatio, wsWater;
  const int32_t iSyrup = pValve->GetSyrup();
  switch (pValve->GetFunction()) {
    case cfgvalve::BRAND:
      uBack = BACK_BRAND;
      if (!HasCompatibleWater(*pValve)) {
        m_name.SetPhrase(PHRASE_NO_WATER);
      } else if (iSyrup < 0) {
        m_name.SetPhrase(PHRASE_UNUSED);
      } else {
        m_name.SetText(vBrandDb.GetName(iSyrup));
        uImageSet = IMGCAT_BRAND_MENUGFX;
        uImage = static_cast<uint32_t>(iSyrup);
        const int32_t iWater = pValve->GetWater();
        // A premix valve shows its water kind but no ratio.
        if (iWater != WATER_PREMIX) wsRatio = util::RatioToText(pValve->GetRatio());
        wsWater = vPhraseTable.GetText(WATER_SHORT[WaterIndex(iWater)]);
      }
      break;
    case cfgvalve::FLAVOR:
      uBack = BACK_FLAVOR;
      if (iSyrup < 0) {
        m_name.SetPhrase(PHRASE_UNUSED);
      } else {
        m_name.SetText(vFlavorDb.GetName(iSyrup));
        uImageSet = IMGCAT_FLAVOR_MENUGFX;
        uImage = static_cast<uint32_t>(iSyrup);
        wsRatio = util::RatioToText(pValve->GetRatio());
      }
      break;
    case cfgvalve::WATER: {
      uBack = BACK_WATER;
      const uint32_t w = WaterIndex(pValve->GetWater());
      m_name.SetPhrase(WATER_LONG[w]);
      uImage = WATER_IMAGE[w];
      break;
    }
    default:
      m_name.SetPhrase(PHRASE_NA);
      break;
  }
  m_valve.SetBackColour(uBack);
  m_valve.SetTextColour(WHITE);
  m_valve.SetText(wsPhysical);
  m_image.SetImage(&images::GetImage(uImageSet, uImage));
  m_ratio.SetText(wsRatio);
  m_water.SetText(wsWater);
  Show(true);
}

void valvetile::SetSolenoid(solenoidstate eState) {
  if (!m_pSolenoid) return;
  // The enum value is the index, so the table must keep the order of solenoidstate: OPEN is 3 and
  // gives phrase 37.
  m_pSolenoid->SetPhrase(SOLENOID_PHRASE[static_cast<uint32_t>(eState)]);
  m_pSolenoid->SetTextColour(WHITE);
  // TESTING and OK drop the colour, or the label would keep the one from an earlier fault.
  if (eState == solenoidstate::NOT_CONNECTED)
    m_pSolenoid->SetBackColour(BACK_NOT_CONNECTED);
  else if (eState == solenoidstate::OPEN || eState == solenoidstate::SHORT || eState == solenoidstate::BOTH)
    m_pSolenoid->SetBackColour(BACK_FAULT);
  else
    m_pSolenoid->ClearBackColour();
}
