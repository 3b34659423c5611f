// The UTF-8 form of a wide XPath expression, element name or value: the
// argument type of every XPath call. Built on the spot from wide literals or
// widestr values.
#pragma once

#include "base/utf8str.h"
#include "base/widestr.h"

class xpathstr : public utf8str {
 public:
  xpathstr() {}
  xpathstr(const xpathstr& s) : utf8str(s) {}
  // The UTF-8 encoding of the wide text; null or "" gives the empty string.
  xpathstr(const wchar_t* psz) : utf8str(psz) {}
  xpathstr(const widestr& s) : utf8str(s.c_str()) {}
  xpathstr& operator=(const xpathstr& s) {
    utf8str::operator=(s);
    return *this;
  }
};
