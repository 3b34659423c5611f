// The customer page on the sample machine: showing it loads ui.xml, every
// button's look follows the state, and the buttons take the brand's
// pictures.
#include "pages/xmlmainpg.h"

#include <gtest/gtest.h>

#include <memory>
#include <fstream>
#include <sstream>
#include <string>

#include "cfgload.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "cmnctl/screenman.h"
#include "images.h"
#include "pages.h"
#include "support/galharness.h"
#include "support/pageharness.h"
#include "support/uiimages.h"
#include "support/uimachine.h"
#include "support/uiscreen.h"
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
  // brand the flavours look not ready (a tap here goes past the buttons'
  // own filter); switching to another brand would drop the flavours and so
  // stays possible.
  const std::initializer_list<int32_t> ids = {100, 102, 200, 300, 308, 401};
  // The sample machine runs in crew mode. Nothing chosen: bases ready,
  // flavours only after a brand, no size to pour.
  EXPECT_EQ(f.Looks(ids), "100:0 102:0 200:0 300:1 308:1 401:1");
  f.Tap(100);
  EXPECT_EQ(f.pPage->GetCustomer().Sel().m_uState, 19u);
  EXPECT_EQ(f.Looks(ids), "100:2 102:3 200:3 300:1 308:2 401:0");
  f.Tap(102);  // switch to lemon-lime
  EXPECT_EQ(f.Looks(ids), "100:3 102:2 200:3 300:1 308:2 401:0");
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
      // hold that the key's release ends.
      {6, true, 0, 2, 1},
      // The brand tapped on the screen completes the main row: no flavour is
      // allowed, so the cursor moves on to the size bar's pour button.
      {0, true, 2, 6, 19},
      {2, true, 3, 0, 19},  // next row: the nutrition button
      {1, true, 2, 6, 19},  // back to the size bar
      {1, true, 0, 2, 19},  // and past the empty rows to the main row
      {5, true, 0, 2, 1},   // clear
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

