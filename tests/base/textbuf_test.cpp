/*
 * Checks a growable wide-character buffer and the reading of text files into it. Bytes come either
 * from stored fixtures or from files written into a scratch directory; AppendTextFile picks or is
 * told an encoding, decodes, and adds the result behind the text already held. The tests compare
 * the decoded text and, where growth matters, the length and capacity.
 */
#include "base/textbuf.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::string Fixture(const char* pszName) { return std::string(QUORLO_FIXTURES) + "/text/" + pszName; }

// GetText returns null while nothing is stored, and a std::wstring must not be built from null, so
// null is mapped to empty text here.
std::wstring Text(const textbuf& tb) { return tb.GetText() ? std::wstring(tb.GetText()) : std::wstring(); }

// A scratch directory of the test's own, removed with its files.
class TextBufFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pszTmp = getenv("TMPDIR");
    m_sDir = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/textbuf.XXXXXX";
    // mkdtemp replaces the X characters in place, so m_sDir holds the real directory name
    // afterwards. A failed assertion in SetUp keeps the test body from running without a
    // directory.
    ASSERT_NE(mkdtemp(&m_sDir[0]), nullptr);
  }
  void TearDown() override {
    // The files go first because rmdir removes only an empty directory. A name written several
    // times is listed several times; the later unlink calls fail and their result is ignored.
    for (const std::string& s : m_vFiles) unlink(s.c_str());
    rmdir(m_sDir.c_str());
  }
  std::string Write(const char* pszName, const std::string& sBytes) {
    std::string sPath = m_sDir + "/" + pszName;
    FILE* pFile = fopen(sPath.c_str(), "wb");
    // EXPECT is used because the fatal ASSERT macros return without a value and do not compile in
    // a function that returns a string.
    EXPECT_NE(pFile, nullptr);
    if (pFile) {
      fwrite(sBytes.data(), 1, sBytes.size(), pFile);
      fclose(pFile);
    }
    m_vFiles.push_back(sPath);
    return sPath;
  }
  std::string m_sDir;
  std::vector<std::string> m_vFiles;
};

}  // namespace

// Capacity counts characters including the terminator: 1023 characters fill the first 1024, and
// one more doubles it to 2048. Reserve(5000) keeps doubling, through 4096 to 8192. Appending null,
// empty text or a zero character succeeds without allocating, and Clear goes back to the null,
// zero-capacity state.
TEST(TextBuf, GrowthAndAppend) {
  textbuf tb;
  EXPECT_EQ(tb.GetText(), nullptr);
  EXPECT_EQ(tb.GetCapacity(), 0u);
  EXPECT_TRUE(tb.Append(nullptr));
  EXPECT_TRUE(tb.Append(L""));
  EXPECT_TRUE(tb.AppendChar(0));
  EXPECT_EQ(tb.GetText(), nullptr);
  EXPECT_TRUE(tb.AppendChar(L'x'));
  EXPECT_EQ(tb.GetCapacity(), 1024u);
  EXPECT_EQ(Text(tb), L"x");
  std::wstring sMore(1022, L'y');
  EXPECT_TRUE(tb.Append(sMore.c_str()));
  EXPECT_EQ(tb.GetLength(), 1023u);
  EXPECT_EQ(tb.GetCapacity(), 1024u);
  EXPECT_TRUE(tb.AppendChar(L'z'));
  EXPECT_EQ(tb.GetLength(), 1024u);
  EXPECT_EQ(tb.GetCapacity(), 2048u);
  EXPECT_EQ(Text(tb), L"x" + sMore + L"z");
  tb.Reserve(5000);
  EXPECT_EQ(tb.GetCapacity(), 8192u);
  EXPECT_EQ(tb.GetLength(), 1024u);
  tb.Clear();
  EXPECT_EQ(tb.GetText(), nullptr);
  EXPECT_EQ(tb.GetLength(), 0u);
  EXPECT_EQ(tb.GetCapacity(), 0u);
}

// Detection falls back to 8-bit text when bytes do not form UTF-8, as with the Latin-1 file, yet a
// sequence merely cut off by the end of the file still counts as UTF-8 and ends in U+FFFD. In
// UTF-16 a single last byte is completed with a zero: 0x41 gives U+0041 in little-endian and
// U+4100 in big-endian order.
TEST(TextBuf, FixturesByDetection) {
  struct {
    const char* pszFile;
    int iMode;
    const wchar_t* pszText;
  } const aCase[] = {
      {"empty.txt", textbuf::MODE_DETECT, L""},
      {"one-byte-letter.txt", textbuf::MODE_DETECT, L"A"},
      {"utf16le-mark-ab.txt", textbuf::MODE_DETECT, L"AB"},
      {"utf16be-mark-a.txt", textbuf::MODE_DETECT, L"A"},
      {"utf8-mark-a.txt", textbuf::MODE_DETECT, L"A"},
      {"utf16be-no-mark.txt", textbuf::MODE_DETECT, L"Licence text\n"},
      {"utf16le-no-mark.txt", textbuf::MODE_DETECT, L"Licence text\n"},
      {"ascii.txt", textbuf::MODE_DETECT, L"Plain ASCII licence text.\n"},
      {"utf8-no-mark.txt", textbuf::MODE_DETECT, L"Grüße, € and \U0001F600 too.\n"},
      {"latin1-e9-letter.txt", textbuf::MODE_DETECT, L"Andr\u00e9s Caf\u00e9 au lait\n"},
      {"utf16be-surrogate-pairs.txt", textbuf::MODE_DETECT, L"\U00020000\U0001F600"},
      {"utf16be-lone-surrogates.txt", textbuf::MODE_DETECT, L"\uFFFDA\uFFFDB"},
      {"utf8-cut-at-end.txt", textbuf::MODE_DETECT, L"AB\uFFFD"},
      // Forced modes: a mark of the mode is skipped, any other is text.
      {"zero-byte-8bit.txt", textbuf::MODE_8BIT, L"ABCD"},
      {"zero-byte-8bit.txt", textbuf::MODE_UTF8, L"ABCD"},
      {"zero-byte-8bit.txt", 9, L"ABCD"},
      {"utf8-mark-a.txt", textbuf::MODE_UTF8, L"A"},
      {"utf8-mark-a.txt", textbuf::MODE_8BIT, L"\u00ef\u00bb\u00bfA"},
      {"utf16be-mark-a.txt", textbuf::MODE_UTF16BE, L"A"},
      {"utf16le-mark-ab.txt", textbuf::MODE_UTF16LE, L"AB"},
      {"utf16le-mark-ab.txt", textbuf::MODE_UTF16BE, L"\uFFFE\u4100\u4200"},
      {"one-byte-letter.txt", textbuf::MODE_UTF16LE, L"A"},
      {"one-byte-letter.txt", textbuf::MODE_UTF16BE, L"\u4100"},
  };
  for (const auto& c : aCase) {
    textbuf tb;
    EXPECT_TRUE(tb.AppendTextFile(Fixture(c.pszFile).c_str(), c.iMode)) << c.pszFile;
    EXPECT_EQ(Text(tb), c.pszText) << c.pszFile << " mode " << c.iMode;
  }
}

TEST(TextBuf, FilesAppendInOrder) {
  textbuf tb;
  EXPECT_TRUE(tb.Append(L"<"));
  EXPECT_TRUE(tb.AppendTextFile(Fixture("utf16le-mark-ab.txt").c_str(), textbuf::MODE_DETECT));
  // The mark is skipped at the start of this file too, although the buffer already holds text.
  EXPECT_TRUE(tb.AppendTextFile(Fixture("utf8-mark-a.txt").c_str(), textbuf::MODE_DETECT));
  EXPECT_EQ(Text(tb), L"<ABA");
}

TEST(TextBuf, UnopenableFilesFail) {
  textbuf tb;
  EXPECT_TRUE(tb.Append(L"kept"));
  EXPECT_FALSE(tb.AppendTextFile(Fixture("no-such-file.txt").c_str(), textbuf::MODE_DETECT));
  EXPECT_FALSE(tb.AppendTextFile(nullptr, textbuf::MODE_DETECT));
  // The path is a directory. On Linux fopen can open one for reading, and the error then shows up
  // at the first read.
  EXPECT_FALSE(tb.AppendTextFile((std::string(QUORLO_FIXTURES) + "/text").c_str(), textbuf::MODE_DETECT));
  EXPECT_EQ(Text(tb), L"kept");
}

// Characters that straddle the 8 KiB reads decode whole.
TEST_F(TextBufFile, CharactersAcrossReads) {
  struct {
    // With 8190 the three-byte euro sign has two bytes before offset 8192 and one after; with 8188
    // the four-byte character is split one to three. In the UTF-16 file the mark adds two bytes,
    // so 8188 puts the high surrogate at 8190 and the low one at 8192.
    size_t uLead;  // ASCII characters before the split character
  } const aCase[] = {{8188}, {8189}, {8190}, {8191}, {8192}, {16381}};
  for (const auto& c : aCase) {
    std::string sUtf8(c.uLead, 'a');
    sUtf8 += "\xe2\x82\xac\xf0\x9f\x98\x80z";
    std::string sPath = Write("split.txt", sUtf8);
    textbuf tb;
    EXPECT_TRUE(tb.AppendTextFile(sPath.c_str(), textbuf::MODE_UTF8));
    EXPECT_EQ(Text(tb), std::wstring(c.uLead, L'a') + L"\u20ac\U0001F600z") << c.uLead;

    std::string sUtf16("\xff\xfe");
    for (size_t u = 0; u < c.uLead / 2; ++u) sUtf16 += std::string("b\0", 2);
    // The explicit size keeps the zero bytes. The literal is split before the c, which would
    // otherwise be read as a further digit of the escape \xde.
    sUtf16 += std::string("\x3d\xd8\x00\xde" "c\0", 6);
    sPath = Write("split16.txt", sUtf16);
    textbuf tb16;
    EXPECT_TRUE(tb16.AppendTextFile(sPath.c_str(), textbuf::MODE_DETECT));
    EXPECT_EQ(Text(tb16), std::wstring(c.uLead / 2, L'b') + L"\U0001F600c") << c.uLead;
  }
}

// Detection divides by the number of byte pairs; short files and odd sizes
// read without fault.
TEST_F(TextBufFile, ShortAndOddFiles) {
  struct {
    const char* pszBytes;
    // The length is given separately because strlen would stop at the zero bytes. Zero characters
    // are dropped from the decoded text, so the file holding one zero byte succeeds with empty
    // text.
    size_t uSize;
    const wchar_t* pszText;
  } const aCase[] = {
      {"\0", 1, L""},            {"\xe9", 1, L"\uFFFD"}, {"AB", 2, L"AB"},         {"ABC", 3, L"ABC"},
      {"\0A\0", 3, L"A"},        {"A\0B", 3, L"AB"},     {"\xff\xfe", 2, L""},     {"\xfe\xff\x00", 3, L""},
      {"\xef\xbb\xbf", 3, L""},  {"\xef\xbb", 2, L"\uFFFD"},
  };
  for (const auto& c : aCase) {
    std::string sPath = Write("short.txt", std::string(c.pszBytes, c.uSize));
    textbuf tb;
    EXPECT_TRUE(tb.AppendTextFile(sPath.c_str(), textbuf::MODE_DETECT)) << c.uSize;
    EXPECT_EQ(Text(tb), c.pszText) << c.uSize;
  }
}

// Text from the buffer itself, appended while the buffer grows, is read from
// its new place.
TEST(Textbuf, AppendingItsOwnTextWhileGrowing) {
  textbuf tb;
  std::wstring sWant(1000, L'x');
  ASSERT_TRUE(tb.Append(sWant.c_str()));
  ASSERT_TRUE(tb.Append(tb.GetText()));
  sWant += sWant;
  EXPECT_EQ(std::wstring(tb.GetText()), sWant);
  // The ten characters from 1990 on fit the existing 2048, so nothing moves. The first one lands
  // on the terminator that ends the source; a copy that watched for that terminator would run on.
  ASSERT_TRUE(tb.Append(tb.GetText() + 1990));
  EXPECT_EQ(tb.GetLength(), 2010u);
}
