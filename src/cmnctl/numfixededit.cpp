/*
 * Keeps a 64-bit scaled integer and its on-screen text in step. Setters store their value and
 * rewrite the text through FormatValue, key notifications append to the text and mark it modified,
 * and GetValue turns modified text back into the integer through ParseText. The range limits the
 * value in both directions.
 */
#include "cmnctl/numfixededit.h"

#include "cmnctl/screenman.h"
#include "price.h"
#include "winman/notifycode.h"

numfixededit::numfixededit(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : editbase(pMan, uOrient, pParent, iId),
      m_bModified(0),
      m_llValue(0),
      m_llMin(0),
      m_llMax(9999),
      m_iShownDecimals(0),
      m_iValueDecimals(0) {
  FormatValue();
}

int64_t numfixededit::Clamp(int64_t ll) const { return ll < m_llMin ? m_llMin : ll > m_llMax ? m_llMax : ll; }

void numfixededit::SetValue(int64_t llValue) {
  m_llValue = llValue;
  FormatValue();
}

int64_t numfixededit::GetValue() {
  ParseText();
  return m_llValue;
}

void numfixededit::SetRange(int64_t llMin, int64_t llMax) {
  if (llMax < llMin) return;
  m_llMin = llMin;
  m_llMax = llMax;
  FormatValue();
}

void numfixededit::SetDisplayDecimals(int32_t iDecimals) {
  m_iShownDecimals = iDecimals;
  FormatValue();
}

// The stored count is not converted: 150 means 1.5 at scale 2 and 0.15 once the scale is 3.
void numfixededit::SetValueScale(int32_t iDecimals) {
  m_iValueDecimals = iDecimals;
  FormatValue();
}

void numfixededit::FormatValue() {
  m_llValue = Clamp(m_llValue);
  m_wsText = price::FormatScaled(m_llValue, m_iValueDecimals, m_iShownDecimals);
  m_bModified = 0;
  InvalidateAll();
}

// Only typed text is read back. Reparsing text that shows 2 decimals of a value held in millionths
// would lose the last four digits.
void numfixededit::ParseText() {
  if (!m_bModified) return;
  m_llValue = Clamp(price::ParseScaled(m_wsText.c_str(), m_iValueDecimals));
  m_bModified = 0;
}

uint32_t numfixededit::GetKeypadSpec(uint32_t* puFlags, uint32_t* puCustomKeys) {
  return NumberKeypadSpec(m_llMin < 0, puFlags, puCustomKeys);
}

void numfixededit::ConfigureKeypad() { m_pMan->SetEditKeypadFlags(GetKeypadSpec(nullptr, nullptr)); }

int numfixededit::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (pSender == this || iCode != static_cast<int>(notifycode::KEY)) return editbase::OnNotify(pSender, iCode, iArg1, iArg2);
  if (iArg1 == 0) {
    const wchar_t c = static_cast<wchar_t>(iArg2);
    const wchar_t sz[2] = {c, 0};
    bool bPoint = false;
    for (const wchar_t* p = m_wsText.c_str(); *p; ++p) bPoint = bPoint || *p == L'.';
    if (c == L'-') {
      // A minus is accepted only as the first character; returning 1 swallows the key and leaves
      // the text as it is.
      if (m_wsText.GetLength()) return 1;
    } else if (c == L'.') {
      if (bPoint) return 1;
      m_bModified = 1;
    } else if (c >= L'0' && c <= L'9') {
      m_bModified = 1;
    } else {
      return 1;
    }
    m_wsText += sz;
    Typed();
    return 1;
  }
  if (NumberCommandKey(iArg2, m_llMax < 0)) m_bModified = 1;
  return 1;
}
