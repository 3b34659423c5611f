/*
 * Gives access to a framebuffer through a table of five calls, backed by the real device or by a
 * simulator, as SelectIf decides from the path. Beside it are the field offsets of the fixed
 * screen information record for 4- and 8-byte longs, and byte-wise little-endian accessors that
 * work at any alignment.
 */
#include "linux/fbdev.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux/fbsim.h"

namespace fb {

fixlayout FixLayout(size_t uLongBytes) {
  // id[16], smem_start (long), smem_len, type, type_aux, visual, xpanstep,
  // ypanstep, ywrapstep (u16 each), line_length, mmio_start (long),
  // mmio_len, accel, capabilities and reserved[2] (u16 each); a long is
  // aligned to its width and the record to its widest field.
  if (uLongBytes == 8) return fixlayout{80, 16, 24, 28, 36, 40, 42, 48, 8};
  return fixlayout{68, 16, 20, 24, 32, 36, 38, 44, 4};
}

fixlayout NativeFixLayout() { return FixLayout(sizeof(long)); }

uint16_t GetU16(const uint8_t* p, size_t uOff) {
  return static_cast<uint16_t>(p[uOff] | (p[uOff + 1] << 8));
}

uint32_t GetU32(const uint8_t* p, size_t uOff) {
  // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a signed
  // int.
  return static_cast<uint32_t>(p[uOff]) | (static_cast<uint32_t>(p[uOff + 1]) << 8) |
         (static_cast<uint32_t>(p[uOff + 2]) << 16) | (static_cast<uint32_t>(p[uOff + 3]) << 24);
}

uint64_t GetLong(const uint8_t* p, size_t uOff, size_t uLongBytes) {
  uint64_t u = GetU32(p, uOff);
  // A 4-byte long stops at four bytes; the next ones belong to another field.
  if (uLongBytes == 8) u |= static_cast<uint64_t>(GetU32(p, uOff + 4)) << 32;
  return u;
}

void PutU16(uint8_t* p, size_t uOff, uint16_t u) {
  p[uOff] = static_cast<uint8_t>(u);
  p[uOff + 1] = static_cast<uint8_t>(u >> 8);
}

void PutU32(uint8_t* p, size_t uOff, uint32_t u) {
  for (int i = 0; i < 4; ++i) p[uOff + i] = static_cast<uint8_t>(u >> (8 * i));
}

void PutLong(uint8_t* p, size_t uOff, size_t uLongBytes, uint64_t u) {
  PutU32(p, uOff, static_cast<uint32_t>(u));
  if (uLongBytes == 8) PutU32(p, uOff + 4, static_cast<uint32_t>(u >> 32));
}

namespace {

int DeviceOpen(const char* pszPath) { return open(pszPath, O_RDWR); }
int DeviceClose(int iFd) { return close(iFd); }
int DeviceIoctl(int iFd, unsigned long uRequest, void* pArg) { return ioctl(iFd, uRequest, pArg); }
// A shared mapping makes stores reach the device. Failure gives MAP_FAILED, not null.
void* DeviceMap(int iFd, size_t uBytes) {
  return mmap(nullptr, uBytes, PROT_READ | PROT_WRITE, MAP_SHARED, iFd, 0);
}
int DeviceUnmap(void* pMap, size_t uBytes) { return munmap(pMap, uBytes); }

const fbif vDeviceIf = {DeviceOpen, DeviceClose, DeviceIoctl, DeviceMap, DeviceUnmap};

}  // namespace

const fbif& DeviceIf() { return vDeviceIf; }

const fbif& SelectIf(const char* pszPath) {
  struct stat st;
  // stat follows links, so a link to a character device counts as one; a null or missing path
  // selects the simulator.
  if (pszPath && stat(pszPath, &st) == 0 && S_ISCHR(st.st_mode)) return vDeviceIf;
  return fbsim::SimIf();
}

}  // namespace fb
