/*
 * Wraps text in quotes so that XPath reads it as one string. Quote scans the text, sizes the
 * output, writes it and closes the edit, for wide and UTF-8 callers alike. XPath 1.0 literals have
 * no escape character, so text with both kinds of quote has to become a concat() call.
 */
#include "base/xpath.h"

#include <string.h>
#include <wchar.h>

namespace {

// Builds the literal into sOut (a widestr for wchar_t text, a utf8str for
// char text); the block is sized exactly before it is written.
template <typename T, typename S>
void Quote(const T* psz, S& sOut) {
  static const T kEmpty[1] = {0};
  if (psz == nullptr) psz = kEmpty;
  unsigned n = 0;
  bool bDouble = false;
  bool bSingle = false;
  unsigned uSingles = 0;
  for (; psz[n] != 0; ++n) {
    if (psz[n] == '"') bDouble = true;
    if (psz[n] == '\'') {
      bSingle = true;
      ++uSingles;
    }
  }
  static const char kOpen[] = "concat('";
  static const char kSplit[] = "',\"'\",'";
  static const char kClose[] = "')";
  // Each split replaces an apostrophe already counted in n, so its size drops by that and the
  // terminator. a'b"c needs 8 + 5 + 6 + 2 = 21.
  unsigned uSize = (!bDouble || !bSingle) ? n + 2 : (sizeof(kOpen) - 1) + n + uSingles * (sizeof(kSplit) - 2) + (sizeof(kClose) - 1);
  T* pOut = sOut.GetBuffer(uSize);
  unsigned u = 0;
  if (!bDouble || !bSingle) {
    T cQuote = !bDouble ? '"' : '\'';
    pOut[u++] = cQuote;
    for (unsigned i = 0; i < n; ++i) pOut[u++] = psz[i];
    pOut[u++] = cQuote;
  } else {
    for (const char* p = kOpen; *p != 0; ++p) pOut[u++] = *p;
    for (unsigned i = 0; i < n; ++i) {
      if (psz[i] == '\'') {
        for (const char* p = kSplit; *p != 0; ++p) pOut[u++] = *p;
      } else {
        pOut[u++] = psz[i];
      }
    }
    for (const char* p = kClose; *p != 0; ++p) pOut[u++] = *p;
  }
  sOut.ReleaseBuffer(u);
}

}  // namespace

namespace xpath {

widestr QuoteLiteral(const wchar_t* psz) {
  widestr s;
  Quote(psz, s);
  return s;
}

utf8str QuoteLiteralUtf8(const char* psz) {
  utf8str s;
  Quote(psz, s);
  return s;
}

}  // namespace xpath
