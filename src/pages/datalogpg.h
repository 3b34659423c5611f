// The data-logging status page: the data logger's version and, as one
// indented text, the status it reports: a general part and one part per
// active logger, each a tree of headed sections and name/value lines. While
// the page is shown the status sent to the data logger asks for detail;
// the text is rebuilt whenever a new status arrives.
#pragma once

#include "base/widestr.h"
#include "cmnctl/txtlabel.h"
#include "pages/treelayout.h"

class myscrnman;
class dlogstatusitt;

class datalogpg : public treelayout {
 public:
  explicit datalogpg(myscrnman* pMan);

  void Tick(uint32_t uCookie) override;
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  int32_t BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) override;

  // The status text from the data logger's last status.
  static widestr BuildText();

  const cmnctl::txtlabel& GetVersion() const { return m_version; }
  const cmnctl::txtlabel& GetStatus() const { return m_status; }

 private:
  int32_t PlaceLabel(uint32_t uOrient, cmnctl::txtlabel& label, int32_t x, int32_t y, int32_t iWidth);

  cmnctl::txtlabel m_version;
  cmnctl::txtlabel m_status;
  uint8_t m_bRefresh;
};
