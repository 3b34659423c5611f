// Quoting of outside text for XPath expressions. Every expression built from
// a name or value read from a document or a user puts it in through these.
#pragma once

#include "base/utf8str.h"
#include "base/widestr.h"

namespace xpath {

// The text as an XPath string literal: "..." when it has no double quote,
// else '...' when it has no apostrophe, else a concat() of pieces.
widestr QuoteLiteral(const wchar_t* psz);
utf8str QuoteLiteralUtf8(const char* psz);

}  // namespace xpath
