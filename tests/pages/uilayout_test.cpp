/*
 * Builds button layouts from small XML snippets and compares the ids and positions of the
 * resulting buttons as one string. The fixture holds the page, the layout stack, the styles and
 * the id ranges; its Build parses a snippet and runs uilayout::Build for a single group, with a
 * uiwanted saying which items are to appear. Buttons then turns the stack into text, so one
 * comparison covers the choice of items, their places and their order.
 */
#include "pages/uilayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/xpathdoc.h"
#include "winman/control.h"

namespace {

// Each document also defines the style "big", because fixture::Build loads it every time and some
// snippets refer to it.
std::unique_ptr<xpathdoc> Doc(const std::string& sLayouts) {
  std::string s = "<ui><styles><style id=\"big\"><ready><main><s>2</s></main></ready></style></styles><layouts>" +
                  sLayouts + "</layouts></ui>";
  return std::unique_ptr<xpathdoc>(xpathdoc::FromMemory(s.data(), static_cast<unsigned>(s.size())));
}

// One layout stack over a plain page, built for one group at a time.
struct fixture {
  // Must stay ahead of stack, which is constructed with its address; members are initialised in
  // order of declaration.
  controlstack page{nullptr, false, rect{0, 0, 1024, 768}};
  uilayout stack{&page, 1};
  uistylemap styles;
  flexistyle def;
  uidefinfo d;
  // Each group's first id and its count. The bases lie 100 apart, so an id such as 502 reads as
  // item 2 of group 5. Build fills in the count.
  uigrouprange ranges[UIGRP_COUNT] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}};
  fixture() { uistyle::GetDefaultStyle(&def); }
  void Build(const std::string& sLayouts, uint32_t uGroup, const uiwanted& w) {
    auto pDoc = Doc(sLayouts);
    // A failed ASSERT leaves this helper only; the calling test runs on and then fails on its own
    // comparison.
    ASSERT_TRUE(pDoc);
    styles.LoadStyle(*pDoc, d, L"big");
    widestr ids[UIGRP_COUNT];
    // The other groups keep an empty layout name, so buttons come from the group under test alone.
    // Snippets must therefore call their layout "l".
    ids[uGroup] = L"l";
    stack.Build(styles, &def, *pDoc, d, ids, ranges, w, false, uilayoutpage{nullptr, nullptr});
  }
  // "id@x,y" for every button in build order.
  std::string Buttons() const {
    std::string s;
    for (uint32_t i = 0; i < stack.GetCount(); i++) {
      // The place's x holds the layout's y element and its y the x element: an item with y 100 and
      // x 40 prints as "@100,40".
      const flexiplace& p = stack.GetButton(i)->GetPlace();
      s += (s.empty() ? "" : " ") + std::to_string(stack.GetButtonId(i)) + "@" + std::to_string(p.x) + "," +
           std::to_string(p.y);
    }
    return s;
  }
};

// Bit n of uA asks for item n and bit n of uX for extra n; 0x3 therefore means items 0 and 1. The
// other groups stay zeroed.
uiwanted Want(uint32_t uGroup, uint32_t uA, uint32_t uX = 0) {
  uiwanted w{};
  w.abHasA[uGroup] = true;
  w.auA[uGroup] = uA;
  w.auX[uGroup] = uX;
  return w;
}

TEST(UiLayout, SizeBarByPourAndCancelMode) {
  // The second cancel has no position and would show up at 0,0 if it produced a button of its own;
  // no row expects one there.
  const char* const SIZES =
      "<layout id=\"l\"><sm><y>10</y></sm><md><y>20</y></md><pour><y>90</y></pour><cancel><y>95</y></cancel>"
      "<cancel><style>big</style></cancel></layout>";
  struct row {
    uint32_t uPourCancel;
    bool bCrew;
    // Bit 0 stands for sm and bit 1 for md. The bits count in crew mode alone: the last row sets
    // all four and still gets no portion button.
    uint32_t uPortions;
    const char* pszButtons;
  };
  const row cases[] = {
      {0, true, 0x3, "400@10,0 401@20,0 404@90,0"},
      {0, false, 0x3, "404@90,0"},
      {1, true, 0x1, "400@10,0 406@90,0 407@95,0"},
      {2, true, 0x0, "405@95,0 406@90,0"},
      {2, false, 0xF, "406@90,0"},
  };
  for (const row& t : cases) {
    // A new fixture per row keeps settings and buttons of one row out of the next.
    fixture f;
    f.d.uPourCancel = t.uPourCancel;
    f.d.bCrew = t.bCrew;
    f.Build(SIZES, UIGRP_SIZE, uilayoutsets::Make(f.d, t.uPortions, 0));
    EXPECT_EQ(f.Buttons(), t.pszButtons) << "mode " << t.uPourCancel << " crew " << t.bCrew;
  }
}

TEST(UiLayout, NamedItemsItemsAndExtras) {
  {  // water choices: no brand offers mid-carbonated water
    fixture f;
    f.Build("<layout id=\"l\"><water><y>1</y></water><midcarb><y>2</y></midcarb><soda><y>3</y></soda></layout>",
            UIGRP_WATERSEL, uilayoutsets::Make(f.d, 0, 0x3));
    // Mask 0x3 is by water kind, not by position: kinds 0 and 1 belong to choices 0 and 2, hence
    // 500 and 502, with midcarb skipped.
    EXPECT_EQ(f.Buttons(), "500@1,0 502@3,0");
    // The count is the size of the id range, so it stays 3 although just two buttons were built.
    EXPECT_EQ(f.ranges[UIGRP_WATERSEL].uCount, 3u);
  }
  {  // items take the wanted indexes; the surplus gets no button
    fixture f;
    f.Build("<layout id=\"l\"><item><y>100</y><x>40</x></item><item><y>5</y><style>big</style></item>"
            "<item><y>6</y></item></layout>",
            UIGRP_BRAND, Want(UIGRP_BRAND, 0x3));
    EXPECT_EQ(f.Buttons(), "100@100,40 101@5,0");
    EXPECT_EQ(f.ranges[UIGRP_BRAND].uCount, 2u);
    // The style's scale of 2 is not written into the place, which keeps its own 1.
    EXPECT_FLOAT_EQ(f.stack.FindButton(101)->GetPlace().scale, 1.0f);
    EXPECT_EQ(f.stack.FindButton(102), nullptr);
  }
  {  // the no-flavour button comes as an extra
    fixture f;
    f.Build("<layout id=\"l\"><noflavor><y>9</y></noflavor><item><y>1</y></item></layout>", UIGRP_FLAVOR,
            Want(UIGRP_FLAVOR, 0x1, 0x100));
    // Bit 8 of the extras mask becomes id 300 + 8.
    EXPECT_EQ(f.Buttons(), "308@9,0 300@1,0");
  }
  {  // decorations: every item, ids from 0
    fixture f;
    uiwanted w{};
    f.Build("<layout id=\"l\"><item><y>1</y></item><item><y>2</y></item></layout>", UIGRP_DECORATIONS, w);
    EXPECT_EQ(f.Buttons(), "0@1,0 1@2,0");
  }
  {  // a layout that does not exist
    fixture f;
    testing::internal::CaptureStdout();
    f.Build("<layout id=\"other\"/>", UIGRP_BRAND, Want(UIGRP_BRAND, 0x3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not find layout l\n");
    EXPECT_EQ(f.stack.GetCount(), 0u);
  }
}

TEST(UiLayout, ColumnsShareTheWantedItems) {
  struct row {
    const char* pszWhat;
    const char* pszLayout;
    uint32_t uWanted;
    const char* pszButtons;
  };
  // Two columns with room for 3 and 2 items. In even mode three items split as 1.8 and 1.2; after
  // rounding down, the spare one goes to the larger fraction, giving 2 and 1. Full justification
  // then spreads the pair over 0 and 100, and evenstag moves the single item to 50, midway along
  // its column.
  const char* const COLS =
      "<column><itemcount>3</itemcount><justification>full</justification><first><y>0</y></first>"
      "<last><y>100</y></last></column>"
      "<column><itemcount>2</itemcount><justification>full</justification><first><y>0</y><x>50</x></first>"
      "<last><y>100</y><x>50</x></last></column></collimation></layout>";
  const row cases[] = {
      {"even: the larger fraction gets the extra item", "<layout id=\"l\"><collimation><mode>even</mode>", 0x7,
       "100@0,0 101@100,0 102@0,50"},
      {"evenstag: the column without the extra is staggered", "<layout id=\"l\"><collimation><mode>evenstag</mode>",
       0x7, "100@0,0 101@100,0 102@50,50"},
      {"plain: each column takes what it holds", "<layout id=\"l\"><collimation>", 0xF,
       "100@0,0 101@50,0 102@100,0 103@0,50"},
      {"center: five slots, three items",
       "<layout id=\"l\"><collimation><column><itemcount>5</itemcount><justification>center</justification>"
       "<first><y>0</y></first><last><y>100</y></last></column></collimation></layout>",
       0x7, "100@25,0 101@50,0 102@75,0"},
      {"last: two items at the end",
       "<layout id=\"l\"><collimation><column><itemcount>3</itemcount><justification>last</justification>"
       "<first><y>0</y></first><last><y>100</y></last></column></collimation></layout>",
       0x3, "100@50,0 101@100,0"},
  };
  for (const row& t : cases) {
    fixture f;
    std::string s = t.pszLayout;
    // Rows that leave the layout open share COLS, which also closes it; the center and last rows
    // bring their own column.
    if (s.find("</layout>") == std::string::npos) s += COLS;
    f.Build(s, UIGRP_BRAND, Want(UIGRP_BRAND, t.uWanted));
    EXPECT_EQ(f.Buttons(), t.pszButtons) << t.pszWhat;
  }
}

TEST(UiLayout, AHugeColumnIsCappedAndRebuildingReplacesTheButtons) {
  fixture f;
  uiwanted w{};
  f.Build("<layout id=\"l\"><collimation><column><itemcount>999999999</itemcount></column></collimation></layout>",
          UIGRP_DECORATIONS, w);
  // The empty uiwanted does not limit decorations, so the cap alone keeps the count from following
  // the number in the document.
  EXPECT_EQ(f.stack.GetCount(), uilayout::MAX_COLUMN);
  f.Build("<layout id=\"l\"><item/></layout>", UIGRP_DECORATIONS, w);
  // One and not MAX_COLUMN + 1: a second Build drops the earlier buttons. An item without a
  // position still gets a button.
  EXPECT_EQ(f.stack.GetCount(), 1u);
}

}  // namespace
