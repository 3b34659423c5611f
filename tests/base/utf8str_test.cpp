/*
 * Checks a UTF-8 string whose copies share a block until one is changed. The one-byte count before
 * the characters limits sharing to 255 strings, and empty strings point to a static block. The
 * tests compare block addresses and counts as well as text, since wrong sharing can leave the text
 * looking right.
 */
#include "base/utf8str.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

unsigned Count(const utf8str& s) { return static_cast<unsigned char>(s.c_str()[-1]); }
bool IsStaticEmpty(const utf8str& s) { return s.c_str() == reinterpret_cast<const char*>(vEmptyUtf8 + 1); }

TEST(Utf8str, EmptyResultsShareTheStaticBlock) {
  const char* pNull = nullptr;
  utf8str sEdit("abc");
  sEdit.GetBuffer(2);
  sEdit.ReleaseBuffer(0);
  const wchar_t* pWideNull = nullptr;
  // U+110000 lies beyond Unicode and has no UTF-8 form, so it is dropped and the result is empty.
  for (const utf8str& s : {utf8str(pNull), utf8str(""), utf8str("abc", 0), utf8str(pWideNull),
                           utf8str(L"\x110000"), utf8str::FromLatin1(nullptr), sEdit}) {
    EXPECT_TRUE(IsStaticEmpty(s));
    EXPECT_EQ(s.GetLength(), 0u);
  }
}

TEST(Utf8str, AtMost255StringsShareABlock) {
  utf8str sFirst("shared");
  std::vector<std::unique_ptr<utf8str>> vCopies;
  for (int i = 0; i < 254; ++i) vCopies.emplace_back(new utf8str(sFirst));
  EXPECT_EQ(Count(sFirst), 255u);
  EXPECT_EQ(vCopies.back()->c_str(), sFirst.c_str());

  // The count is at its ceiling: the next copy and assignment get their own.
  utf8str sOwn(sFirst);
  EXPECT_NE(sOwn.c_str(), sFirst.c_str());
  EXPECT_EQ(Count(sOwn), 1u);
  EXPECT_STREQ(sOwn.c_str(), "shared");
  utf8str sAssigned;
  sAssigned = sFirst;
  EXPECT_NE(sAssigned.c_str(), sFirst.c_str());
  EXPECT_EQ(Count(sFirst), 255u);

  // Destroying one copy makes room under the ceiling, so the next copy shares again.
  vCopies.pop_back();
  EXPECT_EQ(Count(sFirst), 254u);
  utf8str sShares(sFirst);
  EXPECT_EQ(sShares.c_str(), sFirst.c_str());
}

TEST(Utf8str, CopyOnWriteAndBuffer) {
  utf8str s("settings");
  utf8str sCopy(s);
  sCopy += ".xml";
  EXPECT_STREQ(s.c_str(), "settings");
  EXPECT_STREQ(sCopy.c_str(), "settings.xml");
  EXPECT_STREQ((s + "/x").c_str(), "settings/x");
  EXPECT_EQ(Count(s), 1u);

  const char* pBefore = s.c_str();
  char* p = s.GetBuffer(4);
  // The unshared block holds eight characters, enough for four, so it is reused with its text
  // uncut until ReleaseBuffer(4).
  EXPECT_EQ(p, pBefore);
  EXPECT_STREQ(p, "settings");
  s.ReleaseBuffer(4);
  EXPECT_STREQ(s.c_str(), "sett");
  EXPECT_EQ(s.GetLength(), 4u);

  // The source lies in the block being replaced, so the text must be copied before that block is
  // released.
  s = s.c_str() + 1;
  EXPECT_STREQ(s.c_str(), "ett");
  EXPECT_STREQ(utf8str("abcdef", 2).c_str(), "ab");
}

TEST(Utf8str, Conversions) {
  EXPECT_STREQ(utf8str::FromLatin1("a\xE9\xFF").c_str(), "a\xC3\xA9\xC3\xBF");
  EXPECT_STREQ(utf8str(L"\x20AC" L"1").c_str(), "\xE2\x82\xAC" "1");
  EXPECT_EQ(utf8str(L"\x1F600").GetLength(), 4u);
}

}  // namespace
