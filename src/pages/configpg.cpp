/*
 * Shows a window of twelve valves onto the machine's list and keeps tiles, buttons and two
 * draggable badges in step with the settings. The first row shown turns a tile number into a valve
 * number, so scrolling changes the row and refills everything through RefreshTiles. SetTask
 * switches between two layouts, one with buttons and fixed page badges, the other with drag layers
 * and drop boxes. Box 0 of a drag layer is the badge's home and box t + 1 belongs to tile t,
 * present only while that tile shows a water valve. A drop updates the page at once, while Tick
 * writes it to the settings after a short delay.
 */
#include "pages/configpg.h"

#include "base/dbg.h"
#include "cfgmodel.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "controls/drag.h"
#include "controls/token.h"
#include "dispctllib/ctl.h"
#include "gfx/bmpfont.h"
#include "images.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};

constexpr uint32_t PHRASE_TITLE = 3, PHRASE_RATIO_SET = 45, PHRASE_NO_ICE = 47, PHRASE_ICE = 46,
                   PHRASE_DRAG = 53, PHRASE_WATER = 139, PHRASE_SODA = 140;
// Indexed by task number, so the order must match the task constants in the header.
constexpr uint32_t TASK_PHRASE[3] = {41, 126, 138};

constexpr uint32_t SLOTS = 4;
constexpr int32_t VISIBLE_ROWS = 3;
// Row spacing of the tiles: with their buttons, and in the water-button
// task, where the buttons give way to the badges.
constexpr int32_t ROW_STEP = 265, ROW_STEP_WATER = 215;

constexpr uint32_t TILE_GREY = 0xFF606060, WHITE = 0xFFFFFFFF, BLACK = 0xFF000000;
// A coordinate off the page. Badges and buttons are parked there to get them out of sight without
// touching their visible flag.
constexpr int32_t AWAY = -100;

// The badges: puck, its border, the soda or water picture in the face frame.
constexpr int32_t BADGE_SIZE = 56;
constexpr int32_t IMG_PUCK = 7, IMG_PUCK_BORDER = 8, IMG_PUCK_FACE = 19;
constexpr int32_t BADGE_PICTURE[2] = {32, 33};
constexpr uint32_t BADGE_TINT = 0xFFD4D4D4, PAGE_BADGE_TINT = 0xFF606060, BADGE_BORDER_TINT = 0xFFB0B0B0;

// Rows advance along x, downwards from the highest value, and columns along y. Tile 5 is row 1,
// column 1.
int32_t Row(uint32_t t) { return static_cast<int32_t>(t / 4); }
int32_t Col(uint32_t t) { return static_cast<int32_t>(t % 4); }
int32_t ValveCount() { return static_cast<int32_t>(vCfgModel.GetValveCount()); }

// Where the drop box of tile t lies: the whole tile in the water-button
// layout, the badge settling on the top of the tile's image.
rect DropRect(uint32_t t) { return {716 - ROW_STEP_WATER * Row(t), 37 + 160 * Col(t), 215, 160}; }
// The snap point and the drop box both use the water layout's row step, since badges are dragged
// only in that task. Tile 5 snaps to x 774 - 215 = 559 and y 64 + 160 = 224.
int32_t DropSnapX(uint32_t t) { return 774 - ROW_STEP_WATER * Row(t); }
int32_t DropSnapY(uint32_t t) { return 64 + 160 * Col(t); }
// The home of badge k, where it waits beside its valve name.
int32_t HomeX() { return 182; }
int32_t HomeY(uint32_t k) { return 330 + 160 * static_cast<int32_t>(k); }

// A valve a tap on "Configure" may open: a flavour valve, or a brand valve
// that has water to pour with.
bool IsConfigurable(const cfgvalve& v) {
  return v.GetFunction() == cfgvalve::FLAVOR || (v.GetFunction() == cfgvalve::BRAND && HasCompatibleWater(v));
}

void SetupCaption(cmnctl::txtlabel& l, const rect& r, uint32_t uPhrase, uint32_t uAnchor) {
  l.SetRect(r);
  l.SetAlign(1, uAnchor);
  l.SetPadV(5);
  l.SetPhrase(uPhrase);
}

// Used for both badges of a water button, the draggable one and the fixed one on the page; they
// differ only in puck tint and text colour.
void SetupBadge(token& b, uint32_t k, uint32_t uTint, uint32_t uText) {
  b.SetRect({0, 0, BADGE_SIZE, BADGE_SIZE});
  b.SetLayer0(IMGCAT_MENU, IMG_PUCK);
  b.SetLayer1(IMGCAT_MENU, IMG_PUCK_BORDER);
  b.SetLayer2(IMGCAT_MENU, BADGE_PICTURE[k]);
  b.SetLayer3(IMGCAT_MENU, IMG_PUCK_FACE, 5, 5);
  b.SetTint0(uTint);
  b.SetTint1(BADGE_BORDER_TINT);
  b.SetTextColour(uText);
}

}  // namespace

configpg::configpg(myscrnman* pMan)
    : controlstack(nullptr, false, PAGE_RECT),
      m_task(pMan, pMan->GetOrientation() ^ orient::SWAP, this, CONFIG_TASK_ID),
      m_taskCaption(pMan, 0, this),
      m_scroll(pMan, pMan->GetOrientation(), this, CONFIG_SCROLL_ID),
      m_ratioCaption(pMan, pMan->GetOrientation(), this),
      m_ratioMode(pMan, pMan->GetOrientation(), this, CONFIG_RATIO_ID),
      m_dragCaption(pMan, pMan->GetOrientation(), this),
      m_waterCaption(pMan, pMan->GetOrientation(), this),
      m_sodaCaption(pMan, pMan->GetOrientation(), this),
      m_iTask(CONFIG_CONFIGURE),
      m_iRow(0),
      m_bPending(0),
      m_iCountdown(0),
      m_iPendingButton(0),
      m_iPendingValve(-1) {
  PlaceTaskStrip(m_taskCaption, m_task, TASK_PHRASE, m_scroll);
  SetupCaption(m_ratioCaption, {135, 70, 25, 150}, PHRASE_RATIO_SET, 0x30);
  m_ratioMode.SetOptionCount(2);
  m_ratioMode.SetOptionPhrase(0, PHRASE_NO_ICE);
  m_ratioMode.SetOptionPhrase(1, PHRASE_ICE);
  m_ratioMode.SetPos(85, 70);
  SetupCaption(m_dragCaption, {160, 309, 25, 150}, PHRASE_DRAG, 0x10);
  m_dragCaption.SetFont(vFontTiny);
  SetupCaption(m_sodaCaption, {235, 230, 25, 150}, PHRASE_SODA, 0x30);
  SetupCaption(m_waterCaption, {235, 390, 25, 150}, PHRASE_WATER, 0x30);
  for (cmnctl::txtlabel* p : {&m_dragCaption, &m_sodaCaption, &m_waterCaption}) p->SetVisible(false);
  // Tiles are laid out with the button spacing to begin with; SetTask places them again whenever
  // the page is shown or the task changes.
  for (uint32_t t = 0; t < CONFIG_TILE_COUNT; ++t) {
    m_apTiles[t] = new valvetile(pMan, this, static_cast<int32_t>(t), false);
    LayoutTile(t, 699 - ROW_STEP * Row(t), 70 + 160 * Col(t));
  }
  for (uint32_t k = 0; k < 2; ++k) {
    cmnctl::txtlabel* pName = new cmnctl::txtlabel(pMan, pMan->GetOrientation(), this);
    pName->SetRect({185, 230 + 160 * static_cast<int32_t>(k), 50, 150});
    pName->SetAlign(0, 0x20);
    pName->SetPadH(5);
    pName->SetTextColour(WHITE);
    pName->SetBackColour(TILE_GREY);
    pName->SetVisible(false);
    m_apName[k] = pName;
    drag* pDrag = new drag(this, CONFIG_DRAG_ID + static_cast<int32_t>(k));
    pDrag->SetRect({0, 0, BADGE_SIZE, BADGE_SIZE});
    pDrag->SetZ(100);
    pDrag->SetSnapMode(drag::SNAP_HOME);
    pDrag->SetVisible(false);
    // Box 0 is the home position and stays for the life of the page. FillTile and ShowTile add and
    // remove boxes 1 to 12 only.
    pDrag->SetBox(0, {0, 0, 0, 0}, HomeX(), HomeY(k));
    pDrag->Select(0, true);
    m_apDrag[k] = pDrag;
    // This badge is a child of the drag layer and so moves with it, whereas the page badge below
    // hangs on the page itself and has to be positioned by PlaceWaterToken.
    m_apBadge[k] = new token(pDrag);
    SetupBadge(*m_apBadge[k], k, BADGE_TINT, BLACK);
    m_apPageBadge[k] = new token(this);
    SetupBadge(*m_apPageBadge[k], k, PAGE_BADGE_TINT, WHITE);
    m_apPageBadge[k]->SetPos(AWAY, AWAY);
    m_apPageBadge[k]->SetZ(100);
  }
}

configpg::~configpg() {
  for (uint32_t k = 0; k < 2; ++k) {
    // The badge goes before the drag layer that is its parent.
    delete m_apPageBadge[k];
    delete m_apBadge[k];
    delete m_apDrag[k];
    delete m_apName[k];
  }
  for (valvetile* p : m_apTiles) delete p;
}

int configpg::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::SHOWN:
      OnShown();
      return 1;
    case notifycode::CLICK:
    case notifycode::HOLD:
    case notifycode::RELEASE:
      // Tile buttons use ids 0 to 11, so the number that arrives is the tile and not the valve;
      // OnValveButton adds the scroll offset.
      if (iArg1 == CONFIG_TASK_ID)
        OnTaskSelect(pSender, iCode, iArg1, iArg2);
      else if (iArg1 >= 0 && iArg1 < static_cast<int>(CONFIG_TILE_COUNT))
        OnValveButton(pSender, iCode, iArg1, iArg2);
      else if (iArg1 == CONFIG_RATIO_ID)
        OnRatioMode(pSender, iCode, iArg1, iArg2);
      return 1;
    case notifycode::BACK:
      // All four slots are stopped before navigating, so that leaving the page ends any pour on
      // them.
      for (uint32_t k = 0; k < SLOTS; ++k) ctl::StopDispense(k);
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    case notifycode::DROP_SNAP:
      // The first badge and the scroll bar share id 400. Only the notification code tells them
      // apart, so neither case may be merged with the other.
      if (iArg1 == CONFIG_DRAG_ID || iArg1 == CONFIG_DRAG_ID + 1) OnDrop(iArg1, iArg2);
      return 1;
    case notifycode::SCROLL:
      if (iArg1 == CONFIG_SCROLL_ID) {
        m_iRow = static_cast<int32_t>(m_scroll.GetPos());
        RefreshTiles();
      }
      return 0;
    case notifycode::IMAGES:
      // The tiles show library images, which a reload replaces.
      RefreshTiles();
      return 0;
    default:
      return 0;
  }
}

void configpg::OnShown() {
  navtrail::SetTitleId(PHRASE_TITLE);
  // The order matters here: the row decides which valves the tiles show, RefreshTiles decides
  // which tiles are visible and which drop boxes exist, and SetTask then relies on both.
  m_iRow = SetValveRows(m_scroll, VISIBLE_ROWS);
  RefreshTiles();
  m_ratioMode.Select(vCfgSetting.GetRatioMode());
  SetTask(static_cast<int32_t>(m_task.GetSelection()));
}

void configpg::SetTask(int32_t iTask) {
  const bool bWater = iTask == CONFIG_WATER_BTNS;
  for (cmnctl::txtlabel* p : {&m_dragCaption, &m_sodaCaption, &m_waterCaption}) p->SetVisible(bWater);
  const int32_t iStep = bWater ? ROW_STEP_WATER : ROW_STEP;
  for (uint32_t t = 0; t < CONFIG_TILE_COUNT; ++t) {
    LayoutTile(t, 699 - iStep * Row(t), 70 + 160 * Col(t));
    // The water task has no use for the buttons, and its tighter row spacing leaves no room for
    // them.
    if (bWater) m_apTiles[t]->GetButton().SetPos(AWAY, AWAY);
  }
  // Both rectangles end at x 954; the water layout gives up 150 pixels at the low end, where the
  // badges and valve names appear.
  m_scroll.SetRect(bWater ? rect{319, 718, 635, 50} : rect{169, 718, 785, 50});
  for (uint32_t k = 0; k < 2; ++k) {
    m_apDrag[k]->SetVisible(bWater);
    m_apName[k]->SetVisible(bWater);
    m_apPageBadge[k]->SetVisible(!bWater);
  }
  // Must be set before UpdateButtons runs, which chooses the button states by task.
  m_iTask = iTask;
  for (valvetile* p : m_apTiles) p->GetButton().SetPhrase(TASK_PHRASE[iTask]);
  // Puts each badge back on the box it already holds, so that changing task loses no assignment.
  for (uint32_t k = 0; k < 2; ++k) PlaceWaterToken(k, m_apDrag[k]->GetSelected());
  UpdateButtons();
}

void configpg::LayoutTile(uint32_t t, int32_t x, int32_t y) { m_apTiles[t]->Place(x + 50, y); }

void configpg::RefreshTiles() {
  const int32_t iFirst = First();
  for (uint32_t t = 0; t < CONFIG_TILE_COUNT; ++t) {
    // With the second row on top the first valve is 4, so tile 0 shows valve 4 and tile 11 valve
    // 15. Tiles past the last valve are hidden.
    const int32_t v = iFirst + static_cast<int32_t>(t);
    if (v < ValveCount())
      FillTile(t, &vCfgSetting.GetValve(static_cast<uint32_t>(v)), vCfgModel.GetValve(static_cast<uint32_t>(v)).m_wsPhysical);
    else
      ShowTile(t, false);
  }
  // Comes after the tiles are filled, because a badge is placed by box number and the boxes have
  // just been set up for the new rows.
  for (uint32_t k = 0; k < 2; ++k) ShowWaterButton(k, vCfgSetting.GetWaterBtnValve(k));
  UpdateButtons();
}

void configpg::FillTile(uint32_t t, const cfgvalve* pValve, const widestr& wsPhysical) {
  m_apTiles[t]->Fill(pValve, wsPhysical);
  const bool bWater = pValve && pValve->GetFunction() == cfgvalve::WATER;
  const int32_t iBox = static_cast<int32_t>(t) + 1;
  // Both drag layers get the same boxes, so either badge can go to any water valve in view.
  // Removing the box otherwise matters after scrolling, when the tile may have held a water valve
  // before.
  for (drag* p : m_apDrag) {
    if (bWater)
      p->SetBox(iBox, DropRect(t), DropSnapX(t), DropSnapY(t));
    else
      p->RemoveBox(iBox);
  }
  ShowTile(t, pValve != nullptr);
}

// A hidden tile takes its drop box with it: a badge let go over it finds
// no valve there and goes home.
void configpg::ShowTile(uint32_t t, bool bVisible) {
  m_apTiles[t]->Show(bVisible);
  if (bVisible) return;
  for (drag* p : m_apDrag) p->RemoveBox(static_cast<int32_t>(t) + 1);
}

// With First() at 4, valve 9 is on tile 5 and gives box 6, while valve 2 lies above the window and
// gives -1.
int32_t configpg::BoxOfValve(int32_t iValve) const {
  const int32_t t = iValve - First();
  if (t < 0 || t >= static_cast<int32_t>(CONFIG_TILE_COUNT)) return -1;
  return t + 1;
}

// A valve on rows not shown (above or below) keeps its badge off the page:
// at home it would read as an unassigned button.
void configpg::ShowWaterButton(uint32_t k, int32_t iValve) {
  DBG_ASSERT(k<2);
  // An unassigned button, or one whose valve number is past the model's count, falls through with
  // box 0, so its badge waits at home with an empty name.
  int32_t iBox = 0;
  if (iValve < 0 || iValve >= ValveCount()) {
    m_apName[k]->SetText(widestr());
  } else {
    m_apName[k]->SetText(vCfgModel.GetValve(static_cast<uint32_t>(iValve)).m_wsPhysical);
    iBox = BoxOfValve(iValve);
  }
  PlaceWaterToken(k, iBox);
}

void configpg::PlaceWaterToken(uint32_t k, int32_t iBox) {
  DBG_ASSERT(k<2);
  drag& layer = *m_apDrag[k];
  token& badge = *m_apPageBadge[k];
  // Positions the drag layer for all cases but the last, where the explicit move off the page has
  // to follow it to take effect.
  layer.Select(iBox, true);
  if (iBox > 0) {
    const uint32_t t = static_cast<uint32_t>(iBox - 1);
    // Uses the button layout's row step, unlike the drop boxes, because the page badge is visible
    // only in the other two tasks. For tile 5 that is x 774 - 265 = 509.
    badge.SetPos(774 - ROW_STEP * Row(t), 64 + 160 * Col(t));
  } else if (iBox == 0) {
    badge.SetPos(AWAY, AWAY);
  } else {
    badge.SetPos(AWAY, AWAY);
    layer.SetPos(AWAY, AWAY);
  }
}

void configpg::UpdateButtons() {
  for (uint32_t t = 0; t < CONFIG_TILE_COUNT; ++t) {
    valvetile& tile = *m_apTiles[t];
    // A hidden tile may stand for a number past the last valve, so it must be skipped before the
    // lookup. With ten valves on the first rows, tiles 10 and 11 have none.
    if (!tile.IsShown()) continue;
    const cfgvalve& valve = vCfgSetting.GetValve(static_cast<uint32_t>(First() + static_cast<int32_t>(t)));
    // In the water task neither branch below applies and the parked buttons stay disabled.
    uint32_t uState = BTN_DISABLED;
    if (m_iTask == CONFIG_CONFIGURE)
      uState = IsConfigurable(valve) ? BTN_NORMAL : BTN_DISABLED;
    else if (m_iTask == CONFIG_VALVE_TYPE)
      uState = BTN_NORMAL;
    tile.GetButton().SetState(uState);
  }
}

void configpg::OnValveButton(control*, int iCode, int32_t iId, int) {
  if (iCode != notifycode::CLICK) return;
  const int32_t v = iId + First();
  if (v < 0 || v >= ValveCount()) return;
  if (m_iTask == CONFIG_CONFIGURE) {
    if (!IsConfigurable(vCfgSetting.GetValve(static_cast<uint32_t>(v)))) return;
    // Set before navigating, so that the page being opened finds the tapped valve as the current
    // one.
    pages::SetCurrentValve(v);
    navtrail::GoTo(pageid::VCONF);
  } else if (m_iTask == CONFIG_VALVE_TYPE) {
    pages::SetCurrentValve(v);
    navtrail::GoTo(pageid::VTYPE);
  }
}

void configpg::OnTaskSelect(control*, int iCode, int32_t, int iOption) {
  if (iCode != notifycode::CLICK || iOption < 0 || iOption > CONFIG_WATER_BTNS) return;
  SetTask(iOption);
}

// A new ratio set gives every valve its syrup's ratio of that set.
void configpg::OnRatioMode(control*, int iCode, int32_t, int iOption) {
  if (iCode != notifycode::CLICK || iOption < 0 || iOption > 1) return;
  // Choosing the set already in use must do nothing, or every valve's ratio would be reset for no
  // change.
  if (static_cast<uint8_t>(iOption) == vCfgSetting.GetRatioMode()) return;
  // The new mode has to be stored before the loop, since ResetRatio takes the ratio of the set in
  // force.
  vCfgSetting.SetRatioMode(static_cast<uint8_t>(iOption));
  for (uint32_t v = 0; v < vCfgModel.GetValveCount(); ++v) vCfgSetting.GetValve(v).ResetRatio();
  RefreshTiles();
}

// The badge has settled on a box; the settings learn of it two ticks later.
// Only a water valve on a tile now shown can take a badge, and never the
// valve the other badge sits on.
void configpg::OnDrop(int32_t iId, int32_t iBox) {
  const uint32_t uWat = static_cast<uint32_t>(iId - CONFIG_DRAG_ID);
  DBG_ASSERT(uWat<2);
  int32_t iValve = -1;
  // Box 0 is exempt from the clash test by the first condition, so both badges may be at home
  // together.
  if (iBox > 0 && m_apDrag[1 - uWat]->GetSelected() != iBox) {
    const uint32_t t = static_cast<uint32_t>(iBox - 1);
    const int32_t v = static_cast<int32_t>(t) + First();
    if (t < CONFIG_TILE_COUNT && m_apTiles[t]->IsShown() && v < ValveCount() &&
        vCfgSetting.GetValve(static_cast<uint32_t>(v)).GetFunction() == cfgvalve::WATER)
      iValve = v;
  }
  // Letting a badge go at home, or on a tile that cannot take it, queues -1, which clears the
  // button's assignment.
  m_bPending = 1;
  m_iCountdown = 1;
  m_iPendingButton = static_cast<int32_t>(uWat);
  // Kept as a valve number, not a box, so it still names the same valve if the rows scroll before
  // it is written.
  m_iPendingValve = iValve;
  if (iValve < 0) {
    m_apName[uWat]->SetText(widestr());
    PlaceWaterToken(uWat, 0);
  } else {
    m_apName[uWat]->SetText(vCfgModel.GetValve(static_cast<uint32_t>(iValve)).m_wsPhysical);
    // Selects the box again from the valve number, which also moves the hidden page badge to the
    // same tile, ready for the other tasks.
    PlaceWaterToken(uWat, BoxOfValve(iValve));
  }
}

void configpg::Tick() {
  controlstack::Tick();
  if (!m_bPending) return;
  // The countdown starts at 1: the first tick after a drop lowers it to 0 and returns, and the
  // second goes on to write the setting.
  if (m_iCountdown > 0) {
    --m_iCountdown;
    return;
  }
  m_bPending = 0;
  vCfgSetting.SetWaterBtnValve(static_cast<uint32_t>(m_iPendingButton), m_iPendingValve);
}
