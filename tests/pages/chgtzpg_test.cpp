// The time-zone chooser against the simulated system manager: the zones of
// the table by region with the current one chosen, the switch asked for,
// and the wall-clock time set again after it.
#include "pages/chgtzpg.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pages.h"
#include "pages/sysmanpage.h"
#include "pages/timepg.h"
#include "sysman/unixtzlist.h"
#include "winman/notifycode.h"

namespace {

constexpr int32_t MENU_TIME = 4;

chgtzpg& Page() { return *static_cast<chgtzpg*>(pages::GetPage(pageid::CHGTZ)); }
timepg& Time() { return *static_cast<timepg*>(pages::GetPage(pageid::TIME)); }

std::string Cell(int32_t iRow, uint32_t uCol) {
  listcell c = {};
  chgtzpg::GetCell(nullptr, iRow, uCol, &c);
  if (c.m_uKind != listcell::TEXT) return "";
  return widestr(static_cast<const wchar_t*>(c.m_pData)).ToUtf8().c_str();
}

// A zone table written cell by cell; a cell never set is missing.
class zonetable : public sysman::protocoltzlist {
 public:
  struct cell {
    int iKind = -1;  // sysman::tzcolumnkind, -1 missing
    std::wstring sText;
    uint32_t u = 0;
  };
  using row = std::array<cell, sysman::TZ_COLUMN_CNT>;

  row& Add(const wchar_t* pszId) {
    m_rows.emplace_back();
    Text(m_rows.size() - 1, 0, pszId);
    Text(m_rows.size() - 1, 1, L"Test");
    return m_rows.back();
  }
  void Text(size_t r, uint32_t c, const wchar_t* psz) { m_rows[r][c] = {sysman::TZCOL_TEXT, psz, 0}; }
  void Int(size_t r, uint32_t c, int32_t i) { m_rows[r][c] = {sysman::TZCOL_INT, L"", static_cast<uint32_t>(i)}; }
  void Float(size_t r, uint32_t c, float f) {
    uint32_t u;
    memcpy(&u, &f, sizeof(u));
    m_rows[r][c] = {sysman::TZCOL_RAW, L"", u};
  }
  size_t Size() const { return m_rows.size(); }

  int GetRowCount() override { return static_cast<int>(m_rows.size()); }
  bool HasColumn(uint32_t uColumn) override { return uColumn < sysman::TZ_COLUMN_CNT; }
  bool GetStringCell(int iRow, uint32_t uColumn, const wchar_t** ppszOut) override {
    const cell* p = Find(iRow, uColumn, sysman::TZCOL_TEXT);
    if (p) *ppszOut = p->sText.c_str();
    return p != nullptr;
  }
  bool GetIntCell(int iRow, uint32_t uColumn, uint32_t* puOut) override {
    return Number(iRow, uColumn, sysman::TZCOL_INT, puOut);
  }
  bool GetRawCell(int iRow, uint32_t uColumn, uint32_t* puOut) override {
    return Number(iRow, uColumn, sysman::TZCOL_RAW, puOut);
  }

 private:
  const cell* Find(int iRow, uint32_t uColumn, int iKind) const {
    if (iRow < 0 || static_cast<size_t>(iRow) >= m_rows.size() || uColumn >= sysman::TZ_COLUMN_CNT) return nullptr;
    const cell& c = m_rows[static_cast<size_t>(iRow)][uColumn];
    return c.iKind == iKind ? &c : nullptr;
  }
  bool Number(int iRow, uint32_t uColumn, int iKind, uint32_t* puOut) const {
    const cell* p = Find(iRow, uColumn, iKind);
    if (p) *puOut = p->u;
    return p != nullptr;
  }
  std::vector<row> m_rows;
};

class ZonePage : public SysmanPage {
 protected:
  void Open() {
    m.LogIn(pageuser::TECHNICIAN);
    m.Tap(MENU_TIME);
    Pump(6);
    m.Tap(&Time().GetZoneButton());
    Pump();
  }
};

TEST_F(ZonePage, CurrentZoneIsChosenAndTheSwitchAskedFor) {
  Open();
  ASSERT_EQ(m.Current(), pages::GetPage(pageid::CHGTZ));
  ASSERT_FALSE(Page().GetRegions().empty());
  EXPECT_TRUE(std::is_sorted(Page().GetRegions().begin(), Page().GetRegions().end()));
  const int32_t iSel = Page().GetList().GetSelection();
  ASSERT_GE(iSel, 0);
  EXPECT_EQ(Cell(-1, 0), "Zone");
  EXPECT_EQ(Cell(iSel, 0), "Berlin");
  EXPECT_EQ(Cell(iSel, 2), "UTC+1");
  EXPECT_EQ(Cell(static_cast<int32_t>(Page().GetRows().size()), 0), "") << "beyond the rows";
  EXPECT_EQ(Page().GetAccept().GetState(), BTN_NORMAL);
  EXPECT_TRUE(m.Shows("pages/chgtz"));

  m_peer.ClearReceived();
  m.Tap(&Page().GetAccept());
  Pump(6);
  ASSERT_TRUE(Asked(sysman::SYSMAN_SETZONE));
  EXPECT_TRUE(Asked(sysman::SYSMAN_SETCLOCK)) << "the wall-clock time is kept";
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::TIME));
}

TEST_F(ZonePage, ReplacedTableRebuildsTheLists) {
  Open();
  ASSERT_FALSE(Page().GetRows().empty());
  // The time page asks for the zones again (as after setting the clock):
  // its table is dropped until the new one arrives, and so are the rows.
  Time().OnMessage(0, nullptr, notifycode::SHOWN, 0, 0);
  EXPECT_EQ(Cell(0, 0), "");
  EXPECT_TRUE(Page().GetRows().empty());
  Pump(6);
  EXPECT_EQ(Cell(0, 0).empty(), false);
}

TEST_F(ZonePage, RefusedSwitchStaysOnThePage) {
  m_peer.SetReply(sysman::SYSMAN_SETZONE, {sysman::SYSMAN_SETZONE, 4, {}, {}});
  Open();
  m.Tap(&Page().GetAccept());
  Pump(6);
  EXPECT_EQ(m.Current(), pages::GetPage(pageid::CHGTZ));
  EXPECT_EQ(Page().GetAccept().GetState(), BTN_NORMAL);
}

// Rows without a key (a sort value that is not a number, missing offsets,
// no name) go after the rows that have it, whatever else they hold; rows
// equal in every key keep the table's order. More rows than std::sort
// sorts by plain insertion.
TEST_F(ZonePage, RowsWithoutAKeyGoLast) {
  Open();
  ASSERT_EQ(m.Current(), pages::GetPage(pageid::CHGTZ));
  zonetable* pTable = new zonetable;
  // Sort value first ("America/Los_Angeles" below -100 turns it on): the
  // offsets run the other way.
  const int A_ORDER[] = {7, 0, 13, 2, 19, 5, 11, 1, 17, 8, 3, 15, 10, 6, 18, 4, 12, 9, 16, 14};
  for (int i : A_ORDER) {
    const std::wstring sName = L"a" + std::to_wstring(100 + i).substr(1);
    pTable->Add(i == 0 ? L"America/Los_Angeles" : L"zone");
    const size_t r = pTable->Size() - 1;
    pTable->Text(r, 3, sName.c_str());
    pTable->Float(r, 5, i == 0 ? -118.24f : static_cast<float>(i));
    pTable->Int(r, 6, (20 - i) * 3600);
  }
  // No sort value (not a number, or none): by current offset.
  const int B_ORDER[] = {4, 9, 0, 6, 2, 8, 1, 7, 3, 5};
  for (int i : B_ORDER) {
    const std::wstring sName = L"b" + std::to_wstring(100 + i).substr(1);
    pTable->Add(L"zone");
    const size_t r = pTable->Size() - 1;
    pTable->Text(r, 3, sName.c_str());
    if (i % 2) pTable->Float(r, 5, NAN);
    pTable->Int(r, 6, i * 1800);
    pTable->Int(r, 8, 5 * 3600);
  }
  // Neither sort value nor offsets: by name; nothing at all: table order,
  // shown by identifier.
  for (const wchar_t* psz : {L"c03", L"c01", L"c04", L"c00", L"c02"}) {
    pTable->Add(L"zone");
    pTable->Text(pTable->Size() - 1, 3, psz);
  }
  for (const wchar_t* psz : {L"d0", L"d1", L"d2", L"d3", L"d4"}) pTable->Add(psz);
  timepg::OnZoneList(&Time(), sysman::SYSMAN_ST_OK, pTable);

  std::vector<std::string> want;
  for (int i = 0; i < 20; ++i) want.push_back("a" + std::to_string(100 + i).substr(1));
  for (int i = 0; i < 10; ++i) want.push_back("b" + std::to_string(100 + i).substr(1));
  for (int i = 0; i < 5; ++i) want.push_back("c" + std::to_string(100 + i).substr(1));
  for (int i = 0; i < 5; ++i) want.push_back("d" + std::to_string(i));
  std::vector<std::string> got;
  for (int32_t n = 0; Cell(n, 0) != ""; ++n) got.push_back(Cell(n, 0));
  EXPECT_EQ(got, want);
}

}  // namespace
