/*
 * Checks a wide string that shares its block between copies, using a 32-bit count stored before
 * the characters. The first tests follow the block through copying, assignment, appending and
 * GetBuffer/ReleaseBuffer, by address and count. The later ones cover comparison and the
 * conversions to and from UTF-8 and Latin-1, including malformed input.
 */
#include "base/widestr.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// The block of a string: its count sits in the word before the characters.
uint32_t Count(const widestr& s) { return static_cast<uint32_t>(s.c_str()[-1]); }
bool IsStaticEmpty(const widestr& s) { return s.c_str() == vEmptyWide + 1; }

std::vector<uint32_t> CodePoints(const widestr& s) {
  std::vector<uint32_t> v;
  for (const wchar_t* p = s.c_str(); *p != 0; ++p) v.push_back(static_cast<uint32_t>(*p));
  return v;
}

TEST(Widestr, EmptyResultsShareTheStaticBlock) {
  const wchar_t* pNull = nullptr;
  widestr sNull(pNull);
  widestr sCount(L"abc", 0);
  widestr sCopy(sNull);
  widestr sEdit(L"abc");
  sEdit.GetBuffer(3);
  sEdit.ReleaseBuffer(0);
  widestr sCleared(L"abc");
  sCleared.GetBuffer(1)[0] = 0;
  // Without an argument ReleaseBuffer finds the length from the terminator, here the zero just
  // written at the first character.
  sCleared.ReleaseBuffer();
  widestr sLiteral(L"");
  for (const widestr* p : {&sNull, &sCount, &sCopy, &sEdit, &sCleared, &sLiteral}) {
    EXPECT_TRUE(IsStaticEmpty(*p));
    EXPECT_EQ(p->GetLength(), 0u);
    // Six strings use the static block at this point and its count is still 0: it takes no part in
    // the counting.
    EXPECT_EQ(Count(*p), 0u);
  }
  EXPECT_TRUE(IsStaticEmpty(widestr::FromUtf8(nullptr)));
  EXPECT_TRUE(IsStaticEmpty(widestr::FromLatin1("")));
  EXPECT_TRUE(IsStaticEmpty(widestr(L"abc") = L""));
}

TEST(Widestr, CopySharesUntilWritten) {
  widestr sFirst(L"brand");
  widestr sCopy(sFirst);
  EXPECT_EQ(sFirst.c_str(), sCopy.c_str());
  EXPECT_EQ(Count(sFirst), 2u);
  // The append must leave the shared block before writing. Both counts then drop to or start at 1.
  sCopy += L"s";
  EXPECT_TRUE(sFirst == L"brand");
  EXPECT_TRUE(sCopy == L"brands");
  EXPECT_EQ(Count(sFirst), 1u);
  EXPECT_EQ(Count(sCopy), 1u);

  // A buffer edit on a shared block un-shares first.
  widestr sOther(sFirst);
  wchar_t* p = sOther.GetBuffer(5);
  EXPECT_NE(p, sFirst.c_str());
  p[0] = L'B';
  sOther.ReleaseBuffer();
  EXPECT_TRUE(sFirst == L"brand");
  EXPECT_TRUE(sOther == L"Brand");
}

TEST(Widestr, CopyAtTheCountCeilingGetsItsOwnBlock) {
  widestr s(L"full");
  // The count is set to its ceiling by hand, since four billion real copies are out of reach. One
  // more increment would wrap it to 0.
  wchar_t* pCount = const_cast<wchar_t*>(s.c_str()) - 1;
  *pCount = static_cast<wchar_t>(0xFFFFFFFFu);
  {
    widestr sCopy(s);
    EXPECT_NE(sCopy.c_str(), s.c_str());
    EXPECT_TRUE(sCopy == L"full");
    EXPECT_EQ(Count(sCopy), 1u);
  }
  // The copy is gone by now and the count is unchanged, so neither making nor destroying it
  // touched this block. The true count of 1 goes back before s is destroyed.
  EXPECT_EQ(Count(s), 0xFFFFFFFFu);
  *pCount = 1;
}

TEST(Widestr, AssignmentToItselfOrASharerKeepsText) {
  widestr s(L"valve");
  widestr& rSame = s;
  // Releasing the old block before taking the new one would free the text here, as both are the
  // same block with a count of 1.
  s = rSame;
  EXPECT_TRUE(s == L"valve");
  EXPECT_EQ(Count(s), 1u);
  widestr sSharer(s);
  s = sSharer;
  EXPECT_TRUE(s == L"valve");
  EXPECT_EQ(Count(s), 2u);
  // Text pointing into the string's own block.
  s = s.c_str() + 2;
  EXPECT_TRUE(s == L"lve");
  // The source is the old block itself, so it has to stay alive until the longer block has been
  // filled from it.
  s += s.c_str();
  EXPECT_TRUE(s == L"lvelve");
}

TEST(Widestr, AppendAllocatesExactlyOrKeepsTheBlock) {
  widestr s(L"ab");
  const wchar_t* pBefore = s.c_str();
  s += L"";
  s += nullptr;
  EXPECT_EQ(s.c_str(), pBefore);
  s += L"c";
  // Even one more character means a new block, as there is no spare room after the text. Empty and
  // null appends above changed nothing.
  EXPECT_NE(s.c_str(), pBefore);
  EXPECT_TRUE(s == L"abc");
  widestr sSum = s + L"d";
  EXPECT_TRUE(sSum == L"abcd");
  EXPECT_TRUE(s == L"abc");
}

TEST(Widestr, GetBufferReusesAnUnsharedBlockLongEnough) {
  widestr s(L"12345678");
  const wchar_t* pBefore = s.c_str();
  wchar_t* p = s.GetBuffer(5);
  EXPECT_EQ(p, pBefore);
  EXPECT_EQ(std::wstring(p), L"12345678");
  s.ReleaseBuffer(3);
  EXPECT_TRUE(s == L"123");

  // Too short: a new block keeps the text and has room for n.
  p = s.GetBuffer(6);
  EXPECT_EQ(std::wstring(p), L"123");
  // Six characters plus a terminator are written, so the room asked for with GetBuffer(6) does not
  // include the terminator.
  wcscpy(p, L"abcdef");
  s.ReleaseBuffer();
  EXPECT_TRUE(s == L"abcdef");

  // GetBuffer(0) gives room for one character, even on the empty string.
  widestr sEmpty;
  p = sEmpty.GetBuffer(0);
  // Handing out the static block for writing would change the text of the other empty strings.
  EXPECT_NE(p, vEmptyWide + 1);
  p[0] = L'x';
  p[1] = 0;
  sEmpty.ReleaseBuffer();
  EXPECT_TRUE(sEmpty == L"x");
}

TEST(Widestr, ConstructFromCount) {
  EXPECT_TRUE(widestr(L"abcdef", 3) == L"abc");
  // The count is an upper limit; a terminator found earlier ends the text.
  EXPECT_TRUE(widestr(L"ab", 10) == L"ab");
  // Reads no further than n characters of an unterminated array.
  const wchar_t aRaw[3] = {L'x', L'y', L'z'};
  EXPECT_TRUE(widestr(aRaw, 3) == L"xyz");
}

TEST(Widestr, Comparisons) {
  widestr sE = widestr::FromLatin1("\xE9");
  // Narrow text is compared as Latin-1. Where char is signed, byte E9 is negative and has to be
  // widened as unsigned to equal U+00E9.
  EXPECT_TRUE(sE == "\xE9");
  EXPECT_FALSE(sE == "\xE9x");
  EXPECT_FALSE(widestr(L"ab") == "a");
  EXPECT_TRUE(widestr(L"") == static_cast<const char*>(nullptr));
  EXPECT_TRUE(L"ab" == widestr(L"ab"));

  struct order {
    const wchar_t* pszA;
    const wchar_t* pszB;
    bool bLess;
  };
  const order aCases[] = {
      {L"ab", L"abc", true},      {L"abc", L"abd", true}, {L"abc", L"ab", false},
      {L"abc", L"abc", false},    {L"", L"a", true},      {L"a", L"", false},
      {L"\x00FF", L"\x20AC", true},  // code point order, not byte order
  };
  for (const order& c : aCases) {
    EXPECT_EQ(widestr(c.pszA) < widestr(c.pszB), c.bLess) << c.pszA << " < " << c.pszB;
  }
  // Code points above 0x7FFFFFFF still order as unsigned values.
  const wchar_t aHigh[2] = {static_cast<wchar_t>(0x80000000u), 0};
  // Where wchar_t is signed, 0x80000000 is a negative number and a plain comparison would put it
  // before the letter a.
  EXPECT_TRUE(widestr(L"a") < widestr(aHigh));
}

// A sequence that is complete in form but has a forbidden value gives one U+FFFD, while a byte
// that cannot start a sequence gives one by itself. The byte that breaks a sequence is decoded
// afresh: F0 9F 98 becomes one U+FFFD and the following C3 A9 still gives U+00E9.
TEST(Widestr, DecodesUtf8) {
  struct decode {
    const char* pszIn;
    std::vector<uint32_t> vOut;
  };
  const decode aCases[] = {
      {"A\xC3\xA9", {0x41, 0xE9}},
      {"\xC0\x80", {0xFFFD, 0xFFFD}},                 // bad lead, lone continuation
      {"x\xE2\x82", {0x78, 0xFFFD}},                  // cut short by the end
      {"\xE2\x41", {0xFFFD, 0x41}},                   // broken sequence, resumes at A
      {"\xED\xA0\x80", {0xFFFD}},                     // surrogate
      {"\xE0\x80\x80", {0xFFFD}},                     // overlong 3-byte
      {"\xF0\x8F\xBF\xBF", {0xFFFD}},                 // overlong 4-byte
      {"\xF4\x90\x80\x80", {0xFFFD}},                 // above U+10FFFF
      {"\xF5\x80", {0xFFFD, 0xFFFD}},                 // lead above F4
      {"\xFF\xFE", {0xFFFD, 0xFFFD}},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", {0x20AC, 0x1F600}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"\xF0\x9F\x98\xC3\xA9", {0xFFFD, 0xE9}},      // 4-byte cut by a new lead
  };
  for (const decode& c : aCases) {
    widestr s = widestr::FromUtf8(c.pszIn);
    EXPECT_EQ(CodePoints(s), c.vOut) << c.pszIn;
    EXPECT_EQ(s.GetLength(), c.vOut.size());
  }
}

// Values above U+10FFFF are dropped, and the brackets show that their neighbours survive. A lone
// surrogate does not survive a round trip: it is written as ED A0 80, which FromUtf8 turns into
// U+FFFD.
TEST(Widestr, EncodesUtf8) {
  struct encode {
    uint32_t uIn;
    const char* pszOut;
  };
  const encode aCases[] = {
      {0x41, "A"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xD800, "\xED\xA0\x80"},  // surrogates are encoded like any other value
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, ""},
      {0xFFFFFFFF, ""},
  };
  for (const encode& c : aCases) {
    const wchar_t aText[4] = {L'[', static_cast<wchar_t>(c.uIn), L']', 0};
    std::string sExpected = std::string("[") + c.pszOut + "]";
    // With a null output the call just counts the bytes, without the terminator, so a caller needs
    // one byte more for the second call.
    EXPECT_EQ(widestr::EncodeUtf8(aText, nullptr), sExpected.size()) << std::hex << c.uIn;
    char aOut[16];
    // The filler makes the terminator visible: it must come from EncodeUtf8, since the array holds
    // no zero of its own.
    memset(aOut, 'Z', sizeof(aOut));
    EXPECT_EQ(widestr::EncodeUtf8(aText, aOut), sExpected.size());
    EXPECT_EQ(std::string(aOut), sExpected);
    widestr s(aText);
    EXPECT_EQ(std::string(s.ToUtf8().c_str()), sExpected);
    EXPECT_EQ(s.ToUtf8().GetLength(), sExpected.size());
    char* pAlloc = s.ToUtf8Alloc();
    EXPECT_EQ(std::string(pAlloc), sExpected);
    // ToUtf8Alloc hands the array to the caller, who frees it with delete[].
    delete[] pAlloc;
  }
  EXPECT_EQ(widestr::EncodeUtf8(nullptr, nullptr), 0u);
}

TEST(Widestr, LatinConversions) {
  EXPECT_EQ(CodePoints(widestr::FromLatin1("a\xE9\xFF")), (std::vector<uint32_t>{0x61, 0xE9, 0xFF}));
  // Characters above U+00FF have no Latin-1 byte and become a question mark. The literal is split
  // because the 5 would otherwise extend the escape \x20AC.
  EXPECT_STREQ(widestr(L"\x20AC" L"5\x00E9\x0100").ToLatin1().c_str(), "?5\xE9?");
}

}  // namespace
