// The system settings page: one option group per machine-wide setting of
// the customer screen (portions, nutrition display, custom background,
// volume unit, time format), each choice written to the settings at once.
// Rows whose setting this machine cannot change are not shown.
#pragma once

#include <stdint.h>

#include "cmnctl/radio.h"
#include "cmnctl/txtlabel.h"
#include "pages/treelayout.h"

class myscrnman;

namespace systemid {
enum : int32_t {
  NUTRITION = 101,
  PORTIONS = 102,
  INTERFACE = 103,
  UNIT = 104,
  BACKGROUND = 105,
  TIME_FORMAT = 108,
};
}

class systempg : public treelayout {
 public:
  explicit systempg(myscrnman* pMan);

  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  int32_t BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) override;

  cmnctl::radio& GetOption(int32_t iId);

 private:
  cmnctl::radio m_interface;
  cmnctl::radio m_portions;
  cmnctl::radio m_nutrition;
  cmnctl::radio m_background;
  cmnctl::radio m_unit;
  cmnctl::radio m_timeFormat;
  cmnctl::txtlabel m_note;
};
