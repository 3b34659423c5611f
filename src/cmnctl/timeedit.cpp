/*
 * Holds a time both as seconds and as text, with m_bModified telling that the text is the newer of
 * the two. FormatValue writes the text from the seconds and clears the flag; typing, colon, clear
 * and backspace change only the text and set it; ParseText turns the text back into seconds when
 * they are needed. The text's length serves as the typing state, since it tells which field comes
 * next and whether an AM or PM suffix is present.
 */
#include "cmnctl/timeedit.h"

#include <wchar.h>

#include "base/phrasetable.h"
#include "cmnctl/keypad.h"
#include "cmnctl/screenman.h"
#include "winman/notifycode.h"

namespace {

constexpr uint32_t DAY_SECONDS = 86400;
constexpr uint32_t HALF_DAY = 43200;
constexpr uint32_t PHRASE_AM = 310;
constexpr uint32_t PHRASE_PM = 311;
// Custom key ids of the AM and PM keys.
constexpr int KEY_AM = 1;
constexpr int KEY_PM = 2;

}  // namespace

timeedit::timeedit(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : editbase(pMan, uOrient, pParent, iId), m_bModified(1), m_b12Hour(0), m_bShowSeconds(0), m_bPM(0), m_uSeconds(0) {
  const scrndesc& d = pMan->GetDesc();
  const uint32_t uLong = 5 * ((uOrient & orient::SWAP) ? d.m_uCellH : d.m_uCellW) / 2;
  m_rc = (uOrient & orient::SWAP) ? rect{0, 0, d.m_uCellW, uLong} : rect{0, 0, uLong, d.m_uCellH};
  m_bLeftAlign = 1;
  FormatValue();
}

// The value is stored as given and reduced to one day only for display: 90000 shows as 01:00, and
// GetSeconds returns 90000 until the text is edited.
void timeedit::SetSeconds(uint32_t uSeconds) {
  m_uSeconds = uSeconds;
  FormatValue();
}

uint32_t timeedit::GetSeconds() {
  ParseText();
  return m_uSeconds;
}

void timeedit::SetShowSeconds(bool bShow) {
  if ((m_bShowSeconds != 0) == bShow) return;
  m_bShowSeconds = bShow ? 1 : 0;
  FormatValue();
}

void timeedit::Set12Hour(bool b12) {
  if ((m_b12Hour != 0) == b12) return;
  m_b12Hour = b12 ? 1 : 0;
  FormatValue();
}

void timeedit::FormatValue() {
  uint32_t s = m_uSeconds % DAY_SECONDS;
  m_bPM = 0;
  uint32_t h = s / 3600;
  if (m_b12Hour) {
    // In 12-hour form 46800 seconds is PM with 3600 left, so the hour is 01, while 0 seconds gives
    // hour 0, shown as 12. In 24-hour form m_bPM stays 0.
    m_bPM = s >= HALF_DAY ? 1 : 0;
    if (m_bPM) s -= HALF_DAY;
    h = s / 3600;
    if (h == 0) h = 12;
  }
  wchar_t sz[16];
  if (m_bShowSeconds)
    swprintf(sz, 16, L"%02u:%02u:%02u", h, s / 60 % 60, s % 60);
  else
    swprintf(sz, 16, L"%02u:%02u", h, s / 60 % 60);
  m_wsText = sz;
  // The suffix makes the text longer than 5 characters, or 8 with seconds; other methods recognise
  // it by that length.
  if (m_b12Hour) m_wsText += vPhraseTable.GetText(m_bPM ? PHRASE_PM : PHRASE_AM);
  m_bModified = 0;
  InvalidateAll();
}

// A missing or non-digit character counts as 0, so half-typed text still parses.
int32_t timeedit::Digit(uint32_t uPos) const {
  if (uPos >= m_wsText.GetLength()) return 0;
  const wchar_t c = m_wsText.c_str()[uPos];
  return c >= L'0' && c <= L'9' ? c - L'0' : 0;
}

void timeedit::ParseText() {
  if (!m_bModified) return;
  const uint32_t l = m_wsText.GetLength();
  // Fields sit at fixed places: hours at 0, minutes at 3, seconds at 6. A lone digit counts as
  // units, so "12:3" is three minutes past twelve, and empty text is 0.
  uint32_t h = 0, m = 0, s = 0;
  if (l == 1) h = static_cast<uint32_t>(Digit(0));
  if (l >= 2) h = static_cast<uint32_t>(Digit(0) * 10 + Digit(1));
  if (l == 4) m = static_cast<uint32_t>(Digit(3));
  if (l >= 5) m = static_cast<uint32_t>(Digit(3) * 10 + Digit(4));
  if (m_bShowSeconds) {
    if (l == 7) s = static_cast<uint32_t>(Digit(6));
    if (l >= 8) s = static_cast<uint32_t>(Digit(6) * 10 + Digit(7));
  }
  m_uSeconds = h * 3600 + m * 60 + s;
  if (m_b12Hour) {
    // Makes hour 12 count as 0: "12:30" is 45000 seconds, which leaves 1800. With its PM suffix
    // still there it becomes 45000 again; once the suffix is deleted, the stale m_bPM is ignored.
    m_uSeconds %= HALF_DAY;
    // Still carrying its suffix: the half of the day it showed.
    if (m_bPM && l > (m_bShowSeconds ? 8u : 5u)) m_uSeconds += HALF_DAY;
  }
  m_bModified = 0;
}

uint32_t timeedit::GetKeypadSpec(uint32_t* puFlags, uint32_t* puCustomKeys) {
  if (puFlags) *puFlags = KPF_DIGITS | KPF_COLON;
  // The count has to match the number of keys ConfigureKeypad adds.
  if (puCustomKeys) *puCustomKeys = m_b12Hour ? 2 : 0;
  return KPF_DIGITS | KPF_COLON;
}

void timeedit::ConfigureKeypad() {
  m_pMan->SetEditKeypadFlags(KPF_DIGITS | KPF_COLON);
  if (!m_b12Hour) return;
  // Without an owner the keys belong to the edit being edited and go with it.
  m_pMan->AddCustomKey(nullptr, KEY_AM, PHRASE_AM, true);
  m_pMan->AddCustomKey(nullptr, KEY_PM, PHRASE_PM, true);
}

void timeedit::SetTextKeep(uint32_t uLength) { m_wsText = widestr(m_wsText.c_str(), uLength); }

void timeedit::TypeDigit(int32_t d) {
  const uint32_t l = m_wsText.GetLength();
  const wchar_t sz[2] = {static_cast<wchar_t>(L'0' + d), 0};
  wchar_t buf[16];
  // Lengths 0, 3 and 6 are the first digit of a field, which is appended as it is.
  if (l == 0 || l == 3 || (l == 6 && m_bShowSeconds)) {
    m_wsText += sz;
  } else if (l == 1) {
    // The second hour digit completes and wraps the field, then adds the colon. "2" then "7"
    // becomes "03:" in 24-hour form; in 12-hour form "1" then "5" also gives "03:", and "0" then
    // "0" gives "12:".
    uint32_t h = static_cast<uint32_t>(Digit(0) * 10 + d);
    if (m_b12Hour) {
      h %= 12;
      if (h == 0) h = 12;
    } else {
      h %= 24;
    }
    swprintf(buf, 16, L"%02u:", h);
    m_wsText = buf;
  } else if (l == 4 || (l == 7 && m_bShowSeconds)) {
    // The field's first digit is dropped and both are written again after wrapping, so 7 then 5
    // gives 15. A colon follows only when seconds are still to come.
    const uint32_t v = static_cast<uint32_t>(Digit(l - 1) * 10 + d) % 60;
    SetTextKeep(l - 1);
    swprintf(buf, 16, (l == 4 && m_bShowSeconds) ? L"%02u:" : L"%02u", v);
    m_wsText += buf;
  } else {
    return;
  }
  m_bModified = 1;
  Typed();
}

void timeedit::TypeColon() {
  const uint32_t l = m_wsText.GetLength();
  wchar_t buf[16];
  // A colon after a single digit closes the field with a leading zero, so "7" becomes "07:". At
  // other lengths it is ignored.
  if (l == 1) {
    const int32_t d = Digit(0);
    if (m_b12Hour && d == 0)
      swprintf(buf, 16, L"12:");
    else
      swprintf(buf, 16, L"0%d:", static_cast<int>(d));
    m_wsText = buf;
  } else if (l == 4 && m_bShowSeconds) {
    swprintf(buf, 16, L"0%d:", static_cast<int>(Digit(3)));
    SetTextKeep(3);
    m_wsText += buf;
  } else {
    return;
  }
  m_bModified = 1;
  Typed();
}

void timeedit::Backspace() {
  const uint32_t l = m_wsText.GetLength();
  m_bModified = 1;
  if (l == 0) return;
  // A colon goes together with the digit before it, so "12:" becomes "1"; stopping at "12" would
  // leave a length that TypeDigit and TypeColon do not accept. A suffix is removed whole, leaving
  // 5 or 8 characters.
  uint32_t n = l - 1;
  if (!m_bShowSeconds) {
    if (l == 3) n = 1;
    else if (l >= 6) n = 5;
  } else {
    if (l > 8) n = 8;
    else if (l == 6) n = 4;
    else if (l == 3) n = 1;
  }
  SetTextKeep(n);
  Typed();
}

int timeedit::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (pSender == this) return editbase::OnNotify(pSender, iCode, iArg1, iArg2);
  if (iCode == static_cast<int>(notifycode::CLICK)) {
    // The AM and PM keys, while the text has no suffix.
    if (!m_b12Hour || (iArg1 != KEY_AM && iArg1 != KEY_PM) ||
        m_wsText.GetLength() > (m_bShowSeconds ? 8u : 5u))
      return 1;
    // Typed digits are taken in before the half of the day is chosen: "01:30" is 5400 seconds, and
    // the PM key makes it 48600. FormatValue then completes the text and adds the suffix, after
    // which these keys do nothing until it is deleted.
    ParseText();
    m_uSeconds = m_uSeconds % HALF_DAY + (iArg1 == KEY_PM ? HALF_DAY : 0);
    FormatValue();
    Typed();
    return 1;
  }
  if (iCode != static_cast<int>(notifycode::KEY)) return editbase::OnNotify(pSender, iCode, iArg1, iArg2);
  // A first argument of 0 means the second is a character; otherwise the second is a keypad
  // command.
  if (iArg1 == 0) {
    const wchar_t c = static_cast<wchar_t>(iArg2);
    if (c >= L'0' && c <= L'9')
      TypeDigit(c - L'0');
    else if (c == L':')
      TypeColon();
    return 1;
  }
  switch (iArg2) {
    case cmnctl::keycmd::ACCEPT: AcceptEntry(); break;
    case cmnctl::keycmd::CLEAR:
      m_wsText = widestr();
      m_bModified = 1;
      Typed();
      break;
    case cmnctl::keycmd::BACKSPACE: Backspace(); break;
    default: break;
  }
  return 1;
}
