/*
 * Checks how a text with mixed quotes becomes an XPath string literal. One test compares the
 * literal, wide and UTF-8, with a table, and the other puts it into a query on a real document.
 * Both walk the same table, so a new row is tested both ways.
 */
#include "base/xpath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/xpathdoc.h"
#include "base/xpathitt.h"

namespace {

struct quote {
  const wchar_t* pszText;
  const wchar_t* pszLiteral;
};

// An XPath 1.0 literal has no escapes, so a text with both kinds of quote must be joined by
// concat. a'b"c is cut at its apostrophe into 'a', "'" and 'b"c'. Empty pieces stay, as in the
// last two rows but one.
const quote QUOTES[] = {
    {L"abc", L"\"abc\""},
    {L"", L"\"\""},
    {L"it's", L"\"it's\""},
    {L"say \"hi\"", L"'say \"hi\"'"},
    {L"a'b\"c", L"concat('a',\"'\",'b\"c')"},
    {L"'\"", L"concat('',\"'\",'\"')"},
    {L"\"''", L"concat('\"',\"'\",'',\"'\",'')"},
    {L"caf\x00E9 \"x\" l'y", L"concat('caf\x00E9 \"x\" l',\"'\",'y')"},
};

TEST(XpathQuote, QuoteLiteralTable) {
  for (const quote& c : QUOTES) {
    EXPECT_TRUE(xpath::QuoteLiteral(c.pszText) == c.pszLiteral) << c.pszText;
    widestr sLiteral(c.pszLiteral);
    EXPECT_STREQ(xpath::QuoteLiteralUtf8(xpathstr(c.pszText).c_str()).c_str(), xpathstr(sLiteral).c_str());
  }
  EXPECT_TRUE(xpath::QuoteLiteral(nullptr) == L"\"\"");
}

// The literal, put into an expression, selects exactly the element whose
// attribute holds the text, whatever quotes it carries.
TEST(XpathQuote, LiteralSelectsTheTextItQuotes) {
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Create(L"brands"));
  std::unique_ptr<xpathcontext> pRoot(pDoc->GetOrCreateElement(L"brands"));
  ASSERT_TRUE(pRoot);
  // The brands are all in place before the first query, so a count of 1 also shows that no other
  // row matches. The texts must stay distinct for that.
  for (const quote& c : QUOTES) {
    std::unique_ptr<xpathcontext> pBrand(pRoot->AddChild(L"brand", L""));
    ASSERT_TRUE(pBrand);
    ASSERT_TRUE(pBrand->SetAttribute(L"name", c.pszText));
  }
  for (const quote& c : QUOTES) {
    widestr sExpr = widestr(L"/brands/brand[@name=") + xpath::QuoteLiteral(c.pszText) + L"]";
    std::unique_ptr<xpathitt> pIt(pDoc->Select(sExpr));
    ASSERT_TRUE(pIt) << c.pszText;
    EXPECT_EQ(pIt->GetCount(), 1) << c.pszText;
    widestr sName;
    EXPECT_TRUE(pIt->GetText(L"@name", sName));
    EXPECT_TRUE(sName == c.pszText);
  }
}

}  // namespace
