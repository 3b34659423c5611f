// The customer page on the sample machine: showing it loads ui.xml, every
// button's look follows the state, and the buttons take the brand's
// pictures.
#include "pages/xmlmainpg.h"

#include <gtest/gtest.h>
#include <math.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/filesys.h"
#include "cfgload.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "cmnctl/screenman.h"
#include "controls/scaleimg.h"
#include "ctlsim/controller.h"
#include "images.h"
#include "pages.h"
#include "pages/page.h"
#include "pour.h"
#include "secure.h"
#include "so.h"
#include "support/boardio.h"
#include "support/galharness.h"
#include "support/pageharness.h"
#include "support/uiimages.h"
#include "support/uimachine.h"
#include "support/uiscreen.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

struct fixture {
  galharness gal;
  uimachine machine;
  std::unique_ptr<uiimages> pImages;
  std::unique_ptr<cmnctl::screenman> pMan;
  uiphrases phrases;
  std::unique_ptr<xmlmainpg> pPage;
  fixture() {
    EXPECT_TRUE(machine.IsValid());
    std::ifstream in(QUORLO_SOURCE_DIR "/sim/machine/usr/quorlo/custom/ui.xml");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_TRUE(machine.Root().WriteFile("/usr/quorlo/custom/ui.xml", ss.str()));
    pImages.reset(new uiimages(&machine.Root()));
    pImages->Start();
    EXPECT_TRUE(cfg::LoadConfiguration());
    pMan.reset(new cmnctl::screenman(TestScrnDesc(), 0));
    pPage.reset(new xmlmainpg(pMan.get(), 1, L"ui.xml"));
    pPage->OnMessage(0, nullptr, notifycode::SHOWN, 0, 0);
  }
  // "id:look" of the buttons, in the order asked.
  std::string Looks(std::initializer_list<int32_t> ids) {
    std::string s;
    for (int32_t id : ids) {
      flexibtn* p = pPage->GetBuild().GetStack(1).FindButton(id);
      s += (s.empty() ? "" : " ") + std::to_string(id) + ":" + (p ? std::to_string(p->GetState()) : "-");
    }
    return s;
  }
  void Tap(int32_t iId) { pPage->OnMessage(1, nullptr, notifycode::CLICK, iId, 0); }
};

TEST(XmlMainPage, LooksFollowTheState) {
  fixture f;
  ASSERT_TRUE(f.pPage->GetBuild().IsLoaded());
  // The sample settings list no flavour valves for any brand, so after a
  // brand the flavours look not ready; lemon-lime is given cherry here.
  // Switching to another brand would drop the flavours and so stays
  // possible.
  vCfgSetting.GetValve(static_cast<uint32_t>(vCfgSetting.GetBrandValve(2)))
      .SetFlavorValve(static_cast<uint32_t>(vCfgSetting.GetFlavorValve(0)), true);
  const std::initializer_list<int32_t> ids = {100, 102, 200, 300, 308, 401};
  // The sample machine runs in crew mode. Nothing chosen: bases ready,
  // flavours only after a brand, no size to pour.
  EXPECT_EQ(f.Looks(ids), "100:0 102:0 200:0 300:1 308:1 401:1");
  f.Tap(100);
  EXPECT_EQ(f.pPage->GetCustomer().Sel().m_uState, 19u);
  EXPECT_EQ(f.Looks(ids), "100:2 102:3 200:3 300:1 308:2 401:0");
  f.Tap(102);  // switch to lemon-lime
  EXPECT_EQ(f.Looks(ids), "100:3 102:2 200:3 300:0 308:2 401:0");
  f.Tap(300);
  EXPECT_EQ(f.Looks(ids), "100:3 102:2 200:3 300:2 308:0 401:0");
  f.Tap(308);  // no flavour
  EXPECT_EQ(f.pPage->GetCustomer().Sel().m_uFlavorMask, 0u);
  f.Tap(102);  // deselect
  EXPECT_EQ(f.Looks(ids), "100:0 102:0 200:0 300:1 308:1 401:1");
}

TEST(XmlMainPage, ButtonsTakeTheirPictures) {
  fixture f;
  struct row {
    uint32_t uCookie;
    int32_t iId;
    uint32_t uVersion;
    uint32_t uSet;
    int32_t iIndex;
  };
  int32_t iCola = vCfgSetting.GetValve(static_cast<uint32_t>(vCfgSetting.GetBrandValve(0))).GetSyrup();
  ASSERT_GE(iCola, 0);
  const row cases[] = {
      {1, 100, 0, IMGCAT_BRAND_GFX, iCola},     {1, 100, 1, IMGCAT_BRAND_PRESSGFX, iCola},
      {1, 100, 2, IMGCAT_BRAND_OUTGFX, iCola},  {2, 100, 0, IMGCAT_BRAND_NUTGFX, iCola},
      {2, 100, 1, 0, 0},                        {1, 308, 1, IMGCAT_MENU, 70},
      {1, 404, 0, IMGCAT_MENU, 31},             {1, 406, 1, IMGCAT_MENU, 52},  // crew
      {1, 502, 2, IMGCAT_MENU, 65},             {1, 999, 0, 0, 0},
  };
  for (const row& t : cases) {
    uint32_t uSet = 99;
    int32_t iIndex = 99;
    f.pPage->GetItemGraphics(t.uCookie, t.iId, t.uVersion, &uSet, &iIndex);
    EXPECT_EQ(uSet, t.uSet) << t.iId << " v" << t.uVersion << " c" << t.uCookie;
    EXPECT_EQ(iIndex, t.iIndex) << t.iId << " v" << t.uVersion << " c" << t.uCookie;
  }
}

// The page as the program shows it after start-up with the controller up:
// the six brand buttons with their pictures above the size bar. A second
// machine started in the same process (as a benchmark starts one per run)
// reads the brand packages afresh and draws the same screen.
TEST(XmlMainPage, EveryMachineOfAProcessShowsTheBrandPictures) {
  for (int iRun = 0; iRun < 2; ++iRun) {
    SCOPED_TRACE(iRun);
    pageharness m({nullptr, nullptr, true});
    ASSERT_EQ(m.Current(), pages::GetPage(pageid::MAIN));
    EXPECT_TRUE(m.Shows("pages/customer"));
  }
}

}  // namespace

namespace {

TEST(XmlMainPage, KeyboardCursorRowsAndKeys) {
  fixture f;
  xmlmainpg& p = *f.pPage;
  testing::internal::CaptureStdout();
  struct step {
    uint32_t uKey;
    bool bCursor;
    uint32_t uRow, uIndex, uState;
  };
  // Two water buttons come first in the main row: index 2 is brand 100.
  const step steps[] = {
      {4, true, 0, 2, 1},   // the first key only shows the cursor
      {4, true, 0, 3, 1},   // next button
      {3, true, 0, 2, 1},   // previous
      {3, true, 0, 1, 1},   // on to the water buttons
      {4, true, 0, 2, 1},
      // Select holds and then clicks: with purging on, the hold is a purge
      // hold, and the key let go before the purge is a tap on the brand. It
      // completes the main row: no flavour is allowed, so the cursor moves
      // on to the size bar's pour button.
      {6, true, 2, 6, 19},
      {2, true, 0, 2, 19},  // next row: past the empty ones to the main row
      {1, true, 2, 6, 19},  // back to the size bar
      {1, true, 0, 2, 19},  // and past the empty rows to the main row
      {5, true, 0, 2, 1},   // clear
      // The brand tapped on the screen moves the cursor on the same way.
      {0, true, 2, 6, 19},
  };
  std::string sWant, sGot;
  auto rec = [](bool b, uint32_t r, uint32_t i, uint32_t st) {
    return std::to_string(b) + "/" + std::to_string(r) + "," + std::to_string(i) + "/" + std::to_string(st) + " ";
  };
  for (const step& s : steps) {
    if (s.uKey == 0) f.Tap(100);
    p.HandleKey(s.uKey);
    if (p.IsSelectHeld()) p.EndSelectHold();
    sWant += rec(s.bCursor, s.uRow, s.uIndex, s.uState);
    sGot += rec(p.IsCursorOn(), p.GetCursorRow(), p.GetCursorIndex(), p.GetCustomer().Sel().m_uState);
  }
  std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sGot, sWant);
  EXPECT_NE(sOut.find("UpdateCursor 0,2\n"), std::string::npos) << sOut;
}

}  // namespace

// The hidden gestures on the customer page of the sample machine, with the
// real page table and window manager on the fake clock and touches from the
// scripted touch screen. Touches carry the 1024 x 768 control coordinates;
// the panel shows them turned to portrait, (x, y) seen at (y, 1023 - x)
// from its top-left corner: large x is the top of the portrait screen and
// large y its right side. So cell (6, 4) is the top-right corner as seen,
// column 6 the top edge, and the corners (6, 0), (0, 0), (0, 4) are the
// top-left, bottom-left and bottom-right ones. The places used lie on the
// black ground between the buttons.
namespace {

constexpr int TOP_RIGHT_X = 950, TOP_RIGHT_Y = 700;  // cell (6, 4)
constexpr int TOP_LEFT_X = 950, TOP_LEFT_Y = 80;     // cell (6, 0)
constexpr int BOTTOM_LEFT_X = 40, BOTTOM_LEFT_Y = 40;    // cell (0, 0)
constexpr int BOTTOM_RIGHT_X = 40, BOTTOM_RIGHT_Y = 740;  // cell (0, 4)
constexpr int GROUND_X = 300, GROUND_Y = 300;         // cell (2, 1), no button

xmlmainpg& CustomerPage() { return *static_cast<xmlmainpg*>(pages::GetPage(pageid::MAIN)); }

struct customer {
  pageharness m;
  uidriver& ui = m.Ui();
  customer() {
    EXPECT_EQ(m.Current(), pages::GetPage(pageid::MAIN));
    EXPECT_TRUE(CustomerPage().GetBuild().IsLoaded());
    testing::internal::CaptureStdout();  // the page's traces
  }
  ~customer() { testing::internal::GetCapturedStdout(); }
  bool KeypadOpen() { return CustomerPage().GetKeypad().IsVisible(); }
  uint32_t KeypadMode() { return CustomerPage().GetKeypad().GetMode(); }
  // The finger on the top-right corner, drawn along the top edge to the
  // top-left corner and rested there for uRestMs before it lifts.
  void EdgeDrag(uint32_t uRestMs) {
    ui.Press(TOP_RIGHT_X, TOP_RIGHT_Y);
    ui.Frame();  // the touch becomes a drag
    for (int y : {550, 400, 250, TOP_LEFT_Y}) ui.MoveTo(TOP_LEFT_X, y);
    ui.Wait(uRestMs);
    ui.Lift();
  }
};

// A customer holds a finger on the top-right corner of the screen: after
// 5 s, and not a millisecond sooner, letting go opens the passcode keypad
// for a simple-entry login or the lock user's passcode.
TEST(XmlMainPageGestures, AFiveSecondHoldInTheCornerOpensTheKeypad) {
  for (uint32_t uHeld : {4999u, 5000u, 7000u}) {
    SCOPED_TRACE(uHeld);
    customer c;
    c.ui.Press(TOP_RIGHT_X, TOP_RIGHT_Y);  // the press is taken at this frame
    c.ui.Wait(uHeld - uHeld % 10 - 20);
    c.ui.Clock().Advance(uHeld % 10 + 10);
    c.ui.Lift();  // one frame on: uHeld after the press
    const bool bOpen = uHeld > 4999;
    EXPECT_EQ(c.KeypadOpen(), bOpen);
    EXPECT_EQ(c.KeypadMode(), bOpen ? (secmode::SIMPLE | secmode::SLEEP) : 0u);
    EXPECT_EQ(c.m.Events(), bOpen ? std::vector<std::string>{"security keypad SIMPLE SLEEP "} : std::vector<std::string>{});
  }
}

// A technician draws a finger along the top edge from the top-right to the
// top-left corner, rests it there 1.5 s, and then taps the four corners in
// any order within 10 s: the keypad opens for a normal login, and the
// level-6 passcode shows the service menu. A tap anywhere else starts the
// corners again; a shorter rest or a later tap leaves the screen as it was.
TEST(XmlMainPageGestures, TheEdgeDragThenTheFourCornersOpenTheKeypad) {
  const std::pair<int, int> TR{TOP_RIGHT_X, TOP_RIGHT_Y}, TL{TOP_LEFT_X, TOP_LEFT_Y}, BL{BOTTOM_LEFT_X, BOTTOM_LEFT_Y},
      BR{BOTTOM_RIGHT_X, BOTTOM_RIGHT_Y}, ELSEWHERE{GROUND_X, GROUND_Y};
  struct cornercase {
    const char* pszWhat;
    uint32_t uRestMs;
    uint32_t uPauseMs;  // before the taps
    std::vector<std::pair<int, int>> vTaps;
    bool bArmed, bOpen;
  };
  const cornercase CASES[] = {
      {"in order", 1500, 0, {TR, TL, BL, BR}, true, true},
      {"any order", 1600, 0, {BL, TR, BR, TL}, true, true},
      {"a corner twice", 1500, 0, {TL, TL, BR, BL, TR}, true, true},
      {"one tap elsewhere restarts", 1500, 0, {TR, TL, BL, ELSEWHERE, BR}, true, false},
      {"and then all four", 1500, 0, {TR, TL, BL, ELSEWHERE, BR, TR, TL, BL}, true, true},
      {"rest too short", 1400, 0, {TR, TL, BL, BR}, false, false},
      {"taps too late", 1500, 10000, {TR, TL, BL, BR}, true, false},
  };
  for (const cornercase& t : CASES) {
    SCOPED_TRACE(t.pszWhat);
    customer c;
    c.EdgeDrag(t.uRestMs);
    EXPECT_EQ(CustomerPage().IsMenuArmed(), t.bArmed);
    EXPECT_FALSE(c.KeypadOpen());
    c.ui.Wait(t.uPauseMs);
    for (const auto& p : t.vTaps) c.ui.Tap(p.first, p.second);
    EXPECT_EQ(c.KeypadOpen(), t.bOpen);
    if (!t.bOpen) continue;
    EXPECT_EQ(c.KeypadMode(), static_cast<uint32_t>(secmode::NORM));
    EXPECT_FALSE(CustomerPage().IsMenuArmed());
    security& k = CustomerPage().GetKeypad();
    for (uint32_t uKey : {9u, 0u, 8u, 4u, 12u}) c.ui.Tap(k.GetKey(uKey));  // "9084", Enter
    c.ui.Frame();
    EXPECT_EQ(secure::GetAccessState(), static_cast<uint32_t>(pageuser::TECHNICIAN));
    EXPECT_EQ(c.m.Current(), pages::GetPage(pageid::MENU));
    EXPECT_EQ(c.m.Events(), (std::vector<std::string>{"security keypad NORM ", "security login as level6"}));
  }
}

// The circle: the finger goes down 125 pixels right of and below the centre
// (as seen) and draws three quarters of a circle clockwise, through the
// bottom-left, top-left and top-right quarters. Let go while still turning,
// it opens the keypad for a normal login; stopped before it lifts, nothing.
TEST(XmlMainPageGestures, ACircleEndingInAFlickOpensTheKeypad) {
  for (bool bFlick : {true, false}) {
    SCOPED_TRACE(bFlick);
    customer c;
    const float fX0 = 300, fY0 = 600, fCx = fX0 + 125, fCy = fY0 - 125, fR = 176.8f;
    c.ui.Press(static_cast<int>(fX0), static_cast<int>(fY0));
    // The page's angle a of the finger: (x, y) = centre + r (-cos a, sin a);
    // from pi/4 backwards by 0.1 a frame to 3/4 pi of the next turn down.
    for (float a = 0.685f; a > -3.93f; a -= 0.1f)
      c.ui.MoveTo(static_cast<int>(fCx - fR * cosf(a)), static_cast<int>(fCy + fR * sinf(a)));
    EXPECT_EQ(CustomerPage().GetCircleStage(), 7u);
    if (!bFlick) c.ui.Frame(20);  // the finger rests before it lifts
    c.ui.Lift();
    EXPECT_EQ(c.KeypadOpen(), bFlick);
    EXPECT_EQ(c.m.Events(), bFlick ? std::vector<std::string>{"security keypad NORM "} : std::vector<std::string>{});
  }
}

// The same circle begun with the other way round, or a finger that strays
// out of the ring, opens nothing.
TEST(XmlMainPageGestures, TheCircleStagesByQuarter) {
  struct trackcase {
    uint32_t uStage;
    float fDx, fDy;  // the finger from the centre
    uint32_t uNext;
  };
  const trackcase CASES[] = {
      {1, -125, 125, 1},   // quarter 0 keeps the start
      {1, -125, -125, 5},  // quarter 3: the gesture's way
      {1, 125, 125, 2},    // quarter 1: the other way
      {1, 125, -125, 0},   // quarter 2 from the start: a jump
      {5, 125, -125, 6},   {6, 125, 125, 7},  {7, 125, 125, 7}, {7, -125, 125, 0},
      {2, 125, -125, 3},   {3, -125, -125, 4}, {4, -125, 125, 0},
      {1, -49, 0, 0},      // inside the ring
      {1, -51, 0, 1},      {1, -249, 0, 1},
      {1, -251, 0, 0},     // outside it
      {0, -125, 125, 0},   // a stage ended stays ended
  };
  for (const trackcase& t : CASES) {
    gestureevent ev{gesturetype::DRAG, nullptr, 500, 400, 500 + t.fDx, 400 + t.fDy, 0};
    uint32_t uStage = t.uStage;
    xmlmainpg::TrackCircle(&ev, &uStage);
    EXPECT_EQ(uStage, t.uNext) << t.uStage << " at " << t.fDx << "," << t.fDy;
    EXPECT_GE(ev.m_fX, 0.0f);
    EXPECT_LT(ev.m_fX, 6.2832f);
  }
}

// The circle's angle replaces the event's x, yet the edge and hold gestures
// go by the cell under the finger: a press in the top-right corner starts
// them, and the drag moves on along the top edge.
TEST(XmlMainPageGestures, TheCellIsTheFingersNotTheAngles) {
  customer c;
  xmlmainpg& p = CustomerPage();
  gestureevent ev{gesturetype::PRESS, nullptr, 0, 0, TOP_RIGHT_X, TOP_RIGHT_Y, 0};
  EXPECT_EQ(p.OnMenuGesture(&ev), 1);
  EXPECT_NEAR(ev.m_fX, 3.14159f / 4, 1e-4);  // the angle of the start
  EXPECT_EQ(ev.m_uFlags, static_cast<uint32_t>(gestureflag::DRAG));
  EXPECT_EQ(p.GetGestStage(), 1u);
  for (uint32_t uRow = 3; uRow <= 3; --uRow) {  // rows 3 to 0 of column 6
    gestureevent drag = ev;
    drag.m_iType = gesturetype::DRAG;
    drag.m_fX = TOP_LEFT_X;
    drag.m_fY = static_cast<float>(uRow * xmlmainpg::CELL_H + 10);
    p.OnMenuGesture(&drag);
    EXPECT_EQ(p.GetGestStage(), 5 - uRow);
  }
}

// A customer touches the black ground between the buttons: a chosen drink
// is dropped. While the keyboard cursor shows, the first touch only hides it.
TEST(XmlMainPageGestures, TouchingTheGroundClearsTheSelection) {
  customer c;
  xmlmainpg& p = CustomerPage();
  c.m.Tap(p.GetBuild().GetStack(1).FindButton(100));
  EXPECT_EQ(p.GetCustomer().Sel().m_uSelection, 3u);  // after the two water buttons
  p.HandleKey(1);
  ASSERT_TRUE(p.IsCursorOn());
  c.ui.Tap(GROUND_X, GROUND_Y);
  EXPECT_FALSE(p.IsCursorOn());
  EXPECT_EQ(p.GetCustomer().Sel().m_uSelection, 3u);
  c.ui.Tap(GROUND_X, GROUND_Y);
  EXPECT_EQ(p.GetCustomer().Sel().m_uSelection, 0u);
  EXPECT_EQ(p.GetCustomer().Sel().m_uState, 1u);
  EXPECT_FALSE(c.KeypadOpen());
}

// The status icons stand in one line centred on the middle of the bottom
// edge as seen, above the buttons: with the touch screen closed (no touch
// device in this test) its icon shows there.
TEST(XmlMainPageGestures, StatusIconsShowOnTheCustomerScreen) {
  customer c;
  msgcenter& icons = CustomerPage().GetStatusIcons();
  EXPECT_EQ(icons.GetRect().x, 0);
  EXPECT_EQ(icons.GetRect().y, 384);
  EXPECT_EQ(icons.GetZ(), 100);
  EXPECT_TRUE(icons.GetFlags() & msgcenter::TOUCH_ERROR);
  EXPECT_TRUE(icons.GetIcon(0)->IsVisible());
}

}  // namespace

namespace {

// The keyboard cursor follows the choices made on the screen: a brand that
// takes a water choice hands it to the water-choice row, and the water
// kind chosen hands it on past the flavours (none allowed) to the size bar.
TEST(XmlMainPage, TheCursorMovesOnAfterEachCompletedRow) {
  fixture f;
  xmlmainpg& p = *f.pPage;
  vCfgSetting.GetValve(static_cast<uint32_t>(vCfgSetting.GetBrandValve(0))).SetXcarb(true);
  p.LoadUi();
  p.OnMessage(0, nullptr, notifycode::SHOWN, 0, 0);
  ASSERT_NE(p.GetBuild().GetStack(1).FindButton(500), nullptr);
  testing::internal::CaptureStdout();
  p.HandleKey(1);  // the cursor shows
  ASSERT_TRUE(p.IsCursorOn());
  // The brand's own water, carbonated, is preselected ("waterdefault"
  // "select"): the cursor shows it on the water-choice row.
  f.Tap(100);
  EXPECT_EQ(p.GetCustomer().Sel().m_uWaterSel, 3u);
  EXPECT_EQ(std::to_string(p.GetCursorRow()) + "," + std::to_string(p.GetCursorIndex()), "4,2");
  f.Tap(500);
  EXPECT_EQ(p.GetCustomer().Sel().m_uWaterSel, 1u);
  EXPECT_EQ(std::to_string(p.GetCursorRow()) + "," + std::to_string(p.GetCursorIndex()), "2,6");
  const std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_NE(sOut.find("UpdateCursor 4,2\nUpdateCursor 2,6\n"), std::string::npos) << sOut;
}

}  // namespace

// The sample machine as a customer works it from outside: the simulated
// controller behind the controller stack, touches through the window
// manager's gestures, and the six keys on the board's GPIO value files.
namespace {

struct counter {
  pageharness m{pagemachine{nullptr, nullptr, true}};
  boardio io{m};
  uidriver& ui = m.Ui();
  counter() { m.Wait(100); }  // the keys settle from start-up
  xmlmainpg& Page() { return CustomerPage(); }
  const uisel& Sel() { return Page().GetCustomer().Sel(); }
  flexibtn* Button(int32_t iId) { return Page().GetBuild().GetStack(1).FindButton(iId); }
  // A finger on the button's centre for uMs, then lifted.
  void Touch(int32_t iId, uint32_t uMs) {
    const rect r = Button(iId)->GetScreenRect();
    ui.Press(r.x + static_cast<int>(r.w / 2), r.y + static_cast<int>(r.h / 2));
    ui.Wait(uMs - 10);
    ui.Lift();  // the frame that sees the finger gone
  }
  // A key held for uMs, then let go and settled.
  void Key(uint32_t uKey, uint32_t uMs) {
    io.Press(uKey);
    m.Wait(uMs);
    io.Release();
    m.Wait(100);
  }
  // Dispenses the controller was asked to start, and the last one's modules.
  size_t Starts() const {
    size_t n = 0;
    for (const ctlsim::rxframe& f : m.Ctl().Received()) n += f.nCmd == 5;
    return n;
  }
  std::vector<int> Modules() const { return std::vector<int>(m.Ctl().Slot(0).aModules, m.Ctl().Slot(0).aModules + 7); }
};

// With purging allowed, a deliberate press on a brand chooses it, by finger
// or by the select key, however long it lasts short of the purge. The purge
// starts 5 s after the button's hold began, and the hold of a finger begins
// at the gesture manager's tap limit (0.2 s): a finger down for 5.1 s
// therefore still chooses, one down for 5.3 s purges. A purge chooses
// nothing.
TEST(XmlMainPageCustomer, APressShortOfThePurgeChoosesTheBrand) {
  struct presscase {
    bool bKey;
    uint32_t uMs;
    bool bPurged;
  };
  const presscase CASES[] = {
      {false, 100, false},  {false, 250, false}, {false, 1000, false}, {false, 4900, false},
      {false, 5100, false}, {false, 5300, true}, {true, 100, false},   {true, 250, false},
      {true, 1000, false},  {true, 4900, false}, {true, 5100, true},
  };
  for (const presscase& c : CASES) {
    SCOPED_TRACE(std::string(c.bKey ? "key 6 " : "finger ") + std::to_string(c.uMs) + " ms");
    counter k;
    ASSERT_TRUE(k.Page().GetBuild().GetDef().uUiFlags & UIF_CANPURGE);
    if (c.bKey) {
      k.Key(1, 100);  // the first key shows the cursor on the first brand
      ASSERT_EQ(k.Page().GetCursorRow(), 0u);
      ASSERT_EQ(k.Page().GetCursorIndex(), 2u);
      k.Key(6, c.uMs);
    } else {
      k.Touch(100, c.uMs);
    }
    k.m.Wait(100);
    EXPECT_EQ(k.Sel().m_uSelection, c.bPurged ? 0u : 3u);  // cola, after the two water buttons
    EXPECT_EQ(k.Sel().m_uState, c.bPurged ? 1u : 19u);
    ASSERT_EQ(k.Starts(), c.bPurged ? 1u : 0u);
    if (c.bPurged) {
      EXPECT_EQ(k.Modules(), (std::vector<int>{-1, 2, -1, -1, -1, -1, -1}));  // cola's valve alone
      EXPECT_TRUE(k.m.Ctl().Slot(0).bStopped);
    }
    // Chosen, the cursor has moved on to the size bar's pour button.
    if (c.bKey && !c.bPurged) {
      EXPECT_EQ(k.Page().GetCursorRow(), 2u);
    }
  }
}

// A key pressed while a portion pours stops it and only shows the cursor;
// once the pour has ended the page is back at the chosen brand, and the
// next size pours.
TEST(XmlMainPageCustomer, AKeyDuringAPortionPourStopsItAndTheNextSizePours) {
  counter k;
  k.ui.Tap(k.Button(100));
  k.ui.Tap(k.Button(400));
  k.m.Wait(300);
  ASSERT_EQ(k.Starts(), 1u);
  EXPECT_EQ(k.Sel().m_uState, 25u);
  k.Key(1, 100);
  EXPECT_TRUE(k.Page().IsCursorOn());
  k.m.Wait(500);
  EXPECT_TRUE(pour::IsIdle());
  EXPECT_TRUE(k.m.Ctl().Slot(0).bStopped);
  EXPECT_EQ(k.Sel().m_uState, 19u);
  EXPECT_EQ(k.Button(401)->GetState(), flexibtnstate::READY);
  k.ui.Tap(GROUND_X, GROUND_Y);  // the first touch hides the cursor
  EXPECT_FALSE(k.Page().IsCursorOn());
  k.ui.Tap(k.Button(401));
  k.m.Wait(300);
  EXPECT_EQ(k.Starts(), 2u);
  EXPECT_EQ(k.Sel().m_uState, 25u);
  EXPECT_EQ(k.Button(401)->GetState(), flexibtnstate::ACTIVE);
  k.ui.Tap(k.Button(401));  // the same size again stops it
  k.m.Wait(500);
  EXPECT_TRUE(pour::IsIdle());
}

// What the customer chose shows its mark, each in its own place: the ring
// over cola, the dot on cherry, the round-ended ring around plain water
// (cola given a water choice and cherry), clear of the brands and of the
// soda and water buttons; and the sold-out badge on lemon-lime's corner.
TEST(XmlMainPageCustomer, TheChosenButtonsShowTheirMarks) {
  counter k;
  cfgvalve& cola = vCfgSetting.GetValve(static_cast<uint32_t>(vCfgSetting.GetBrandValve(0)));
  cola.SetXcarb(true);
  cola.SetFlavorValve(static_cast<uint32_t>(vCfgSetting.GetFlavorValve(0)), true);
  vCfgSetting.GetValve(static_cast<uint32_t>(vCfgSetting.GetBrandValve(2))).SetManagerSO(cfgvalve::SO_OUT);
  so::UpdateSoldOut();
  k.Page().LoadUi();
  k.Page().OnMessage(0, nullptr, notifycode::SOLDOUT, 0, 0);
  k.m.Frame();
  for (int32_t iId : {100, 300, 500}) k.ui.Tap(k.Button(iId));
  EXPECT_EQ(k.Button(100)->GetState(), flexibtnstate::ACTIVE);
  EXPECT_EQ(k.Button(300)->GetState(), flexibtnstate::ACTIVE);
  EXPECT_EQ(k.Button(500)->GetState(), flexibtnstate::ACTIVE);
  k.m.Frame(2);
  EXPECT_TRUE(k.m.Shows("pages/customer-chosen"));
}

}  // namespace

namespace {

// The select key presses the button under the cursor only in the looks a
// finger can press: ready, active and inactive.
TEST(XmlMainPage, TheSelectKeyPressesOnlyWhatAFingerCould) {
  fixture f;
  xmlmainpg& p = *f.pPage;
  p.HandleKey(1);  // the cursor shows on cola
  for (int32_t iLook = 0; iLook <= flexibtnstate::HIDDEN; ++iLook) {
    SCOPED_TRACE(iLook);
    ASSERT_EQ(p.GetCursorRow(), 0u);
    ASSERT_EQ(p.GetCursorIndex(), 2u);
    p.GetBuild().GetStack(1).FindButton(100)->SetState(iLook);
    p.HandleKey(6);
    if (p.IsSelectHeld()) p.EndSelectHold();
    const bool bPressable = iLook == 0 || iLook == 2 || iLook == 3;
    EXPECT_EQ(p.GetCustomer().Sel().m_uSelection, bPressable ? 3u : 0u);
    p.ClearSelections();
    p.Redraw();
  }
  // Lemon-lime offers cherry but not vanilla: the cursor moves on to the
  // flavours, where vanilla looks not ready and the select key passes it by.
  vCfgSetting.GetValve(static_cast<uint32_t>(vCfgSetting.GetBrandValve(2)))
      .SetFlavorValve(static_cast<uint32_t>(vCfgSetting.GetFlavorValve(0)), true);
  f.Tap(102);
  EXPECT_EQ(std::to_string(p.GetCursorRow()) + "," + std::to_string(p.GetCursorIndex()), "1,0");
  p.HandleKey(4);
  EXPECT_EQ(p.GetBuild().GetStack(1).FindButton(301)->GetState(), flexibtnstate::NOTREADY);
  p.HandleKey(6);
  EXPECT_FALSE(p.IsSelectHeld());
  EXPECT_EQ(p.GetCustomer().Sel().m_uFlavorMask, 0u);
  EXPECT_EQ(p.GetCustomer().Sel().m_uState, 19u);
  p.HandleKey(3);  // back to cherry, which it takes
  p.HandleKey(6);
  if (p.IsSelectHeld()) p.EndSelectHold();
  EXPECT_EQ(p.GetCustomer().Sel().m_uFlavorMask, 1u);
  EXPECT_EQ(p.GetCustomer().Sel().m_uState, 20u);
}

// The sold-out looks: 4 where the button would be ready, 5 where it would
// be not ready and 6 where it would be inactive, for brands and for water
// choices. Cola takes a water choice here: plain water (500) or carbonated
// (502, its own, preselected).
TEST(XmlMainPage, SoldOutLooks) {
  struct lookcase {
    const char* pszWhat;
    int32_t iOut;  // valve run out
    std::vector<std::pair<int, int32_t>> vPresses;
    const char* pszLooks;  // of 100, 102, 500, 502
  };
  const int32_t COLA = -1, PLAIN = -2;
  const lookcase CASES[] = {
      {"cola out, nothing chosen", COLA, {}, "100:4 102:0 500:4 502:4"},
      {"cola out, lemon-lime chosen", COLA, {{notifycode::CLICK, 102}}, "100:6 102:2 500:5 502:5"},
      {"cola out, lemon-lime held to purge", COLA, {{notifycode::HOLD, 102}}, "100:5 102:2 500:5 502:5"},
      {"plain water out, nothing chosen", PLAIN, {}, "100:0 102:0 500:4 502:0"},
      {"plain water out, cola chosen", PLAIN, {{notifycode::CLICK, 100}}, "100:2 102:1 500:6 502:2"},
  };
  for (const lookcase& c : CASES) {
    SCOPED_TRACE(c.pszWhat);
    fixture f;
    xmlmainpg& p = *f.pPage;
    const int32_t iCola = vCfgSetting.GetBrandValve(0);
    vCfgSetting.GetValve(static_cast<uint32_t>(iCola)).SetXcarb(true);
    p.LoadUi();
    p.OnMessage(0, nullptr, notifycode::SHOWN, 0, 0);
    const int32_t iOut = c.iOut == COLA ? iCola : vCfgSetting.GetWaterValveFor(static_cast<uint32_t>(iCola), 0);
    vCfgSetting.GetValve(static_cast<uint32_t>(iOut)).SetManagerSO(cfgvalve::SO_OUT);
    so::UpdateSoldOut();
    p.OnMessage(0, nullptr, notifycode::SOLDOUT, 0, 0);
    for (const auto& press : c.vPresses) p.OnMessage(1, nullptr, press.first, press.second, 0);
    EXPECT_EQ(f.Looks({100, 102, 500, 502}), c.pszLooks);
  }
}

// An item has a nutrition graphic when its nutrition picture is there with
// a size. The sample machine's nutrition pictures are empty: no nutrition
// button. Given cola a picture, the button shows, and a compact overlay is
// matched on that one brand and shows only its button.
TEST(XmlMainPage, NutritionGoesByPicturesWithASize) {
  fixture f;
  xmlmainpg& p = *f.pPage;
  uibuild& b = p.GetBuild();
  const int32_t iCola = vCfgSetting.GetValve(static_cast<uint32_t>(vCfgSetting.GetBrandValve(0))).GetSyrup();
  ASSERT_GE(iCola, 0);
  EXPECT_EQ(images::GetImage(IMGCAT_BRAND_NUTGFX, static_cast<uint32_t>(iCola)).GetWidth(), 0u);
  EXPECT_FALSE(b.IsNutritionAvailable());
  EXPECT_EQ(b.GetNutritionButton().GetState(), flexibtnstate::HIDDEN);
  ASSERT_TRUE(f.machine.Root().InstallFixture("ui/ui-nutrition-pictures.xml", "/usr/quorlo/custom/ui.xml"));
  p.LoadUi();
  EXPECT_FALSE(b.IsNutritionAvailable());
  EXPECT_EQ(b.GetStack(2).GetCount(), 0u);

  for (uint32_t uLocale = 0; uLocale < images::GetLangCount(); ++uLocale)
    images::SetSetImage(IMGCAT_BRAND_NUTGFX, uLocale, static_cast<uint32_t>(iCola), FSDIR_CUSTOM, L"frame.png", 0, 0);
  images::ReloadSet(images::GetSet(IMGCAT_BRAND_NUTGFX));
  ASSERT_GT(images::GetImage(IMGCAT_BRAND_NUTGFX, static_cast<uint32_t>(iCola)).GetWidth(), 0u);
  p.LoadUi();
  EXPECT_TRUE(b.IsNutritionAvailable());
  EXPECT_EQ(b.GetNutritionButton().GetState(), flexibtnstate::READY);
  ASSERT_EQ(b.GetStack(2).GetCount(), 1u);
  EXPECT_EQ(b.GetStack(2).GetButtonId(0), 100);
  EXPECT_EQ(b.GetStack(2).GetButton(0)->GetPlace().x, 100);  // the "nutone" layout
}

}  // namespace
