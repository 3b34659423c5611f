/*
 * Turns TGA data, from memory or from an open file, into premultiplied ARGB pixels stored one at a
 * time into a sink. Both sources offer the same read and seek calls, so the decoder does not know
 * which it has. The header is checked first and sets the masks, shifts and offsets in the reader
 * state; the pixel loop then converts values through that state. A colour map stays in the source
 * and a lookup moves the read position, so the decoder keeps the offset of the next pixel value
 * itself.
 */
#include "images_tga.h"

#include <string.h>

bool TGAMemAccess::Read(void* pDst, uint32_t n) {
  // Testing n first keeps m_uSize - n from wrapping. With 20 bytes and position 18, a read of 4
  // fails because 18 > 16, and the position stays put.
  if (n > m_uSize || m_uPos > m_uSize - n) return false;
  if (n) memcpy(pDst, m_pData + m_uPos, n);
  m_uPos += n;
  return true;
}

bool TGAMemAccess::Seek(uint32_t uPos) {
  if (uPos > m_uSize) return false;
  m_uPos = uPos;
  return true;
}

// Fills the window from the file's current position: short reads are
// repeated until 32 bytes or the end of the file. False on a read error.
bool TGABufferedAccess::Fill() {
  m_uFill = 0;
  while (m_uFill < sizeof(m_abWindow)) {
    size_t n = fread(m_abWindow + m_uFill, 1, sizeof(m_abWindow) - m_uFill, m_pFile);
    if (n == 0) break;
    m_uFill += static_cast<uint32_t>(n);
  }
  return !ferror(m_pFile);
}

// The file must stand at its start, since window offset 0 is assumed. After a read error the
// window counts as empty.
void TGABufferedAccess::Init(FILE* pFile) {
  m_pFile = pFile;
  m_uStart = 0;
  m_uPos = 0;
  if (!Fill()) m_uFill = 0;
}

bool TGABufferedAccess::Read(void* pDst, uint32_t n) {
  uint8_t* pOut = static_cast<uint8_t*>(pDst);
  while (n > 0) {
    // A read may span windows: at position 30 of a full window, 4 bytes are taken as 2, a refill
    // and 2 more. The refill needs no fseek because the file already stands at the window's end.
    if (m_uPos == m_uFill) {
      if (m_uFill < sizeof(m_abWindow)) return false;  // the file ended inside this window
      m_uStart += sizeof(m_abWindow);
      m_uPos = 0;
      if (!Fill() || m_uFill == 0) return false;
    }
    uint32_t uTake = m_uFill - m_uPos < n ? m_uFill - m_uPos : n;
    memcpy(pOut, m_abWindow + m_uPos, uTake);
    pOut += uTake;
    m_uPos += uTake;
    n -= uTake;
  }
  return true;
}

bool TGABufferedAccess::Seek(uint32_t uPos) {
  if (uPos >= m_uStart && uPos - m_uStart < m_uFill) {
    m_uPos = uPos - m_uStart;
    return true;
  }
  // Windows start at multiples of 32: offset 100 loads from 96 and sets position 4. Seeking
  // exactly to the end of the file succeeds, as in the memory source.
  uint32_t uStart = uPos & ~31u;
  if (fseek(m_pFile, static_cast<long>(uStart), SEEK_SET) != 0) return false;
  m_uStart = uStart;
  m_uPos = uPos - uStart;
  if (!Fill()) {
    m_uFill = 0;
    return false;
  }
  return m_uPos <= m_uFill;
}

namespace {

// Mask of bits lo to lo + n - 1 (n may be 0 to 32).
uint32_t Field(uint32_t uLo, uint32_t n) {
  if (n == 0 || uLo >= 32) return 0;
  // The 64-bit shift allows n = 32. Five bits from bit 5 give 0x3E0.
  uint64_t u = ((1ull << n) - 1) << uLo;
  return static_cast<uint32_t>(u);
}

// The field's top bit lands on bit 7; fields of 1 to 8 bits are repeated
// downward so that full scale stays full scale (10110 gives 10110101).
uint32_t Extract(uint32_t uValue, uint32_t uMask, int32_t iShift, uint32_t uBits) {
  if (uBits == 0) return 0;
  uint32_t v = uValue & uMask;
  v = iShift >= 0 ? v >> iShift : v << -iShift;
  v &= 0xFF;
  if (uBits <= 8)
    for (uint32_t s = uBits; s <= 8; s *= 2) v |= v >> s;
  return v & 0xFF;
}

void SetChannel(uint32_t uLo, uint32_t uBits, uint32_t& uMask, int32_t& iShift) {
  uMask = Field(uLo, uBits);
  iShift = static_cast<int32_t>(uLo + uBits) - 1 - 7;
}

// Channel layout of pixel or map-entry values of uBits bits.
bool Layout(tgareader& rd, uint32_t uBits, uint32_t uDescAlpha) {
  uint32_t c, uAlpha;
  if (rd.bMapped) {
    c = uBits < 24 ? uBits / 3 : 8;
    uAlpha = uBits < 24 ? uBits % 3 : uBits - 24;
    if (uDescAlpha == 0) uAlpha = 0;
  } else {
    // Refused here so that the unsigned subtraction below cannot wrap.
    if (uDescAlpha > uBits) return false;
    uAlpha = uDescAlpha;
    c = rd.bGrey ? uBits - uAlpha : (uBits - uAlpha) / 3;
  }
  rd.uChannelBits = c;
  rd.uAlphaBits = uAlpha;
  if (rd.bGrey) {
    SetChannel(0, c, rd.uRedMask, rd.iRedShift);
    SetChannel(0, c, rd.uGreenMask, rd.iGreenShift);
    SetChannel(0, c, rd.uBlueMask, rd.iBlueShift);
    rd.uAlphaFieldBits = uBits - c;
    SetChannel(c, rd.uAlphaFieldBits, rd.uAlphaMask, rd.iAlphaShift);
  } else {
    SetChannel(0, c, rd.uBlueMask, rd.iBlueShift);
    SetChannel(c, c, rd.uGreenMask, rd.iGreenShift);
    SetChannel(2 * c, c, rd.uRedMask, rd.iRedShift);
    rd.uAlphaFieldBits = uBits - 3 * c;
    SetChannel(3 * c, rd.uAlphaFieldBits, rd.uAlphaMask, rd.iAlphaShift);
  }
  return true;
}

bool ReadByte(tgadataaccess& src, uint32_t& u) {
  uint8_t b;
  if (!src.Read(&b, 1)) return false;
  u = b;
  return true;
}

}  // namespace

namespace tga {

bool ReadValue(tgareader& rd, uint32_t& uValue, uint32_t n) {
  uint8_t ab[4];
  if (n > 4 || !rd.pSource->Read(ab, n)) return false;
  uValue = 0;
  for (uint32_t i = 0; i < n; ++i) uValue |= static_cast<uint32_t>(ab[i]) << (8 * i);
  return true;
}

bool ReadU16(tgareader& rd, uint32_t& uValue) { return ReadValue(rd, uValue, 2); }

// For a mapped image uValue is first an index and is then overwritten by the map entry. An index
// outside the map gives transparent black without an error; a failed lookup sets bError, because
// the returned 0 alone could not tell the two apart.
uint32_t ReadPixel(tgareader& rd, uint32_t uValue) {
  if (rd.bMapped) {
    if (uValue < rd.uFirstIndex || uValue > rd.uLastIndex) return 0;
    // With the map at 18, 3-byte entries and first index 16, value 20 is read at 18 + 3 * 4 = 30.
    uint64_t uAt = rd.uMapStart + static_cast<uint64_t>(rd.uEntryBytes) * (uValue - rd.uFirstIndex);
    if (uAt > UINT32_MAX || !rd.pSource->Seek(static_cast<uint32_t>(uAt)) ||
        !ReadValue(rd, uValue, rd.uEntryBytes)) {
      rd.bError = 1;
      return 0;
    }
  }
  uint32_t r = Extract(uValue, rd.uRedMask, rd.iRedShift, rd.uChannelBits);
  uint32_t g = Extract(uValue, rd.uGreenMask, rd.iGreenShift, rd.uChannelBits);
  uint32_t b = Extract(uValue, rd.uBlueMask, rd.iBlueShift, rd.uChannelBits);
  if (rd.uAlphaBits == 0) return 0xFF000000u | r << 16 | g << 8 | b;
  uint32_t a = Extract(uValue, rd.uAlphaMask, rd.iAlphaShift, rd.uAlphaFieldBits);
  return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

// Reads just the two sizes, so that the caller can allocate first. DecodeInto starts again at
// offset 0 and checks the image type and the other fields.
bool Open(tgareader& rd, tgadataaccess& source, uint32_t& uWidth, uint32_t& uHeight) {
  rd.pSource = &source;
  uint32_t w, h;
  if (!source.Seek(12) || !ReadU16(rd, w) || !ReadU16(rd, h)) return false;
  if (w > IMG_MAX_SIDE || h > IMG_MAX_SIDE) return false;
  uWidth = w;
  uHeight = h;
  return true;
}

bool DecodeInto(tgareader& rd, tgasink& canvas, bool bResize, tgadataaccess& source, uint32_t* puWidth,
                uint32_t* puHeight) {
  rd = tgareader();
  rd.pSource = &source;
  uint32_t uIdLen, uMapType, uType, uFirst, uLength, uEntryBits, uXOrg, uYOrg, uWidth, uHeight, uDepth, uDesc;
  if (!source.Seek(0) || !ReadByte(source, uIdLen) || !ReadByte(source, uMapType) || !ReadByte(source, uType) ||
      !ReadU16(rd, uFirst) || !ReadU16(rd, uLength) || !ReadByte(source, uEntryBits) || !ReadU16(rd, uXOrg) ||
      !ReadU16(rd, uYOrg) || !ReadU16(rd, uWidth) || !ReadU16(rd, uHeight) || !ReadByte(source, uDepth) ||
      !ReadByte(source, uDesc))
    return false;
  if (uMapType > 1) return false;
  rd.bHasMap = static_cast<uint8_t>(uMapType);
  switch (uType) {
    case 1: case 9: rd.bMapped = 1; break;
    case 2: case 10: break;
    case 3: case 11: rd.bGrey = 1; break;
    default: return false;
  }
  rd.bRle = uType >= 9;
  if (rd.bMapped && !rd.bHasMap) return false;
  rd.uMapStart = rd.uPos = 18 + uIdLen;
  rd.uFirstIndex = uFirst;
  rd.uLastIndex = uFirst + uLength - 1;  // may wrap below first for an empty map
  // The length needs its own test: with first index 0 an empty map wraps the last index to
  // 0xFFFFFFFF, which is not below the first.
  if (rd.bMapped && (uLength == 0 || rd.uLastIndex < rd.uFirstIndex)) return false;
  rd.uEntryBytes = (uEntryBits + 7) / 8;
  rd.uPixelBytes = (uDepth + 7) / 8;
  // Values are read into 32 bits: wider pixels or map entries are refused.
  if (uDepth == 0 || uDepth > 32 || uEntryBits > 32) return false;
  if (rd.bMapped && uEntryBits == 0) return false;
  // Images that do not use a map may still carry one, which is skipped here to reach the pixels.
  if (rd.bHasMap) rd.uPos += uLength * rd.uEntryBytes;
  if (!Layout(rd, rd.bMapped ? uEntryBits : uDepth, uDesc & 0x0F)) return false;
  if (uWidth > IMG_MAX_SIDE || uHeight > IMG_MAX_SIDE) return false;
  rd.uWidth = uWidth;
  rd.uHeight = uHeight;
  rd.iXStart = (uDesc & 0x10) ? static_cast<int32_t>(uWidth) - 1 : 0;
  rd.iXStep = (uDesc & 0x10) ? -1 : 1;
  // Without bit 0x20 the first stored row is the bottom one: with height 4 the rows go to 3, 2, 1,
  // 0.
  rd.iYStart = (uDesc & 0x20) ? 0 : static_cast<int32_t>(uHeight) - 1;
  rd.iYStep = (uDesc & 0x20) ? 1 : -1;
  if (puWidth) *puWidth = uWidth;
  if (puHeight) *puHeight = uHeight;
  if (bResize && !canvas.Resize(uWidth, uHeight)) return false;
  if (!source.Seek(rd.uPos)) return false;
  // The loop below ends only when a row fills up, which a zero size would never reach.
  if (uWidth == 0 || uHeight == 0) return true;

  uint32_t x = 0, y = 0;
  // Reads one value at the pixel data, putting the source back there first
  // when a map lookup has moved it.
  auto readValue = [&rd, &source](uint32_t& uValue) {
    if (rd.bMapped && !source.Seek(rd.uPos)) return false;
    if (!ReadValue(rd, uValue, rd.uPixelBytes)) return false;
    rd.uPos += rd.uPixelBytes;
    return true;
  };
  // Stores one pixel; true once the last row is complete.
  auto store = [&](uint32_t uArgb) {
    canvas.Store(rd.iXStart + rd.iXStep * static_cast<int32_t>(x), rd.iYStart + rd.iYStep * static_cast<int32_t>(y),
                    uArgb);
    if (++x == uWidth) {
      x = 0;
      ++y;
    }
    return y == uHeight;
  };
  for (;;) {
    uint32_t uRepeat = 1, uLiteral = 1;
    if (rd.bRle) {
      uint32_t h;
      if (rd.bMapped && !source.Seek(rd.uPos)) return false;
      if (!ReadByte(source, h)) return false;
      rd.uPos += 1;
      // The low seven bits hold the count less one: 0x82 repeats one value for 3 pixels, 0x02 is
      // followed by 3 separate values.
      if (h & 0x80)
        uRepeat = (h & 0x7F) + 1;
      else
        uLiteral = h + 1;
    }
    for (uint32_t i = 0; i < uLiteral; ++i) {
      uint32_t uValue;
      if (!readValue(uValue)) return false;
      uint32_t uArgb = ReadPixel(rd, uValue);
      if (rd.bError) return false;
      // Packets may run across row ends. Pixels beyond the last row are dropped, as the first
      // completed image returns at once.
      for (uint32_t r = 0; r < uRepeat; ++r)
        if (store(uArgb)) return true;
    }
  }
}

}  // namespace tga
