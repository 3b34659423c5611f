// The time-zone chooser, opened from the time page: the zones of the table
// the system manager sent, by region (a drop-down above a five-column list)
// and an Accept button that asks the system manager to switch. After a
// switch the screen-saver schedule follows the new local time, and the
// wall-clock time stays what it was unless an NTP daemon keeps the clock.
#pragma once

#include <stdint.h>
#include <time.h>

#include <vector>

#include "base/widestr.h"
#include "cmnctl/dropradio.h"
#include "cmnctl/listctl.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/txtlabel.h"
#include "pages/page.h"

class myscrnman;

namespace chgtzid {
enum : int32_t { REGION = 1, LIST = 2, ACCEPT = 3 };
}

class chgtzpg : public page {
 public:
  explicit chgtzpg(myscrnman* pMan);

  control* GetControl(uint32_t uScreen) override { return uScreen ? nullptr : &m_root; }
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;

  static void GetCell(void* pContext, int32_t iRow, uint32_t uColumn, listcell* pOut);
  static void OnSetZone(void* pPage, uint8_t uStatus);

  cmnctl::dropradio& GetRegion() { return m_region; }
  cmnctl::listctl& GetList() { return m_list; }
  cmnctl::menubtn& GetAccept() { return m_accept; }
  // The regions and the table rows listed for the chosen one.
  const std::vector<widestr>& GetRegions() const;
  const std::vector<uint32_t>& GetRows() const;

 private:
  void Layout();
  void FillRegions();
  void ChooseRegion(uint32_t uIndex);
  void UpdateAccept();
  void Accept();

  myscrnman* m_pMan;
  pagestack m_root;
  cmnctl::txtlabel m_label;
  cmnctl::dropradio m_region;
  cmnctl::listctl m_list;
  cmnctl::menubtn m_accept;
  struct tm m_tmAccepted;
  time_t m_tAsked;
};
