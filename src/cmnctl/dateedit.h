// A calendar date edit shown as YYYY-MM-DD. The text is built as the digits
// come in, with the separators put in by the edit (the minus key ends the
// year or the month early); month and day are held to the calendar, leap
// years by the Gregorian rule.
//
//   dateedit m_date(pMan, uOrient, this, ID_DATE);
//   m_date.SetYear(2024); m_date.SetMonth(2); m_date.SetDay(29);
//   ... on EDIT_DONE: m_date.GetYear(), GetMonth(), GetDay()
#pragma once

#include <stdint.h>

#include "cmnctl/editbase.h"

class dateedit : public cmnctl::editbase {
 public:
  // 0000-01-01, left-aligned, three cells by one.
  dateedit(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);

  // Each clamps (year 0-9999, month 1-12, day to the month) and keeps the
  // day inside the month.
  void SetYear(int32_t iYear);
  void SetMonth(int32_t iMonth);
  void SetDay(int32_t iDay);
  int32_t GetYear() const { return m_iYear; }
  int32_t GetMonth() const { return m_iMonth; }
  // The day within the month, also while a new entry is typed.
  int32_t GetDay() const { return m_iDay < m_iDaysInMonth ? m_iDay : m_iDaysInMonth; }
  int32_t GetDaysInMonth() const { return m_iDaysInMonth; }

  static bool IsLeapYear(int32_t iYear);
  static int32_t DaysInMonth(int32_t iYear, int32_t iMonth);

  uint32_t GetKeypadSpec(uint32_t* puFlags, uint32_t* puCustomKeys) override;
  void FormatValue() override;
  // Converted while typing: nothing left to do.
  void ParseText() override {}
  void ConfigureKeypad() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

 private:
  void UpdateDays();
  void TypeDigit(int32_t d);
  void Backspace();
  int32_t Digits(uint32_t uFrom, uint32_t uCount) const;

  int32_t m_iYear;
  int32_t m_iMonth;
  int32_t m_iDay;
  int32_t m_iDaysInMonth;
};
