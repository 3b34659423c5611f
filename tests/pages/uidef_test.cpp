/*
 * Feeds in-memory documents and fixture files to uidef::Read, along with a uidefenv holding the
 * machine's counts and a mode callback, and compares the uidefinfo that comes back with expected
 * flags, limits, id bases, layout names and styles. Tables drive the checks where one rule has
 * several cases, and each call of Read gets a fresh uidefinfo, so no row can pass on values left
 * by the one before. One test also hands the flags on to uistate::BuildStateTable to show that the
 * two modules agree on them.
 */
#include "pages/uidef.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "pages/uistate.h"

namespace {

// Puts sSettings inside ui/settings and sRest beside it as a sibling, so a test spells out just
// the part it is about. The text is a local string that dies on return, so the document must stand
// without the buffer it was parsed from.
std::unique_ptr<xpathdoc> Doc(const std::string& sSettings, const std::string& sRest = "") {
  std::string s = "<ui><settings>" + sSettings + "</settings>" + sRest + "</ui>";
  return std::unique_ptr<xpathdoc>(xpathdoc::FromMemory(s.data(), static_cast<unsigned>(s.size())));
}

// Carries data both ways through the callback's void pointer: uMode is the answer to give, uLock
// the argument received.
struct lockrec {
  uint32_t uMode = 0;
  // 99 is not a value the tests expect Read to pass, so finding it afterwards proves the callback
  // was not called, as in the ui-no-mode.xml row.
  uint32_t uLock = 99;
};

// Stands in for the machine's mode switch. It must be given a live lockrec as p, since it writes
// through the pointer without a check.
uint32_t Lock(uint32_t uLock, void* p) {
  static_cast<lockrec*>(p)->uLock = uLock;
  return static_cast<lockrec*>(p)->uMode;
}

// The smallest configuration with which Read reports OK; the tests on settings append it so that
// they don't end in NOCONFIG.
const char* const ANYCONFIG = "<configlist><config><brandlayout>b</brandlayout></config></configlist>";

TEST(UiDefinition, FlagsFromSettingsWithFallBacksAndConsistency) {
  struct row {
    const char* pszWhat;
    const char* pszSettings;
    uint32_t uMode;  // 1 crew
    // The whole word is compared, so a row also catches bits that should have been cleared. Held
    // brands, for example, turn the default 0x11 into 0x09: 0x08 comes in, 0x10 goes and 0x01
    // stays.
    uint32_t uFlags;
  };
  const row cases[] = {
      {"defaults", "", 0, 0x11},
      {"crew reads its own branch", "<crew><flavors>shot</flavors></crew><flavors>blend</flavors>", 1, 0x02},
      {"self-serve falls back to the common text", "<crew><flavors>shot</flavors></crew><flavors>blend</flavors>",
       0, 0x11},
      {"unknown word takes the first word", "<flavors>Blend</flavors><flavororder>x</flavororder>", 0, 0x11},
      {"any flavour order clears brand first", "<flavors>any</flavors>", 0, 0x03},
      {"empty purge element turns purging on", "<canpurge/>", 0, 0x31},
      {"any purge text turns purging on", "<canpurge>no</canpurge>", 0, 0x31},
      {"shot by holding", "<flavors>shot</flavors><shotact>self</shotact>", 0, 0x06},
      {"shot by holding needs shots", "<shotact>self</shotact>", 0, 0x11},
      {"held brands clear brand first", "<brandact>self</brandact>", 0, 0x09},
      {"pouring water choice with held brands leaves no water bits",
       "<brandact>self</brandact><watersel>pour</watersel>", 0, 0x09},
      {"held brands keep a plain water choice", "<brandact>self</brandact><watersel>any</watersel>", 0, 0x49},
      {"brand water with preselection", "<watersel>brandwater</watersel><waterdefault>select</waterdefault>", 0,
       0x3D1},
      {"pour clears the defaults", "<watersel>pour</watersel><waterdefault>ignore</waterdefault>", 0, 0x851},
      {"water default without water choice", "<waterdefault>ignore</waterdefault>", 0, 0x11},
      {"no flavours, and so no brand-first order", "<flavors>none</flavors>", 0, 0x00},
  };
  for (const row& t : cases) {
    auto pDoc = Doc(t.pszSettings, ANYCONFIG);
    ASSERT_TRUE(pDoc) << t.pszWhat;
    lockrec l;
    l.uMode = t.uMode;
    // In order: callback, brands, water buttons, flavours, nutrition brands, nutrition flavours,
    // and the pointer handed to the callback.
    uidefenv env{Lock, 3, 0, 2, 0, 0, &l};
    uidefinfo d;
    ASSERT_EQ(uidef::Read(*pDoc, env, &d), uidefstatus::OK) << t.pszWhat;
    EXPECT_EQ(d.uUiFlags, t.uFlags) << t.pszWhat << std::hex << " got 0x" << d.uUiFlags;
  }
}

TEST(UiDefinition, NumbersAndCounts) {
  struct row {
    const char* pszText;
    uint32_t uValue;
  };
  // Leading blanks are skipped and reading stops at the first non-digit, so " 7x" gives 7. Text
  // without a leading number, a negative one included, gives 0, and a value too large for 32 bits
  // sticks at 0xFFFFFFFF instead of wrapping.
  const row numbers[] = {{"12", 12}, {" 7x", 7}, {"abc", 0}, {"-3", 0}, {"", 0}, {"99999999999", 0xFFFFFFFFu}};
  for (const row& t : numbers) {
    widestr ws;
    for (const char* p = t.pszText; *p; p++) {
      // Widening one character at a time is enough because the samples are plain ASCII; the second
      // element ends the one-character string.
      wchar_t a[2] = {static_cast<wchar_t>(*p), 0};
      ws += a;
    }
    EXPECT_EQ(uidef::ReadNumber(ws), t.uValue) << t.pszText;
  }
  // A missing element and a 5 both end at 2, the upper limit, while an explicit 0 is kept and not
  // mistaken for a missing value.
  const row maxflav[] = {{"", 2}, {"<maxflavsel>5</maxflavsel>", 2}, {"<maxflavsel>0</maxflavsel>", 0},
                         {"<maxflavsel>1</maxflavsel>", 1}};
  for (const row& t : maxflav) {
    auto pDoc = Doc(t.pszText, ANYCONFIG);
    uidefenv env{nullptr, 1, 0, 0, 0, 0, nullptr};
    uidefinfo d;
    ASSERT_EQ(uidef::Read(*pDoc, env, &d), uidefstatus::OK);
    EXPECT_EQ(d.uMaxFlavorSel, t.uValue) << t.pszText;
  }
}

TEST(UiDefinition, WaterSettingMovesTheIdBases) {
  struct row {
    const char* pszWater;
    // Water buttons either keep a range of their own or join the brand layout. With firstbrand
    // they take 100 and 101 and push the brands to 102; with lastbrand they follow the five brands
    // at 105. Both make the layout count 5 + 2 = 7 and the separate water count 0, while
    // uWaterButtons still says 2. The unknown word "sideways" acts like "none".
    uint32_t uBrandBase, uWaterBase, uLayoutCount, uWaterCount, uWaterButtons;
  };
  // 5 brands and 2 water buttons
  const row cases[] = {
      {"none", 100, 200, 5, 0, 0},
      {"separate", 100, 200, 5, 2, 2},
      {"firstbrand", 102, 100, 7, 0, 2},
      {"lastbrand", 100, 105, 7, 0, 2},
      {"sideways", 100, 200, 5, 0, 0},
  };
  for (const row& t : cases) {
    auto pDoc = Doc(std::string("<water>") + t.pszWater + "</water>", ANYCONFIG);
    uidefenv env{nullptr, 5, 2, 3, 0, 0, nullptr};
    uidefinfo d;
    ASSERT_EQ(uidef::Read(*pDoc, env, &d), uidefstatus::OK);
    EXPECT_EQ(d.uBrandBase, t.uBrandBase) << t.pszWater;
    EXPECT_EQ(d.uWaterBase, t.uWaterBase) << t.pszWater;
    EXPECT_EQ(d.uBrandLayoutCount, t.uLayoutCount) << t.pszWater;
    EXPECT_EQ(d.uWaterCount, t.uWaterCount) << t.pszWater;
    EXPECT_EQ(d.uWaterButtons, t.uWaterButtons) << t.pszWater;
    // The flavour base stays put whichever way the water buttons move.
    EXPECT_EQ(d.uFlavorBase, 300u);
  }
}

// QUORLO_FIXTURES must be a string literal, since it is joined to "/ui/" at compile time. A
// document that cannot be parsed comes back as an empty pointer, which the malformed case relies
// on.
std::unique_ptr<xpathdoc> Fixture(const char* pszName) {
  return std::unique_ptr<xpathdoc>(xpathdoc::Open((std::string(QUORLO_FIXTURES "/ui/") + pszName).c_str()));
}

TEST(UiDefinition, FixtureVariants) {
  struct row {
    const char* pszFile;
    uint32_t uBrands, uWaters, uMode;
    uidefstatus eStatus;
    // What Read passes to the callback: 0 if the document serves both modes, 1 for self-serve
    // alone, 2 for crew alone. With a one-mode document the result follows the document, so
    // ui-crew-only.xml yields crew although the callback answers 0.
    uint32_t uLock;
    bool bCrew;
    const char* pszBrandLayout;
    uint32_t uFlags;
  };
  const row cases[] = {
      {"ui-both-modes.xml", 2, 1, 1, uidefstatus::OK, 0, true, "small", 0x11},
      {"ui-both-modes.xml", 4, 1, 0, uidefstatus::OK, 0, false, "big", 0x11},
      {"ui-both-modes.xml", 4, 2, 0, uidefstatus::OK, 0, false, "other", 0x11},
      {"ui-crew-only.xml", 2, 0, 0, uidefstatus::OK, 2, true, "crewbrands", 0x06},
      {"ui-self-only.xml", 2, 0, 1, uidefstatus::OK, 1, false, "selfbrands", 0x2B},
      {"ui-no-mode.xml", 2, 0, 0, uidefstatus::NOMODE, 99, false, "", 0x11},
      {"ui-no-config.xml", 2, 0, 0, uidefstatus::NOCONFIG, 0, false, "", 0x11},
  };
  for (const row& t : cases) {
    auto pDoc = Fixture(t.pszFile);
    ASSERT_TRUE(pDoc) << t.pszFile;
    lockrec l;
    l.uMode = t.uMode;
    uidefenv env{Lock, t.uBrands, t.uWaters, 1, 0, 0, &l};
    uidefinfo d;
    EXPECT_EQ(uidef::Read(*pDoc, env, &d), t.eStatus) << t.pszFile;
    EXPECT_EQ(l.uLock, t.uLock) << t.pszFile;
    // After a failure only the status and the callback argument are checked; the layout and flag
    // columns of such rows are placeholders.
    if (t.eStatus != uidefstatus::OK) continue;
    EXPECT_EQ(d.bCrew, t.bCrew) << t.pszFile;
    EXPECT_EQ(d.awsConfig[UIGRP_BRAND], widestr(std::wstring(t.pszBrandLayout, t.pszBrandLayout + strlen(t.pszBrandLayout)).c_str())) << t.pszFile;
    EXPECT_EQ(d.uUiFlags, t.uFlags) << t.pszFile;
  }
  EXPECT_FALSE(Fixture("ui-malformed.xml"));
}

TEST(UiDefinition, ModeBranchesOfTheCrewOnlyDocument) {
  auto pDoc = Fixture("ui-crew-only.xml");
  // With no callback the mode has to come from the document itself, which offers only the crew
  // branch.
  uidefenv env{nullptr, 1, 0, 1, 0, 0, nullptr};
  uidefinfo d;
  ASSERT_EQ(uidef::Read(*pDoc, env, &d), uidefstatus::OK);
  EXPECT_EQ(d.uPourCancel, 1u);
  EXPECT_EQ(d.uMaxFlavorSel, 2u);  // 5 is taken as 2
  // The state table of these flags pours a shot while its button is held.
  static uistatemtx m;
  uistate::BuildStateTable(d.uUiFlags, m);
  EXPECT_EQ(m[1][UICOL_FLAVOR_HOLD], 5u);
  EXPECT_EQ(m[1][UICOL_FLAVOR_FIRST], 0u);
}

TEST(UiDefinition, GraphicsLayoutsAndStyles) {
  auto pDoc = Fixture("ui-both-modes.xml");
  uidefenv env{nullptr, 4, 1, 1, 0, 0, nullptr};
  uidefinfo d;
  // Output is captured around Read alone, because a layout name that cannot be resolved is
  // reported on stdout and yet leaves the status at OK.
  testing::internal::CaptureStdout();
  ASSERT_EQ(uidef::Read(*pDoc, env, &d), uidefstatus::OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not find layout missing\n");
  EXPECT_TRUE(d.bCustomBackground);
  EXPECT_EQ(d.uCustomCount, 3u);
  struct row {
    const wchar_t* pszId;
    uint32_t uCategory, uIndex;
  };
  // the graphic without an id still takes index 2
  const row gfx[] = {{L"bg", 8, 0}, {L"frame", 8, 1}, {L"glow", 8, 3}};
  for (const row& g : gfx) {
    const uidefgfx* p = uidef::FindGraphic(d, g.pszId);
    ASSERT_NE(p, nullptr) << g.pszId;
    EXPECT_EQ(p->uCategory, g.uCategory);
    EXPECT_EQ(p->uIndex, g.uIndex);
  }
  EXPECT_EQ(uidef::FindGraphic(d, L"nothing"), nullptr);
  EXPECT_EQ(d.awsConfig[UIGRP_EXTRA], widestr(L"extras"));
  EXPECT_TRUE(d.bNutConfig);
  ASSERT_EQ(d.vLayouts.size(), 4u);  // big, sizes, extras, nutbrands; missing left out
  // The size is asserted first, since the subscripts below would run past the end of a shorter
  // list. The order of the names is part of the check.
  ASSERT_EQ(d.vStyles.size(), 3u);
  EXPECT_EQ(d.vStyles[0], widestr(L"brand"));
  EXPECT_EQ(d.vStyles[1], widestr(L"special"));
  EXPECT_EQ(d.vStyles[2], widestr(L"pour"));
}

TEST(UiDefinition, CompactNutritionCountsOnlyItemsWithAGraphic) {
  auto pDoc = Fixture("ui-nutrition.xml");
  struct row {
    uint32_t uNutBrands, uNutFlavors;
    const wchar_t* pszLayout;
  };
  // The choice depends on the kind of item and not just on the sum: two brands pick nut2, but one
  // brand plus one flavour, also two items, falls to nutall, as do three brands.
  const row cases[] = {{2, 0, L"nut2"}, {3, 0, L"nutall"}, {1, 1, L"nutall"}};
  for (const row& t : cases) {
    // The nutrition counts vary while the machine keeps 6 brands and 2 flavours, so the layout
    // chosen must follow from the former.
    uidefenv env{nullptr, 6, 0, 2, t.uNutBrands, t.uNutFlavors, nullptr};
    uidefinfo d;
    ASSERT_EQ(uidef::Read(*pDoc, env, &d), uidefstatus::OK);
    EXPECT_TRUE(d.bCompactNut);
    EXPECT_EQ(d.uUiFlags, 0x3D1u);
    EXPECT_EQ(d.awsNutConfig[UIGRP_BRAND], widestr(t.pszLayout));
  }
}

}  // namespace
