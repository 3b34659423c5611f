/*
 * Keeps a number and its text in step: m_fValue is the number, m_wsText what is shown and typed,
 * and m_bModified says the text is newer. Keys edit only the text; GetValue parses it when the
 * flag is set, and FormatValue rewrites it from the number and clears the flag. Setters format
 * too, so typed text not yet read by GetValue is dropped by them.
 */
#include "cmnctl/numedit.h"

#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "cmnctl/screenman.h"
#include "winman/notifycode.h"

namespace cmnctl {

namespace {

// More decimals than any screen shows; a bigger count formats with these.
constexpr uint32_t MAX_FORMAT_DECIMALS = 64;

// The C numeric locale for the calling thread while in scope, so that the
// decimal separator is always '.'. Without it (it could not be made) the
// current locale stays.
class cnumeric {
 public:
  cnumeric() : m_old(nullptr) {
    // Made once and kept; uselocale changes the calling thread only, so other threads keep theirs.
    static locale_t vC = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (vC) m_old = uselocale(vC);
  }
  ~cnumeric() {
    if (m_old) uselocale(m_old);
  }
  cnumeric(const cnumeric&) = delete;
  cnumeric& operator=(const cnumeric&) = delete;

 private:
  locale_t m_old;
};

bool HasChar(const widestr& ws, wchar_t c) {
  for (const wchar_t* p = ws.c_str(); *p; ++p)
    if (*p == c) return true;
  return false;
}

}  // namespace

numedit::numedit(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : editbase(pMan, uOrient, pParent, iId),
      m_bModified(0),
      m_bSignMode(0),
      m_fValue(0.0f),
      m_fMin(0.0f),
      m_fMax(10000.0f),
      m_uIntDigits(4),
      m_uDecimals(1) {
  FormatValue();
}

float numedit::Clamp(float f) const {
  if (f < m_fMin) return m_fMin;
  if (f > m_fMax) return m_fMax;
  return f != f ? m_fMin : f;  // NaN
}

void numedit::SetValue(float fValue) {
  m_fValue = fValue;
  FormatValue();
}

float numedit::GetValue() {
  ParseText();
  return m_fValue;
}

void numedit::SetRange(float fMin, float fMax) {
  // Written this way round so that a NaN bound is refused too.
  if (!(fMin <= fMax)) return;
  m_fMin = fMin;
  m_fMax = fMax;
  const float m = fabsf(fMin) > fabsf(fMax) ? fabsf(fMin) : fabsf(fMax);
  const double l = m > 0.0f ? log10(static_cast<double>(m)) : 0.0;
  // Digits before the point for the larger magnitude: 50 has log10 1.69 and gives 2, 0.5 gives 1.
  // The cap of 38 keeps an infinite bound convertible, at 39 digits.
  m_uIntDigits = (m == 0.0f || l < 1.0) ? 1 : 1 + static_cast<uint32_t>(floor(l < 38.0 ? l : 38.0));
  FormatValue();
}

void numedit::SetDecimals(uint32_t uDecimals) {
  m_uDecimals = uDecimals;
  FormatValue();
}

void numedit::SetSignMode(bool bSign) {
  m_bSignMode = bSign ? 1 : 0;
  FormatValue();
}

void numedit::ParseText() {
  // Untouched text is not parsed, so the value keeps its precision: 1.26 shown as 1.3 still reads
  // as 1.26.
  if (!m_bModified) return;
  double d = 0.0;
  {
    cnumeric c;
    wchar_t* pEnd = nullptr;
    d = wcstod(m_wsText.c_str(), &pEnd);
    if (pEnd == m_wsText.c_str()) d = 0.0;
  }
  m_fValue = Clamp(static_cast<float>(d));
  m_bModified = 0;
}

void numedit::FormatValue() {
  m_fValue = Clamp(m_fValue);
  m_bModified = 0;
  const int iDec = static_cast<int>(m_uDecimals < MAX_FORMAT_DECIMALS ? m_uDecimals : MAX_FORMAT_DECIMALS);
  // Room for a sign, the point if any, and the digits: 4 and 1 give 7, so 12.5 becomes +0012.5 and
  // is shown as 0012.5; the plus only holds the width.
  const int iWidth = (iDec > 0 ? 2 : 1) + static_cast<int>(m_uIntDigits) + iDec;
  const double d = m_fValue;
  std::vector<char> v;
  {
    cnumeric c;
    // Measured first: a rounding that adds a digit, or a sign, lengthens
    // the text and is never cut off.
    const int n = m_bSignMode ? snprintf(nullptr, 0, "%+0*.*f", iWidth, iDec, d) : snprintf(nullptr, 0, "%.*f", iDec, d);
    if (n < 0) {
      m_wsText = widestr();
      InvalidateAll();
      return;
    }
    v.resize(static_cast<size_t>(n) + 1);
    if (m_bSignMode)
      snprintf(v.data(), v.size(), "%+0*.*f", iWidth, iDec, d);
    else
      snprintf(v.data(), v.size(), "%.*f", iDec, d);
  }
  const char* p = v.data();
  if (m_bSignMode && *p == '+') ++p;
  m_wsText = widestr::FromLatin1(p);
  InvalidateAll();
}

uint32_t numedit::GetKeypadSpec(uint32_t* puFlags, uint32_t* puCustomKeys) {
  return NumberKeypadSpec(m_fMin < 0.0f, puFlags, puCustomKeys);
}

void numedit::ConfigureKeypad() { m_pMan->SetEditKeypadFlags(GetKeypadSpec(nullptr, nullptr)); }

int numedit::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (pSender == this || iCode != static_cast<int>(notifycode::KEY)) return editbase::OnNotify(pSender, iCode, iArg1, iArg2);
  if (iArg1 == 0) {
    const wchar_t c = static_cast<wchar_t>(iArg2);
    const wchar_t sz[2] = {c, 0};
    if (c == L'-') {
      if (m_wsText.GetLength()) return 1;
      // A lone minus is no number yet, so it does not set m_bModified.
      m_wsText += sz;
    } else if (c == L'.') {
      if (HasChar(m_wsText, L'.')) return 1;
      m_wsText += sz;
      m_bModified = 1;
    } else if (c >= L'0' && c <= L'9') {
      if (!HasChar(m_wsText, L'.')) {
        uint32_t uDigits = m_wsText.GetLength();
        if (uDigits && m_wsText.c_str()[0] == L'-') --uDigits;
        // Only digits before the point are limited: with 4 allowed, -1234 takes no fifth digit but
        // still takes a point and decimals.
        if (uDigits >= m_uIntDigits) return 1;
      }
      m_wsText += sz;
      m_bModified = 1;
    } else {
      return 1;
    }
    Typed();
    return 1;
  }
  if (NumberCommandKey(iArg2, m_fMax < 0.0f)) m_bModified = 1;
  return 1;
}

}  // namespace cmnctl
