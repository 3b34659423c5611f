/*
 * Shows and changes the four delays, the time zone and the clock. SHOWN finds out what the machine
 * supports, and BuildRow turns those flags and the settings into rows, so a changed flag becomes
 * visible at the next Relayout. The current zone and the zone table arrive as separate replies in
 * either order; both are kept in vZones, and ShowZone does nothing until it has the two. The date
 * and time edits follow the system clock until the user changes them, and follow it again after a
 * successful set, a first synchronisation or a new SHOWN. BACK writes the changed delays, then
 * stops zone replies from being used and drops the table.
 */
#include "pages/timepg.h"

#include <math.h>
#include <stdio.h>
#include <time.h>

#include "base/ntp.h"
#include "base/phrasetable.h"
#include "cfgsetting.h"
#include "linux/linuxsyscfg.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "sysman/sysman.h"
#include "sysman/unixtzlist.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

constexpr uint32_t PHRASE_TITLE = 145;
constexpr uint32_t PHRASE_DISABLED = 150, PHRASE_ENABLED = 151;
// Index 0 is seconds, 1 minutes and 2 hours; ShowDelay selects by this number and ReadDelay
// multiplies by 60 that many times.
constexpr uint32_t PHRASE_UNITS[3] = {152, 153, 154};
constexpr uint32_t PHRASE_DATE_TIME = 282, PHRASE_ZONE = 284, PHRASE_CHANGE = 285, PHRASE_SET = 286;
constexpr uint32_t PHRASE_ZONE_PLAIN = 287, PHRASE_ZONE_ABBREV = 290;
constexpr uint32_t PHRASE_NTP_LOCKED = 288, PHRASE_NTP_PENDING = 289;
constexpr uint32_t PHRASE_WRITE_ERROR = 241;

constexpr uint32_t RED = 0xFFFF0000, BLACK = 0xFF000000;
constexpr int32_t DELAY_ROW_H = 51;
constexpr int32_t ZONE_OFFSET_MAX = 86400;

enum : uint32_t { ROW_DELAY = 1, ROW_ZONE = 5, ROW_DATE = 6 };

const hieritem ROWS[] = {
    {0, 0, 283}, {1, ROW_DATE, 282}, {1, ROW_ZONE, 284}, {0, 0, 146},
    {1, 1, 147}, {1, 2, 148},        {1, 3, 149},        {1, 4, 182},
};

// Delay i: its on/off and time settings.
struct delaysetting {
  bool (cfgsetting::*pfnEnabled)() const;
  void (cfgsetting::*pfnSetEnabled)(bool);
  uint32_t (cfgsetting::*pfnTime)() const;
  void (cfgsetting::*pfnSetTime)(uint32_t);
};
// The position of an entry ties everything together: entry 2 belongs to row 3, to slot 2 of the
// control arrays and to the ids ONOFF + 2, VALUE + 2 and UNIT + 2. Reordering it means reordering
// the rows as well.
const delaysetting DELAYS[TIMEPG_DELAYS] = {
    {&cfgsetting::GetBrandToEnabled, &cfgsetting::SetBrandToEnabled, &cfgsetting::GetBrandToTime,
     &cfgsetting::SetBrandToTime},
    {&cfgsetting::GetSSEnabled, &cfgsetting::SetSSEnabled, &cfgsetting::GetSSTime, &cfgsetting::SetSSTime},
    {&cfgsetting::GetAutoSleepEnabled, &cfgsetting::SetAutoSleepEnabled, &cfgsetting::GetAutoSleepTime,
     &cfgsetting::SetAutoSleepTime},
    {&cfgsetting::GetDispenseToEnabled, &cfgsetting::SetDispenseToEnabled, &cfgsetting::GetDispenseToTime,
     &cfgsetting::SetDispenseToTime},
};

// Lives outside the page because the functions in timezones hand it to other code. It owns the
// table; m_bRepliesOn is true from SHOWN until BACK.
struct zonestate {
  sysman::protocoltzlist* m_pTable = nullptr;
  widestr m_sCurrent;
  uint32_t m_uGeneration = 0;
  bool m_bRepliesOn = false;
  ~zonestate() { delete m_pTable; }
};
zonestate vZones;

void ReplaceTable(sysman::protocoltzlist* pTable) {
  // Takes ownership of pTable, which may be null but must not be the table already held, as that
  // one is deleted first. The generation also rises when the table is only dropped, so a user of
  // the old pointer can tell that it has gone.
  delete vZones.m_pTable;
  vZones.m_pTable = pTable;
  ++vZones.m_uGeneration;
}

int32_t CellW(uint32_t uOrient, const scrndesc& d) { return static_cast<int32_t>((uOrient & orient::SWAP) ? d.m_uCellH : d.m_uCellW); }
int32_t CellH(uint32_t uOrient, const scrndesc& d) { return static_cast<int32_t>((uOrient & orient::SWAP) ? d.m_uCellW : d.m_uCellH); }

void Away(control& c) {
  c.SetVisible(false);
  c.SetPos(-300, -300);
}

// The logical rect of w x h with its top-left corner on q.
void PlaceTopLeft(uint32_t uOrient, control& c, const point& q, int32_t w, int32_t h) {
  rect r;
  geom::RectAtPoint(&r, uOrient, &q, anchor::TOPLEFT, w, h);
  c.SetRect(r);
}

// The point dx logical pixels right of the control's top-right corner.
point RightOf(uint32_t uOrient, const control& c, int32_t dx) {
  point tr, q;
  geom::AnchorPoint(&tr, uOrient, &c.GetRect(), anchor::TOPRIGHT);
  geom::OffsetPoint(&q, &tr, uOrient, dx, 0);
  return q;
}

}  // namespace

namespace timezones {

sysman::protocoltzlist* GetTable() { return vZones.m_pTable; }
const widestr& GetCurrentZone() { return vZones.m_sCurrent; }
uint32_t GetGeneration() { return vZones.m_uGeneration; }

widestr OffsetText(int32_t iSeconds) {
  // An offset of more than a day either way gives an empty text, which ShowZone treats as having
  // no offset. Otherwise whole hours print without decimals: 3600 gives "UTC+1", 0 gives "UTC+0",
  // and -12600 gives "UTC-3.50".
  if (iSeconds < -ZONE_OFFSET_MAX || iSeconds > ZONE_OFFSET_MAX) return widestr();
  char sz[12];
  if (iSeconds % 3600 == 0)
    snprintf(sz, sizeof(sz), "UTC%+d", iSeconds / 3600);
  else
    snprintf(sz, sizeof(sz), "UTC%+.2f", static_cast<double>(static_cast<float>(iSeconds) / 3600.0f));
  return widestr::FromLatin1(sz);
}

bool IsNumericAbbreviation(const wchar_t* psz) {
  // True for a sign followed by digits alone, such as "+03" or "-0330", and false for "CET" or a
  // lone "+". ShowZone leaves such an abbreviation out, since it would only repeat the offset.
  if (!psz || (psz[0] != L'+' && psz[0] != L'-') || !(psz[1] >= L'0' && psz[1] <= L'9')) return false;
  for (const wchar_t* p = psz + 2; *p; ++p)
    if (*p < L'0' || *p > L'9') return false;
  return true;
}

// mktime answers -1 both when it fails (a 32-bit time_t ends in 1901 and
// 2038) and for 23:59:59 on 1969-12-31 in UTC. A conversion counts only when
// mktime filled in the weekday, which it does on success alone, and the
// result reads back as the date and time it normalised the fields to.
bool LocalToEpoch(const struct tm& t, int64_t& iSeconds) {
  struct tm norm = t;
  norm.tm_wday = -1;
  const time_t when = mktime(&norm);
  struct tm back;
  if (norm.tm_wday < 0 || !localtime_r(&when, &back)) return false;
  // The comparison is with the normalised fields and not with t, so 30 February passes as the day
  // in March that mktime made of it.
  if (back.tm_year != norm.tm_year || back.tm_mon != norm.tm_mon || back.tm_mday != norm.tm_mday ||
      back.tm_hour != norm.tm_hour || back.tm_min != norm.tm_min || back.tm_sec != norm.tm_sec)
    return false;
  iSeconds = static_cast<int64_t>(when);
  return true;
}

}  // namespace timezones

timepg::timepg(myscrnman* pMan)
    : treelayout(pMan, PHRASE_TITLE, sizeof(ROWS) / sizeof(ROWS[0]), ROWS),
      m_afShown{},
      m_message(pMan, pMan->GetOrientation(), GetRowHost()),
      m_date(pMan, pMan->GetOrientation(), GetRowHost(), timeid::DATE),
      m_time(pMan, pMan->GetOrientation(), GetRowHost(), timeid::TIME),
      m_set(pMan, pMan->GetOrientation(), GetRowHost(), timeid::SET),
      m_zone(pMan, pMan->GetOrientation(), GetRowHost()),
      m_zoneBtn(pMan, pMan->GetOrientation(), GetRowHost(), timeid::ZONE),
      m_bNtpPresent(0),
      m_bNtpSynchronised(0),
      m_bZonesSupported(0),
      m_bClockSettable(0),
      m_bDateTimeEdited(0),
      m_bClockFailed(0) {
  const uint32_t uOrient = pMan->GetOrientation();
  for (uint32_t i = 0; i < TIMEPG_DELAYS; ++i) {
    const int32_t n = static_cast<int32_t>(i);
    m_apOnOff[i] = new cmnctl::dropradio(pMan, uOrient, GetRowHost(), timeid::ONOFF + n);
    m_apOnOff[i]->SetOptionCount(2);
    m_apOnOff[i]->SetOptionPhrase(0, PHRASE_DISABLED);
    m_apOnOff[i]->SetOptionPhrase(1, PHRASE_ENABLED);
    m_apValue[i] = new cmnctl::numedit(pMan, uOrient, GetRowHost(), timeid::VALUE + n);
    // The edit holds at most 9999 whole units, which is where the 9999 limits in ShowDelay come
    // from.
    m_apValue[i]->SetRange(0.0f, 9999.0f);
    m_apValue[i]->SetDecimals(0);
    m_apUnit[i] = new cmnctl::dropradio(pMan, uOrient, GetRowHost(), timeid::UNIT + n);
    m_apUnit[i]->SetOptionCount(3);
    for (uint32_t u = 0; u < 3; ++u) m_apUnit[i]->SetOptionPhrase(u, PHRASE_UNITS[u]);
  }
  m_set.SetPhrase(PHRASE_SET);
  m_zoneBtn.SetPhrase(PHRASE_CHANGE);
  m_time.SetShowSeconds(true);
}

timepg::~timepg() {
  for (uint32_t i = 0; i < TIMEPG_DELAYS; ++i) {
    delete m_apOnOff[i];
    delete m_apValue[i];
    delete m_apUnit[i];
  }
}

// The largest unit that shows the delay whole (to within 1 %).
void timepg::ShowDelay(uint32_t i, uint32_t uMs) {
  // The delay in seconds, minutes and hours, each rounded to the nearest. h is nonzero only from
  // 1800 s and m only from 30 s, so the divisions below never meet a zero.
  const uint32_t s = (uMs + 500) / 1000, m = (s + 30) / 60, h = (s + 1800) / 3600;
  uint32_t uUnit = 0;
  // 90000 ms gives s = 90 and m = 2, which is 33 % off, so it stays 90 seconds; 3590000 ms gives m
  // = 60 and h = 1 and shows as hours. A number too long for the edit moves up a unit even when it
  // is not whole: 10000 s becomes about 166.7 minutes.
  if (h != 0 && (m > 9999 || fabsf(static_cast<float>(h) * 60.0f / static_cast<float>(m) - 1.0f) < 0.01f))
    uUnit = 2;
  else if (m != 0 && (s > 9999 || fabsf(static_cast<float>(m) * 60.0f / static_cast<float>(s) - 1.0f) < 0.01f))
    uUnit = 1;
  const float afDiv[3] = {1000.0f, 60000.0f, 3600000.0f};
  // The exact quotient is remembered as it was given to the edit; EDIT_DONE and BACK compare
  // against it to see whether the user changed the number.
  m_afShown[i] = static_cast<float>(uMs) / afDiv[uUnit];
  m_apValue[i]->SetValue(m_afShown[i]);
  m_apUnit[i]->Select(uUnit);
}

uint32_t timepg::ReadDelay(uint32_t i) {
  // The number as the edit shows it, whole.
  float f = roundf(m_apValue[i]->GetValue()) * 1000.0f;
  // Minutes multiply once and hours twice: 5 in minutes is 5 * 1000 * 60 = 300000 ms.
  for (uint32_t u = 0; u < m_apUnit[i]->GetSelection() && u < 2; ++u) f *= 60.0f;
  f += 0.5f;
  // Written as a negation so that a value that is not a number also ends as 0.
  if (!(f >= 0.0f)) return 0;
  // A float beyond the range of uint32_t must not be cast. 9999 hours would be about 36 thousand
  // million ms and is held at the maximum.
  if (f >= 4294967295.0f) return 4294967295u;
  return static_cast<uint32_t>(f);
}

void timepg::CommitDelay(uint32_t i) {
  const delaysetting& d = DELAYS[i];
  (vCfgSetting.*d.pfnSetTime)(ReadDelay(i));
  // The value is read back from the settings, so the edit shows what they now return. The unit may
  // change with it: 120 seconds comes back as 2 minutes. m_afShown is renewed too, so the same
  // edit does not count as changed again.
  ShowDelay(i, (vCfgSetting.*d.pfnTime)());
}

void timepg::EndEdits() {
  for (cmnctl::numedit* p : m_apValue) m_pMan->EndEdit(p);
}

int32_t timepg::BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) {
  const scrndesc& desc = m_pMan->GetDesc();
  const int32_t cw = CellW(uOrient, desc), ch = CellH(uOrient, desc);
  const point at = {x, y};
  if (uRow >= ROW_DELAY && uRow < ROW_DELAY + TIMEPG_DELAYS) {
    const uint32_t i = uRow - ROW_DELAY;
    const delaysetting& d = DELAYS[i];
    geom::PlaceAt(uOrient, m_apOnOff[i], &at, anchor::TOPLEFT);
    // Each control is placed against the one to its left, so the on/off selector has to be placed
    // before the number, and the number before the unit.
    PlaceTopLeft(uOrient, *m_apValue[i], RightOf(uOrient, *m_apOnOff[i], cw / 2), 3 * cw / 2, ch);
    if ((vCfgSetting.*d.pfnEnabled)()) {
      m_apOnOff[i]->Select(1);
      m_apValue[i]->SetVisible(true);
      m_apValue[i]->SetDisabled(false);
      const point u = RightOf(uOrient, *m_apValue[i], 2);
      geom::PlaceAt(uOrient, m_apUnit[i], &u, anchor::TOPLEFT);
      m_apUnit[i]->SetVisible(true);
    } else {
      m_apOnOff[i]->Select(0);
      m_apValue[i]->SetVisible(false);
      m_apValue[i]->SetDisabled(true);
      Away(*m_apUnit[i]);
    }
    // Done for a disabled delay as well, so that its hidden edit equals m_afShown and BACK does
    // not write it. A layout thus replaces a number that has not been committed.
    ShowDelay(i, (vCfgSetting.*d.pfnTime)());
    return DELAY_ROW_H;
  }
  if (uRow == ROW_ZONE) {
    if (!m_bZonesSupported) {
      m_zone.SetVisible(false);
      m_zoneBtn.SetVisible(false);
      return -1;
    }
    PlaceTopLeft(uOrient, m_zone, at, iWidth - 3 * cw, ch);
    point tr;
    // The right corner is the last pixel inside the row, hence iWidth - 1. The button takes three
    // cells there and the label has the rest of the width.
    geom::OffsetPoint(&tr, &at, uOrient, iWidth - 1, 0);
    rect r;
    geom::RectAtPoint(&r, uOrient, &tr, anchor::TOPRIGHT, 3 * cw, ch);
    m_zoneBtn.SetRect(r);
    m_zone.SetVisible(true);
    m_zoneBtn.SetVisible(true);
    return ch;
  }
  if (uRow == ROW_DATE) {
    if (!m_bClockSettable) {
      m_date.SetVisible(false);
      m_time.SetVisible(false);
      m_set.SetVisible(false);
      m_message.SetVisible(false);
      return -1;
    }
    int32_t iLabelH = 0;
    // Only a machine with NTP that has synchronised locks the edits; while synchronisation is
    // pending the user may still set the clock.
    const bool bLocked = m_bNtpPresent && m_bNtpSynchronised;
    if (m_bNtpPresent || m_bClockFailed) {
      // After a failed set the label already holds the text from ShowFailure, which the NTP
      // phrases must not replace.
      if (!m_bClockFailed) {
        m_message.SetPhrase(bLocked ? PHRASE_NTP_LOCKED : PHRASE_NTP_PENDING);
        m_message.SetTextColour(bLocked ? BLACK : RED);
      }
      // The label first gets 200 pixels of height so that the wrapped text can be measured, and is
      // then cut to the height found. The measured rect is in screen directions, so with SWAP its
      // w is the height of the text.
      PlaceTopLeft(uOrient, m_message, at, iWidth, 200);
      const rect rText = m_message.MeasureText();
      iLabelH = static_cast<int32_t>((uOrient & orient::SWAP) ? rText.w : rText.h);
      PlaceTopLeft(uOrient, m_message, at, iWidth, iLabelH);
      m_message.SetVisible(true);
    } else {
      m_message.SetVisible(false);
    }
    point start;
    geom::OffsetPoint(&start, &at, uOrient, 0, iLabelH);
    m_date.SetVisible(true);
    m_time.SetVisible(true);
    m_date.SetDisabled(bLocked);
    m_time.SetDisabled(bLocked);
    geom::PlaceAt(uOrient, &m_date, &start, anchor::TOPLEFT);
    PlaceTopLeft(uOrient, m_time, RightOf(uOrient, m_date, cw / 2 + 1),
                 (vCfgSetting.GetUse12Hour() ? 7 : 5) * cw / 2, ch);
    point tr;
    geom::OffsetPoint(&tr, &start, uOrient, iWidth - 1, 0);
    rect r;
    geom::RectAtPoint(&r, uOrient, &tr, anchor::TOPRIGHT, 3 * cw, ch);
    m_set.SetRect(r);
    if (bLocked)
      m_set.SetState(BTN_HIDDEN);
    else
      m_set.SetState(m_bDateTimeEdited ? BTN_NORMAL : BTN_DISABLED);
    return iLabelH + ch;
  }
  return -1;
}

void timepg::ShowZone() {
  sysman::protocoltzlist* pTable = vZones.m_pTable;
  // Both replies call this and the first of them returns here, so it does not matter which comes
  // last.
  if (vZones.m_sCurrent.GetLength() == 0 || !pTable) return;
  // The button is enabled before the search, so a current zone that the table lacks can still be
  // changed.
  m_zoneBtn.SetState(BTN_NORMAL);
  m_zone.SetTextColour(BLACK);
  const int iRows = pTable->GetRowCount();
  for (int r = 0; r < iRows; ++r) {
    const wchar_t* pszId = nullptr;
    if (!pTable->GetStringCell(r, 0, &pszId) || vZones.m_sCurrent != pszId) continue;
    const wchar_t* pszName = nullptr;
    // Without a name in column 3 the row is shown by its id from column 0.
    if (!pTable->GetStringCell(r, 3, &pszName) || !pszName || !*pszName) pszName = pszId;
    uint32_t uOffset = 0;
    widestr sOffset;
    // The offset may be held as an integer cell or a raw one. It arrives unsigned and is cast
    // back, so 0xFFFFF1F0 becomes -3600.
    if (pTable->GetIntCell(r, 6, &uOffset) || pTable->GetRawCell(r, 6, &uOffset)) sOffset = timezones::OffsetText(static_cast<int32_t>(uOffset));
    if (sOffset.GetLength() == 0) {
      m_zone.SetText(pszName);
      return;
    }
    const wchar_t* pszAbbrev = nullptr;
    const bool bAbbrev = pTable->GetStringCell(r, 7, &pszAbbrev) && pszAbbrev && *pszAbbrev &&
                         !timezones::IsNumericAbbreviation(pszAbbrev);
    m_zone.SetPhrase(bAbbrev ? PHRASE_ZONE_ABBREV : PHRASE_ZONE_PLAIN);
    m_zone.SetParamText(0, pszName);
    m_zone.SetParamText(1, sOffset);
    if (bAbbrev) m_zone.SetParamText(2, pszAbbrev);
    return;
  }
  m_zone.SetText(L"");
}

// A failed request is told in red in its row.
void timepg::ShowFailure(cmnctl::txtlabel& label, uint32_t uWhat, const wchar_t* pszWhy) {
  label.SetText(widestr(vPhraseTable.GetText(uWhat)) + L": " + pszWhy);
  label.SetTextColour(RED);
}

bool timepg::AskZones() {
  bool bAsked = false;
  // The old data is dropped only once its request has been accepted, so a refused one leaves it in
  // use. This relies on the reply coming after the request has returned; otherwise the new data
  // would be wiped.
  if (sysman::RequestZoneList(OnZoneList, this, 0)) {
    ReplaceTable(nullptr);
    bAsked = true;
  }
  if (sysman::RequestGetTimeZone(OnGetZone, this)) {
    vZones.m_sCurrent = L"";
    bAsked = true;
  }
  return bAsked;
}

void timepg::SetClock() {
  m_pMan->SwitchEdit(nullptr);
  if (!m_bDateTimeEdited) return;
  const uint32_t s = m_time.GetSeconds();
  struct tm t = {};
  // struct tm counts years from 1900 and months from 0, so March 2024 is 124 and 2.
  t.tm_year = m_date.GetYear() - 1900;
  t.tm_mon = m_date.GetMonth() - 1;
  t.tm_mday = m_date.GetDay();
  t.tm_hour = static_cast<int>(s / 3600);
  t.tm_min = static_cast<int>(s / 60 % 60);
  t.tm_sec = static_cast<int>(s % 60);
  // -1 leaves it to mktime to work out whether daylight saving applies on that date.
  t.tm_isdst = -1;
  int64_t iWhen = 0;
  if (!timezones::LocalToEpoch(t, iWhen)) {
    // A date the clock cannot hold is refused like a clock the system
    // manager would not set.
    ClockNotSet();
    return;
  }
  // The time travels as two 32-bit halves, low one first: 0x100000005 is sent as 5 and 1.
  const uint64_t uWhen = static_cast<uint64_t>(iWhen);
  if (sysman::RequestSetClock(static_cast<uint32_t>(uWhen), static_cast<uint32_t>(uWhen >> 32), OnSetClock, this))
    m_set.SetState(BTN_HIGHLIGHT);
}

// The failure look; the user's date and time stay in the edits, to be
// corrected and set again.
void timepg::ClockNotSet() {
  // The flag and the text must both be set before Relayout: BuildRow keeps the text because of the
  // flag, and measures it to find the height of the row.
  m_bClockFailed = 1;
  ShowFailure(m_message, PHRASE_DATE_TIME, vPhraseTable.GetText(PHRASE_WRITE_ERROR));
  Relayout();
  m_set.SetState(BTN_NORMAL);
}

void timepg::OnSetClock(void* pPage, uint8_t uStatus) {
  timepg& pg = *static_cast<timepg*>(pPage);
  if (uStatus != sysman::SYSMAN_ST_OK) {
    pg.ClockNotSet();
    return;
  }
  pg.m_bClockFailed = 0;
  pg.m_set.SetState(BTN_DISABLED);
  // With the edits no longer marked as changed, Tick fills them from the system clock again.
  pg.m_bDateTimeEdited = 0;
  pg.Relayout();
  // The zone data is requested anew because an offset and its abbreviation can depend on the date.
  // The button stays disabled until ShowZone has both replies.
  if (pg.m_bZonesSupported && pg.AskZones()) pg.m_zoneBtn.SetState(BTN_DISABLED);
}

void timepg::OnGetZone(void* pPage, uint8_t uStatus, const wchar_t* pszZone) {
  // A reply that comes after BACK is ignored before the page is touched.
  if (!vZones.m_bRepliesOn) return;
  timepg& pg = *static_cast<timepg*>(pPage);
  if (uStatus != sysman::SYSMAN_ST_OK) {
    pg.ShowFailure(pg.m_zone, PHRASE_ZONE, L"--");
    return;
  }
  vZones.m_sCurrent = pszZone ? pszZone : L"";
  if (vZones.m_sCurrent.GetLength() && vZones.m_pTable) pg.ShowZone();
}

void timepg::OnZoneList(void* pPage, uint8_t uStatus, sysman::protocoltzlist* pTable) {
  timepg& pg = *static_cast<timepg*>(pPage);
  // The table belongs to this callback, so each path either deletes it or passes it to
  // ReplaceTable. After BACK it is deleted without a word on the page; a failure while the page is
  // in use is shown.
  if (!vZones.m_bRepliesOn || uStatus != sysman::SYSMAN_ST_OK || !pTable) {
    delete pTable;
    if (vZones.m_bRepliesOn) pg.ShowFailure(pg.m_zone, PHRASE_ZONE, L"--");
    return;
  }
  ReplaceTable(pTable);
  if (vZones.m_sCurrent.GetLength()) pg.ShowZone();
}

void timepg::Tick(uint32_t uCookie) {
  if (uCookie != 1) return;
  if (!m_bDateTimeEdited) {
    const time_t now = time(nullptr);
    struct tm t;
    if (localtime_r(&now, &t)) {
      m_date.SetYear(t.tm_year + 1900);
      m_date.SetMonth(t.tm_mon + 1);
      m_date.SetDay(t.tm_mday);
      m_time.SetSeconds(static_cast<uint32_t>(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec));
    }
  }
  if (!m_bNtpSynchronised && ntp::IsSynchronised()) {
    // The first synchronisation discards a date and time the user was still entering. The flag is
    // not cleared here if synchronisation is lost later; it is read afresh at the next SHOWN.
    m_bDateTimeEdited = 0;
    m_bNtpSynchronised = 1;
    Relayout();
  }
}

int timepg::OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) {
  if (uSource == 0 && iCode == notifycode::SHOWN) {
    m_bZonesSupported = syscfg::HasFeature(0, L"zoneinfo") && syscfg::HasFeature(1, L"time");
    m_bClockSettable = syscfg::HasFeature(1, L"time");
    m_bNtpPresent = syscfg::HasFeature(0, L"ntpd") || ntp::IsAnswering();
    m_bNtpSynchronised = ntp::IsSynchronised();
    m_bDateTimeEdited = 0;
    m_bClockFailed = 0;
    m_time.Set12Hour(vCfgSetting.GetUse12Hour());
    if (m_bZonesSupported) {
      // Replies must be switched on before AskZones, or its callbacks would throw the answers
      // away.
      vZones.m_bRepliesOn = true;
      m_zone.SetText(L"");
      m_zone.SetTextColour(BLACK);
      m_zoneBtn.SetState(BTN_DISABLED);
      AskZones();
    }
    // The base class gets SHOWN last, when the flags that BuildRow reads have been set.
    return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
  }
  switch (iCode) {
    case notifycode::CLICK:
      if (iArg1 >= timeid::ONOFF && iArg1 < timeid::ONOFF + static_cast<int32_t>(TIMEPG_DELAYS)) {
        (vCfgSetting.*DELAYS[iArg1 - timeid::ONOFF].pfnSetEnabled)(iArg2 != 0);
        // The number and unit are shown or hidden by BuildRow, so switching a delay needs a new
        // layout.
        Relayout();
      } else if (iArg1 >= timeid::VALUE && iArg1 < timeid::VALUE + static_cast<int32_t>(TIMEPG_DELAYS)) {
      } else if (iArg1 >= timeid::UNIT && iArg1 < timeid::UNIT + static_cast<int32_t>(TIMEPG_DELAYS)) {
        // The number stays and the new unit is applied to it: 5 seconds switched to minutes stores
        // 300000 ms, and 60 switched to minutes comes back as 1 hour.
        CommitDelay(static_cast<uint32_t>(iArg1 - timeid::UNIT));
      } else if (iArg1 == timeid::ZONE) {
        // The table is kept when going to the zone page, which can reach it through
        // timezones::GetTable.
        if (vZones.m_sCurrent.GetLength() && vZones.m_pTable) navtrail::GoTo(pageid::CHGTZ);
      } else if (iArg1 == timeid::DATE || iArg1 == timeid::TIME) {
        m_bDateTimeEdited = 1;
        m_set.SetState(BTN_NORMAL);
      } else if (iArg1 == timeid::SET) {
        SetClock();
      } else {
        EndEdits();
      }
      return 1;
    case notifycode::EDIT_DONE:
      // With iArg2 at 0, finishing the date goes on to the time, and finishing the time closes the
      // edit.
      if (iArg1 == timeid::DATE && iArg2 == 0) {
        m_pMan->BeginEdit(&m_time);
      } else if (iArg1 == timeid::TIME && iArg2 == 0) {
        m_pMan->EndEdit(&m_time);
      } else if (iArg1 >= timeid::VALUE && iArg1 < timeid::VALUE + static_cast<int32_t>(TIMEPG_DELAYS)) {
        // Closing the keypad after Enter ends the edit a second time; the
        // delay is written only when its number was changed, so the value
        // just stored is not rounded to the unit it is now shown in.
        const uint32_t i = static_cast<uint32_t>(iArg1 - timeid::VALUE);
        if (m_apValue[i]->GetValue() != m_afShown[i]) CommitDelay(i);
        EndEdits();
      }
      return 1;
    case notifycode::DROP_OPEN:
      EndEdits();
      return 1;
    case notifycode::BACK:
      // Only delays whose number the user changed are written: committing an
      // untouched one would round it to the unit shown.
      for (uint32_t i = 0; i < TIMEPG_DELAYS; ++i)
        if (m_apValue[i]->GetValue() != m_afShown[i]) CommitDelay(i);
      // Replies are switched off before the table goes, so that a late one cannot fill vZones
      // again.
      vZones.m_bRepliesOn = false;
      ReplaceTable(nullptr);
      vZones.m_sCurrent = L"";
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
  }
}
