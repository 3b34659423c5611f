/*
 * Builds and checksums frames, and packs payload fields byte by byte so their order does not
 * depend on the host. BuildFrame lays out header and payload, then SealFrame completes both
 * checks.
 */
#include "ctlsim/frame.h"

#include <string.h>

namespace ctlsim {

namespace {

struct crctable {
  uint16_t a[256];
  crctable() {
    // Entry i is what remains after byte i has been shifted through eight bits: 1 becomes 0x8000
    // after seven shifts, and the eighth gives 0x8005.
    for (unsigned i = 0; i < 256; ++i) {
      uint16_t c = static_cast<uint16_t>(i << 8);
      for (int b = 0; b < 8; ++b) c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x8005 : c << 1);
      a[i] = c;
    }
  }
};

const crctable vCrcTable;

}  // namespace

uint16_t Crc16(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>(vCrcTable.a[((crc >> 8) ^ p[i]) & 0xFF] ^ (crc << 8));
  return crc;
}

// The sum wraps at 256: B1 FB 01 00 00 adds up to 0x1AD and yields AD.
uint8_t HeaderSum(const uint8_t* p) { return static_cast<uint8_t>(p[0] + p[1] + p[2] + p[3] + p[4]); }

// Needs at least FRAME_OVERHEAD bytes. Byte 5 is set first because the CRC covers it.
void SealFrame(std::vector<uint8_t>* pFrame) {
  std::vector<uint8_t>& f = *pFrame;
  f[5] = HeaderSum(f.data());
  uint16_t crc = Crc16(f.data(), f.size() - 2);
  f[f.size() - 2] = static_cast<uint8_t>(crc);
  f[f.size() - 1] = static_cast<uint8_t>(crc >> 8);
}

std::vector<uint8_t> BuildFrame(uint8_t nCmd, uint8_t nSeq, const std::vector<uint8_t>& payload) {
  size_t n = payload.size() < FRAME_MAX_PAYLOAD ? payload.size() : FRAME_MAX_PAYLOAD;
  std::vector<uint8_t> f(n + FRAME_OVERHEAD);
  f[0] = FRAME_START1;
  f[1] = FRAME_START2;
  f[2] = nCmd;
  f[3] = static_cast<uint8_t>(n);
  f[4] = nSeq;
  // An empty vector may return a null data(), which memcpy must not be given even for zero bytes.
  if (n) memcpy(&f[FRAME_HEADER_LEN], payload.data(), n);
  SealFrame(&f);
  return f;
}

void PutU16(std::vector<uint8_t>* p, uint16_t v) {
  p->push_back(static_cast<uint8_t>(v));
  p->push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>* p, uint32_t v) {
  for (int i = 0; i < 32; i += 8) p->push_back(static_cast<uint8_t>(v >> i));
}

// IEEE single precision, its bit pattern sent little-endian.
void PutFloat(std::vector<uint8_t>* p, float f) {
  uint32_t v;
  // Copying the bits avoids an aliasing violation; 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
  memcpy(&v, &f, 4);
  PutU32(p, v);
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened before its shift, since a top byte of 0x80 or more would overflow a
  // signed int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

float GetFloat(const uint8_t* p) {
  uint32_t v = GetU32(p);
  float f;
  memcpy(&f, &v, 4);
  return f;
}

}  // namespace ctlsim
