// Loading the customer screen from ui.xml on the sample machine: a full
// build, each error ending, and the recovery by a later valid document.
#include "pages/uibuild.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/utf8str.h"
#include "cfgload.h"
#include "cfgsetting.h"
#include "cmnctl/screenman.h"
#include "controls/scaleimg.h"
#include "support/galharness.h"
#include "support/uiimages.h"
#include "support/uimachine.h"
#include "support/uiscreen.h"

namespace {

// The sample machine's customer screen, which the machine's custom folder
// does not install yet.
inline void InstallSampleUi(const tmproot& root) {
  std::ifstream in(QUORLO_SOURCE_DIR "/sim/machine/usr/quorlo/custom/ui.xml");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_TRUE(root.WriteFile("/usr/quorlo/custom/ui.xml", ss.str()));
}

struct fixture {
  galharness gal;
  uimachine machine;
  std::unique_ptr<uiimages> pImages;
  std::unique_ptr<cmnctl::screenman> pMan;
  controlstack page{nullptr, false, rect{0, 0, 1024, 768}};
  controlstack stack1{&page, false, rect{0, 0, 1024, 768}};
  controlstack stack2{&page, false, rect{0, 0, 1024, 768}};
  std::unique_ptr<uibuild> pBuild;
  uiphrases phrases;
  fixture() {
    EXPECT_TRUE(machine.IsValid());
    InstallSampleUi(machine.Root());
    pImages.reset(new uiimages(&machine.Root()));
    pImages->Start();
    EXPECT_TRUE(cfg::LoadConfiguration());
    pMan.reset(new cmnctl::screenman(TestScrnDesc(), 0));
    pBuild.reset(new uibuild(pMan.get(), &page, &stack1, &stack2, uilayoutpage{nullptr, nullptr}));
  }
  void Load(const std::string& sPath) {
    pBuild->Load(widestr::FromUtf8(sPath.c_str()).c_str());
  }
  std::string Sample() const { return machine.Root().Path("/usr/quorlo/custom/ui.xml"); }
  static std::string Fixture(const char* psz) { return std::string(QUORLO_FIXTURES "/ui/") + psz; }
};

TEST(UiBuild, SampleMachineLoadsItsButtons) {
  fixture f;
  f.Load(f.Sample());
  uibuild& b = *f.pBuild;
  ASSERT_TRUE(b.IsLoaded());
  EXPECT_FALSE(b.GetStatusText().IsVisible());
  EXPECT_EQ(b.GetBrandCount(), 6u);
  EXPECT_EQ(b.GetWaterCount(), 2u);
  EXPECT_EQ(b.GetFlavorCount(), 2u);
  EXPECT_TRUE(b.HasNoFlavorButton());
  EXPECT_EQ(b.GetDef().uUiFlags, 0x371u);
  EXPECT_EQ(b.GetStateTable()[1][UICOL_BRAND_HOLD], 2u);  // purging on
  for (int32_t id : {100, 105, 200, 201, 300, 301, 308, 400, 403, 406, 407}) EXPECT_NE(b.GetStack(1).FindButton(id), nullptr) << id;
  EXPECT_EQ(b.GetStack(1).FindButton(106), nullptr);
  EXPECT_TRUE(vCfgSetting.GetCustBgAvailable());
  // No brand or flavour has a nutrition graphic: no nutrition button.
  EXPECT_FALSE(b.IsNutritionAvailable());
  EXPECT_EQ(b.GetNutritionButton().GetState(), flexibtnstate::HIDDEN);
}

TEST(UiBuild, ErrorEndingsLeaveNoButtonsAndALaterDocumentLoadsCleanly) {
  struct row {
    const char* pszFile;
    const char* pszLog;
    uint32_t uPhrase;
  };
  const row cases[] = {
      {"ui-malformed.xml", "Could not open", 120},
      {"absent.xml", "Could not open", 120},
      {"ui-no-mode.xml", "UI does not support crew or self-serve\n", 121},
      {"ui-no-config.xml", "No matching UI found\n", 121},
  };
  fixture f;
  uibuild& b = *f.pBuild;
  for (const row& t : cases) {
    f.Load(f.Sample());
    ASSERT_TRUE(b.IsLoaded());
    ASSERT_GT(b.GetStack(1).GetCount(), 0u);
    testing::internal::CaptureStdout();
    f.Load(fixture::Fixture(t.pszFile));
    std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(sOut.find(t.pszLog), std::string::npos) << t.pszFile << ": " << sOut;
    EXPECT_FALSE(b.IsLoaded()) << t.pszFile;
    EXPECT_EQ(b.GetStack(1).GetCount(), 0u) << t.pszFile;
    EXPECT_EQ(b.GetStack(2).GetCount(), 0u) << t.pszFile;
    EXPECT_EQ(b.GetBrandCount() + b.GetWaterCount() + b.GetFlavorCount(), 0u) << t.pszFile;
    EXPECT_TRUE(b.GetStatusText().IsVisible()) << t.pszFile;
    EXPECT_EQ(b.GetNutritionButton().GetState(), flexibtnstate::HIDDEN) << t.pszFile;
    EXPECT_EQ(b.GetStyles().GetCount(), 0u) << t.pszFile;
  }
  // And back: the same page builds fully again.
  f.Load(f.Sample());
  EXPECT_TRUE(b.IsLoaded());
  EXPECT_FALSE(b.GetStatusText().IsVisible());
  EXPECT_NE(b.GetStack(1).FindButton(100), nullptr);
}

// A document that scales a button and each part of its style to the limit
// (64 x 64): every part is still drawn no larger than the screen's longer
// side, and a part of ordinary scale keeps its size.
TEST(UiBuild, AButtonIsNeverDrawnLargerThanTheScreen) {
  fixture f;
  f.Load(fixture::Fixture("ui-huge-button.xml"));
  uibuild& b = *f.pBuild;
  ASSERT_TRUE(b.IsLoaded());
  const uilayout& stack = b.GetStack(1);
  uint32_t uParts = 0, uLargest = 0;
  for (uint32_t i = 0; i < stack.GetCount(); ++i) {
    const flexibtn& btn = *stack.GetButton(i);
    for (int32_t k = 0; k < FLEXILOC_COUNT; ++k) {
      const scaleimg* pPart = btn.GetPart(k);
      if (!pPart || !pPart->GetImage() || !pPart->GetImage()->GetWidth()) continue;
      const rect& r = pPart->GetRect();
      EXPECT_LE(r.w, 1024u) << "button " << stack.GetButtonId(i) << " part " << k;
      EXPECT_LE(r.h, 1024u) << "button " << stack.GetButtonId(i) << " part " << k;
      ++uParts;
      if (r.w > uLargest) uLargest = r.w;
    }
  }
  EXPECT_GT(uParts, 4u);
  EXPECT_EQ(uLargest, 1024u);  // the frame, square, as large as allowed
  // The ordinary decoration: the 176 x 176 frame at scale 2 about (100, 100).
  const scaleimg& plain = *stack.GetButton(1)->GetPart(FLEXILOCMAIN);
  EXPECT_EQ(plain.GetRect().w, 352u);
  EXPECT_EQ(plain.GetRect().h, 352u);
}

TEST(UiBuild, ModeOnlyDocumentsLockTheInterface) {
  fixture f;
  f.Load(fixture::Fixture("ui-crew-only.xml"));
  EXPECT_TRUE(f.pBuild->IsLoaded());
  EXPECT_EQ(vCfgSetting.GetInterfaceMode(), 1u);
  EXPECT_TRUE(f.pBuild->GetDef().bCrew);
  f.Load(fixture::Fixture("ui-self-only.xml"));
  EXPECT_EQ(vCfgSetting.GetInterfaceMode(), 0u);
  EXPECT_FALSE(f.pBuild->GetDef().bCrew);
  EXPECT_EQ(f.pBuild->GetDef().uUiFlags, 0x2Bu);
}

}  // namespace
