/*
 * Checks a TGA decoder by building small images in memory or loading fixtures, decoding them and
 * comparing size and pixels with values worked out by hand. Tga and Bytes assemble a file as a
 * string; DecodeMem and DecodeFile push that string through the two byte sources, and Read turns
 * the resulting gfxdc into a plain decoded value that can be compared. The table tests run both
 * paths on the same bytes, so a difference between the sources shows up as a failing row. The last
 * test drives the sources directly, without a decoder.
 */
#include "images_tga.h"

#include <gtest/gtest.h>

#include "gfx/gfxdc.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/galharness.h"
#include "support/tmproot.h"

namespace {

// A file that can't be opened gives an empty string rather than an error, so callers have to check
// for that before decoding.
std::string Fixture(const std::string& sName) {
  std::ifstream in(std::string(QUORLO_FIXTURES) + "/images/" + sName, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An 18-byte header laid out field by field, then the rest of the file.
std::string Tga(uint8_t uMapType, uint8_t uType, uint16_t uFirst, uint16_t uLength, uint8_t uEntryBits,
                uint16_t uWidth, uint16_t uHeight, uint8_t uDepth, uint8_t uDesc, const std::string& sRest) {
  std::string s;
  // TGA stores 16-bit fields low byte first: a width of 4097 (0x1001) becomes 01 10.
  auto put16 = [&s](uint16_t u) {
    s += static_cast<char>(u & 0xFF);
    s += static_cast<char>(u >> 8);
  };
  // The image ID length is zero, so sRest starts right after the header with the colour map or,
  // without one, the pixels.
  s += '\0';
  s += static_cast<char>(uMapType);
  s += static_cast<char>(uType);
  put16(uFirst);
  put16(uLength);
  s += static_cast<char>(uEntryBits);
  // These two are the x and y origin.
  put16(0);
  put16(0);
  put16(uWidth);
  put16(uHeight);
  s += static_cast<char>(uDepth);
  s += static_cast<char>(uDesc);
  return s + sRest;
}

// Takes ints so that values above 127 can be listed without a narrowing error. Appending one char
// at a time keeps zero bytes, which a C string literal would cut off.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int i : v) s += static_cast<char>(i);
  return s;
}

struct decoded {
  bool bOk = false;
  uint32_t uWidth = 0, uHeight = 0;
  std::vector<uint32_t> vPixels;  // row by row from the top
};

// The size comes from the dc, not from the decoder's outputs, so DecodeMem can check one against
// the other. With height 0 the loops add nothing and vPixels stays empty.
decoded Read(const gfxdc& dc, bool bOk) {
  decoded d;
  d.bOk = bOk;
  d.uWidth = dc.GetWidth();
  d.uHeight = dc.GetHeight();
  for (uint32_t y = 0; y < d.uHeight; ++y)
    for (uint32_t x = 0; x < d.uWidth; ++x) d.vPixels.push_back(dc.GetPixel(int32_t(x), int32_t(y)));
  return d;
}

decoded DecodeMem(const std::string& s) {
  TGAMemAccess src(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
  tgareader rd;
  gfxdc dc;
  uint32_t w = 0, h = 0;
  bool bOk = tga::Decode(rd, dc, true, src, &w, &h);
  decoded d = Read(dc, bOk);
  // The reported size is compared only after a success; a failed decode makes no promise here
  // about w and h.
  if (bOk) {
    EXPECT_EQ(w, d.uWidth);
    EXPECT_EQ(h, d.uHeight);
  }
  return d;
}

// The same bytes read from a file through the 32-byte window.
decoded DecodeFile(const std::string& s) {
  tmproot root;
  root.WriteFile("/i.tga", s);
  FILE* pFile = fopen(root.Path("/i.tga").c_str(), "rb");
  TGABufferedAccess src;
  src.Init(pFile);
  tgareader rd;
  gfxdc dc;
  // Null size pointers cover the call without size outputs, which DecodeMem doesn't. The pixels
  // are in dc afterwards, so the file can be closed before Read.
  bool bOk = tga::Decode(rd, dc, true, src, nullptr, nullptr);
  fclose(pFile);
  return Read(dc, bOk);
}

class TgaTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no decode runs without a valid
  // harness.
  void SetUp() override { ASSERT_TRUE(m_gal.IsValid()); }
  galharness m_gal;
};

// Pixels are 0xAARRGGBB.
constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;

// The rows of the ImageMagick fixtures, as shown from the top.
const std::vector<uint32_t> RGBA_ROWS = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80643219,
                                         0xFF0A141E, 0x00000000, 0xFF808080, 0xFF000000,
                                         0x04000000, 0xDCD7CFC6, 0x5A15181C, 0xFFFF8000};
std::vector<uint32_t> Grey(std::initializer_list<uint32_t> v) {
  std::vector<uint32_t> out;
  // Multiplying by 0x010101 copies the grey level into all three channels: 0x40 gives 0xFF404040.
  for (uint32_t g : v) out.push_back(0xFF000000u | g * 0x010101u);
  return out;
}

TEST_F(TgaTest, FilesWrittenByAnotherProgram) {
  struct row {
    const char* pszFile;
    std::vector<uint32_t> vPixels;
  };
  // Each row is reversed on its own while the row order stays, so the first row starts with
  // 0x80643219 and ends with 0xFFFF0000.
  std::vector<uint32_t> vMirrored;
  for (int y = 0; y < 3; ++y)
    for (int x = 3; x >= 0; --x) vMirrored.push_back(RGBA_ROWS[y * 4 + x]);
  const row rows[] = {
      {"truecolor32-4x3.tga", RGBA_ROWS},
      {"truecolor32-rle-4x3.tga", RGBA_ROWS},
      {"truecolor32-topright-4x3.tga", vMirrored},
      {"grey-4x3.tga", Grey({0x00, 0x40, 0x80, 0xFF, 0x10, 0x30, 0x50, 0x70, 0xE8, 0xC0, 0xA0, 0x01})},
      {"grey-bottomleft-4x3.tga", Grey({0xE8, 0xC0, 0xA0, 0x01, 0x10, 0x30, 0x50, 0x70, 0x00, 0x40, 0x80, 0xFF})},
      {"mapped-4x3.tga", {R, G, B, R, R, R, G, B, B, B, R, R}},
      {"mapped-rle-4x3.tga", {R, G, B, R, R, R, G, B, B, B, R, R}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszFile);
    std::string s = Fixture(r.pszFile);
    ASSERT_FALSE(s.empty());
    for (const decoded& d : {DecodeMem(s), DecodeFile(s)}) {
      EXPECT_TRUE(d.bOk);
      EXPECT_EQ(d.uWidth, 4u);
      EXPECT_EQ(d.uHeight, 3u);
      EXPECT_EQ(d.vPixels, r.vPixels);
    }
  }
}

TEST_F(TgaTest, LayoutsAndOrientations) {
  const std::string sBgr4 = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});  // four 24-bit pixels
  // File bytes run blue, green, red, so 1, 2, 3 reads as 0xFF030201. The numbers give the order in
  // the file; the rows below differ only in where each pixel lands.
  const uint32_t p0 = 0xFF030201, p1 = 0xFF060504, p2 = 0xFF090807, p3 = 0xFF0C0B0A;
  struct row {
    const char* pszWhat;
    std::string sFile;
    uint32_t uWidth, uHeight;
    std::vector<uint32_t> vPixels;
  };
  // In the descriptor, 0x20 means top row first, 0x10 right to left, and the low four bits count
  // alpha bits. Expected colours are premultiplied: red 200 with alpha 128 gives 200 * 128 / 255 =
  // 100 (0x64), and grey 200 with alpha 51 gives 40 (0x28). The 16-bit value 0xD81F holds red 22,
  // green 0, blue 31, and 22 of 31 scales to 181 (0xB5). Run packet 0x84 asks for five pixels
  // where the image has four.
  const row rows[] = {
      {"24-bit bottom-up", Tga(0, 2, 0, 0, 0, 2, 2, 24, 0x00, sBgr4), 2, 2, {p2, p3, p0, p1}},
      {"24-bit top-down", Tga(0, 2, 0, 0, 0, 2, 2, 24, 0x20, sBgr4), 2, 2, {p0, p1, p2, p3}},
      {"24-bit top-down right-to-left", Tga(0, 2, 0, 0, 0, 2, 2, 24, 0x30, sBgr4), 2, 2, {p1, p0, p3, p2}},
      {"24-bit bottom-up right-to-left", Tga(0, 2, 0, 0, 0, 2, 2, 24, 0x10, sBgr4), 2, 2, {p3, p2, p1, p0}},
      // 16 bits, one alpha bit: 5 bits a channel, alpha 0 or 255.
      {"16-bit alpha set", Tga(0, 2, 0, 0, 0, 1, 1, 16, 0x21, Bytes({0x1F, 0xD8})), 1, 1, {0xFFB500FF}},
      {"16-bit alpha clear", Tga(0, 2, 0, 0, 0, 1, 1, 16, 0x21, Bytes({0x1F, 0x58})), 1, 1, {0x00000000}},
      {"16-bit no alpha bits", Tga(0, 2, 0, 0, 0, 1, 1, 16, 0x20, Bytes({0x1F, 0x58})), 1, 1, {0xFFB500FF}},
      {"32-bit premultiplied", Tga(0, 2, 0, 0, 0, 1, 1, 32, 0x28, Bytes({100, 50, 200, 128})), 1, 1, {0x80641932}},
      {"grey with alpha", Tga(0, 3, 0, 0, 0, 2, 1, 16, 0x28, Bytes({200, 255, 200, 51})), 2, 1,
       {0xFFC8C8C8, 0x33282828}},
      // Run packet 0x83 repeats one colour 4 times; raw packet 0x02 carries 3.
      {"RLE packets", Tga(0, 10, 0, 0, 0, 7, 1, 24, 0x20, Bytes({0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12})),
       7, 1, {p0, p0, p0, p0, p1, p2, p3}},
      // A run carries on across rows and the decode ends mid-run.
      {"RLE run across rows", Tga(0, 10, 0, 0, 0, 2, 2, 24, 0x20, Bytes({0x84, 1, 2, 3})), 2, 2, {p0, p0, p0, p0}},
      // Map entries 2 and 3; values 1 and 4 lie outside: transparent black.
      {"mapped outside the map",
       Tga(1, 1, 2, 2, 24, 4, 1, 8, 0x20, Bytes({1, 2, 3, 4, 5, 6, 2, 3, 1, 4})), 4, 1, {p0, p1, 0, 0}},
      // 16-bit map entries with their alpha bit used only when the
      // descriptor has alpha bits.
      {"mapped 16-bit entries", Tga(1, 1, 0, 2, 16, 2, 1, 8, 0x21, Bytes({0x1F, 0xD8, 0x1F, 0x58, 0, 1})), 2, 1,
       {0xFFB500FF, 0x00000000}},
      {"a map skipped by a true-colour image", Tga(1, 2, 0, 1, 24, 1, 1, 24, 0x20, Bytes({9, 9, 9, 1, 2, 3})), 1, 1,
       {p0}},
      {"height 0", Tga(0, 2, 0, 0, 0, 5, 0, 24, 0x20, ""), 5, 0, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszWhat);
    for (const decoded& d : {DecodeMem(r.sFile), DecodeFile(r.sFile)}) {
      EXPECT_TRUE(d.bOk);
      EXPECT_EQ(d.uWidth, r.uWidth);
      EXPECT_EQ(d.uHeight, r.uHeight);
      EXPECT_EQ(d.vPixels, r.vPixels);
    }
  }
}

// Hostile or broken headers fail cleanly, before anything is allocated for
// a declared size.
TEST_F(TgaTest, BrokenHeadersFail) {
  // 64 bytes are more than a 1 by 1 image needs, so those rows can't fail merely for lack of data.
  const std::string sPix = std::string(64, '\x7F');
  struct row {
    const char* pszWhat;
    std::string sFile;
  };
  // The truncated rows stop just short: 17 of 18 header bytes, 11 of 12 pixel bytes, a raw packet
  // promising two pixels with one byte left, and a 600-byte map with one byte present.
  const row rows[] = {
      {"short header", Tga(0, 2, 0, 0, 0, 1, 1, 24, 0x20, "").substr(0, 17)},
      {"colour-map type 2", Tga(2, 2, 0, 0, 0, 1, 1, 24, 0x20, sPix)},
      {"image type 4", Tga(0, 4, 0, 0, 0, 1, 1, 24, 0x20, sPix)},
      {"image type 0", Tga(0, 0, 0, 0, 0, 1, 1, 24, 0x20, sPix)},
      {"mapped without a map", Tga(0, 1, 0, 0, 0, 1, 1, 8, 0x20, sPix)},
      {"RLE mapped with an empty map", Tga(1, 9, 0, 0, 24, 1, 1, 8, 0x20, sPix)},
      {"pixel depth 33", Tga(0, 2, 0, 0, 0, 1, 1, 33, 0x20, sPix)},
      {"pixel depth 0", Tga(0, 2, 0, 0, 0, 1, 1, 0, 0x20, sPix)},
      {"map entries of 40 bits", Tga(1, 1, 0, 1, 40, 1, 1, 8, 0x20, sPix)},
      {"more alpha bits than depth", Tga(0, 3, 0, 0, 0, 1, 1, 8, 0x29, sPix)},
      {"width 4097", Tga(0, 2, 0, 0, 0, 4097, 1, 24, 0x20, sPix)},
      {"height 65535", Tga(0, 2, 0, 0, 0, 1, 65535, 24, 0x20, sPix)},
      {"truncated pixels", Tga(0, 2, 0, 0, 0, 2, 2, 24, 0x20, std::string(11, '\1'))},
      {"truncated RLE packet", Tga(0, 10, 0, 0, 0, 2, 2, 24, 0x20, Bytes({0x81, 1, 2, 3, 0x01, 1}))},
      {"map beyond the file", Tga(1, 1, 0, 200, 24, 1, 1, 8, 0x20, Bytes({0}))},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pszWhat);
    EXPECT_FALSE(DecodeMem(r.sFile).bOk);
    EXPECT_FALSE(DecodeFile(r.sFile).bOk);
  }
  // Open reports the size and refuses one beyond the largest side.
  std::string sBig = Tga(0, 2, 0, 0, 0, 4096, 4097, 24, 0x20, "");
  TGAMemAccess src(reinterpret_cast<const uint8_t*>(sBig.data()), static_cast<uint32_t>(sBig.size()));
  tgareader rd;
  uint32_t w = 0, h = 0;
  EXPECT_FALSE(tga::Open(rd, src, w, h));
  // Only a header: Open succeeds although the 3600 pixel bytes are absent, so it must not depend
  // on them. The same reader is used again after its failed Open.
  std::string sOk = Tga(0, 2, 0, 0, 0, 40, 30, 24, 0x20, "");
  TGAMemAccess src2(reinterpret_cast<const uint8_t*>(sOk.data()), static_cast<uint32_t>(sOk.size()));
  EXPECT_TRUE(tga::Open(rd, src2, w, h));
  EXPECT_EQ(w, 40u);
  EXPECT_EQ(h, 30u);
}

TEST(TgaAccessTest, MemoryAndWindowedSources) {
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>(i);
  TGAMemAccess mem(reinterpret_cast<const uint8_t*>(s.data()), 100);
  uint8_t ab[40];
  // Seeking to the size itself is allowed, one past it is not.
  EXPECT_TRUE(mem.Seek(100));
  EXPECT_FALSE(mem.Seek(101));
  EXPECT_TRUE(mem.Seek(90));
  // Only 10 bytes remain from 90. The failed read must leave the position alone, as the next read
  // gets bytes 90 to 99 without another seek.
  EXPECT_FALSE(mem.Read(ab, 11));
  EXPECT_TRUE(mem.Read(ab, 10));
  EXPECT_EQ(ab[9], 99);

  tmproot root;
  root.WriteFile("/f", s);
  FILE* pFile = fopen(root.Path("/f").c_str(), "rb");
  TGABufferedAccess buf;
  buf.Init(pFile);
  // An empty read succeeds straight after Init, before any seek.
  EXPECT_TRUE(buf.Read(ab, 0));
  EXPECT_TRUE(buf.Seek(30));
  EXPECT_TRUE(buf.Read(ab, 40));  // across two windows
  EXPECT_EQ(ab[0], 30);
  EXPECT_EQ(ab[39], 69);
  // Going back to an offset before the last read must fetch the earlier bytes again.
  EXPECT_TRUE(buf.Seek(5));
  EXPECT_TRUE(buf.Read(ab, 1));
  EXPECT_EQ(ab[0], 5);
  EXPECT_TRUE(buf.Seek(100));  // just after the last byte
  EXPECT_FALSE(buf.Read(ab, 1));
  // The memory source is held to refusing 101; here only 129 is checked, so offsets 101 to 128 are
  // left open.
  EXPECT_FALSE(buf.Seek(129));
  EXPECT_TRUE(buf.Seek(96));
  // Four bytes remain from 96, and a partly filled read counts as a failure.
  EXPECT_FALSE(buf.Read(ab, 5));
  fclose(pFile);
}

}  // namespace
