/*
 * Runs XPath reads, writes and deletions on small documents parsed from strings. The outcome is
 * judged by the returned flag, the text read back, the messages on stdout and the document as
 * saved. Most tests flatten the saved text with a helper, so that expected trees fit on one line.
 * The tables pair an expression with its result, which makes them the place to look up what an
 * expression may do.
 */
#include "base/xpathcontext.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "base/xpathdoc.h"
#include "base/xpathitt.h"

namespace {

// Gives null when the text cannot be parsed, and the caller owns the document.
std::unique_ptr<xpathdoc> Parse(const std::string& sXml) {
  return std::unique_ptr<xpathdoc>(xpathdoc::FromMemory(sXml.data(), static_cast<unsigned>(sXml.size())));
}

// The document as saved, without the declaration line.
std::string Body(xpathdoc* pDoc) {
  char* pText = nullptr;
  size_t uSize = 0;
  // The stream's buffer and size are settled only after a flush or close, so the string is built
  // after fclose. The buffer then belongs to the caller and has to be freed.
  FILE* pFile = open_memstream(&pText, &uSize);
  EXPECT_TRUE(pDoc->Save(pFile));
  fclose(pFile);
  std::string s(pText, uSize);
  free(pText);
  // The cut falls behind the three characters that end the declaration, and a text without them is
  // returned whole.
  size_t uEnd = s.find("?>\n");
  return uEnd == std::string::npos ? s : s.substr(uEnd + 3);
}

// Drops line breaks and the blanks that open a line, which undoes the indentation of the save.
// Blanks inside a line stay, so text and attributes within one line are compared as they are.
std::string Compact(xpathdoc* pDoc) {
  std::string s = Body(pDoc);
  std::string sOut;
  bool bLineStart = true;
  for (char c : s) {
    if (c == '\n') {
      bLineStart = true;
    } else if (!(bLineStart && c == ' ')) {
      bLineStart = false;
      sOut += c;
    }
  }
  return sOut;
}

// Numbers and strings come back as text: sum(s/n) adds 5 and 7 to "12". A count of zero and a
// false comparison are reported as not found, while an element that exists but is empty is found
// with an empty text.
TEST(XpathContext, GetTextTable) {
  std::unique_ptr<xpathdoc> pDoc = Parse(
      "<s><e/><n>5</n><n>7</n><t a=\"q\">x&amp;y</t><u>caf\xC3\xA9</u></s>");
  ASSERT_TRUE(pDoc);
  struct get {
    const wchar_t* pszExpr;
    bool bFound;
    const wchar_t* pszText;
  };
  const get aCases[] = {
      {L"s/e", true, L""},  // exists, empty
      {L"s/missing", false, L""},
      {L"/s/n", true, L"5"},  // first of the set
      {L"s/n[2]", true, L"7"},
      {L"sum(s/n)", true, L"12"},
      {L"name(s/*[2])", true, L"n"},
      {L"s/t/@a", true, L"q"},
      {L"s/t", true, L"x&y"},
      {L"s/u", true, L"caf\x00E9"},
      {L"s/n = 6", false, L""},
      {L"count(s/missing)", false, L""},
      {L"'lit'", true, L"lit"},
  };
  for (const get& c : aCases) {
    // The old content shows that a failed read empties the text instead of leaving it alone.
    widestr sText(L"stale");
    // Finding nothing is no error, so not even the false rows may print.
    testing::internal::CaptureStdout();
    EXPECT_EQ(pDoc->GetText(c.pszExpr, sText), c.bFound) << c.pszExpr;
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.pszExpr;
    EXPECT_TRUE(sText == c.pszText) << c.pszExpr;
  }
}

// An expression that does not compile prints "expr fail". One that evaluates to something other
// than nodes, where nodes are needed, prints "expr type". The five calls below give the five lines
// in that order.
TEST(XpathContext, EvaluationErrorsArePrinted) {
  std::unique_ptr<xpathdoc> pDoc = Parse("<s><n>5</n></s>");
  widestr sText(L"stale");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(pDoc->GetText(L"s/[", sText));
  EXPECT_FALSE(pDoc->SetText(L"s/[", L"1"));
  EXPECT_FALSE(pDoc->SetText(L"1+1", L"1"));
  EXPECT_EQ(pDoc->Select(L"count(s)"), nullptr);
  EXPECT_FALSE(pDoc->DeleteNodes(L"'x'"));
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "expr fail\nexpr fail\nexpr type\nexpr type\nexpr type\n");
  EXPECT_TRUE(sText == L"");
  EXPECT_EQ(Compact(pDoc.get()), "<s><n>5</n></s>");
}

TEST(XpathContext, SetTextCreatesMissingNodes) {
  struct set {
    const char* pszBefore;
    const wchar_t* pszExpr;
    const wchar_t* pszValue;
    bool bOk;
    const char* pszAfter;
  };
  // A position can be created: valve[3] beside one valve adds two more and writes into the last.
  // Other predicates only match, so s/a[@x=1]/b fails while b is missing and is written once b
  // exists. Attributes take no position at all, and a step needs a plain name on the child or
  // attribute axis to be made.
  const set aCases[] = {
      {"<a/>", L"a/b/@c", L"v", true, "<a><b c=\"v\"/></a>"},
      {"<a><b c=\"v\"/></a>", L"a/b/@c", L"w", true, "<a><b c=\"w\"/></a>"},
      {"<s><display/></s>", L"s/display/brightness", L"80", true,
       "<s><display><brightness>80</brightness></display></s>"},
      {"<s><valve/></s>", L"/s/valve[3]", L"x", true, "<s><valve/><valve/><valve>x</valve></s>"},
      {"<s><x/></s>", L"s/x[2]/@y", L"1", true, "<s><x/><x y=\"1\"/></s>"},
      {"<s><e/></s>", L"s/e/@y[2]", L"1", false, "<s><e/></s>"},
      {"<s><a x=\"1\"/></s>", L"s/a[@x=1]/b", L"1", false, "<s><a x=\"1\"/></s>"},
      {"<s><a x=\"1\"><b/></a></s>", L"s/a[@x=1]/b", L"2", true, "<s><a x=\"1\"><b>2</b></a></s>"},
      {"<s/>", L"s/p/q/r", L"deep", true, "<s><p><q><r>deep</r></q></p></s>"},
      {"<s/>", L"s/t[2]/u", L"1", true, "<s><t/><t><u>1</u></t></s>"},
      {"<s/>", L"/s/child::n", L"1", true, "<s><n>1</n></s>"},
      {"<s/>", L"s/attribute::k", L"1", true, "<s k=\"1\"/>"},
      {"<s/>", L"s/following::z", L"1", false, "<s/>"},
      {"<s/>", L"s/*", L"1", false, "<s/>"},
      {"<s/>", L"s/b|s/c", L"1", true, "<s><c>1</c></s>"},  // only the last step is checked
      {"<s/>", L"s/(b|c)", L"1", false, "<s/>"},
      {"<s/>", L"s/b[0]", L"1", false, "<s/>"},
      {"<s/>", L"s/b[1][2]", L"1", false, "<s/>"},
      {"<s/>", L"s/b[x]", L"1", false, "<s/>"},
      {"<s/>", L"s/@", L"1", false, "<s/>"},
      {"<s><n>old<i/>text</n></s>", L"s/n", L"<&>", true, "<s><n>&lt;&amp;&gt;</n></s>"},
      // A second root element would make the saved file unreadable.
      {"<s/>", L"/t", L"1", false, "<s/>"},
      {"<s/>", L"/t/u", L"1", false, "<s/>"},
      // Names that are no XML names are not created.
      {"<s/>", L"s/b ", L"1", false, "<s/>"},
      {"<s/>", L"s/b[1] ", L"1", false, "<s/>"},
      // The document node holds no text.
      {"<s/>", L"/", L"1", false, "<s/>"},
      {"<s/>", L"s/..", L"1", false, "<s/>"},
  };
  for (const set& c : aCases) {
    std::unique_ptr<xpathdoc> pDoc = Parse(c.pszBefore);
    ASSERT_TRUE(pDoc);
    // What the failing rows print is taken off stdout and not compared.
    testing::internal::CaptureStdout();
    EXPECT_EQ(pDoc->SetText(c.pszExpr, c.pszValue), c.bOk) << c.pszExpr;
    testing::internal::GetCapturedStdout();
    // Compared for failing rows too: a refused expression must leave the tree as it was, with no
    // half of the path created.
    EXPECT_EQ(Compact(pDoc.get()), c.pszAfter) << c.pszExpr;
  }
}

// The same expression object serves the write and then the read. Creating s/a/b means working
// through its leading steps, which must not shorten or change the caller's string.
TEST(XpathContext, SetTextKeepsTheCallersExpression) {
  std::unique_ptr<xpathdoc> pDoc = Parse("<s/>");
  xpathstr expr(L"s/a/b");
  ASSERT_TRUE(pDoc->SetText(expr, L"1"));
  EXPECT_STREQ(expr.c_str(), "s/a/b");
  widestr sText;
  EXPECT_TRUE(pDoc->GetText(expr, sText));
  EXPECT_TRUE(sText == L"1");
}

TEST(XpathContext, RelativeContexts) {
  std::unique_ptr<xpathdoc> pDoc = Parse("<s><lights/></s>");
  // Paths given to a context start at its own node, so nozzle/@level below is created under lights
  // and not at the top of the document.
  std::unique_ptr<xpathcontext> pLights(pDoc->GetOrCreateElement(L"s/lights"));
  ASSERT_TRUE(pLights);
  EXPECT_TRUE(pLights->SetText(L"nozzle/@level", L"50"));
  EXPECT_TRUE(pLights->SetText(L"@mode", L"on"));
  // Neither saver nor any schedule exists yet, so this makes saver with two schedules and returns
  // the second.
  std::unique_ptr<xpathcontext> pNew(pDoc->GetOrCreateElement(L"s/saver/schedule[2]"));
  ASSERT_TRUE(pNew);
  EXPECT_TRUE(pNew->AddTextChild(L"start", L"08:00"));
  EXPECT_TRUE(pNew->AddTextChild(L"stop", L""));
  std::unique_ptr<xpathcontext> pDay(pNew->AddChild(L"day", L"mon"));
  ASSERT_TRUE(pDay);
  EXPECT_TRUE(pDay->SetAttribute(L"n", L"1"));
  // The clone is a second context on the same node, not a copy of the node, as the pointer
  // comparison below shows.
  std::unique_ptr<xpathcontext> pClone(pDay->Clone());
  widestr sText;
  EXPECT_TRUE(pClone->GetText(L"name(.)", sText));
  EXPECT_TRUE(sText == L"day");
  EXPECT_TRUE(pClone->GetText(L"../start", sText));
  EXPECT_TRUE(sText == L"08:00");
  EXPECT_EQ(pClone->GetNode(), pDay->GetNode());
  EXPECT_EQ(pDoc->GetNode(), reinterpret_cast<xmlNodePtr>(pDoc->GetDoc()));

  // Attributes are never made by GetOrCreateElement; found non-elements give null.
  EXPECT_EQ(pDoc->GetOrCreateElement(L"s/lights/@x"), nullptr);
  EXPECT_EQ(pDoc->GetOrCreateElement(L"s/lights/@mode"), nullptr);
  EXPECT_EQ(Compact(pDoc.get()),
            "<s><lights mode=\"on\"><nozzle level=\"50\"/></lights>"
            "<saver><schedule/><schedule><start>08:00</start><stop/><day n=\"1\">mon</day></schedule></saver></s>");
  EXPECT_EQ(xpathcontext::FromNode(nullptr), nullptr);
}

// Matching nothing counts as success here, unlike in a text read. Deleting s/k/@a takes only the
// attribute, so both k elements remain.
TEST(XpathContext, DeleteNodes) {
  std::unique_ptr<xpathdoc> pDoc = Parse("<s><e id=\"1\"><e id=\"2\"><e/></e></e><k/><k a=\"1\"/></s>");
  EXPECT_TRUE(pDoc->DeleteNodes(L"//e"));  // nested: inner ones freed first
  EXPECT_TRUE(pDoc->DeleteNodes(L"s/missing"));
  EXPECT_TRUE(pDoc->DeleteNodes(L"s/k/@a"));
  EXPECT_TRUE(pDoc->DeleteNodes(L"/"));  // the document itself stays
  EXPECT_EQ(Compact(pDoc.get()), "<s><k/><k/></s>");
}

}  // namespace
