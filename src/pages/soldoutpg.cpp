/*
 * Shows the machine's valves through a window of twelve tiles and stores the override picked on a
 * tile. m_uFirstRow ties both directions together: tile i stands for valve 4 * m_uFirstRow + i, in
 * drawing and in handling a pick alike. Showing the page or scrolling takes the row from the
 * scrollbar and refills the tiles from the settings. A pick goes the other way, into the valve's
 * settings, and the sold-out state is then recomputed.
 */
#include "pages/soldoutpg.h"

#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "cfgvalve.h"
#include "cmnctl/screenman.h"
#include "gfx/bmpfont.h"
#include "images.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "secure.h"
#include "secureuser.h"
#include "so.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
constexpr uint32_t PHRASE_TITLE = 1;
constexpr uint32_t PHRASE_TASK = 40;
constexpr uint32_t PHRASE_OVERRIDE = 281;
constexpr uint32_t PHRASE_SENSORS = 122;
constexpr uint32_t PHRASE_UNUSED = 56;
// Override choices in the order of the valve's stored state.
constexpr uint32_t CHOICE_PHRASES[3] = {24, 25, 26};  // "Auto", "Ready", "Out"
constexpr uint32_t ROWS_SHOWN = 3;

// Water names and pictures by water kind: still, carbonated, midcarb, premix.
constexpr uint32_t WATER_PHRASE[4] = {22, 23, 119, 159};
constexpr uint32_t WATER_IMAGE[4] = {21, 20, 22, 21};
constexpr uint32_t UNUSED_IMAGE = 9;

// Four tiles follow each other along y, and the next four lie 240 pixels further left. Tile 5
// gives x = 724 - 240 = 484 and y = 69 + 160 = 229.
int32_t TileX(uint32_t i) { return 724 - 240 * static_cast<int32_t>(i >> 2); }
int32_t TileY(uint32_t i) { return 69 + 160 * static_cast<int32_t>(i & 3); }

// Without a current user the pointer is null, which counts as no permission.
bool UserHasTech() {
  const secureuser* pUser = secure::GetCurrentUser();
  return pUser && pUser->HasPermission(SECURE_PERM_TECH);
}

}  // namespace

soldoutpg::soldoutpg(cmnctl::screenman* pMan)
    : controlstack(nullptr, false, PAGE_RECT),
      m_Scroll(pMan, pMan->GetOrientation(), this, SOLDOUT_SCROLL_ID),
      m_TaskLabel(pMan, pMan->GetOrientation(), this),
      m_OverrideBtn(pMan, pMan->GetOrientation(), this, SOLDOUT_OVERRIDE_ID),
      m_SensorsBtn(pMan, pMan->GetOrientation(), this, SOLDOUT_SENSORS_ID),
      m_uFirstRow(0) {
  m_Scroll.SetRect({244, 718, 710, 50});
  m_TaskLabel.SetRotation(0);
  m_TaskLabel.SetRect({663, 0, 311, 50});
  m_TaskLabel.SetAlign(0, BMPFONT_DRAW_MIDDLE);
  m_TaskLabel.SetPadH(10);
  m_TaskLabel.SetPhrase(PHRASE_TASK);
  m_OverrideBtn.SetRotation(0);
  m_OverrideBtn.SetRect({513, 0, 150, 50});
  m_OverrideBtn.SetPhrase(PHRASE_OVERRIDE);
  // Stays highlighted because this page is the override view; OnNotify has no action for its id.
  m_OverrideBtn.SetState(BTN_HIGHLIGHT);
  m_SensorsBtn.SetRotation(0);
  m_SensorsBtn.SetRect({362, 0, 150, 50});
  m_SensorsBtn.SetPhrase(PHRASE_SENSORS);
  const uint32_t uOrient = pMan->GetOrientation();
  for (uint32_t i = 0; i < SOLDOUT_TILES; ++i) {
    const int32_t x = TileX(i), y = TileY(i);
    // The tile index doubles as the control's id, so OnNotify finds the tile in iArg1.
    m_apChoice[i] = new cmnctl::dropradio(pMan, uOrient, this, static_cast<int32_t>(i));
    m_apChoice[i]->SetOptionCount(3);
    for (uint32_t o = 0; o < 3; ++o) m_apChoice[i]->SetOptionPhrase(o, CHOICE_PHRASES[o]);
    m_apChoice[i]->SetPos(x, y);
    m_apBack[i] = new controlfill(this, 0xFF606060);
    m_apBack[i]->SetRect({x + 50, y, 180, 150});
    m_apBack[i]->SetZ(0);
    m_apImage[i] = new controlsprite(this);
    m_apImage[i]->SetRect({x + 75, y + 25, 100, 100});
    m_apImage[i]->SetZ(1);
    m_apName[i] = new cmnctl::txtlabel(pMan, uOrient, this);
    m_apName[i]->SetRect({x + 175, y, 55, 150});
    m_apName[i]->SetTextColour(0xFFFFFFFF);
    m_apName[i]->SetPadH(2);
    m_apName[i]->SetFont(vFontSmall);
    m_apName[i]->SetAlign(1, BMPFONT_DRAW_MIDDLE);
  }
}

// The body runs before the base class is torn down, so the tile controls go while their parent
// still exists.
soldoutpg::~soldoutpg() {
  for (uint32_t i = 0; i < SOLDOUT_TILES; ++i) {
    delete m_apImage[i];
    delete m_apName[i];
    delete m_apBack[i];
    delete m_apChoice[i];
  }
}

void soldoutpg::SetTileVisible(uint32_t i, bool bVisible) {
  m_apImage[i]->SetVisible(bVisible);
  m_apName[i]->SetVisible(bVisible);
  m_apBack[i]->SetVisible(bVisible);
  m_apChoice[i]->SetVisible(bVisible);
}

// A null valve hides the whole tile. A brand or flavor valve with a negative syrup index has
// nothing to look up, so it passes the inner break and gets the unused name and picture.
void soldoutpg::FillTile(uint32_t i, cfgvalve* pValve) {
  if (!pValve) {
    SetTileVisible(i, false);
    return;
  }
  const int32_t iSyrup = pValve->GetSyrup();
  switch (pValve->GetFunction()) {
    case cfgvalve::BRAND:
    case cfgvalve::FLAVOR:
      if (iSyrup >= 0) {
        const bool bBrand = pValve->GetFunction() == cfgvalve::BRAND;
        m_apName[i]->SetText(bBrand ? vBrandDb.GetName(iSyrup) : vFlavorDb.GetName(iSyrup));
        m_apImage[i]->SetImage(&images::GetImage(bBrand ? IMGCAT_BRAND_MENUGFX : IMGCAT_FLAVOR_MENUGFX,
                                                 static_cast<uint32_t>(iSyrup)));
        break;
      }
      m_apName[i]->SetPhrase(PHRASE_UNUSED);
      m_apImage[i]->SetImage(&images::GetImage(IMGCAT_MENU, UNUSED_IMAGE));
      break;
    case cfgvalve::WATER: {
      // The mask keeps the index inside the four-entry water tables whatever value is stored.
      const uint32_t uKind = static_cast<uint32_t>(pValve->GetWater()) & 3;
      m_apName[i]->SetPhrase(WATER_PHRASE[uKind]);
      m_apImage[i]->SetImage(&images::GetImage(IMGCAT_MENU, WATER_IMAGE[uKind]));
      break;
    }
    default:
      m_apName[i]->SetPhrase(PHRASE_UNUSED);
      m_apImage[i]->SetImage(&images::GetImage(IMGCAT_MENU, UNUSED_IMAGE));
      break;
  }
  m_apImage[i]->Invalidate();
  SetTileVisible(i, true);
}

// Counts the tiles that have a valve behind them. With 18 valves, row 0 gives 12 and row 2 gives
// 18 - 8 = 10. The early return keeps the unsigned subtraction from wrapping when the first row
// lies past the last valve.
uint32_t soldoutpg::ShownTiles() const {
  const uint32_t uCount = vCfgModel.GetValveCount(), uFirst = 4 * m_uFirstRow;
  if (uFirst >= uCount) return 0;
  return uCount - uFirst < SOLDOUT_TILES ? uCount - uFirst : SOLDOUT_TILES;
}

void soldoutpg::SelectChoices() {
  const uint32_t uShown = ShownTiles();
  for (uint32_t i = 0; i < uShown; ++i) {
    const int32_t iState = vCfgSetting.GetValve(4 * m_uFirstRow + i).GetManagerSO();
    if (iState >= cfgvalve::SO_AUTO && iState <= cfgvalve::SO_OUT) m_apChoice[i]->Select(static_cast<uint32_t>(iState));
  }
}

void soldoutpg::Refresh() {
  const uint32_t uShown = ShownTiles();
  for (uint32_t i = 0; i < SOLDOUT_TILES; ++i) FillTile(i, i < uShown ? &vCfgSetting.GetValve(4 * m_uFirstRow + i) : nullptr);
  SelectChoices();
}

int soldoutpg::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::SHOWN: {
      navtrail::SetTitleId(PHRASE_TITLE);
      m_SensorsBtn.SetState(UserHasTech() ? BTN_NORMAL : BTN_DISABLED);
      // Rounded up so that a part-filled last row can be reached: 13 valves make 4 rows, one more
      // than fits, and the scrollbar appears.
      const uint32_t uRows = (vCfgModel.GetValveCount() + 3) / 4;
      m_Scroll.SetRange(uRows, ROWS_SHOWN, false);
      m_Scroll.SetVisible(uRows > ROWS_SHOWN);
      m_uFirstRow = m_Scroll.GetPos();
      Refresh();
      return 1;
    }
    case notifycode::CLICK:
      if (iArg1 >= 0 && iArg1 < static_cast<int>(SOLDOUT_TILES)) {
        const uint32_t uValve = 4 * m_uFirstRow + static_cast<uint32_t>(iArg1);
        // The option number is stored directly as the state, so the choice phrases must keep the
        // order of the states. The valve check covers tiles past the end: with 18 valves at row 2,
        // tile 11 would be valve 19.
        if (iArg2 >= cfgvalve::SO_AUTO && iArg2 <= cfgvalve::SO_OUT && uValve < vCfgModel.GetValveCount()) {
          cfgvalve& v = vCfgSetting.GetValve(uValve);
          // Picking the state already stored writes nothing and skips the recomputation.
          if (v.GetManagerSO() != iArg2) {
            v.SetManagerSO(iArg2);
            // The override holds from now on: a valve set "Out" pours no more.
            so::UpdateSoldOut();
          }
        }
      } else if (iArg1 == SOLDOUT_SENSORS_ID && UserHasTech()) {
        // The permission is asked again at the click, since the button's state was set when the
        // page was shown and the user may differ by now.
        pages::ShowPage(pageid::SOMATRIX);
      }
      return 1;
    case notifycode::SCROLL:
      if (iArg1 == SOLDOUT_SCROLL_ID) {
        m_uFirstRow = m_Scroll.GetPos();
        Refresh();
      }
      return 0;
    case notifycode::BACK:
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}
