// The simulated framebuffer device of a host run: the side of the
// framebuffer seam (linux/fbdev.h) that a path which is not a character
// device selects.
//
// The device lives in a shared file at that path (created when missing; a
// path under /dev/ or a file holding anything else is refused, so a wrong
// path never costs stored data): a 4096-byte header, then
// the device memory (three buffers once the program asks for them), so that
// another process (bin/fbshot) sees what is on show. It answers the screen
// information requests as a framebuffer driver would, records each pan in
// the header and in memory, can refuse each step, and pans after a settable
// delay or only when released.
//
// Header, little-endian u32 fields at these offsets: 0 the magic "QFBSIM01"
// (8 bytes), 8 header bytes (the offset of buffer 0), 12 visible width,
// 16 visible height, 20 line length in bytes, 24 virtual height,
// 28 y offset on show, 32 bits per pixel, 36 pans carried out,
// 40 vertical pan step, 44 bytes of device memory.
#pragma once

#include <errno.h>
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "linux/fbdev.h"

namespace fbsim {

constexpr size_t HEADER_BYTES = 4096;
constexpr size_t HDR_MAGIC = 0;
constexpr size_t HDR_HEADER_BYTES = 8;
constexpr size_t HDR_XRES = 12;
constexpr size_t HDR_YRES = 16;
constexpr size_t HDR_LINE_LENGTH = 20;
constexpr size_t HDR_YRES_VIRTUAL = 24;
constexpr size_t HDR_YOFFSET = 28;
constexpr size_t HDR_BITS_PER_PIXEL = 32;
constexpr size_t HDR_PANS = 36;
constexpr size_t HDR_YPANSTEP = 40;
constexpr size_t HDR_MEM_BYTES = 44;
constexpr size_t HDR_USED = 48;
extern const char HDR_MAGIC_TEXT[8];

// The device a following open creates.
struct config {
  uint32_t uXres = 1024;
  uint32_t uYres = 768;
  uint32_t uLineLength = 0;  // 0: 4 bytes per visible pixel
  uint32_t uYPanStep = 1;
  uint32_t uPhys = 0x80000000u;  // smem_start: the GPU address of buffer 0
  uint32_t uBitsPerPixel = 16;   // the depth before the program asks for 32
  bool bKeepDepth = false;       // the driver refuses any other depth
  uint32_t uMaxBuffers = 3;      // the virtual height is limited to this many spans
};

// The steps a test may make the device refuse.
enum step : uint32_t {
  STEP_OPEN,
  STEP_GET_FIX,
  STEP_GET_VAR,
  STEP_PUT_VAR,
  STEP_PAN,
  STEP_MAP,
  STEP_LOCAL_ALPHA,
  STEP_COUNT,
};

const fb::fbif& SimIf();

// Back to the default device with no refusals, no delay, nothing held and
// the counters at 0. The device must be closed.
void Reset();
void Configure(const config& cfg);
// The uNth call of the step from now on fails with iErrno.
void Refuse(step eStep, uint32_t uNth = 1, int iErrno = EIO);
void SetPanDelayMs(uint32_t uMs);
// While held, a pan waits (after it has read its record) until released.
void HoldPans(bool bHold);

// Descriptors and mappings of the device still open.
uint32_t OpenCount();
uint32_t MapCount();
// Pans that have read their record, and the y offsets of those carried out
// (the first 256).
uint32_t PansStarted();
std::vector<uint32_t> PanOffsets();
// Waits up to uMs for PansStarted to reach n; false on time-out.
bool WaitPansStarted(uint32_t n, uint32_t uMs);
bool WaitPansDone(uint32_t n, uint32_t uMs);
// The last local-alpha request: enable and alpha-in-pixel; false when none.
bool GetLocalAlpha(uint32_t* puEnable, uint32_t* puInPixel);

}  // namespace fbsim
