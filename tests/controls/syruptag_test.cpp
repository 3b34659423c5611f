// Syrup tags filled from the configuration for each kind of selection, and
// their layout with and without the picture.
#include "controls/syruptag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgsetting.h"
#include "cfgsyrup.h"
#include "cfgtestenv.h"
#include "cmnctl/screenman.h"
#include "images.h"
#include "support/uiscreen.h"

using cfgtest::Valve;

namespace {

// Joins the four fields into one string, so a single comparison covers the whole rectangle and a
// failure prints all of it: rect{56, 0, 16, 100} gives "56,0 16x100".
std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

std::string U(const widestr& ws) { return ws.ToUtf8().c_str(); }

// The mixed machine with cola on B1 and cherry on F1; tags on the portrait
// screen.
class SyrupTag : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not the order written here: the machine,
  // then the phrases, then the screen manager. They are destroyed in reverse, so the machine
  // outlasts the other two.
  SyrupTag() : m_machine("conf-mixed.xml"), m_man(TestScrnDesc(), 5) {}
  void SetUp() override {
    m_machine.PutSettings(
        "<settings><valves><valve><physical>B1</physical><brand>cola</brand></valve>"
        "<valve><physical>F1</physical><flavor>cherry</flavor></valve></valves></settings>");
    // A fatal failure in SetUp() makes gtest skip the test body, so no tag is checked against a
    // configuration that did not load.
    ASSERT_TRUE(m_machine.Load());
  }
  cfgtest::machine m_machine;
  uiphrases m_text;
  cmnctl::screenman m_man;
};

TEST_F(SyrupTag, EachKindOfSelection) {
  struct tagcase {
    int32_t iKind, iIndex;
    bool bShown;
    std::string sLine1, sLine2;
    bool bImage;
    uint32_t uSet;
    int32_t iImage;
  };
  const int32_t iB1 = Valve(L"B1"), iB2 = Valve(L"B2"), iF1 = Valve(L"F1"), iW1 = Valve(L"W1"), iW3 = Valve(L"W3");
  const std::string sCola = U(vBrandDb.GetName(cfgtest::COLA)), sCherry = U(vFlavorDb.GetName(cfgtest::CHERRY));
  // The sold-out rows show an offset: sensor index 0 reads "SO1" and index 9 reads "SO10". Whether
  // a tag shows and whether its picture shows are separate columns, because the SO_TARGET and
  // SO_SENSOR tags have text but no picture.
  const tagcase CASES[] = {
      {syruptag::VALVE, iB1, true, "B1", sCola, true, IMGCAT_BRAND_MENUGFX, cfgtest::COLA},
      {syruptag::VALVE, iB2, true, "B2", "", true, 0, 0},  // a brand valve without a brand
      {syruptag::VALVE, iF1, true, "F1", sCherry, true, IMGCAT_FLAVOR_MENUGFX, cfgtest::CHERRY},
      {syruptag::VALVE, iW1, true, "W1", "Carbonated Water", true, IMGCAT_MENU, 20},
      {syruptag::VALVE, iW3, true, "W3", "Midcarb Water", true, IMGCAT_MENU, 22},
      {syruptag::VALVE, -1, false, "", "", false, 0, 0},
      {syruptag::VALVE, 32, false, "", "", false, 0, 0},
      {syruptag::BRAND_BUTTON, 0, true, "B1", sCola, true, IMGCAT_BRAND_MENUGFX, cfgtest::COLA},
      {syruptag::FLAVOR_BUTTON, 0, true, "F1", sCherry, true, IMGCAT_FLAVOR_MENUGFX, cfgtest::CHERRY},
      {syruptag::FLAVOR_BUTTON, 30, false, "", "", false, 0, 0},
      {syruptag::SO_TARGET, -1, true, "CO2 Low", "", false, 0, 0},
      {syruptag::SO_TARGET, 3, false, "", "", false, 0, 0},
      {syruptag::SO_SENSOR, 0, true, "SO1", "", false, 0, 0},
      {syruptag::SO_SENSOR, 9, true, "SO10", "", false, 0, 0},
      {0, 0, false, "", "", false, 0, 0},
  };
  for (const tagcase& c : CASES) {
    // A new tag for each row keeps text or visibility set by one selection from passing as the
    // result of the next.
    syruptag tag(&m_man, 5, nullptr);
    tag.SetSelection(c.iKind, c.iIndex);
    const std::string sWhat = std::to_string(c.iKind) + "/" + std::to_string(c.iIndex);
    EXPECT_EQ(tag.GetFill().IsVisible(), c.bShown) << sWhat;
    EXPECT_EQ(tag.GetLabel1().IsVisible(), c.bShown) << sWhat;
    // The texts of a hidden tag are not compared, so the empty strings in those rows only fill the
    // columns.
    if (c.bShown) {
      EXPECT_EQ(U(tag.GetLabel1().GetText()), c.sLine1) << sWhat;
      EXPECT_EQ(U(tag.GetLabel2().GetText()), c.sLine2) << sWhat;
    }
    EXPECT_EQ(tag.GetImage().IsVisible(), c.bImage) << sWhat;
    if (c.bImage) {
      EXPECT_EQ(tag.GetImage().GetSet(), c.uSet) << sWhat;
      EXPECT_EQ(tag.GetImage().GetIndex(), c.iImage) << sWhat;
    }
  }
}

TEST_F(SyrupTag, WaterButtonsShowTheSodaOrWaterPicture) {
  for (uint32_t uBtn = 0; uBtn < vCfgSetting.GetWaterCount(); ++uBtn) {
    syruptag tag(&m_man, 5, nullptr);
    tag.SetSelection(syruptag::WATER_BUTTON, static_cast<int32_t>(uBtn));
    ASSERT_TRUE(tag.GetImage().IsVisible()) << uBtn;
    EXPECT_EQ(tag.GetImage().GetIndex(), vCfgSetting.IsSodaButton(uBtn) ? 32 : 33) << uBtn;
    // Only the presence of a second line is required here; its wording is left open.
    EXPECT_FALSE(tag.GetLabel2().GetText().GetLength() == 0) << uBtn;
  }
}

TEST_F(SyrupTag, LayoutInLogicalAxes) {
  // 72 x 172 on the portrait screen: logically 172 long and 72 thick.
  syruptag tag(&m_man, 5, nullptr);
  // A logical (x, y, w, h) lands on the screen at x = 72 - y - h and y = x, with width and height
  // swapped. Label 1 at (0, 0, 100, 16) therefore gets x = 72 - 0 - 16 = 56 and size 16x100.
  tag.SetSelection(syruptag::VALVE, Valve(L"B1"));
  EXPECT_EQ(R(tag.GetLabel1().GetRect()), "56,0 16x100");  // logical (0, 0, 100, 16) from the top-left
  EXPECT_EQ(R(tag.GetLabel2().GetRect()), "0,0 56x100");
  EXPECT_EQ(R(tag.GetImage().GetRect()), "4,104 64x64");  // the 72-square at the top right, less 4 a side
  tag.Layout(false);  // without the picture the labels run the whole length
  EXPECT_EQ(R(tag.GetLabel1().GetRect()), "56,0 16x172");
  tag.Layout(true);
  // Compact gives label 1 the full thickness of 72 and collapses label 2. The length stays 172 -
  // 72 = 100 because Layout(true) has just brought the picture back.
  tag.SetCompact(true);
  EXPECT_EQ(R(tag.GetLabel1().GetRect()), "0,0 72x100");
  EXPECT_EQ(R(tag.GetLabel2().GetRect()), "0,0 0x0");
  tag.SetCompact(false);
  // Compact is off again, so both labels are tested in the two-line layout. The length left for
  // text would be 50 - 72 = -22; the heights are unsigned and must come out as 0, not as a huge
  // wrapped number.
  tag.SetRect(rect{0, 0, 72, 50});  // shorter than thick: no room for text
  EXPECT_EQ(tag.GetLabel1().GetRect().h, 0u);
  EXPECT_EQ(tag.GetLabel2().GetRect().h, 0u);
}

}  // namespace
