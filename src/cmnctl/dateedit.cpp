/*
 * Turns keypad keys into a calendar date, keeping the displayed text and the year, month and day
 * numbers in step. The text length is the whole typing state: it decides which field the next
 * digit or backspace works on, so the text must keep the shapes that the key handlers build. The
 * length of the month is renewed after a change of year or month, because the day is clamped
 * against it. Partial text is fine while typing; accepting rewrites it in full from the numbers
 * before the owner is told.
 */
#include "cmnctl/dateedit.h"

#include <wchar.h>

#include "cmnctl/keypad.h"
#include "cmnctl/screenman.h"
#include "winman/notifycode.h"

namespace {

const int32_t DAYS[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

int32_t Limit(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

dateedit::dateedit(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : editbase(pMan, uOrient, pParent, iId), m_iYear(0), m_iMonth(1), m_iDay(1), m_iDaysInMonth(31) {
  const scrndesc& d = pMan->GetDesc();
  m_rc = (uOrient & orient::SWAP) ? rect{0, 0, d.m_uCellW, 3 * d.m_uCellH} : rect{0, 0, 3 * d.m_uCellW, d.m_uCellH};
  m_bLeftAlign = 1;
  FormatValue();
}

// Year 1900 is no leap year, 2000 is one, and so is year 0, the value after a clear.
bool dateedit::IsLeapYear(int32_t iYear) { return iYear % 4 == 0 && (iYear % 100 != 0 || iYear % 400 == 0); }

int32_t dateedit::DaysInMonth(int32_t iYear, int32_t iMonth) {
  // The month is clamped before it becomes an index, so month 0 reads January and 13 reads
  // December.
  return DAYS[IsLeapYear(iYear) ? 1 : 0][Limit(iMonth, 1, 12) - 1];
}

void dateedit::UpdateDays() { m_iDaysInMonth = DaysInMonth(m_iYear, m_iMonth); }

void dateedit::SetYear(int32_t iYear) {
  m_iYear = Limit(iYear, 0, 9999);
  // The new month length must be known before the day is clamped: 2024-02-29 moved to 2023 becomes
  // day 28.
  UpdateDays();
  m_iDay = Limit(m_iDay, 1, m_iDaysInMonth);
  FormatValue();
}

void dateedit::SetMonth(int32_t iMonth) {
  m_iMonth = Limit(iMonth, 1, 12);
  UpdateDays();
  m_iDay = Limit(m_iDay, 1, m_iDaysInMonth);
  FormatValue();
}

void dateedit::SetDay(int32_t iDay) {
  // Clamped to the month set at this moment, so a caller sets year and month first; day 31 given
  // while February is set is cut to 28 or 29.
  m_iDay = Limit(iDay, 1, m_iDaysInMonth);
  FormatValue();
}

// A day kept from before the entry may lie past a month typed since; it
// is held to that month here, and not at each key, so that a month or a
// year passed through on the way does not shorten it.
void dateedit::FormatValue() {
  // Stores the held day for good: 31 kept from before, with 2023-02 typed since, becomes 28.
  m_iDay = GetDay();
  wchar_t sz[16];
  swprintf(sz, 16, L"%04d-%02d-%02d", static_cast<int>(m_iYear), static_cast<int>(m_iMonth), static_cast<int>(m_iDay));
  m_wsText = sz;
  InvalidateAll();
}

uint32_t dateedit::GetKeypadSpec(uint32_t* puFlags, uint32_t* puCustomKeys) {
  if (puFlags) *puFlags = KPF_DIGITS | KPF_MINUS;
  if (puCustomKeys) *puCustomKeys = 0;
  return KPF_DIGITS | KPF_MINUS;
}

void dateedit::ConfigureKeypad() { m_pMan->SetEditKeypadFlags(KPF_DIGITS | KPF_MINUS); }

// The number of uCount text characters from uFrom (digits only).
int32_t dateedit::Digits(uint32_t uFrom, uint32_t uCount) const {
  int32_t v = 0;
  const wchar_t* p = m_wsText.c_str();
  for (uint32_t i = uFrom; i < uFrom + uCount && i < m_wsText.GetLength(); ++i)
    if (p[i] >= L'0' && p[i] <= L'9') v = v * 10 + (p[i] - L'0');
  return v;
}

// Works by the text length before the key. Lengths 4 and 7 do not arise, since a separator is
// added together with the digit that completes its field, and at 10 the date is full and further
// digits are dropped. Typing 2024 gives "2024-", then 0 and 2 give "2024-02-".
void dateedit::TypeDigit(int32_t d) {
  const uint32_t l = m_wsText.GetLength();
  const wchar_t sz[2] = {static_cast<wchar_t>(L'0' + d), 0};
  wchar_t buf[16];
  switch (l) {
    case 0:
    case 1:
    case 2:
      m_wsText += sz;
      m_iYear = Digits(0, l + 1);
      break;
    case 3:
      m_wsText += sz;
      m_wsText += L"-";
      m_iYear = Digits(0, 4);
      break;
    case 5:
      m_wsText += sz;
      // A leading 0 is no month yet, so the number stays at 1 until the second digit comes.
      m_iMonth = d ? d : 1;
      break;
    case 6:
      m_iMonth = Limit(Digits(5, 1) * 10 + d, 1, 12);
      swprintf(buf, 16, L"%04d-%02d-", static_cast<int>(m_iYear), static_cast<int>(m_iMonth));
      // Rebuilt from the clamped number, as the typed digits may not stand: 1 then 9 makes 19,
      // shown as 12.
      m_wsText = buf;
      break;
    case 8:
      UpdateDays();
      m_wsText += sz;
      m_iDay = d ? Limit(d, 1, m_iDaysInMonth) : 1;
      break;
    case 9:
      UpdateDays();
      // In February 2024, 3 then 5 makes 35, which is held to 29 and shown so.
      m_iDay = Limit(Digits(8, 1) * 10 + d, 1, m_iDaysInMonth);
      swprintf(buf, 16, L"%04d-%02d-%02d", static_cast<int>(m_iYear), static_cast<int>(m_iMonth), static_cast<int>(m_iDay));
      m_wsText = buf;
      break;
    default: return;
  }
  UpdateDays();
  Typed();
}

void dateedit::Backspace() {
  const uint32_t l = m_wsText.GetLength();
  switch (l) {
    case 1:
    case 2:
    case 3:
      m_wsText = widestr(m_wsText.c_str(), l - 1);
      m_iYear = Digits(0, l - 1);
      break;
    case 5:
      // Takes the separator and the last year digit in one step: "2024-" becomes "202" and the
      // year 202.
      m_wsText = widestr(m_wsText.c_str(), 3);
      m_iYear = Digits(0, 3);
      break;
    case 6:
      m_wsText = widestr(m_wsText.c_str(), 5);
      m_iMonth = 1;
      break;
    case 8:
      m_wsText = widestr(m_wsText.c_str(), 6);
      m_iMonth = Limit(Digits(5, 1), 1, 12);
      break;
    case 9:
    case 10:
      m_wsText = widestr(m_wsText.c_str(), l - 1);
      UpdateDays();
      // From length 10 one day digit is left to read; from length 9 none is, and the resulting 0
      // is raised to day 1.
      m_iDay = Limit(Digits(8, l - 9), 1, m_iDaysInMonth);
      break;
    default: return;
  }
  UpdateDays();
  Typed();
}

int dateedit::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (pSender == this || iCode != static_cast<int>(notifycode::KEY)) return editbase::OnNotify(pSender, iCode, iArg1, iArg2);
  // A zero first argument means a typed character in the second; otherwise the second is a key
  // command.
  if (iArg1 == 0) {
    const wchar_t c = static_cast<wchar_t>(iArg2);
    if (c >= L'0' && c <= L'9') {
      TypeDigit(c - L'0');
    } else if (c == L'-') {
      const uint32_t l = m_wsText.GetLength();
      wchar_t buf[16];
      // Ends a field early with zeros put in front: "24" becomes "0024-" and "2024-3" becomes
      // "2024-03-". At other lengths the key is taken without effect.
      if (l < 4) {
        swprintf(buf, 16, L"%04d-", static_cast<int>(m_iYear));
      } else if (l == 6) {
        swprintf(buf, 16, L"%04d-%02d-", static_cast<int>(m_iYear), static_cast<int>(m_iMonth));
      } else {
        return 1;
      }
      m_wsText = buf;
      UpdateDays();
      Typed();
    }
    return 1;
  }
  switch (iArg2) {
    case cmnctl::keycmd::ACCEPT:
      // Must come before the notification, so that the owner reads a complete, clamped date even
      // if typing stopped halfway.
      FormatValue();
      Post(notifycode::EDIT_DONE, m_iId, 0);
      break;
    case cmnctl::keycmd::CLEAR:
      m_iYear = 0;
      m_iMonth = 1;
      m_iDay = 1;
      m_iDaysInMonth = 31;
      // The text is left empty while the numbers say 0000-01-01, so typing starts at the first
      // year digit.
      m_wsText = widestr();
      Typed();
      break;
    case cmnctl::keycmd::BACKSPACE: Backspace(); break;
    default: break;
  }
  return 1;
}
