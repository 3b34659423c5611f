// The sample machine's ui.xml: it reads in both modes with the machine's
// counts, names only layouts, styles and graphic files that exist, gives
// every style all seven looks, and lays out the buttons the machine has;
// the machine holds every menu picture the customer page shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "base/utf8str.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "images.h"
#include "pages/uidef.h"
#include "pages/uilayout.h"
#include "pages/uistyle.h"
#include "support/pageharness.h"

namespace {

const std::string CUSTOM = QUORLO_SOURCE_DIR "/sim/machine/usr/quorlo/custom/";

uint32_t Mode(uint32_t, void* p) { return *static_cast<uint32_t*>(p); }

std::string Ids(const uilayout& s) {
  std::set<int32_t> ids;
  for (uint32_t i = 0; i < s.GetCount(); i++) ids.insert(s.GetButtonId(i));
  std::string r;
  for (int32_t id : ids) r += (r.empty() ? "" : " ") + std::to_string(id);
  return r;
}

TEST(UiSample, ReadsAndLaysOutTheSampleMachine) {
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Open(QUORLO_SOURCE_DIR "/sim/machine/usr/quorlo/custom/ui.xml"));
  ASSERT_TRUE(pDoc);
  struct row {
    uint32_t uMode;
    uint32_t uPortions;
    const char* pszButtons;
  };
  const row cases[] = {
      {0, 0xF, "0 100 101 102 103 104 105 200 201 300 301 308 404"},
      {1, 0x7, "0 100 101 102 103 104 105 200 201 300 301 308 400 401 402 406 407"},
  };
  for (const row& t : cases) {
    uint32_t uMode = t.uMode;
    uidefenv env{Mode, 6, 2, 2, 6, 2, &uMode};
    uidefinfo d;
    testing::internal::CaptureStdout();
    ASSERT_EQ(uidef::Read(*pDoc, env, &d), uidefstatus::OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(d.uUiFlags, 0x371u);
    EXPECT_TRUE(d.bNutConfig);
    uistylemap styles;
    for (const widestr& ws : d.vStyles) {
      styles.LoadStyle(*pDoc, d, ws);
      EXPECT_NE(styles.FindStyle(ws), nullptr) << utf8str(ws).c_str();
    }
    controlstack page(nullptr, false, rect{0, 0, 1024, 768});
    uilayout stack(&page, 1);
    flexistyle def;
    uistyle::GetDefaultStyle(&def);
    uigrouprange ranges[UIGRP_COUNT] = {{0, 0}, {100, d.uBrandLayoutCount}, {200, d.uWaterCount},
                                        {300, d.uFlavorCount}, {400, 0}, {500, 0}};
    stack.Build(styles, &def, *pDoc, d, d.awsConfig, ranges, uilayoutsets::Make(d, t.uPortions, 0), false,
                uilayoutpage{nullptr, nullptr});
    EXPECT_EQ(Ids(stack), t.pszButtons) << "mode " << t.uMode;
  }
  // Every style has its seven looks; every graphic file exists.
  const wchar_t* const STATES[] = {L"ready",   L"notready",        L"active",         L"inactive",
                                   L"soldout", L"soldoutnotready", L"soldoutinactive"};
  std::unique_ptr<xpathitt> pStyle(pDoc->Select(L"ui/styles/style"));
  for (; pStyle && pStyle->IsValid(); pStyle->Next()) {
    widestr wsId;
    pStyle->GetText(L"@id", wsId);
    for (const wchar_t* psz : STATES) {
      widestr ws;
      EXPECT_TRUE(pStyle->GetText(psz, ws)) << utf8str(wsId).c_str() << " " << utf8str(psz).c_str();
    }
  }
  std::unique_ptr<xpathitt> pSrc(pDoc->Select(L"ui/graphics/gfx/src"));
  for (; pSrc && pSrc->IsValid(); pSrc->Next()) {
    utf8str s;
    pSrc->GetTextUtf8(L".", s);
    struct stat st;
    EXPECT_EQ(stat((CUSTOM + s.c_str()).c_str(), &st), 0) << s.c_str();
  }
}

// The size, pour and cancel plates, the soda and water buttons, the water
// choices, the no-flavour and nutrition buttons and the cursor: each menu
// picture of the machine's images folder loads from the folder of the
// machine's language at start-up, without a miss.
TEST(UiSample, TheMachineHasEveryMenuPictureOfItsImagesFolder) {
  testing::internal::CaptureStdout();
  std::string sMissing;
  {
    pageharness m;
    for (uint32_t i = IMG_MENU_RESOURCES; i < IMG_MENU_COUNT; i++) {
      const gfxdc& img = images::GetImage(IMGCAT_MENU, i);
      if (img.GetWidth() <= 0 || img.GetHeight() <= 0) sMissing += " " + std::to_string(i);
    }
  }
  const std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sMissing, "");
  std::istringstream lines(sOut);
  for (std::string s; std::getline(lines, s);) {
    if (s.find("/usr/quorlo/images/") != std::string::npos) {
      EXPECT_EQ(s.find("Cannot open"), std::string::npos) << s;
    }
  }
  EXPECT_NE(sOut.find("/usr/quorlo/images/en/noflavor_o.png: Done"), std::string::npos);
}

}  // namespace
