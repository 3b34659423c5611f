#include "gfx/gfxdc_sw.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <new>
#include <type_traits>
#include <vector>

#include "base/dbg.h"
#include "gfx/pixel4.h"

namespace {

// The one-pixel source of a stretch whose source rect is empty: transparent
// black, never written.
const uint32_t vZeroPixel = 0;

// Quarter turns write columns; they are drawn in tiles of 8 source columns
// (destination rows, which may all fall into one cache set when the stride
// is a power of two) by 32 source rows (two cache lines of each row).
constexpr uint32_t ROT_TILE_LEN = 8;
constexpr uint32_t ROT_TILE_ROWS = 32;

bool IsQuarterTurn(uint32_t uRot) { return uRot == GFXROT90 || uRot == GFXROT270; }

// Where a blit piece starts and how it is walked. The source sub-rect is
// given relative to srcRect's corner; (u0, v0) is the destination pixel of
// its first source pixel, relative to dstRect's corner.
struct blitwalk {
  int32_t iJ0, iI0;        // first source column and row
  uint32_t uLen, uRows;    // source pixels per row, rows
  int32_t iU0, iV0;        // destination of source (iJ0, iI0)
  int32_t iDu_j, iDv_j;    // destination move per source column
  int32_t iDu_i, iDv_i;    // destination move per source row
};

// For a piece {u0, v0, pw, ph} of a destination W x H (relative to dstRect):
// destination (u, v) shows source (j, i) as the rotation table gives.
blitwalk Walk(uint32_t uRot, int32_t u0, int32_t v0, int32_t pw, int32_t ph, int32_t W, int32_t H) {
  blitwalk w{};
  switch (uRot) {
    case 0:  // u = j, v = i
      w = {u0, v0, uint32_t(pw), uint32_t(ph), 0, 0, 1, 0, 0, 1};
      break;
    case GFXROT90:  // u = W-1-i, v = j
      w = {v0, W - u0 - pw, uint32_t(ph), uint32_t(pw), 0, 0, 0, 1, -1, 0};
      break;
    case GFXROT180:  // u = W-1-j, v = H-1-i
      w = {W - u0 - pw, H - v0 - ph, uint32_t(pw), uint32_t(ph), 0, 0, -1, 0, 0, -1};
      break;
    case GFXROT270:  // u = i, v = H-1-j
      w = {H - v0 - ph, u0, uint32_t(ph), uint32_t(pw), 0, 0, 0, -1, 1, 0};
      break;
    case GFXFLIPX:  // u = W-1-j, v = i
      w = {W - u0 - pw, v0, uint32_t(pw), uint32_t(ph), 0, 0, -1, 0, 0, 1};
      break;
    default:  // GFXFLIPY: u = j, v = H-1-i
      w = {u0, H - v0 - ph, uint32_t(pw), uint32_t(ph), 0, 0, 1, 0, 0, -1};
      break;
  }
  // Destination of (j, i) from the mapping: u = Cu + Du_j*j + Du_i*i.
  const int32_t iCu = w.iDu_j < 0 || w.iDu_i < 0 ? W - 1 : 0;
  const int32_t iCv = w.iDv_j < 0 || w.iDv_i < 0 ? H - 1 : 0;
  w.iU0 = iCu + w.iDu_j * w.iJ0 + w.iDu_i * w.iI0;
  w.iV0 = iCv + w.iDv_j * w.iJ0 + w.iDv_i * w.iI0;
  return w;
}

// A sample position split into its pixel and the low 8 bits of
// trunc(fraction x 255).
void SplitPos(double dPos, int32_t iMax, int32_t& iOut, uint32_t& uFrac) {
  const double dFloor = floor(dPos);
  iOut = static_cast<int32_t>(dFloor);
  uFrac = static_cast<uint32_t>((dPos - dFloor) * 255.0) & 0xFF;
  // The scale keeps every sample inside the source; rounding can only land
  // on the last pixel with a weight of 0, which reads nothing further.
  if (iOut >= iMax) {
    iOut = iMax;
    uFrac = 0;
  }
}

struct stretchsrc {
  const uint32_t* puCorner;  // srcRect's top-left pixel
  int32_t iStride;
  int32_t iMaxX, iMaxY;      // last column and row of srcRect
  double dFx, dFy;           // source pixels per destination pixel
};

// Bilinear samples of the source at (j * fx, i * fy) for every pixel of a
// piece, walked in source order. Each destination row first interpolates
// vertically the source columns it needs, once each however many
// destination pixels share them, then horizontally, four pixels at a time.
template <bool bCopy>
void StretchPiece(const stretchsrc& ss, uint32_t* puDst, int32_t iStepJ, int32_t iStepI, const blitwalk& w,
                  gfx::pixelfn pfn, uint8_t nAlpha) {
  using namespace gfx::px;
  const uint32_t n = w.uLen;
  // Source columns a row needs, and for every destination pixel the index
  // of its left and right column in that list and its horizontal weight.
  std::vector<int32_t> vCols;
  std::vector<uint32_t> vLeft(n + 3), vRight(n + 3), vTx(n + 3, 0);
  auto indexOf = [&vCols](int32_t x) -> uint32_t {
    const size_t k = vCols.size();
    if (k >= 1 && vCols[k - 1] == x) return uint32_t(k - 1);
    if (k >= 2 && vCols[k - 2] == x) return uint32_t(k - 2);
    vCols.push_back(x);
    return uint32_t(k);
  };
  for (uint32_t jj = 0; jj < n; ++jj) {
    int32_t iX0;
    uint32_t uTx;
    SplitPos(static_cast<double>(w.iJ0 + static_cast<int32_t>(jj)) * ss.dFx, ss.iMaxX, iX0, uTx);
    vLeft[jj] = indexOf(iX0);
    // A weight of 0 takes the left column alone: nothing past it is read.
    vRight[jj] = uTx != 0 ? indexOf(iX0 + 1) : vLeft[jj];
    vTx[jj] = uTx;
  }
  for (uint32_t jj = n; jj < n + 3; ++jj) vLeft[jj] = vRight[jj] = 0;
  const uint32_t uCols = uint32_t(vCols.size());
  const bool bRun = vCols.back() - vCols.front() + 1 == static_cast<int32_t>(uCols);
  std::vector<uint32_t> vVert(uCols + 3, 0), vOut(n + 3);

  for (uint32_t ii = 0; ii < w.uRows; ++ii) {
    int32_t iY0;
    uint32_t uTy;
    SplitPos(static_cast<double>(w.iI0 + static_cast<int32_t>(ii)) * ss.dFy, ss.iMaxY, iY0, uTy);
    const uint32_t* puRow0 = ss.puCorner + static_cast<ptrdiff_t>(iY0) * ss.iStride;
    const uint32_t* puRow1 = uTy != 0 ? puRow0 + ss.iStride : puRow0;
    uint32_t k = 0;
    if (uTy == 0) {
      for (; k < uCols; ++k) vVert[k] = puRow0[vCols[k]];
    } else {
      if (HAVE_VECTOR) {
        const u32x4 ty4 = Splat(uTy);
        if (bRun) {
          const int32_t c = vCols[0];
          for (; k + 4 <= uCols; k += 4)
            Store4(&vVert[k], Lerp4(Load4(puRow1 + c + k), Load4(puRow0 + c + k), ty4));
        } else {
          for (; k + 4 <= uCols; k += 4) {
            const int32_t* c = &vCols[k];
            const u32x4 lo = {puRow1[c[0]], puRow1[c[1]], puRow1[c[2]], puRow1[c[3]]};
            const u32x4 hi = {puRow0[c[0]], puRow0[c[1]], puRow0[c[2]], puRow0[c[3]]};
            Store4(&vVert[k], Lerp4(lo, hi, ty4));
          }
        }
      }
      for (; k < uCols; ++k) vVert[k] = gfx::LerpPixel(puRow1[vCols[k]], puRow0[vCols[k]], uTy);
    }
    if (HAVE_VECTOR) {
      for (uint32_t jj = 0; jj < n; jj += 4) {
        const u32x4 l = {vVert[vLeft[jj]], vVert[vLeft[jj + 1]], vVert[vLeft[jj + 2]], vVert[vLeft[jj + 3]]};
        const u32x4 r = {vVert[vRight[jj]], vVert[vRight[jj + 1]], vVert[vRight[jj + 2]],
                         vVert[vRight[jj + 3]]};
        Store4(&vOut[jj], Lerp4(r, l, Load4(&vTx[jj])));
      }
    } else {
      for (uint32_t jj = 0; jj < n; ++jj)
        vOut[jj] = vTx[jj] == 0 ? vVert[vLeft[jj]] : gfx::LerpPixel(vVert[vRight[jj]], vVert[vLeft[jj]], vTx[jj]);
    }
    uint32_t* d = puDst + static_cast<ptrdiff_t>(ii) * iStepI;
    if (bCopy && iStepJ == 1) {
      memcpy(d, vOut.data(), n * sizeof(uint32_t));
    } else {
      for (uint32_t jj = 0; jj < n; ++jj, d += iStepJ) *d = bCopy ? vOut[jj] : pfn(vOut[jj], *d, nAlpha);
    }
  }
}

// The same samples when the source shrinks along its rows (fx of 1 or
// more): neighbouring destination pixels hardly share a column, so each
// takes its two columns as one 64-bit load per source row, four
// destination pixels at a time. Pixels whose left column is the source's
// last are sampled one by one, so nothing past it is read.
template <bool bCopy>
void StretchPieceDown(const stretchsrc& ss, uint32_t* puDst, int32_t iStepJ, int32_t iStepI,
                      const blitwalk& w, gfx::pixelfn pfn, uint8_t nAlpha) {
  using namespace gfx::px;
  typedef uint64_t u64x2 __attribute__((vector_size(16)));
  const uint32_t n = w.uLen;
  std::vector<int32_t> vX0(n);
  std::vector<uint32_t> vTx(n + 3, 0), vOut(n + 3);
  uint32_t uPairs = 0;  // leading pixels whose right column exists
  for (uint32_t jj = 0; jj < n; ++jj) {
    SplitPos(static_cast<double>(w.iJ0 + static_cast<int32_t>(jj)) * ss.dFx, ss.iMaxX, vX0[jj], vTx[jj]);
    if (vX0[jj] < ss.iMaxX) uPairs = jj + 1;
  }
  uPairs &= ~3u;
  std::vector<uint32_t> vTx16(uPairs), vItx16(uPairs);
  for (uint32_t jj = 0; jj < uPairs; ++jj) {
    vTx16[jj] = vTx[jj] | vTx[jj] << 16;
    vItx16[jj] = (255 - vTx[jj]) | (255 - vTx[jj]) << 16;
  }
  for (uint32_t ii = 0; ii < w.uRows; ++ii) {
    int32_t iY0;
    uint32_t uTy;
    SplitPos(static_cast<double>(w.iI0 + static_cast<int32_t>(ii)) * ss.dFy, ss.iMaxY, iY0, uTy);
    const uint32_t* puRow0 = ss.puCorner + static_cast<ptrdiff_t>(iY0) * ss.iStride;
    const uint32_t* puRow1 = uTy != 0 ? puRow0 + ss.iStride : puRow0;
    // The next destination row's source rows are fetched while this one is
    // worked: a shrinking stretch reads far apart rows, which the hardware
    // does not foresee.
    int32_t iNextY0 = iY0;
    uint32_t uNextTy = 0;
    if (ii + 1 < w.uRows)
      SplitPos(static_cast<double>(w.iI0 + static_cast<int32_t>(ii) + 1) * ss.dFy, ss.iMaxY, iNextY0, uNextTy);
    const uint32_t* puNext0 = ss.puCorner + static_cast<ptrdiff_t>(iNextY0) * ss.iStride;
    const uint32_t* puNext1 = uNextTy != 0 ? puNext0 + ss.iStride : puNext0;
    auto pair = [](const uint32_t* puRow, const int32_t* x) {
      uint64_t q0, q1;
      memcpy(&q0, puRow + x[0], 8);
      memcpy(&q1, puRow + x[1], 8);
      return reinterpret_cast<u32x4>(u64x2{q0, q1});
    };
    // Stored straight into a copy's destination row, else into vOut first.
    const bool bDirect = bCopy && iStepJ == 1;
    uint32_t* puOut = bDirect ? puDst + static_cast<ptrdiff_t>(ii) * iStepI : vOut.data();
    // Channels are worked as 16-bit lanes from the loads to the store: the
    // low bytes (blue, red) of the four left and four right pixels, and
    // the high bytes (green, alpha), with the weights of each pixel spread
    // over its two lanes ahead of the rows.
    const u16x8 ty16 = reinterpret_cast<u16x8>(Splat(uTy | uTy << 16));
    const u16x8 ity16 = reinterpret_cast<u16x8>(Splat((255 - uTy) | (255 - uTy) << 16));
    auto run = [&](auto bVertical) {
      for (uint32_t jj = 0; jj < uPairs; jj += 4) {
        const int32_t* x = &vX0[jj];
        __builtin_prefetch(puNext0 + x[0]);
        __builtin_prefetch(puNext1 + x[0]);
        const u32x4 a01 = pair(puRow0, x), a23 = pair(puRow0, x + 2);
        const u16x8 l0 = reinterpret_cast<u16x8>(__builtin_shuffle(a01, a23, u32x4{0, 2, 4, 6}));
        const u16x8 r0 = reinterpret_cast<u16x8>(__builtin_shuffle(a01, a23, u32x4{1, 3, 5, 7}));
        u16x8 llo = l0 & 0xFF, lhi = l0 >> 8, rlo = r0 & 0xFF, rhi = r0 >> 8;
        if (bVertical) {
          const u32x4 b01 = pair(puRow1, x), b23 = pair(puRow1, x + 2);
          const u16x8 l1 = reinterpret_cast<u16x8>(__builtin_shuffle(b01, b23, u32x4{0, 2, 4, 6}));
          const u16x8 r1 = reinterpret_cast<u16x8>(__builtin_shuffle(b01, b23, u32x4{1, 3, 5, 7}));
          llo = Mul255(l1 & 0xFF, ty16) + Mul255(llo, ity16);
          lhi = Mul255(l1 >> 8, ty16) + Mul255(lhi, ity16);
          rlo = Mul255(r1 & 0xFF, ty16) + Mul255(rlo, ity16);
          rhi = Mul255(r1 >> 8, ty16) + Mul255(rhi, ity16);
        }
        const u16x8 tx16 = reinterpret_cast<u16x8>(Load4(&vTx16[jj]));
        const u16x8 itx16 = reinterpret_cast<u16x8>(Load4(&vItx16[jj]));
        const u16x8 lo = Mul255(rlo, tx16) + Mul255(llo, itx16);
        const u16x8 hi = Mul255(rhi, tx16) + Mul255(lhi, itx16);
        Store4(puOut + jj, reinterpret_cast<u32x4>(lo | (hi << 8)));
      }
    };
    if (uTy != 0)
      run(std::true_type());
    else
      run(std::false_type());
    uint32_t jj = uPairs;
    const uint32_t uDone = bDirect ? jj : 0;  // pixels already stored
    for (; jj < n; ++jj) {
      const int32_t x0 = vX0[jj];
      const uint32_t uLeft = gfx::LerpPixel(puRow1[x0], puRow0[x0], uTy);
      vOut[jj] = vTx[jj] == 0 ? uLeft
                              : gfx::LerpPixel(gfx::LerpPixel(puRow1[x0 + 1], puRow0[x0 + 1], uTy), uLeft, vTx[jj]);
    }
    uint32_t* d = puDst + static_cast<ptrdiff_t>(ii) * iStepI + static_cast<ptrdiff_t>(uDone) * iStepJ;
    for (uint32_t k = uDone; k < n; ++k, d += iStepJ) *d = bCopy ? vOut[k] : pfn(vOut[k], *d, nAlpha);
  }
}

}  // namespace

gfxdc_sw::gfxdc_sw()
    : m_uFlags(0),
      m_puPixels(nullptr),
      m_iStride(1),
      m_rBounds{0, 0, 0, 0},
      m_iOrgX(0),
      m_iOrgY(0),
      m_uFgColor(0xFFFFFFFFu),
      m_uBgColor(0xFF000000u),
      m_uFgMode(GFXBLEND_OVER),
      m_uBgMode(GFXBLEND_OVER) {}

gfxdc_sw::gfxdc_sw(uint32_t* puPixels, uint32_t uWidth, uint32_t uHeight, int32_t iStride) : gfxdc_sw() {
  m_puPixels = puPixels;
  m_iStride = iStride;
  m_rBounds = {0, 0, uWidth, uHeight};
  ResetState();
}

gfxdc_sw::~gfxdc_sw() { ReleaseSoftwareBuffer(); }

void gfxdc_sw::ReleaseSoftwareBuffer() {
  // Only a counted buffer of this class's own slots; a GPU canvas releases
  // its buffer and clears the pointer before this destructor runs.
  if (m_puPixels == nullptr || (m_uFlags & (GFXDC_COUNTED | GFXDC_GPU)) != GFXDC_COUNTED) return;
  uint32_t* pBuffer = m_puPixels - 1;
  if (--pBuffer[0] == 0) delete[] pBuffer;
  m_puPixels = nullptr;
}

gfxdc_sw& gfxdc_sw::operator=(const gfxdc_sw& other) {
  if (this == &other) return *this;
  FreeBuffer();
  ShareBuffer(other.m_puPixels, other.m_rBounds, other.m_iStride, other.m_uFlags);
  m_rgnClip = other.m_rgnClip;
  m_iOrgX = other.m_iOrgX;
  m_iOrgY = other.m_iOrgY;
  m_uFgColor = other.m_uFgColor;
  m_uBgColor = other.m_uBgColor;
  return *this;
}

void gfxdc_sw::AllocBuffer(int32_t iWidth, int32_t iHeight) {
  bool pBuffer = TryAllocBuffer(iWidth, iHeight);
  DBG_ASSERT(pBuffer);
}

bool gfxdc_sw::TryAllocBuffer(int32_t iWidth, int32_t iHeight) {
  DBG_ASSERT(iWidth >= 0);
  DBG_ASSERT(iHeight >= 0);
  // Counted in 64 bits: on the 32-bit target a large image would wrap.
  const uint64_t uWords = static_cast<uint64_t>(iWidth) * static_cast<uint64_t>(iHeight) + 1;
  uint32_t* pBuffer =
      uWords <= SIZE_MAX / sizeof(uint32_t) ? new (std::nothrow) uint32_t[static_cast<size_t>(uWords)] : nullptr;
  if (pBuffer == nullptr) {
    m_puPixels = nullptr;
    return false;
  }
  pBuffer[0] = 1;
  m_puPixels = pBuffer + 1;
  m_iStride = iWidth;
  m_rBounds = {0, 0, static_cast<uint32_t>(iWidth), static_cast<uint32_t>(iHeight)};
  m_uFlags = GFXDC_COUNTED;
  return true;
}

void gfxdc_sw::AttachBuffer(uint32_t* puPixels, uint32_t uWidth, uint32_t uHeight, int32_t iStride) {
  m_puPixels = puPixels;
  m_iStride = iStride;
  m_rBounds = {0, 0, uWidth, uHeight};
  m_uFlags = 0;
}

void gfxdc_sw::ShareBuffer(uint32_t* puPixels, const rect& rBounds, int32_t iStride, uint32_t uFlags) {
  if ((uFlags & GFXDC_COUNTED) && puPixels != nullptr) ++puPixels[-1];
  m_puPixels = puPixels;
  m_rBounds = rBounds;
  m_iStride = iStride;
  m_uFlags = uFlags;
}

void gfxdc_sw::FreeBuffer() { ReleaseSoftwareBuffer(); }

void gfxdc_sw::Resize(int32_t iWidth, int32_t iHeight) {
  FreeBuffer();
  AllocBuffer(iWidth, iHeight);
  ResetState();
}

bool gfxdc_sw::TryResize(int32_t iWidth, int32_t iHeight) {
  FreeBuffer();
  bool bOk = TryAllocBuffer(iWidth, iHeight);
  if (!bOk) {
    m_puPixels = nullptr;
    m_rBounds = {0, 0, 0, 0};
    m_iStride = 0;
    m_uFlags = 0;
  }
  ResetState();
  return bOk;
}

void gfxdc_sw::ResetState() {
  m_rgnClip.Clear();
  m_rgnClip.AddRect(m_rBounds);
  m_iOrgX = 0;
  m_iOrgY = 0;
  m_uFgColor = 0xFFFFFFFFu;
  m_uBgColor = 0xFF000000u;
  m_uFgMode = GFXBLEND_OVER;
  m_uBgMode = GFXBLEND_OVER;
}

void gfxdc_sw::SetClipRect(rect& r) {
  m_rgnClip.Clear();
  if (gfx::IntersectRect(r, m_rBounds)) m_rgnClip.SetRect(r);
}

void gfxdc_sw::SetClipRegion(const rectrgn& region) {
  m_rgnClip = region;
  m_rgnClip.IntersectRect(m_rBounds);
}

void gfxdc_sw::SetOrigin(int32_t x, int32_t y) {
  m_iOrgX = x;
  m_iOrgY = y;
}

void gfxdc_sw::SetFgColor(uint32_t uArgb) {
  m_uFgColor = uArgb;
  m_uFgMode = GFXBLEND_OVER;
}

void gfxdc_sw::SetBgColor(uint32_t uArgb) {
  m_uBgColor = uArgb;
  m_uBgMode = GFXBLEND_OVER;
}

void gfxdc_sw::SetFgColorOp(uint32_t uArgb, uint32_t uOp) {
  m_uFgColor = uArgb;
  m_uFgMode = vOpMode[uOp & GFXOP_MASK];
}

void gfxdc_sw::SetBgColorOp(uint32_t uArgb, uint32_t uOp) {
  m_uBgColor = uArgb;
  m_uBgMode = vOpMode[uOp & GFXOP_MASK];
}

bool gfxdc_sw::SetPixel(int32_t x, int32_t y, uint32_t uArgb) {
  if (!gfx::PtInRect(m_rBounds, x, y)) return false;
  *PixelAddr(x, y) = uArgb;
  return true;
}

uint32_t gfxdc_sw::GetPixel(int32_t x, int32_t y) const {
  return gfx::PtInRect(m_rBounds, x, y) ? *PixelAddr(x, y) : 0;
}

void gfxdc_sw::Plot(int32_t x, int32_t y) {
  const int32_t X = x + m_iOrgX;
  const int32_t Y = y + m_iOrgY;
  if (!m_rgnClip.PtInRegion(X, Y)) return;
  uint32_t* p = PixelAddr(X, Y);
  *p = vBlendPixel[m_uFgMode](m_uFgColor, *p, 255);
}

void gfxdc_sw::HLine(int32_t x0, int32_t x1, int32_t y) {
  const int64_t iLo = x0 < x1 ? x0 : x1;
  const int64_t iHi = x0 < x1 ? x1 : x0;
  const uint32_t uMode = m_uFgMode;
  const gfx::pixelfn pfn = vBlendPixel[uMode];
  for (uint32_t k = 0; k < m_rgnClip.GetCount(); ++k) {
    const rect& r = m_rgnClip.GetRect(k);
    if (y < r.y || y >= static_cast<int64_t>(r.y) + r.h) continue;
    const int64_t iFrom = iLo > r.x ? iLo : r.x;
    const int64_t iLast = static_cast<int64_t>(r.x) + r.w - 1;
    const int64_t iTo = iHi < iLast ? iHi : iLast;
    if (iFrom > iTo) continue;
    uint32_t* p = PixelAddr(static_cast<int32_t>(iFrom), y);
    const uint32_t uCount = static_cast<uint32_t>(iTo - iFrom + 1);
    if (uMode == GFXBLEND_COPY || uMode == GFXBLEND_OVER) {
      gfx::FillSpan(p, uCount, m_uFgColor, uMode);
    } else {
      for (uint32_t i = 0; i < uCount; ++i) p[i] = pfn(m_uFgColor, p[i], 255);
    }
  }
}

void gfxdc_sw::VLine(int32_t x, int32_t y0, int32_t y1) {
  const int64_t iLo = y0 < y1 ? y0 : y1;
  const int64_t iHi = y0 < y1 ? y1 : y0;
  const gfx::pixelfn pfn = vBlendPixel[m_uFgMode];
  for (uint32_t k = 0; k < m_rgnClip.GetCount(); ++k) {
    const rect& r = m_rgnClip.GetRect(k);
    if (x < r.x || x >= static_cast<int64_t>(r.x) + r.w) continue;
    const int64_t iFrom = iLo > r.y ? iLo : r.y;
    const int64_t iLast = static_cast<int64_t>(r.y) + r.h - 1;
    const int64_t iTo = iHi < iLast ? iHi : iLast;
    for (int64_t yy = iFrom; yy <= iTo; ++yy) {
      uint32_t* p = PixelAddr(x, static_cast<int32_t>(yy));
      *p = pfn(m_uFgColor, *p, 255);
    }
  }
}

void gfxdc_sw::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int64_t X0 = static_cast<int64_t>(x0) + m_iOrgX, X1 = static_cast<int64_t>(x1) + m_iOrgX;
  int64_t Y0 = static_cast<int64_t>(y0) + m_iOrgY, Y1 = static_cast<int64_t>(y1) + m_iOrgY;
  if (x0 == x1) {
    VLine(static_cast<int32_t>(X0), static_cast<int32_t>(Y0), static_cast<int32_t>(Y1));
    return;
  }
  if (y0 == y1) {
    HLine(static_cast<int32_t>(X0), static_cast<int32_t>(X1), static_cast<int32_t>(Y0));
    return;
  }
  const gfx::pixelfn pfn = vBlendPixel[m_uFgMode];
  const int64_t dxAbs = X1 > X0 ? X1 - X0 : X0 - X1;
  const int64_t dyAbs = Y1 > Y0 ? Y1 - Y0 : Y0 - Y1;
  const bool bSteep = dxAbs <= dyAbs;
  // Walk from the upper end (steep) or the left end (flat), so that a line
  // gives the same pixels whichever end is named first.
  if ((bSteep && Y0 > Y1) || (!bSteep && X0 > X1)) {
    int64_t t = X0; X0 = X1; X1 = t;
    t = Y0; Y0 = Y1; Y1 = t;
  }
  const int64_t dx = X1 - X0, dy = Y1 - Y0;
  for (uint32_t k = 0; k < m_rgnClip.GetCount(); ++k) {
    const rect& r = m_rgnClip.GetRect(k);
    const int64_t rx = r.x, ry = r.y, rr = rx + r.w, rb = ry + r.h;
    if (bSteep) {
      const int64_t s = dx >= 0 ? 1 : -1;
      const int64_t iFirst = ry - Y0 > 0 ? ry - Y0 : 0;
      const int64_t iCut = Y1 + 1 - rb > 0 ? Y1 + 1 - rb : 0;
      for (int64_t i = iFirst; i <= dy - iCut; ++i) {
        const int64_t x = X0 + (2 * i * dx + s * dy) / (2 * dy);
        if (x < rx || x >= rr) continue;
        uint32_t* p = PixelAddr(static_cast<int32_t>(x), static_cast<int32_t>(Y0 + i));
        *p = pfn(m_uFgColor, *p, 255);
      }
    } else {
      const int64_t s = dy >= 0 ? 1 : -1;
      const int64_t iFirst = rx - X0 > 0 ? rx - X0 : 0;
      const int64_t iCut = X1 - (rr - 1) > 0 ? X1 - (rr - 1) : 0;
      for (int64_t i = iFirst; i <= dx - iCut; ++i) {
        const int64_t y = Y0 + (2 * i * dy + s * dx) / (2 * dx);
        if (y < ry || y >= rb) continue;
        uint32_t* p = PixelAddr(static_cast<int32_t>(X0 + i), static_cast<int32_t>(y));
        *p = pfn(m_uFgColor, *p, 255);
      }
    }
  }
}

void gfxdc_sw::FrameRect(rect& r) {
  r.x += m_iOrgX;
  r.y += m_iOrgY;
  const int32_t iRight = r.x + static_cast<int32_t>(r.w) - 1;
  const int32_t iBottom = r.y + static_cast<int32_t>(r.h) - 1;
  VLine(r.x, r.y, iBottom);
  VLine(iRight, r.y, iBottom);
  HLine(r.x, iRight, r.y);
  HLine(r.x, iRight, iBottom);
}

namespace {

// Source-over of the scaled colours that coverage nibbles pick onto a run of
// pixels: mask pixels from mx on, puDst the first destination pixel. Whole
// words of eight mask pixels are taken at once: a word of coverage 0 is
// skipped, and a colour scaled to 0 leaves its pixel as it is, so four
// pixels can be blended together whatever their coverage.
void CoverOver(uint32_t* puDst, const uint32_t* puRow, int32_t mx, uint32_t n, const uint32_t* puScaled) {
  using namespace gfx::px;
  uint32_t u = 0;
  auto one = [&](uint32_t c) {
    if (c) puDst[u] = Over(puScaled[c], puDst[u]);
  };
  for (; u < n && ((mx + int32_t(u)) & 7); ++u) one((puRow[(mx + int32_t(u)) >> 3] >> (4 * ((mx + u) & 7))) & 7);
  if (HAVE_VECTOR) {
    typedef uint64_t u64x2 __attribute__((vector_size(16)));
    // The scaled colours of two neighbouring pixels by their two nibbles,
    // so that four pixels take two loads.
    uint64_t auPair[0x78];
    for (uint32_t hi = 0; hi < 8; ++hi)
      for (uint32_t lo = 0; lo < 8; ++lo) auPair[hi << 4 | lo] = puScaled[lo] | uint64_t(puScaled[hi]) << 32;
    // Four pixels of full coverage in an opaque colour take the colour.
    const uint32_t uFull = Alpha(puScaled[4]) == 255 ? 0x4444u : 0x10000u;
    const u32x4 full = Splat(puScaled[4]);
    auto four = [&](uint32_t* p, uint32_t v) {
      if (v == 0) return;
      if (v == uFull) {
        Store4(p, full);
        return;
      }
      const u32x4 s = reinterpret_cast<u32x4>(u64x2{auPair[v & 0x77], auPair[v >> 8]});
      Store4(p, Over4(s, Load4(p)));
    };
    for (; u + 8 <= n; u += 8) {
      const uint32_t v = puRow[(mx + int32_t(u)) >> 3] & 0x77777777u;
      if (v == 0) continue;
      four(puDst + u, v & 0xFFFF);
      four(puDst + u + 4, v >> 16);
    }
  } else {
    for (; u + 8 <= n; u += 8) {
      const uint32_t v = puRow[(mx + int32_t(u)) >> 3] & 0x77777777u;
      if (v == 0) continue;
      for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t c = (v >> (4 * k)) & 7;
        if (c) puDst[u + k] = Over(puScaled[c], puDst[u + k]);
      }
    }
  }
  for (; u < n; ++u) one((puRow[(mx + int32_t(u)) >> 3] >> (4 * ((mx + u) & 7))) & 7);
}

}  // namespace

void gfxdc_sw::DrawCoverage(const uint32_t* puMask, uint32_t uMaskStride, const rect& maskRect, int32_t x,
                            int32_t y) {
  const uint32_t uMode = vModeAlpha[m_uFgMode < GFXBLEND_COUNT ? m_uFgMode : 0];
  if (uMode == GFXBLEND_NONE) return;
  const gfx::pixelfn pfn = vBlendPixel[uMode];
  // Coverage 0 leaves the pixel as it is in these modes, so it is skipped.
  const bool bSkipZero = uMode == GFXBLEND_OVER_A || uMode == GFXBLEND_ATOP_A;
  // Text draws in source-over with alpha: the colour scaled by each of the
  // eight coverage alphas is made once, and each pixel is then a plain
  // source-over of it (a colour scaled to 0 leaves the pixel).
  const bool bOverAlpha = uMode == GFXBLEND_OVER_A;
  uint32_t auAlpha[8], auScaled[8];
  for (uint32_t c = 0; c < 8; ++c) {
    auAlpha[c] = (64 * c - ((64 * c) >> 8)) & 0xFF;
    auScaled[c] = gfx::px::MulPixel(m_uFgColor, auAlpha[c]);
  }
  const rect rDest = {x + m_iOrgX, y + m_iOrgY, maskRect.w, maskRect.h};
  for (uint32_t k = 0; k < m_rgnClip.GetCount(); ++k) {
    rect piece = rDest;
    if (!gfx::IntersectRect(piece, m_rgnClip.GetRect(k))) continue;
    for (uint32_t v = 0; v < piece.h; ++v) {
      const int32_t py = piece.y + static_cast<int32_t>(v);
      const int32_t my = py - rDest.y + maskRect.y;
      const uint32_t* puRow = puMask + static_cast<ptrdiff_t>(my) * uMaskStride;
      uint32_t* p = PixelAddr(piece.x, py);
      const int32_t mx0 = piece.x - rDest.x + maskRect.x;
      if (bOverAlpha) {
        CoverOver(p, puRow, mx0, piece.w, auScaled);
        continue;
      }
      for (uint32_t u = 0; u < piece.w; ++u) {
        const int32_t mx = mx0 + static_cast<int32_t>(u);
        const uint32_t c = (puRow[mx >> 3] >> (4 * (mx & 7))) & 7;
        if (c == 0 && bSkipZero) continue;
        p[u] = pfn(m_uFgColor, p[u], auAlpha[c]);
      }
    }
  }
}

void gfxdc_sw::FillRect(rect& r) {
  const uint32_t uMode = m_uBgMode < GFXBLEND_COUNT ? m_uBgMode : GFXBLEND_NONE;
  // Mode 0 draws nothing and, like an empty clip, leaves r as it is.
  if (m_rgnClip.GetCount() == 0 || uMode == GFXBLEND_NONE) return;
  r.x += m_iOrgX;
  r.y += m_iOrgY;
  for (uint32_t k = 0; k < m_rgnClip.GetCount(); ++k) {
    rect piece = r;
    if (!gfx::IntersectRect(piece, m_rgnClip.GetRect(k))) continue;
    uint32_t* p = PixelAddr(piece.x, piece.y);
    gfx::FillRows(p, piece.w, piece.h, m_iStride, m_uBgColor, uMode);
  }
}

void gfxdc_sw::Blit(uint32_t uOp, const gfxdc_sw& src, rect& srcRect, rect& dstRect, uint8_t nAlpha) {
  if (m_rgnClip.GetCount() == 0) return;
  const uint32_t uBlend = uOp & GFXOP_MASK;
  uint32_t uMode;
  if (uBlend == GFXMOV)
    uMode = GFXBLEND_COPY;
  else if (nAlpha == 0)
    uMode = GFXBLEND_NONE;
  else
    uMode = nAlpha == 255 ? vOpMode[uBlend] : vOpModeAlpha[uBlend];
  if (uMode == GFXBLEND_NONE) return;

  dstRect.x += m_iOrgX;
  dstRect.y += m_iOrgY;
  srcRect.x += src.m_iOrgX;
  srcRect.y += src.m_iOrgY;
  // No blit reads outside its source, whatever rect the caller names.
  gfx::IntersectRect(srcRect, src.m_rBounds);

  const uint32_t uRot = uOp & GFXROT_MASK;
  const bool bQuarter = IsQuarterTurn(uRot);
  const bool bStretch = (uOp & GFXSTRETCH) != 0;
  const uint32_t* puSrcBase = src.m_puPixels;
  int32_t iSrcStride = src.m_iStride;
  double dFx = 0.0, dFy = 0.0;
  if (!bStretch) {
    dstRect.w = bQuarter ? srcRect.h : srcRect.w;
    dstRect.h = bQuarter ? srcRect.w : srcRect.h;
  } else {
    if (srcRect.w == 0 || srcRect.h == 0) {
      puSrcBase = &vZeroPixel;
      iSrcStride = 1;
      srcRect = {0, 0, 1, 1};
    }
    const int64_t iLx = bQuarter ? static_cast<int32_t>(dstRect.h) : static_cast<int32_t>(dstRect.w);
    const int64_t iLy = bQuarter ? static_cast<int32_t>(dstRect.w) : static_cast<int32_t>(dstRect.h);
    if (iLx > 1) dFx = (static_cast<double>(srcRect.w) - 1.0) / static_cast<double>(iLx - 1);
    if (iLy > 1) dFy = (static_cast<double>(srcRect.h) - 1.0) / static_cast<double>(iLy - 1);
  }
  const int32_t W = static_cast<int32_t>(dstRect.w);
  const int32_t H = static_cast<int32_t>(dstRect.h);
  const gfx::rowsfn pfnRows = vBlendRows[uMode];
  const gfx::pixelfn pfnPixel = vBlendPixel[uMode];

  for (uint32_t k = 0; k < m_rgnClip.GetCount(); ++k) {
    rect piece = dstRect;
    if (!gfx::IntersectRect(piece, m_rgnClip.GetRect(k))) continue;
    // Rotation codes 0xC0 and 0xE0 name no orientation.
    if (uRot == 0xC0 || uRot == 0xE0) DBG_ASSERT(0);
    const blitwalk w = Walk(uRot, piece.x - dstRect.x, piece.y - dstRect.y, static_cast<int32_t>(piece.w),
                            static_cast<int32_t>(piece.h), W, H);
    const int32_t iStepJ = w.iDu_j + w.iDv_j * m_iStride;
    const int32_t iStepI = w.iDu_i + w.iDv_i * m_iStride;
    uint32_t* puDst = PixelAddr(dstRect.x + w.iU0, dstRect.y + w.iV0);

    if (!bStretch) {
      const uint32_t* puSrc = src.PixelAddr(srcRect.x + w.iJ0, srcRect.y + w.iI0);
      if (!bQuarter) {
        pfnRows(w.uLen, w.uRows, iStepI - static_cast<int32_t>(w.uLen) * iStepJ, iStepJ, iSrcStride, puDst,
                puSrc, nAlpha);
        continue;
      }
      for (uint32_t i = 0; i < w.uRows; i += ROT_TILE_ROWS) {
        const uint32_t uRows = w.uRows - i < ROT_TILE_ROWS ? w.uRows - i : ROT_TILE_ROWS;
        for (uint32_t j = 0; j < w.uLen; j += ROT_TILE_LEN) {
          const uint32_t uLen = w.uLen - j < ROT_TILE_LEN ? w.uLen - j : ROT_TILE_LEN;
          pfnRows(uLen, uRows, iStepI - static_cast<int32_t>(uLen) * iStepJ, iStepJ, iSrcStride,
                  puDst + static_cast<ptrdiff_t>(i) * iStepI + static_cast<ptrdiff_t>(j) * iStepJ,
                  puSrc + static_cast<ptrdiff_t>(i) * iSrcStride + j, nAlpha);
        }
      }
      continue;
    }
    const stretchsrc ss = {puSrcBase + static_cast<ptrdiff_t>(srcRect.y) * iSrcStride + srcRect.x, iSrcStride,
                           static_cast<int32_t>(srcRect.w) - 1, static_cast<int32_t>(srcRect.h) - 1, dFx, dFy};
    const bool bCopy = uMode == GFXBLEND_COPY;
    if (gfx::px::HAVE_VECTOR && dFx >= 1.0) {
      if (bCopy)
        StretchPieceDown<true>(ss, puDst, iStepJ, iStepI, w, pfnPixel, nAlpha);
      else
        StretchPieceDown<false>(ss, puDst, iStepJ, iStepI, w, pfnPixel, nAlpha);
    } else if (bCopy) {
      StretchPiece<true>(ss, puDst, iStepJ, iStepI, w, pfnPixel, nAlpha);
    } else {
      StretchPiece<false>(ss, puDst, iStepJ, iStepI, w, pfnPixel, nAlpha);
    }
  }
}
