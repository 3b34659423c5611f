// The list control: scroll bars as needed, selection kept in view, taps on
// rows, and cells drawn from the owner's provider.
#include "cmnctl/listctl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmnctl/screenman.h"
#include "gfx/gfxdc.h"
#include "support/galharness.h"
#include "support/golden.h"
#include "support/noterec.h"
#include "support/uidriver.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

using cmnctl::listctl;

// The sizes are cast because unsigned values would not narrow to int inside the braces. As a plain
// vector, a wrong bar rect shows its four numbers in the failure text.
std::vector<int> R(const rect& r) { return {r.x, r.y, static_cast<int>(r.w), static_cast<int>(r.h)}; }

// The owner's model: texts by row and column, "H<col>" in the header.
struct model {
  // One name per data row. Cell indexes this without a bounds check and hands out c_str()
  // pointers, so it has to cover the row count given to the list and stay unchanged while cells
  // are drawn.
  std::vector<std::wstring> vNames;
  gfxdc* pImage = nullptr;
  std::vector<int32_t> vAsked;
  // Static, so it can be passed as a plain function; the model comes back through p. A negative
  // row means the header, and it has to be handled first, before iRow is used as an index into
  // vNames.
  static void Cell(void* p, int32_t iRow, uint32_t uCol, listcell* pOut) {
    model* m = static_cast<model*>(p);
    m->vAsked.push_back(iRow);
    static const wchar_t* const HEAD[] = {L"Zone", L"Offset", L"Flag"};
    if (iRow < 0) {
      pOut->m_uKind = listcell::TEXT;
      pOut->m_uAlign = 1;
      pOut->m_pData = HEAD[uCol % 3];
    } else if (uCol == 2) {
      // Returning without touching pOut is how a cell stays empty. With an image set, column 2 is
      // filled in rows 0, 2, 4 and left alone in 1, 3, 5.
      if (!m->pImage || iRow % 2) return;  // empty
      pOut->m_uKind = listcell::IMAGE;
      pOut->m_uAlign = 1;
      pOut->m_pData = m->pImage;
    } else {
      pOut->m_uKind = listcell::TEXT;
      pOut->m_uAlign = uCol == 1 ? 2 : 0;
      pOut->m_pData = uCol == 0 ? m->vNames[static_cast<size_t>(iRow)].c_str() : L"+01:00";
    }
  }
};

// Members are built in the order they are declared: the list takes pointers to man and root, so it
// comes last and is destroyed first, while both and the model still exist.
struct fixture {
  explicit fixture(const rect& r = {0, 0, 300, 200}) : man(TestScrnDesc(), 0), list(&man, 0, &root, 6) {
    list.SetRect(r);
    for (int i = 0; i < 100; ++i) m.vNames.push_back(L"Zone " + std::to_wstring(i));
    list.SetCellProvider(&model::Cell, &m);
  }
  galharness gpu;
  cmnctl::screenman man;
  noterec root;
  model m;
  listctl list;
};

TEST(ListCtl, ScrollBarsAsNeeded) {
  // Rows are 50 high and 51 apart, and a bar is 50 thick. In the 300 x 200 list three rows end at
  // 152 and fit, ten end at 509 and need the vertical bar. Two columns of 200 exceed 300 and need
  // the horizontal one, which leaves 150 for rows: two rows (101) still fit there, ten do not, so
  // both bars show and each shortens the other. An outside bar starts at x 300, past the list's
  // own rect.
  struct row {
    int32_t iRows;
    std::vector<int32_t> vWidths;
    bool bOutside, bAlways;
    std::vector<int> vV, vH;  // bar rects; empty: hidden
  } const aRows[] = {
      {3, {-1}, false, false, {}, {}},
      {10, {-1}, false, false, {250, 0, 50, 200}, {}},
      {10, {200, 200}, false, false, {250, 0, 50, 150}, {0, 150, 250, 50}},
      {2, {200, 200}, false, false, {}, {0, 150, 300, 50}},
      {10, {-1}, true, false, {300, 0, 50, 200}, {}},
      {10, {200, 200}, true, false, {300, 0, 50, 200}, {0, 150, 299, 50}},
      {3, {-1}, false, true, {250, 0, 50, 200}, {}},
      {3, {100}, false, false, {}, {}},  // a narrow last column is stretched, no bar
  };
  for (const row& r : aRows) {
    fixture f;
    f.list.SetScrollOutside(r.bOutside);
    f.list.SetAlwaysScroll(r.bAlways);
    f.list.SetColumnCount(static_cast<uint32_t>(r.vWidths.size()));
    for (uint32_t c = 0; c < r.vWidths.size(); ++c) f.list.SetColumn(c, r.vWidths[c], nullptr);
    f.list.SetRowCount(r.iRows);
    SCOPED_TRACE(testing::Message() << r.iRows << " rows, " << r.vWidths.size() << " columns");
    EXPECT_EQ(f.list.GetVScroll()->IsVisible(), !r.vV.empty());
    EXPECT_EQ(f.list.GetHScroll()->IsVisible(), !r.vH.empty());
    if (!r.vV.empty()) {
      EXPECT_EQ(R(f.list.GetVScroll()->GetRect()), r.vV);
    }
    if (!r.vH.empty()) {
      EXPECT_EQ(R(f.list.GetHScroll()->GetRect()), r.vH);
    }
  }
}

// The horizontal bar changes only with SetColumn, so a caller that sets just the count sees the
// old layout until a column is set.
TEST(ListCtl, AColumnCountAloneLaysNothingOut) {
  fixture f;
  f.list.SetColumnCount(10);
  EXPECT_FALSE(f.list.GetHScroll()->IsVisible());
  f.list.SetColumn(0, -1, nullptr);
  EXPECT_TRUE(f.list.GetHScroll()->IsVisible());
}

// Scrolling moves just far enough. Row 12 spans 612 to 662, below the view, so its bottom edge is
// aligned: 662 - 255 = 407. Row 2 then lies above the view, so its top is aligned: 2 * 51 = 102.
TEST(ListCtl, TheSelectionIsKeptInView) {
  fixture f({0, 0, 300, 255});  // five rows
  f.list.SetColumnCount(1);
  f.list.SetRowCount(20);
  f.list.SelectRow(12);
  EXPECT_EQ(f.list.GetVScroll()->GetPos(), 12u * 51 + 50 - 255);  // the last fully visible row
  f.list.SelectRow(2);
  EXPECT_EQ(f.list.GetVScroll()->GetPos(), 102u);  // at the top
  // Valid rows are 0 to 19, so 20 clears the selection instead of being clamped to the last row.
  f.list.SelectRow(20);
  EXPECT_EQ(f.list.GetSelection(), -1);
  f.list.ScrollToRow(19);
  EXPECT_EQ(f.list.GetSelection(), -1);
  EXPECT_EQ(f.list.GetVScroll()->GetPos(), 19u * 51 + 50 - 255);
  EXPECT_TRUE(f.root.vNotes.empty() || f.root.Of(notifycode::CLICK).empty());  // nothing told
}

// The header takes the top 50 pixels, so a tap's row comes from y less 50 plus the scroll
// position, divided by 51. For y 111 that is 61, in row 1.
TEST(ListCtl, ATapSelectsARow) {
  uiphrases texts;
  uidriver ui;
  fixture f;
  ui.SetRoot(&f.root);
  f.list.SetColumnCount(1);
  f.list.ShowHeader(true);
  ui.Tap(100, 20);  // no rows: ignored
  f.list.SetRowCount(30);
  ui.Tap(100, 20);  // the header: ignored
  EXPECT_TRUE(f.root.Of(notifycode::CLICK).empty());
  ui.Tap(100, 50 + 51 + 10);
  EXPECT_EQ(f.list.GetSelection(), 1);
  // 510 is ten whole rows of 51, so the tap at 60 lands 10 pixels into row 10. Without the scroll
  // position it would pick row 0.
  f.list.GetVScroll()->SetPos(510);
  ui.Tap(100, 50 + 10);
  EXPECT_EQ(f.list.GetSelection(), 10);
  const std::vector<noterec::note> v = f.root.Of(notifycode::CLICK);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], (noterec::note{&f.list, notifycode::CLICK, 6, 1}));
  EXPECT_EQ(v[1], (noterec::note{&f.list, notifycode::CLICK, 6, 10}));
}

TEST(ListCtl, CellsComeFromTheProvider) {
  uiphrases texts;
  fixture f({0, 0, 420, 230});
  std::vector<uint32_t> vPix(20 * 20, 0xFF0000C0);
  gfxdc img(vPix.data(), 20, 20, 20);
  f.m.pImage = &img;
  f.root.SetRect({0, 0, 480, 240});
  f.list.SetColumnCount(3);
  f.list.SetColumn(0, 200, nullptr);
  f.list.SetColumn(1, 100, nullptr);
  f.list.SetColumn(2, 50, nullptr);
  f.list.ShowHeader(true);
  f.list.SetRowHeight(40, 30);
  f.list.SetRowCount(8);
  f.list.SelectRow(2);
  f.list.GetVScroll()->SetPos(20);
  // The body is 200 high under the header and rows are 41 apart. Scrolled by 20 it ends at 220,
  // inside row 5 (205 to 245), which makes row 6 the highest one that may be asked for. Rendering
  // has to come before the check, as drawing is what fills vAsked.
  EXPECT_TRUE(TreeMatchesGolden("cmnctl/listctl", &f.root, 480, 240));
  // Only the rows in view (and one beyond) were asked for, and the header.
  for (int32_t i : f.m.vAsked) EXPECT_TRUE(i >= -1 && i <= 6) << i;
}

TEST(ListCtl, NoRowsShowOnlyTheBody) {
  uiphrases texts;
  fixture f({0, 0, 100, 100});
  f.root.SetRect({0, 0, 100, 100});
  f.list.SetColumnCount(1);
  const std::vector<uint32_t> v = RenderTree(&f.root, 100, 100);
  // Pixels are indexed as y * width + x. The second one is the bottom right corner, where a scroll
  // bar would show if one were drawn.
  EXPECT_EQ(v[50 * 100 + 50], 0xFF606060u);
  EXPECT_EQ(v[99 * 100 + 99], 0xFF606060u);
}

}  // namespace

namespace {

// On the machine's turned screen (orientation 5) rows run from right to
// left and texts are turned a quarter clockwise.
TEST(ListCtl, LooksRightTurned) {
  uiphrases texts;
  galharness gpu;
  // The orientation goes to both the screen manager and the list. The fixture is not used because
  // it fixes both at 0.
  cmnctl::screenman man(TestScrnDesc(), 5);
  noterec root({0, 0, 240, 420});
  model m;
  // Ten names match the ten rows set below.
  for (int i = 0; i < 10; ++i) m.vNames.push_back(L"Zone " + std::to_wstring(i));
  listctl list(&man, 5, &root, 6);
  list.SetRect({0, 0, 240, 420});
  list.SetCellProvider(&model::Cell, &m);
  list.SetColumnCount(2);
  list.SetColumn(0, 250, nullptr);
  list.ShowHeader(true);
  list.SetRowCount(10);
  list.SelectRow(1);
  EXPECT_TRUE(TreeMatchesGolden("cmnctl/listctl-turned", &root, 240, 420));
}

}  // namespace
