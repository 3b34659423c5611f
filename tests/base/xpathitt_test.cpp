/*
 * Walks the nodes chosen by an expression with an iterator that is also a context, so reads and
 * writes are relative to the node it stands on. The tests share a small list of valves and a
 * helper that turns a walk into one string. They cover rewinding, empty sets, and deletion in the
 * middle of a walk.
 */
#include "base/xpathitt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/xpathdoc.h"

namespace {

const char VALVES[] = "<s><valve id=\"0\"><brand>A</brand></valve><valve id=\"1\"/><valve id=\"2\"><brand>C</brand></valve></s>";

std::unique_ptr<xpathdoc> Valves() {
  // The size of the array includes the closing zero, which is not part of the XML.
  return std::unique_ptr<xpathdoc>(xpathdoc::FromMemory(VALVES, sizeof(VALVES) - 1));
}

// Starts at the current node and leaves the iterator past the end, so a second walk needs a Rewind
// first. A valve without a brand shows an empty value, as in "1=;".
std::wstring Walk(xpathitt* pIt) {
  std::wstring s;
  for (; pIt->IsValid(); pIt->Next()) {
    widestr sId;
    widestr sBrand;
    pIt->GetText(L"@id", sId);
    pIt->GetText(L"brand", sBrand);
    s += std::wstring(sId.c_str()) + L"=" + sBrand.c_str() + L";";
  }
  return s;
}

TEST(XpathItt, WalksTheSetRelativeToEachNode) {
  std::unique_ptr<xpathdoc> pDoc = Valves();
  std::unique_ptr<xpathitt> pIt(pDoc->Select(L"/s/valve"));
  ASSERT_TRUE(pIt);
  EXPECT_EQ(pIt->GetCount(), 3);
  EXPECT_EQ(Walk(pIt.get()), L"0=A;1=;2=C;");
  EXPECT_FALSE(pIt->IsValid());
  pIt->Next();  // past the end stays invalid
  EXPECT_FALSE(pIt->IsValid());
  pIt->Rewind();
  EXPECT_EQ(Walk(pIt.get()), L"0=A;1=;2=C;");

  // Writes through the iterator land on its current node; the document's
  // own current node is untouched by the evaluations.
  pIt->Rewind();
  pIt->Next();
  EXPECT_TRUE(pIt->SetText(L"brand", L"B"));
  std::unique_ptr<xpathitt> pAgain(pDoc->Select(L"s/valve"));
  EXPECT_EQ(Walk(pAgain.get()), L"0=A;1=B;2=C;");
}

TEST(XpathItt, EmptySelection) {
  std::unique_ptr<xpathdoc> pDoc = Valves();
  std::unique_ptr<xpathitt> pIt(pDoc->Select(L"s/missing"));
  ASSERT_TRUE(pIt);
  EXPECT_FALSE(pIt->IsValid());
  EXPECT_EQ(pIt->GetCount(), 0);
  pIt->Next();
  pIt->Rewind();
  EXPECT_FALSE(pIt->IsValid());
  // A set with no current node gives null here and must not be dereferenced.
  EXPECT_EQ(pIt->GetNode(), nullptr);
}

TEST(XpathItt, DeleteNodeThenNext) {
  std::unique_ptr<xpathdoc> pDoc = Valves();
  std::unique_ptr<xpathitt> pIt(pDoc->Select(L"s/valve"));
  ASSERT_TRUE(pIt);
  // Next follows DeleteNode as in any other round: once valve 1 is gone it moves on to valve 2,
  // with none skipped.
  for (; pIt->IsValid(); pIt->Next()) {
    widestr sBrand;
    if (!pIt->GetText(L"brand", sBrand)) pIt->DeleteNode();
  }
  pIt.reset();
  std::unique_ptr<xpathitt> pLeft(pDoc->Select(L"s/valve"));
  EXPECT_EQ(Walk(pLeft.get()), L"0=A;2=C;");
}

TEST(XpathItt, DeletingANodeDropsItsDescendantsFromTheSet) {
  const char kNested[] = "<r><e n=\"1\"><e n=\"2\"/></e><e n=\"3\"/></r>";
  std::unique_ptr<xpathdoc> pDoc(xpathdoc::FromMemory(kNested, sizeof(kNested) - 1));
  std::unique_ptr<xpathitt> pIt(pDoc->Select(L"//e"));
  ASSERT_EQ(pIt->GetCount(), 3);
  // The set holds e 1, 2 and 3 in document order. The entry for e 2 would point to a freed node,
  // so a single Next has to land on e 3.
  pIt->DeleteNode();  // the outer e, and with it e 2
  pIt->Next();
  ASSERT_TRUE(pIt->IsValid());
  widestr sN;
  EXPECT_TRUE(pIt->GetText(L"@n", sN));
  EXPECT_STREQ(sN.c_str(), L"3");
  pIt->Next();
  EXPECT_FALSE(pIt->IsValid());
}

}  // namespace
