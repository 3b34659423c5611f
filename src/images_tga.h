// Truevision TGA reader: colour-mapped, true-colour and grey images,
// uncompressed or run-length encoded, of any orientation, into a canvas of
// premultiplied ARGB. It reads through a byte source: a block of memory
// (package items) or an open file seen through a 32-byte window (loose
// files, never loaded whole).
#pragma once

#include <stdint.h>
#include <stdio.h>

class gfxdc;

// The largest width and height an image may declare; larger files are
// refused before anything is allocated.
constexpr uint32_t IMG_MAX_SIDE = 4096;

class tgadataaccess {
 public:
  virtual ~tgadataaccess() {}
  virtual bool Read(void* pDst, uint32_t n) = 0;
  // Positions count bytes from the start of the TGA data.
  virtual bool Seek(uint32_t uPos) = 0;
};

class TGAMemAccess : public tgadataaccess {
 public:
  TGAMemAccess(const uint8_t* pData, uint32_t uSize) : m_pData(pData), m_uSize(uSize), m_uPos(0) {}
  bool Read(void* pDst, uint32_t n) override;
  bool Seek(uint32_t uPos) override;

 private:
  const uint8_t* m_pData;
  uint32_t m_uSize;
  uint32_t m_uPos;
};

class TGABufferedAccess : public tgadataaccess {
 public:
  TGABufferedAccess() : m_abWindow(), m_uFill(0), m_uStart(0), m_uPos(0), m_pFile(nullptr) {}
  // The file is not owned; the first block is read at once.
  void Init(FILE* pFile);
  bool Read(void* pDst, uint32_t n) override;
  bool Seek(uint32_t uPos) override;

 private:
  bool Fill();

  uint8_t m_abWindow[32];
  uint32_t m_uFill;   // valid bytes in the window
  uint32_t m_uStart;  // data position of m_abWindow[0], a multiple of 32
  uint32_t m_uPos;    // position inside the window
  FILE* m_pFile;
};

struct tgareader {
  tgadataaccess* pSource = nullptr;
  uint32_t uMapStart = 0;
  uint32_t uPos = 0;
  uint8_t bHasMap = 0;
  uint8_t bRle = 0;
  uint8_t bMapped = 0;
  uint8_t bGrey = 0;
  uint32_t uFirstIndex = 0, uLastIndex = 0;
  uint32_t uEntryBytes = 0;
  uint32_t uPixelBytes = 0;
  uint32_t uWidth = 0, uHeight = 0;
  int32_t iXStart = 0, iYStart = 0, iXStep = 1, iYStep = 1;
  uint32_t uAlphaBits = 0;
  uint32_t uRedMask = 0, uGreenMask = 0, uBlueMask = 0, uAlphaMask = 0;
  int32_t iRedShift = 0, iGreenShift = 0, iBlueShift = 0, iAlphaShift = 0;
  uint32_t uChannelBits = 0;
  uint32_t uAlphaFieldBits = 0;  // width of the alpha field (its bits are repeated when 1 to 8)
  uint8_t bError = 0;            // a colour-map entry could not be read
};

// Where decoded pixels go: a canvas (tga::Decode), or a plain buffer.
class tgasink {
 public:
  virtual ~tgasink() {}
  // False when the canvas cannot be had; the decode then fails.
  virtual bool Resize(uint32_t uWidth, uint32_t uHeight) = 0;
  // Raw store at buffer coordinates; outside the image it is ignored.
  virtual void Store(int32_t x, int32_t y, uint32_t uArgb) = 0;
};

namespace tga {

// Width and height from the header (offset 12); false when unreadable or
// larger than IMG_MAX_SIDE.
bool Open(tgareader& rd, tgadataaccess& source, uint32_t& uWidth, uint32_t& uHeight);
// Reads the whole image from position 0 into the canvas, resized first when
// bResize is set. Pixels stored before a failure stay.
bool Decode(tgareader& rd, gfxdc& canvas, bool bResize, tgadataaccess& source, uint32_t* puWidth,
            uint32_t* puHeight);
// The same into any sink.
bool DecodeInto(tgareader& rd, tgasink& sink, bool bResize, tgadataaccess& source, uint32_t* puWidth,
                uint32_t* puHeight);
bool ReadValue(tgareader& rd, uint32_t& uValue, uint32_t n);
bool ReadU16(tgareader& rd, uint32_t& uValue);
uint32_t ReadPixel(tgareader& rd, uint32_t uValue);

}  // namespace tga
