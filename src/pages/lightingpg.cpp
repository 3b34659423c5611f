/*
 * Shows the light levels and ribbon options held in vCfgSetting as rows of a treelayout and writes
 * the user's changes back. On SHOWN the page notes which ribbon is fitted; BuildRow then places
 * and fills each row's controls from the settings, or hides them where they do not apply. A moved
 * bar notifies its lightingadj, which rewrites the percentage and passes the code up with its own
 * id to OnMessage, and from there to OnLevel. Two flags guard that path: m_bShown, set on SHOWN
 * and cleared on BACK, and m_bFilling, set while the page itself moves a bar.
 */
#include "pages/lightingpg.h"

#include "cfgsetting.h"
#include "cmnctl/screenman.h"
#include "gfx/bmpfont.h"
#include "lighting.h"
#include "linux/linuxsyscfg.h"
#include "pages.h"
#include "pages/colorpg.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

constexpr uint32_t PHRASE_TITLE = 0;
// First argument of GetLightLevel and SetLightLevel; the second is one of the two states below.
constexpr int LIGHT_SCREEN = 0, LIGHT_NOZZLE = 1, LIGHT_ACCSCREEN = 3;
constexpr int IDLE = 0, DISPENSING = 1;

// Row ids of the table below.
enum : uint32_t {
  ROW_HEADER = 0,
  ROW_SCREEN = 1,
  ROW_NOZZLE_IDLE = 2,
  ROW_NOZZLE_DISP = 3,
  ROW_TYPE = 4,
  ROW_SPEED = 5,
  ROW_BRIGHT = 6,
  ROW_COLOURS = 7,
  ROW_ACCSCREEN = 8,
};

// The second field is the id BuildRow switches on, so the order here is free of the enum's:
// ROW_ACCSCREEN, 8, stands right after ROW_SCREEN. Headers have 0 in the first field, the rows
// below them 1.
const hieritem ROWS[] = {
    {0, ROW_HEADER, 18},     {1, ROW_SCREEN, 159},  {1, ROW_ACCSCREEN, 264}, {0, ROW_HEADER, 19},
    {1, ROW_NOZZLE_IDLE, 20}, {1, ROW_NOZZLE_DISP, 21}, {0, ROW_HEADER, 156},  {1, ROW_TYPE, 159},
    {1, ROW_SPEED, 189},     {1, ROW_BRIGHT, 191},  {1, ROW_COLOURS, 190},
};
constexpr uint32_t ROW_COUNT = sizeof(ROWS) / sizeof(ROWS[0]);

// Adjuster ids.
enum : uint32_t { ADJ_SCREEN = 0, ADJ_NOZZLE_IDLE = 1, ADJ_NOZZLE_DISP = 2, ADJ_SPEED = 4, ADJ_BRIGHT = 5, ADJ_ACCSCREEN = 8 };

constexpr uint32_t RAMP[LIGHTING_RAMP] = {0xFF000000, 0xFF3F3F3F, 0xFF7F7F7F, 0xFFBFBFBF, 0xFFFFFFFF};
constexpr uint32_t TYPE_PHRASES[3] = {192, 193, 194};  // "Spectrum", "One Color", "Two Colors"

// Size as the reader sees it: under a swapped orientation width and height change places, so a
// rect 60 wide and 480 high has a logical width of 480.
int32_t LogicalW(uint32_t uOrient, const rect& r) { return static_cast<int32_t>((uOrient & orient::SWAP) ? r.h : r.w); }
int32_t LogicalH(uint32_t uOrient, const rect& r) { return static_cast<int32_t>((uOrient & orient::SWAP) ? r.w : r.h); }

// Takes a control out of sight by position, not by its visible flag; StartAt brings it back when
// its row is built again.
void MoveAway(control& c) { c.SetPos(0, -1000); }

// Every control of a row starts as the row's width by 1 at the point.
void StartAt(uint32_t uOrient, control& c, const point& p, int32_t iWidth) {
  // The height of 1 is only a placeholder for a lightingadj, whose SetRect replaces it with the
  // scroll bar's thickness. HeightTo therefore has to measure after this call, not before.
  geom::SetRectAt(uOrient, &c, &p, iWidth, 1, anchor::TOPLEFT);
}

// From the row's point to the bottom of a control, plus one.
int32_t HeightTo(uint32_t uOrient, const point& p, const control& c) {
  point b;
  const rect r = c.GetRect();
  geom::AnchorPoint(&b, uOrient, &r, anchor::BOTTOMLEFT);
  return geom::DistanceY(&b, uOrient, &p) + 1;
}

// Returns a reference, so the setters called through it act on the settings' own ribbon. Only the
// idle entry is used on this page.
cfgrgbribbon& Ribbon() { return vCfgSetting.GetRibbon(LIGHT_RIBBON, IDLE); }

}  // namespace

// ---- adjuster ----

lightingadj::lightingadj(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, uint32_t uId)
    : control(pParent, false), m_uOrient(uOrient), m_Scroll(pMan, uOrient, this, 1), m_Value(pMan, uOrient, this), m_uId(uId) {
  // A total of 110 with a page of 10 leaves 100 as the last position, so the position is the
  // percentage itself.
  m_Scroll.SetRange(110, 10, false);
  m_Value.SetFont(vFontMedium);
  m_Value.SetAlign(2, BMPFONT_DRAW_MIDDLE);
}

// Uses only the place and logical width of the given rect; the height comes from the scroll bar.
// 75 of the width is kept for the percentage and the bar is capped at 550: a width of 600 gives a
// bar of 525, a width of 700 one of 550, and a width below 75 one of 0.
void lightingadj::SetRect(const rect& r) {
  const int32_t iWidth = LogicalW(m_uOrient, r);
  const int32_t iLength = iWidth - 75 < 550 ? iWidth - 75 : 550;
  // The scroll bar keeps its own thickness whatever it is given.
  const point origin = {0, 0};
  // First pass, at a throwaway origin: the bar must have been given a rect before its real
  // thickness can be read back below. The second pass puts it in its final place.
  geom::SetRectAt(m_uOrient, &m_Scroll, &origin, iLength > 0 ? iLength : 0, LogicalH(m_uOrient, m_Scroll.GetRect()),
                  anchor::TOPLEFT);
  const int32_t iThick = LogicalH(m_uOrient, m_Scroll.GetRect());
  point p;
  geom::AnchorPoint(&p, m_uOrient, &r, anchor::TOPLEFT);
  rect rOwn;
  geom::RectAtPoint(&rOwn, m_uOrient, &p, anchor::TOPLEFT, iWidth, iThick);
  // Calls the base class by name, since a plain SetRect would come back into this method.
  control::SetRect(rOwn);
  // The children are placed relative to this control, so the anchor is taken from a rect at 0, 0
  // and not from rOwn.
  const rect rLocal = {0, 0, rOwn.w, rOwn.h};
  point q;
  geom::AnchorPoint(&q, m_uOrient, &rLocal, anchor::TOPLEFT);
  geom::SetRectAt(m_uOrient, &m_Scroll, &q, iLength > 0 ? iLength : 0, iThick, anchor::TOPLEFT);
  const rect rScroll = m_Scroll.GetRect();
  geom::AnchorPoint(&q, m_uOrient, &rScroll, anchor::TOPRIGHT);
  q.y += 1;
  geom::SetRectAt(m_uOrient, &m_Value, &q, 75, iThick, anchor::TOPLEFT);
}

// Rewrites the text first, then hands the notification to the parent with iArg1 replaced by this
// adjuster's id, which is how the page tells its bars apart. Codes other than the four scroll ones
// return 0 and go no further.
int lightingadj::OnNotify(control*, int iCode, int, int iArg2) {
  switch (iCode) {
    case notifycode::SCROLL:
    case notifycode::SCROLL_DRAG: {
      // "   %" with the hundreds, tens and units; leading zeros stay blank.
      const uint32_t v = iArg2 < 0 ? 0 : static_cast<uint32_t>(iArg2) % 1000;
      wchar_t sz[5] = {L' ', L' ', L' ', L'%', 0};
      // 7 gives "  7%", 45 gives " 45%" and 100 gives "100%". The tens test looks at the whole
      // value, so the zero in the middle of 100 is written and not left blank.
      if (v >= 100) sz[0] = static_cast<wchar_t>(L'0' + v / 100);
      if (v >= 10) sz[1] = static_cast<wchar_t>(L'0' + v / 10 % 10);
      sz[2] = static_cast<wchar_t>(L'0' + v % 10);
      m_Value.SetText(sz);
      break;
    }
    case notifycode::SCROLL_BEGIN:
    case notifycode::SCROLL_END:
      break;
    default:
      return 0;
  }
  // The position goes up as it came, without the limits applied to the text; OnMessage does its
  // own check for negative values.
  if (m_pParent) Notify(m_pParent, notifydir::UP, this, iCode, static_cast<int>(m_uId), iArg2);
  return 1;
}

// ---- page ----

lightingpg::lightingpg(myscrnman* pMan, myscrnman*)
    : treelayout(pMan, PHRASE_TITLE, ROW_COUNT, ROWS),
      m_ScreenAdj(pMan, pMan->GetOrientation(), GetRowHost(), ADJ_SCREEN),
      m_AccScreenAdj(pMan, pMan->GetOrientation(), GetRowHost(), ADJ_ACCSCREEN),
      m_NozzleIdleAdj(pMan, pMan->GetOrientation(), GetRowHost(), ADJ_NOZZLE_IDLE),
      m_NozzleDispAdj(pMan, pMan->GetOrientation(), GetRowHost(), ADJ_NOZZLE_DISP),
      m_TypeRadio(pMan, pMan->GetOrientation(), GetRowHost(), LIGHTING_TYPE_ID),
      m_SpeedAdj(pMan, pMan->GetOrientation(), GetRowHost(), ADJ_SPEED),
      m_BrightAdj(pMan, pMan->GetOrientation(), GetRowHost(), ADJ_BRIGHT),
      m_aSwatch0(GetRowHost()),
      m_aColorBtn0(pMan, pMan->GetOrientation(), GetRowHost(), LIGHTING_COLOR_ID),
      m_aSwatch1(GetRowHost()),
      m_aColorBtn1(pMan, pMan->GetOrientation(), GetRowHost(), LIGHTING_COLOR_ID + 1),
      m_apSwatch{&m_aSwatch0, &m_aSwatch1},
      m_apColorBtn{&m_aColorBtn0, &m_aColorBtn1},
      m_AuxStack(this, 2, false, rect{0, 0, 480, 272}),
      m_AuxFill(&m_AuxStack, 0xFFB0B0B0),
      m_bMono(0),
      m_bRGB(0),
      m_bShown(0),
      m_bFilling(0) {
  m_TypeRadio.SetOptionCount(3);
  for (uint32_t o = 0; o < 3; ++o) m_TypeRadio.SetOptionPhrase(o, TYPE_PHRASES[o]);
  for (borderrect* p : m_apSwatch) {
    p->SetZ(2);
    p->SetBorderColour(0xFF000000);
  }
  for (uint32_t k = 0; k < LIGHTING_RAMP; ++k) {
    m_apRamp[k] = new controlfill(GetRowHost(), RAMP[k]);
    m_apRamp[k]->SetZ(0);
    m_apAuxRamp[k] = new controlfill(&m_AuxStack, RAMP[k]);
    // Laid from right to left: black at x 352, white at 352 - 4 * 75 = 52. Together they cover 52
    // to 427 of the 480 wide stack.
    m_apAuxRamp[k]->SetRect({352 - 75 * static_cast<int32_t>(k), 52, 75, 168});
    m_apAuxRamp[k]->SetZ(0);
  }
}

lightingpg::~lightingpg() {
  // The body of the destructor runs before the members are destroyed, so m_AuxStack, the parent of
  // the second set, still exists here.
  for (uint32_t k = 0; k < LIGHTING_RAMP; ++k) {
    delete m_apRamp[k];
    delete m_apAuxRamp[k];
  }
}

control* lightingpg::GetControl(uint32_t uScreen) { return uScreen == 1 ? &m_AuxStack : treelayout::GetControl(uScreen); }

lightingadj& lightingpg::GetAdjuster(uint32_t uId) {
  switch (uId) {
    case ADJ_SCREEN: return m_ScreenAdj;
    case ADJ_NOZZLE_IDLE: return m_NozzleIdleAdj;
    case ADJ_NOZZLE_DISP: return m_NozzleDispAdj;
    case ADJ_SPEED: return m_SpeedAdj;
    case ADJ_BRIGHT: return m_BrightAdj;
    default: return m_AccScreenAdj;
  }
}

// A SCROLL raised before SetPos returns still updates the percentage text, but OnMessage sees
// m_bFilling and does not call OnLevel. Without the flag, building a row could write settings and
// switch the lights.
void lightingpg::Fill(lightingadj& adj, uint32_t uLevel) {
  m_bFilling = 1;
  adj.GetScroll().SetPos(uLevel);
  m_bFilling = 0;
}

// Returns the logical height taken by the row's controls, or -1 when it places none. It runs again
// after a change of ribbon type, so each branch must both show and hide its controls.
int32_t lightingpg::BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) {
  const point p = {x, y};
  // Type 1 uses chosen colours, and the active count tells one from two. Type 0 gets speed and
  // brightness, one colour only its colour button, two colours both buttons and speed.
  const bool bSequence = m_bRGB && Ribbon().GetType() == 1;
  const bool bTwo = Ribbon().GetActive() > 1;
  switch (uRow) {
    case ROW_SCREEN: {
      StartAt(uOrient, m_ScreenAdj, p, iWidth);
      Fill(m_ScreenAdj, vCfgSetting.GetLightLevel(LIGHT_SCREEN, IDLE));
      point b;
      const rect r = m_ScreenAdj.GetRect();
      geom::AnchorPoint(&b, uOrient, &r, anchor::BOTTOMLEFT);
      for (uint32_t k = 0; k < LIGHTING_RAMP; ++k) {
        point q;
        // Multiplying before dividing keeps the rounding from adding up: for a width of 603 the
        // strips start at 0, 120, 241, 361 and 482, each 120 wide.
        geom::OffsetPoint(&q, &b, uOrient, static_cast<int32_t>(k) * iWidth / 5, 25);
        geom::SetRectAt(uOrient, m_apRamp[k], &q, iWidth / 5, 75, anchor::TOPLEFT);
      }
      return HeightTo(uOrient, p, *m_apRamp[0]);
    }
    case ROW_NOZZLE_IDLE:
    case ROW_NOZZLE_DISP: {
      lightingadj& adj = uRow == ROW_NOZZLE_IDLE ? m_NozzleIdleAdj : m_NozzleDispAdj;
      StartAt(uOrient, adj, p, iWidth);
      Fill(adj, vCfgSetting.GetLightLevel(LIGHT_NOZZLE, uRow == ROW_NOZZLE_IDLE ? IDLE : DISPENSING));
      return HeightTo(uOrient, p, adj);
    }
    case ROW_TYPE:
      if (!m_bRGB) {
        MoveAway(m_TypeRadio);
        return -1;
      }
      StartAt(uOrient, m_TypeRadio, p, iWidth);
      // The reverse of the CLICK case in OnMessage: type 0 is option 0, otherwise two active
      // colours are option 2 and one is option 1.
      m_TypeRadio.Select(Ribbon().GetType() == 0 ? 0 : bTwo ? 2 : 1);
      return HeightTo(uOrient, p, m_TypeRadio);
    case ROW_SPEED:
      if (!m_bRGB || (bSequence && !bTwo)) {
        m_SpeedAdj.SetVisible(false);
        return -1;
      }
      StartAt(uOrient, m_SpeedAdj, p, iWidth);
      Fill(m_SpeedAdj, Ribbon().GetSpeed());
      m_SpeedAdj.SetVisible(true);
      return HeightTo(uOrient, p, m_SpeedAdj);
    case ROW_BRIGHT:
      // Shown for a mono ribbon, or for an RGB ribbon of a type other than 1. The two keep their
      // level in different places, and OnLevel makes the same choice when it writes.
      if (!m_bMono && !(m_bRGB && !bSequence)) {
        m_BrightAdj.SetVisible(false);
        return -1;
      }
      StartAt(uOrient, m_BrightAdj, p, iWidth);
      Fill(m_BrightAdj, m_bMono ? vCfgSetting.GetLightLevel(LIGHT_RIBBON, IDLE) : Ribbon().GetBrightness());
      m_BrightAdj.SetVisible(true);
      return HeightTo(uOrient, p, m_BrightAdj);
    case ROW_COLOURS: {
      if (!bSequence) {
        for (uint32_t i = 0; i < 2; ++i) {
          m_apSwatch[i]->SetVisible(false);
          m_apColorBtn[i]->SetState(BTN_HIDDEN);
        }
        return -1;
      }
      point q = p;
      for (uint32_t i = 0; i < 2; ++i) {
        if (i == 1 && !bTwo) {
          m_apSwatch[1]->SetVisible(false);
          m_apColorBtn[1]->SetState(BTN_HIDDEN);
          break;
        }
        cmnctl::menubtn& btn = *m_apColorBtn[i];
        geom::PlaceAt(uOrient, &btn, &q, anchor::TOPLEFT);
        btn.SetState(BTN_NORMAL);
        const rect rb = btn.GetRect();
        // The swatch lies inside the button with a margin of 10 on each side, so a width of 150
        // leaves 130. A button of 20 or less gives 0 and not a size below zero.
        m_apSwatch[i]->SetRect({rb.x + 10, rb.y + 10, rb.w > 20 ? rb.w - 20 : 0, rb.h > 20 ? rb.h - 20 : 0});
        m_apSwatch[i]->SetFillColour(Ribbon().GetColor(i).GetDisplayColor());
        m_apSwatch[i]->SetVisible(true);
        // The next button starts 25 past this one's top right corner, in the reading direction of
        // the orientation.
        geom::AnchorPoint(&q, uOrient, &rb, anchor::TOPRIGHT);
        geom::OffsetPoint(&q, &q, uOrient, 25, 0);
      }
      // Both buttons stand side by side, so the first one, which is present whenever this line is
      // reached, gives the height.
      return HeightTo(uOrient, p, *m_apColorBtn[0]);
    }
    case ROW_ACCSCREEN:
      m_AccScreenAdj.SetVisible(false);
      return -1;
    default:
      return -1;
  }
}

// Handed to colorpg::Setup together with the index of the colour, which comes back here as uIndex.
// The swatch is not touched; it takes the new colour when BuildRow next runs.
void lightingpg::OnColour(const rgbcolor& colour, uint32_t uIndex) {
  Ribbon().SetColor(uIndex, colour);
  lighting::SetState(lighting::LIGHTING_IDLE);
}

void lightingpg::OnLevel(int iCode, int32_t iId, uint32_t v) {
  const int32_t iLevel = static_cast<int32_t>(v);
  switch (iId) {
    case ADJ_SCREEN:
    case ADJ_ACCSCREEN: {
      const int iLight = iId == ADJ_SCREEN ? LIGHT_SCREEN : LIGHT_ACCSCREEN;
      // Both states get the same value, so the screen does not change brightness when dispensing
      // starts.
      vCfgSetting.SetLightLevel(iLight, IDLE, iLevel);
      vCfgSetting.SetLightLevel(iLight, DISPENSING, iLevel);
      lighting::SetState(lighting::LIGHTING_IDLE);
      break;
    }
    case ADJ_NOZZLE_IDLE:
      vCfgSetting.SetLightLevel(LIGHT_NOZZLE, IDLE, iLevel);
      lighting::SetState(lighting::LIGHTING_IDLE);
      break;
    case ADJ_NOZZLE_DISP:
      vCfgSetting.SetLightLevel(LIGHT_NOZZLE, DISPENSING, iLevel);
      // The dispensing level shows while it is dragged.
      if (iCode == static_cast<int>(notifycode::SCROLL_DRAG)) lighting::SetState(lighting::LIGHTING_DISPENSE);
      break;
    case ADJ_SPEED:
      if (m_bRGB) Ribbon().SetSpeed(v);
      break;
    case ADJ_BRIGHT:
      if (m_bMono) {
        vCfgSetting.SetLightLevel(LIGHT_RIBBON, IDLE, iLevel);
        lighting::SetState(lighting::LIGHTING_IDLE);
      } else if (m_bRGB) {
        Ribbon().SetBrightness(v);
      }
      break;
    default:
      break;
  }
}

int lightingpg::OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) {
  if (uSource == 0) {
    if (iCode == static_cast<int>(notifycode::SHOWN)) {
      m_bShown = 1;
      // Set before treelayout gets the message, so that rows built from it see the fitted ribbon.
      // The mono feature counts only without the RGB one, so at most one flag is set.
      m_bRGB = syscfg::HasFeature(SYSCFG_PLATFORM, L"RGBRibbon") ? 1 : 0;
      m_bMono = !m_bRGB && syscfg::HasFeature(SYSCFG_PLATFORM, L"MonoRibbon") ? 1 : 0;
    }
    return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
  }
  switch (iCode) {
    case notifycode::SCROLL:
    case notifycode::SCROLL_DRAG:
      // The layout's own scroll bar shares these codes and is told apart by its id.
      if (iArg1 == TREELAYOUT_ID) return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
      if (m_bShown && !m_bFilling && iArg2 >= 0) OnLevel(iCode, iArg1, static_cast<uint32_t>(iArg2));
      return 1;
    case notifycode::SCROLL_BEGIN:
      if (iArg1 == TREELAYOUT_ID) return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
      // Switches the lights to the dispensing state as soon as the bar is held, so the user sees
      // the level being set. The end of a scroll on any adjuster returns them to idle.
      if (iArg1 == ADJ_NOZZLE_DISP) lighting::SetState(lighting::LIGHTING_DISPENSE);
      return 1;
    case notifycode::SCROLL_END:
      if (iArg1 == TREELAYOUT_ID) return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
      lighting::SetState(lighting::LIGHTING_IDLE);
      return 1;
    case notifycode::CLICK:
      if (iArg1 == LIGHTING_TYPE_ID) {
        if (!m_bRGB) return 1;
        if (iArg2 == 0) {
          Ribbon().SetType(0);
        } else if (iArg2 == 1 || iArg2 == 2) {
          // Options 1 and 2 double as the number of active colours. Option 0 leaves that number
          // alone.
          Ribbon().SetType(1);
          Ribbon().SetActive(static_cast<uint32_t>(iArg2));
        }
        // The type decides which rows and buttons exist, so the rows have to be built again.
        Relayout();
        return 1;
      }
      if (iArg1 == LIGHTING_COLOR_ID || iArg1 == LIGHTING_COLOR_ID + 1) {
        const uint32_t i = static_cast<uint32_t>(iArg1 - LIGHTING_COLOR_ID);
        colorpg::Setup(Ribbon().GetColor(i), OnColour, i, true);
        navtrail::GoTo(pageid::COLOR);
        return 1;
      }
      return 0;
    case notifycode::BACK:
      // From here until the next SHOWN, late scroll messages no longer reach OnLevel.
      m_bShown = 0;
      return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
    default:
      return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
  }
}
