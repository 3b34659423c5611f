// A time-of-day edit held in seconds since midnight and shown as HH:MM or
// HH:MM:SS, in 12-hour form followed by "AM" or "PM" (with AM and PM keys
// on the keypad). The text is built as the digits come in, with the colons
// put in by the edit; hours wrap at 24 (at 12 in 12-hour form, where hour 0
// shows as 12) and minutes and seconds at 60.
//
//   timeedit m_start(pMan, uOrient, this, ID_START);
//   m_start.Set12Hour(bClock12);
//   m_start.SetSeconds(uStart);
//   ... on EDIT_DONE: uStart = m_start.GetSeconds();
#pragma once

#include <stdint.h>

#include "cmnctl/editbase.h"

class timeedit : public cmnctl::editbase {
 public:
  // 00:00, left-aligned, two and a half cells by one.
  timeedit(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);

  void SetSeconds(uint32_t uSeconds);
  // The typed text taken first.
  uint32_t GetSeconds();
  void SetShowSeconds(bool bShow);
  void Set12Hour(bool b12);

  uint32_t GetKeypadSpec(uint32_t* puFlags, uint32_t* puCustomKeys) override;
  void FormatValue() override;
  void ParseText() override;
  void ConfigureKeypad() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  bool IsPM() const { return m_bPM != 0; }

 private:
  void TypeDigit(int32_t d);
  void TypeColon();
  void Backspace();
  int32_t Digit(uint32_t uPos) const;
  void SetTextKeep(uint32_t uLength);

  uint8_t m_bModified;
  uint8_t m_b12Hour;
  uint8_t m_bShowSeconds;
  uint8_t m_bPM;
  uint32_t m_uSeconds;
};
