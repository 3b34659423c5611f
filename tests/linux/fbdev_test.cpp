// The framebuffer records laid out byte by byte, checked against the bytes
// the kernel's layouts put where, and the choice of the device side.
#include "linux/fbdev.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "linux/fbsim.h"

namespace {

// Bytes expected from offset uOff on; whatever no entry covers is expected to stay zero.
struct fieldbytes {
  size_t uOff;
  std::vector<uint8_t> bytes;
};

}  // namespace

// smem_start 0x12345678, smem_len 0x00300000, visual 2, ypanstep 16,
// line length 4096 in the 32-bit (board) and 64-bit (host) layouts.
TEST(FbRecords, FixedInfoFieldsLieWhereTheKernelPutsThem) {
  struct layoutcase {
    size_t uLong;
    size_t uBytes;
    std::vector<fieldbytes> want;
  };
  // With an 8-byte long, smem_start grows by four bytes, so the listed fields behind it move from
  // 20, 32, 38 and 44 to 24, 36, 42 and 48.
  const layoutcase cases[] = {
      {4, 68, {{16, {0x78, 0x56, 0x34, 0x12}}, {20, {0, 0, 0x30, 0}}, {32, {2, 0, 0, 0}}, {38, {16, 0}},
               {44, {0, 0x10, 0, 0}}}},
      {8, 80, {{16, {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}}, {24, {0, 0, 0x30, 0}}, {36, {2, 0, 0, 0}}, {42, {16, 0}},
               {48, {0, 0x10, 0, 0}}}},
  };
  for (const layoutcase& c : cases) {
    SCOPED_TRACE(c.uLong);
    fb::fixlayout lay = fb::FixLayout(c.uLong);
    EXPECT_EQ(lay.uBytes, c.uBytes);
    // Both layouts use the largest record size, and the whole buffer is compared, so a write that
    // is too wide or misplaced shows up even between the listed fields.
    std::vector<uint8_t> rec(fb::FIX_MAX_BYTES, 0);
    fb::PutLong(rec.data(), lay.uSmemStart, lay.uLongBytes, 0x12345678);
    fb::PutU32(rec.data(), lay.uSmemLen, 0x300000);
    fb::PutU32(rec.data(), lay.uVisual, 2);
    fb::PutU16(rec.data(), lay.uYPanStep, 16);
    fb::PutU32(rec.data(), lay.uLineLength, 4096);
    std::vector<uint8_t> want(fb::FIX_MAX_BYTES, 0);
    for (const fieldbytes& f : c.want)
      for (size_t i = 0; i < f.bytes.size(); ++i) want[f.uOff + i] = f.bytes[i];
    EXPECT_EQ(rec, want);
    EXPECT_EQ(fb::GetLong(rec.data(), lay.uSmemStart, lay.uLongBytes), 0x12345678u);
    EXPECT_EQ(fb::GetU16(rec.data(), lay.uYPanStep), 16u);
  }
  // The layout used at run time has to follow the long of the build itself.
  EXPECT_EQ(fb::NativeFixLayout().uLongBytes, sizeof(long));
}

TEST(FbRecords, VariableInfoIsFortyLittleEndianWords) {
  uint8_t rec[fb::VAR_BYTES] = {};
  // 3 * 768 is 2304, or 0x0900, so the low byte 0x00 lands at offset 12 and 0x09 at 13.
  fb::PutU32(rec, fb::VAR_YRES_VIRTUAL, 3 * 768);
  fb::PutU32(rec, fb::VAR_BITS_PER_PIXEL, 32);
  EXPECT_EQ(rec[12], 0x00);
  EXPECT_EQ(rec[13], 0x09);
  EXPECT_EQ(rec[24], 32);
  EXPECT_EQ(fb::GetU32(rec, fb::VAR_YRES_VIRTUAL), 2304u);
  EXPECT_EQ(fb::VAR_BYTES, 160u);
}

TEST(FbRecords, OnlyACharacterDeviceSelectsTheRealDevice) {
  const char* pszTmp = getenv("TMPDIR");
  std::string sDir = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/fbdev-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
  ASSERT_NE(mkdtemp(&sDir[0]), nullptr);
  std::string sFile = sDir + "/fb0";
  EXPECT_EQ(&fb::SelectIf(sFile.c_str()), &fbsim::SimIf());  // not there yet
  FILE* pFile = fopen(sFile.c_str(), "w");
  ASSERT_NE(pFile, nullptr);
  fclose(pFile);
  EXPECT_EQ(&fb::SelectIf(sFile.c_str()), &fbsim::SimIf());
  EXPECT_EQ(&fb::SelectIf(sDir.c_str()), &fbsim::SimIf());
  // Stands in for a framebuffer node because it is a character device that exists without special
  // hardware.
  EXPECT_EQ(&fb::SelectIf("/dev/null"), &fb::DeviceIf());  // looked at, never opened
  // The file goes first, as rmdir removes only an empty directory.
  unlink(sFile.c_str());
  rmdir(sDir.c_str());
}
