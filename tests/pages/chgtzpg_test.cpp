// The time-zone chooser against the simulated system manager: the zones of
// the table by region with the current one chosen, the switch asked for,
// and the wall-clock time set again after it.
#include "pages/chgtzpg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pages.h"
#include "pages/sysmanpage.h"
#include "pages/timepg.h"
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

}  // namespace
