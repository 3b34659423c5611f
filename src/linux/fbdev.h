// The framebuffer device seam: open, the screen-information, pan and
// local-alpha requests, mapping and close, as one record of functions with
// two sides. The real side passes each call to the kernel; the simulated
// side (linux/fbsim.h) stands in for a device on a host run.
//
// The records of the requests are byte arrays laid out here field by field
// as the kernel reads them (the CPU's byte order, little-endian on both
// targets), never host structs: the fixed screen information holds two
// fields of the kernel's `long` width, so its layout differs between the
// 32-bit board and a 64-bit host.
#pragma once

#include <stddef.h>
#include <stdint.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "framebuffer records are little-endian");

namespace fb {

constexpr unsigned long FBIOGET_VSCREENINFO = 0x4600;
constexpr unsigned long FBIOPUT_VSCREENINFO = 0x4601;
constexpr unsigned long FBIOGET_FSCREENINFO = 0x4602;
constexpr unsigned long FBIOPAN_DISPLAY = 0x4606;
// The i.MX framebuffer's local-alpha request: enable, alpha in pixel and two
// alpha buffer addresses, 32 bits each.
constexpr unsigned long MXCFB_SET_LOC_ALPHA = 0xC0104626;
constexpr size_t LOCALPHA_BYTES = 16;

// Variable screen information: 40 fields of 32 bits.
constexpr size_t VAR_BYTES = 160;
constexpr size_t VAR_XRES = 0;
constexpr size_t VAR_YRES = 4;
constexpr size_t VAR_XRES_VIRTUAL = 8;
constexpr size_t VAR_YRES_VIRTUAL = 12;
constexpr size_t VAR_XOFFSET = 16;
constexpr size_t VAR_YOFFSET = 20;
constexpr size_t VAR_BITS_PER_PIXEL = 24;

// Fixed screen information: where its fields lie for a kernel whose long is
// uLongBytes (4 or 8) wide.
struct fixlayout {
  size_t uBytes;
  size_t uSmemStart;  // long
  size_t uSmemLen;
  size_t uType;
  size_t uVisual;
  size_t uXPanStep;  // u16
  size_t uYPanStep;  // u16
  size_t uLineLength;
  size_t uLongBytes;
};
constexpr size_t FIX_ID_BYTES = 16;
constexpr size_t FIX_MAX_BYTES = 80;

fixlayout FixLayout(size_t uLongBytes);
// The layout of the kernel this program talks to.
fixlayout NativeFixLayout();

uint16_t GetU16(const uint8_t* pRec, size_t uOff);
uint32_t GetU32(const uint8_t* pRec, size_t uOff);
uint64_t GetLong(const uint8_t* pRec, size_t uOff, size_t uLongBytes);
void PutU16(uint8_t* pRec, size_t uOff, uint16_t u);
void PutU32(uint8_t* pRec, size_t uOff, uint32_t u);
void PutLong(uint8_t* pRec, size_t uOff, size_t uLongBytes, uint64_t u);

// The calls a framebuffer user makes. Failures return -1 (MAP_FAILED for
// pfnMap) with errno set, as the system calls do.
struct fbif {
  int (*pfnOpen)(const char* pszPath);
  int (*pfnClose)(int iFd);
  int (*pfnIoctl)(int iFd, unsigned long uRequest, void* pArg);
  void* (*pfnMap)(int iFd, size_t uBytes);  // read-write, shared, offset 0
  int (*pfnUnmap)(void* pMap, size_t uBytes);
};

// The kernel's framebuffer device.
const fbif& DeviceIf();
// The side a path selects: a character device is the real device; any
// other path (a plain file, or none yet) is the simulated one.
const fbif& SelectIf(const char* pszPath);

}  // namespace fb
