// The time and delays page: the system date and time, the current time
// zone with the way to the zone chooser, and the four customer-screen
// delays (brand time-out, screen saver, sleep, dispense time-out). The
// clock and the zone belong to the system manager, which the page asks and
// tells; the delays are settings. The page also keeps the zone table the
// system manager sent, for the zone chooser.
#pragma once

#include <stdint.h>
#include <time.h>

#include "base/widestr.h"
#include "cmnctl/dateedit.h"
#include "cmnctl/dropradio.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/numedit.h"
#include "cmnctl/timeedit.h"
#include "cmnctl/txtlabel.h"
#include "pages/treelayout.h"

class myscrnman;
namespace sysman {
class protocoltzlist;
}

constexpr uint32_t TIMEPG_DELAYS = 4;

namespace timeid {
enum : int32_t {
  ONOFF = 100,  // + delay
  VALUE = 200,  // + delay
  UNIT = 300,   // + delay
  ZONE = 400,
  DATE = 401,
  TIME = 402,
  SET = 407,
};
}

// The zone state shared with the zone chooser: the table last received
// (owned here, null when none), the current zone's identifier (empty until
// reported) and a count that changes whenever the table is replaced.
namespace timezones {
sysman::protocoltzlist* GetTable();
const widestr& GetCurrentZone();
uint32_t GetGeneration();
// "UTC+1", "UTC-8", "UTC+5.50": the offset in seconds as text; empty when
// it lies outside a day either way.
widestr OffsetText(int32_t iSeconds);
// A "+" or "-", a digit, then only digits.
bool IsNumericAbbreviation(const wchar_t* psz);
// Seconds since the epoch of a local date and time (mktime's rules: fields
// out of range carry over, a daylight-saving flag of -1 lets the zone
// decide); false when this system's time_t cannot hold it.
bool LocalToEpoch(const struct tm& t, int64_t& iSeconds);
}  // namespace timezones

class timepg : public treelayout {
 public:
  explicit timepg(myscrnman* pMan);
  ~timepg() override;

  void Tick(uint32_t uCookie) override;
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  int32_t BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) override;

  void ShowDelay(uint32_t i, uint32_t uMs);
  void ShowZone();

  cmnctl::dropradio& GetOnOff(uint32_t i) { return *m_apOnOff[i]; }
  cmnctl::numedit& GetValue(uint32_t i) { return *m_apValue[i]; }
  cmnctl::dropradio& GetUnit(uint32_t i) { return *m_apUnit[i]; }
  dateedit& GetDate() { return m_date; }
  timeedit& GetTime() { return m_time; }
  cmnctl::menubtn& GetSet() { return m_set; }
  cmnctl::menubtn& GetZoneButton() { return m_zoneBtn; }
  const cmnctl::txtlabel& GetZoneLabel() const { return m_zone; }
  const cmnctl::txtlabel& GetMessage() const { return m_message; }

  static void OnSetClock(void* pPage, uint8_t uStatus);
  static void OnGetZone(void* pPage, uint8_t uStatus, const wchar_t* pszZone);
  static void OnZoneList(void* pPage, uint8_t uStatus, sysman::protocoltzlist* pTable);

 private:
  uint32_t ReadDelay(uint32_t i);
  void CommitDelay(uint32_t i);
  void EndEdits();
  void SetClock();
  void ClockNotSet();
  bool AskZones();
  void ShowFailure(cmnctl::txtlabel& label, uint32_t uWhat, const wchar_t* pszWhy);

  cmnctl::dropradio* m_apOnOff[TIMEPG_DELAYS];
  cmnctl::numedit* m_apValue[TIMEPG_DELAYS];
  cmnctl::dropradio* m_apUnit[TIMEPG_DELAYS];
  float m_afShown[TIMEPG_DELAYS];  // the value each edit was last given
  cmnctl::txtlabel m_message;
  dateedit m_date;
  timeedit m_time;
  cmnctl::menubtn m_set;
  cmnctl::txtlabel m_zone;
  cmnctl::menubtn m_zoneBtn;
  uint8_t m_bNtpPresent;
  uint8_t m_bNtpSynchronised;
  uint8_t m_bZonesSupported;
  uint8_t m_bClockSettable;
  uint8_t m_bDateTimeEdited;
  uint8_t m_bClockFailed;
};
