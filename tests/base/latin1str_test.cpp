/*
 * Checks conversion into Latin-1 strings and the sharing of their storage. The sharing test looks
 * at the byte in front of the characters and compares pointers, so it depends on the memory layout
 * as well as on the text.
 */
#include "base/latin1str.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The number of strings sharing the buffer sits in the byte before the first character, read
// unsigned so that values above 127 do not turn negative.
unsigned Count(const latin1str& s) { return static_cast<unsigned char>(s.c_str()[-1]); }
// Compares addresses, not text: an empty string must point just past the first byte of the shared
// static array.
bool IsStaticEmpty(const latin1str& s) { return s.c_str() == reinterpret_cast<const char*>(vEmptyLatin1 + 1); }

TEST(Latin1str, NarrowsCharactersAbove255ToQuestionMark) {
  struct narrow {
    const wchar_t* pszIn;
    const char* pszOut;
  };
  const narrow aCases[] = {
      {L"\x20AC" L"5", "?5"},
      {L"caf\x00E9", "caf\xE9"},
      {L"\x00FF\x0100\x0410", "\xFF??"},
      {L"\x1F600x", "?x"},
  };
  for (const narrow& c : aCases) {
    EXPECT_EQ(std::string(latin1str(c.pszIn).c_str()), c.pszOut);
  }
  const wchar_t aHigh[2] = {static_cast<wchar_t>(0xFFFFFFFFu), 0};
  EXPECT_STREQ(latin1str(aHigh).c_str(), "?");
}

TEST(Latin1str, FromUtf8GivesQuestionMarkForEveryBadSequence) {
  struct decode {
    const char* pszIn;
    const char* pszOut;
  };
  // The number of question marks depends on the sequence: C0 80 gives two, ED A0 80 one, and in E2
  // 41 the A survives.
  const decode aCases[] = {
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xC0\x80", "??"},
      {"\xE2\x82\xAC" "5", "?5"},
      {"\xE2\x41", "?A"},
      {"\xED\xA0\x80", "?"},
      {"a\xE2\x82", "a?"},
  };
  for (const decode& c : aCases) {
    EXPECT_EQ(std::string(latin1str::FromUtf8(c.pszIn).c_str()), c.pszOut) << c.pszIn;
  }
}

TEST(Latin1str, ValueSemantics) {
  const char* pNull = nullptr;
  EXPECT_TRUE(IsStaticEmpty(latin1str(pNull)));
  EXPECT_TRUE(IsStaticEmpty(latin1str::FromUtf8("")));
  EXPECT_TRUE(latin1str(pNull) == "");
  EXPECT_TRUE(latin1str("") == nullptr);

  latin1str s("/var/quorlo");
  latin1str sCopy(s);
  EXPECT_EQ(Count(s), 2u);
  // Appending must first give sCopy a buffer of its own, leaving s unchanged.
  sCopy += "/brands";
  EXPECT_TRUE(s == "/var/quorlo");
  EXPECT_TRUE(sCopy == "/var/quorlo/brands");
  EXPECT_FALSE(sCopy == "/var/quorlo");
  EXPECT_TRUE((s + "") == "/var/quorlo");
  EXPECT_EQ(Count(s), 1u);

  // s is the sole owner by now, so the buffer can be edited in place.
  char* p = s.GetBuffer(4);
  s.ReleaseBuffer(4);
  EXPECT_EQ(p, s.c_str());
  EXPECT_TRUE(s == "/var");
  EXPECT_EQ(s.GetLength(), 4u);
  p = s.GetBuffer(0);
  p[0] = 0;
  // Without an argument the length comes from the terminator, here zero.
  s.ReleaseBuffer();
  EXPECT_TRUE(IsStaticEmpty(s));
}

}  // namespace
