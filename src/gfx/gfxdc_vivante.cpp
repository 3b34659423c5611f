/*
 * Draws fills and blits on the GPU's 2D engine when the canvases involved lie in GPU memory, and
 * hands the rest to the software canvas. A GPU buffer is one video memory block whose header, just
 * before the first pixel, holds the memory node and a reference count, so canvases can share it.
 * FillRect and Blit move rectangles into buffer coordinates, set up blending, target and source in
 * the engine's global state, draw once per piece of the clip region, switch blending off and
 * commit. A blit with a partial alpha first goes through a shared scratch canvas.
 */
#include "gfx/gfxdc_vivante.h"

#include <string.h>
#include <syslog.h>

#include "base/dbg.h"
#include "gfx/gfxdc.h"
#include "gfx/gfxrect.h"

// The handles start null. vHal must be set before a GPU buffer is allocated or freed, and v2D
// before the engine draws.
galos* vOs = nullptr;
galhal* vHal = nullptr;
gal2d* v2D = nullptr;
// Scratch shared by all canvases. Its pixels hold good only until the next ComposeAlpha, so Blit
// draws from it at once.
gfxdc vGfxTemp;

namespace {

// Row length in bytes is rounded up to this, and the block itself is aligned to it.
constexpr uint32_t GPU_ALIGN = 64;

// The header is found by stepping back from the pixel pointer, so puPixels must be the first pixel
// of a block made by TryAllocBuffer, not an address inside it.
uint32_t GetHdr32(const uint32_t* puPixels, uint32_t uOff) {
  uint32_t u;
  memcpy(&u, reinterpret_cast<const uint8_t*>(puPixels) - GPUBUF_HEADER_BYTES + uOff, 4);
  return u;
}

void PutHdr32(uint32_t* puPixels, uint32_t uOff, uint32_t u) {
  memcpy(reinterpret_cast<uint8_t*>(puPixels) - GPUBUF_HEADER_BYTES + uOff, &u, 4);
}

uint64_t GetHdrNode(const uint32_t* puPixels) {
  uint64_t u;
  memcpy(&u, reinterpret_cast<const uint8_t*>(puPixels) - GPUBUF_HEADER_BYTES + GPUBUF_NODE, 8);
  return u;
}

// The engine takes exclusive right and bottom edges: x 10, y 20, w 5, h 6 becomes {10, 20, 15,
// 26}.
galrect Edges(const rect& r) {
  return galrect{r.x, r.y, r.x + static_cast<int32_t>(r.w), r.y + static_cast<int32_t>(r.h)};
}

// Sizes are stored unsigned, but cropping may take them below zero. Read as signed, such a wrapped
// size counts as empty rather than huge.
bool Positive(const rect& r) { return static_cast<int32_t>(r.w) > 0 && static_cast<int32_t>(r.h) > 0; }

// r with the origin added and what lies left of or above the buffer cut
// off, as the engine takes it; false when nothing is left.
bool ToBuffer(rect& r, int32_t iOrgX, int32_t iOrgY) {
  // With x at -5 after the origin and w 20, r becomes x 0, w 15; with w 3 it becomes -2 and the
  // result is false. Parts beyond the right and bottom are left to the clip region.
  r.x += iOrgX;
  r.y += iOrgY;
  if (r.x < 0) {
    r.w = static_cast<uint32_t>(static_cast<int32_t>(r.w) + r.x);
    r.x = 0;
  }
  if (r.y < 0) {
    r.h = static_cast<uint32_t>(static_cast<int32_t>(r.h) + r.y);
    r.y = 0;
  }
  return Positive(r);
}

// A failed engine call is logged and drawing goes on; the callers get no sign of it.
void Check(galstatus iStatus, const char* pszCall) {
  if (iStatus != GAL_OK) syslog(LOG_ERR, "linuxgfx: %s %d\n", pszCall, iStatus);
}

// Blending is engine state that outlasts the call and also affects gco2D_Clear, so Blit and
// FillRect pair it with DisableBlend before they return.
void EnableBlend(uint32_t uSrcFactor, uint32_t uDstFactor) {
  Check(gco2D_EnableAlphaBlend(v2D, 255, 255, 0, 0, 0, 0, uSrcFactor, uDstFactor, 0, 0),
        "gco2D_EnableAlphaBlend");
}

void DisableBlend() { Check(gco2D_DisableAlphaBlend(v2D), "gco2D_DisableAlphaBlend"); }

void Commit() { Check(gcoHAL_Commit(vHal, 1), "gcoHAL_Commit"); }

// The engine's blend factors for an op; no blending for a plain copy.
struct factors {
  bool bBlend;
  uint32_t uSrc;
  uint32_t uDst;
};

// Pixels are premultiplied, so "over" is source * 1 + destination * (1 - source alpha). The
// straight source factor multiplies by the destination's alpha instead, and the colour factor with
// a zero destination factor gives the product of both colours.
factors OpFactors(uint32_t uBlend) {
  switch (uBlend) {
    case GFXOVER:
    case GFXOVEROPQ:
      return factors{true, GAL_FACTOR_ONE, GAL_FACTOR_INVERSED};
    case GFXATOP:
    case GFXIN:
      return factors{true, GAL_FACTOR_STRAIGHT, GAL_FACTOR_INVERSED};
    case GFXMUL:
      return factors{true, GAL_FACTOR_COLOR, GAL_FACTOR_ZERO};
    default:
      return factors{false, 0, 0};
  }
}

// The op a fill mode is drawn with on the engine; -1 for a mode only the
// software path draws.
int32_t FillOp(uint32_t uMode) {
  // The _A modes share the op of their plain forms. The result is GFXATOP for GFXBLEND_IN too,
  // which has the same factors as GFXIN in OpFactors.
  switch (uMode) {
    case GFXBLEND_COPY:
      return GFXMOV;
    case GFXBLEND_OVER:
    case GFXBLEND_OVER_A:
    case GFXBLEND_OVEROPQ:
    case GFXBLEND_OVEROPQ_A:
      return GFXOVER;
    case GFXBLEND_ATOP:
    case GFXBLEND_ATOP_A:
    case GFXBLEND_IN:
      return GFXATOP;
    case GFXBLEND_MUL:
      return GFXMUL;
    default:
      return -1;
  }
}

uint32_t StrideBytes(const gfxdc_sw& dc) { return static_cast<uint32_t>(dc.GetStride()) * 4u; }

// Calls fn with each piece of r inside the clip region.
template <class F>
void ForEachClipPart(const rectrgn& rgnClip, const rect& r, F fn) {
  // IntersectRect writes its result into its first argument, so each round starts from a new copy
  // of r.
  rectrgnitt it(rgnClip);
  rect rClip;
  while (it.Next(rClip)) {
    rect rPart = r;
    if (gfx::IntersectRect(rPart, rClip)) fn(rPart);
  }
}

// The scratch canvas for composing a w x h source with a partial alpha: kept
// while it holds that size and is at most four times as large, made again
// to the size otherwise, so it never keeps more than a recent composition
// needed. False, with the scratch empty, when video memory is short.
bool FitScratch(uint32_t uWidth, uint32_t uHeight) {
  // The products are 64-bit so that large sizes can't overflow. For a 100 x 100 source, a 200 x
  // 200 scratch is kept (40000 is at most 4 * 10000), while 201 x 200 is made again; one of 50 x
  // 1000 is too narrow and is also replaced.
  const uint64_t uHave = static_cast<uint64_t>(vGfxTemp.GetWidth()) * vGfxTemp.GetHeight();
  const uint64_t uNeed = static_cast<uint64_t>(uWidth) * uHeight;
  if (vGfxTemp.GetWidth() >= uWidth && vGfxTemp.GetHeight() >= uHeight && uHave <= 4 * uNeed) return true;
  if (vGfxTemp.TryResize(static_cast<int32_t>(uWidth), static_cast<int32_t>(uHeight))) return true;
  syslog(LOG_ERR, "Mem error\n");
  return false;
}

// Composes srcRect of src with the alpha into the scratch canvas: every
// channel scaled by alpha / 255. srcRect then names the composed pixels in
// the scratch. Null, with nothing drawn, when the scratch cannot be had.
const gfxdc_vivante* ComposeAlpha(const gfxdc_vivante& src, rect& srcRect, uint8_t nAlpha) {
  // srcRect must already be clamped to the source and not empty, as Blit sees to.
  if (!FitScratch(srcRect.w, srcRect.h)) return nullptr;
  uint32_t uTmpAddr = vGfxTemp.GetGpuAddr();
  uint32_t uTmpStride = StrideBytes(vGfxTemp);
  galstatus iStatus = gco2D_SetGenericTarget(v2D, &uTmpAddr, 1, &uTmpStride, 1, GAL_TILING_LINEAR,
                                             GAL_FORMAT_A8R8G8B8, GAL_ROT_0, 0, 0);
  if (iStatus != GAL_OK)
    syslog(LOG_ERR, "linuxgfx: gco2D_SetGenericTarget(%08X,%08X,1,%08X,1...) %d\n",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(v2D)), uTmpAddr, uTmpStride, iStatus);
  // The composition takes the top left corner of the scratch, which may be larger than srcRect.
  galrect rTmp{0, 0, static_cast<int32_t>(srcRect.w), static_cast<int32_t>(srcRect.h)};
  Check(gco2D_SetClipping(v2D, &rTmp), "gco2D_SetClipping");
  // The alpha is laid down as the destination's alpha, with colour 0. This must come before
  // EnableBlend, since the clear would otherwise be blended with old scratch pixels.
  Check(gco2D_Clear(v2D, 1, &rTmp, static_cast<uint32_t>(nAlpha) << 24, GAL_ROP_COPY, GAL_ROP_BACKGROUND,
                    GAL_FORMAT_A8R8G8B8),
        "gco2D_Clear");
  uint32_t uSrcAddr = src.GetGpuAddr();
  uint32_t uSrcStride = StrideBytes(src);
  Check(gco2D_SetGenericSource(v2D, &uSrcAddr, 1, &uSrcStride, 1, GAL_TILING_LINEAR, GAL_FORMAT_A8R8G8B8,
                               GAL_ROT_0, 0, 0),
        "gco2D_SetGenericSource");
  galrect rSrcEdges = Edges(srcRect);
  Check(gco2D_SetSource(v2D, &rSrcEdges), "gco2D_SetSource");
  // Source times destination alpha, with the destination dropped: a channel of 200 at alpha 128
  // becomes about 100. Blending is left on with these factors; Blit sets its own right afterwards.
  EnableBlend(GAL_FACTOR_STRAIGHT, GAL_FACTOR_ZERO);
  Check(gco2D_Blit(v2D, 1, &rTmp, GAL_ROP_COPY, GAL_ROP_BACKGROUND, GAL_FORMAT_A8R8G8B8), "gco2D_Blit");
  srcRect.x = 0;
  srcRect.y = 0;
  return &vGfxTemp;
}

// The engine's rotation for the op's turn, with srcRect re-expressed in the
// coordinates of the turned source of bounds b.
uint32_t TurnSource(uint32_t uOp, const rect& b, rect& srcRect) {
  // For bounds {0, 0, 100, 50} and srcRect {10, 5, 20, 8}, GFXROT90 gives {37, 10, 8, 20},
  // GFXROT180 {70, 37, 20, 8} and GFXROT270 {5, 70, 8, 20}. The quarter turns swap width and
  // height, and the engine's names for them run the other way round, 270 for 90.
  const int32_t iRight = b.x + static_cast<int32_t>(b.w), iBottom = b.y + static_cast<int32_t>(b.h);
  const rect s = srcRect;
  const int32_t iSrcRight = s.x + static_cast<int32_t>(s.w), iSrcBottom = s.y + static_cast<int32_t>(s.h);
  switch (uOp & GFXROT_MASK) {
    case 0:
      return GAL_ROT_0;
    case GFXROT90:
      srcRect = rect{iBottom - iSrcBottom, s.x, s.h, s.w};
      return GAL_ROT_270;
    case GFXROT180:
      srcRect = rect{iRight - iSrcRight, iBottom - iSrcBottom, s.w, s.h};
      return GAL_ROT_180;
    case GFXROT270:
      srcRect = rect{s.y, iRight - iSrcRight, s.h, s.w};
      return GAL_ROT_90;
    case GFXFLIPX:
      srcRect.x = iRight - iSrcRight;
      return GAL_FLIP_X;
    case GFXFLIPY:
      srcRect.y = iBottom - iSrcBottom;
      return GAL_FLIP_Y;
    default:
      DBG_ASSERT(0);
      return GAL_ROT_0;
  }
}

// A copy's destination start cut at 0 on one axis, with the source start
// and length cut by as much.
void CropCopyAxis(int32_t& iDst, int32_t& iSrc, uint32_t& uSrcLen) {
  // Start -3 with source start 10 and length 8 becomes 0, 13 and 5. A length of 2 would wrap to
  // -1, which the caller must catch with Positive.
  if (iDst >= 0) return;
  iSrc -= iDst;
  uSrcLen = static_cast<uint32_t>(static_cast<int32_t>(uSrcLen) + iDst);
  iDst = 0;
}

// A stretch's destination start cut at 0 on one axis, the source cropped in
// proportion; false when nothing is left of either.
bool CropStretchAxis(int32_t& iDst, uint32_t& uDstLen, int32_t& iSrc, uint32_t& uSrcLen) {
  if (iDst >= 0) return true;
  // The source share of the cut is rounded to the nearest pixel: source 10 stretched to 40 and
  // starting at -10 gives 2.5, so q is 3, leaving 7 source and 30 destination pixels. uDstLen is
  // the divisor and must be above zero.
  int64_t q = (2 * static_cast<int64_t>(uSrcLen) * -static_cast<int64_t>(iDst) / static_cast<int32_t>(uDstLen) + 1) / 2;
  uDstLen = static_cast<uint32_t>(static_cast<int32_t>(uDstLen) + iDst);
  iDst = 0;
  uSrcLen = static_cast<uint32_t>(static_cast<int64_t>(uSrcLen) - q);
  iSrc += static_cast<int32_t>(q);
  return static_cast<int32_t>(uSrcLen) >= 1 && static_cast<int32_t>(uDstLen) >= 1;
}

}  // namespace

gfxdc_vivante::gfxdc_vivante() : gfxdc_sw(), m_uGpuAddr(0) {}

gfxdc_vivante::gfxdc_vivante(uint32_t* puPixels, uint32_t uWidth, uint32_t uHeight, int32_t iStride)
    : gfxdc_sw(puPixels, uWidth, uHeight, iStride), m_uGpuAddr(0) {}

// During construction the virtual slots used by Resize already reach this class, so the buffer
// comes from video memory.
gfxdc_vivante::gfxdc_vivante(int32_t iWidth, int32_t iHeight) : gfxdc_sw(), m_uGpuAddr(0) {
  Resize(iWidth, iHeight);
}

// Starting without a buffer matters, because the assignment first calls FreeBuffer on this canvas.
gfxdc_vivante::gfxdc_vivante(const gfxdc_vivante& other) : gfxdc_sw(), m_uGpuAddr(0) { *this = other; }

gfxdc_vivante& gfxdc_vivante::operator=(const gfxdc_vivante& other) {
  if (this == &other) return *this;
  // The base releases the old buffer and shares the other's through the slots, so both canvases
  // then draw into the same pixels. ShareBuffer has no parameter for the GPU address, hence the
  // separate copy below.
  gfxdc_sw::operator=(other);
  m_uGpuAddr = other.m_uGpuAddr;
  return *this;
}

gfxdc_vivante::~gfxdc_vivante() {
  // Called here because in the base destructor the virtual call would no longer reach this class.
  // The pointer may still be set afterwards, when other canvases hold the buffer.
  FreeBuffer();
  // The base must not take a GPU block for a software one.
  m_puPixels = nullptr;
  m_uFlags = 0;
}

// FillRect and Blit commit their own engine work, so nothing is left to do here.
void gfxdc_vivante::Flush() {}

void gfxdc_vivante::AllocBuffer(int32_t iWidth, int32_t iHeight) {
  // A caller that can go on without a buffer uses TryAllocBuffer; here failure trips the
  // assertion.
  bool pCanvas = TryAllocBuffer(iWidth, iHeight);
  DBG_ASSERT(pCanvas);
}

bool gfxdc_vivante::TryAllocBuffer(int32_t iWidth, int32_t iHeight) {
  DBG_ASSERT(iWidth>=0);
  DBG_ASSERT(iHeight>=0);
  // A width of 17 needs 68 bytes, which rounds up to 128 and so gives a stride of 32 pixels. The
  // 64-bit sum keeps wide canvases from overflowing.
  uint64_t uRow = (4ull * static_cast<uint32_t>(iWidth) + GPU_ALIGN - 1) / GPU_ALIGN * GPU_ALIGN;
  galhalcall call;
  memset(&call, 0, sizeof(call));
  call.uCommand = GAL_CMD_ALLOCATE_LINEAR;
  call.alloc.uBytes = static_cast<uint64_t>(static_cast<uint32_t>(iHeight)) * uRow + GPUBUF_HEADER_BYTES;
  call.alloc.uAlignment = GPU_ALIGN;
  call.alloc.uType = GAL_SURFACE_BITMAP;
  call.alloc.uPool = GAL_POOL_DEFAULT;
  uint8_t* pCanvas = nullptr;
  uint64_t uNode = 0;
  uint32_t uGpuAddr = 0;
  // The stride is a signed 32-bit pixel count, so a row whose padded length exceeds that is
  // refused before any memory is asked for.
  if (uRow / 4 <= INT32_MAX && gcoHAL_Call(vHal, &call) == GAL_OK) {
    uNode = call.alloc.uNode;
    galhalcall lock;
    // Allocation yields just a node; the lock gives the CPU and GPU addresses of its memory.
    memset(&lock, 0, sizeof(lock));
    lock.uCommand = GAL_CMD_LOCK;
    lock.lock.uNode = uNode;
    lock.lock.bCacheable = 0;
    if (gcoHAL_Call(vHal, &lock) == GAL_OK) {
      pCanvas = static_cast<uint8_t*>(lock.lock.pCpu);
      uGpuAddr = lock.lock.uGpuAddr;
    } else {
      // The block was allocated but can't be addressed, so its node is given back.
      galhalcall free;
      memset(&free, 0, sizeof(free));
      free.uCommand = GAL_CMD_FREE;
      free.free.uNode = uNode;
      gcoHAL_ScheduleEvent(vHal, &free);
    }
  }
  if (!pCanvas) {
    // A null pointer makes a later FreeBuffer do nothing.
    m_puPixels = nullptr;
    return false;
  }

  memset(pCanvas, 0, GPUBUF_HEADER_BYTES);
  memcpy(pCanvas + GPUBUF_NODE, &uNode, 8);
  // Both addresses skip the header, so the engine and the CPU agree on where pixel (0, 0) lies.
  uint32_t uPixAddr = uGpuAddr + GPUBUF_HEADER_BYTES;
  memcpy(pCanvas + GPUBUF_GPUADDR, &uPixAddr, 4);
  // This canvas is the first holder; ShareBuffer adds to the count and FreeBuffer takes from it.
  uint32_t uCount = 1;
  memcpy(pCanvas + GPUBUF_REFCNT, &uCount, 4);
  pCanvas[GPUBUF_FLAG] = 0;

  m_puPixels = reinterpret_cast<uint32_t*>(pCanvas + GPUBUF_HEADER_BYTES);
  m_uGpuAddr = uPixAddr;
  m_rBounds = rect{0, 0, static_cast<uint32_t>(iWidth), static_cast<uint32_t>(iHeight)};
  m_iStride = static_cast<int32_t>(uRow / 4);
  m_uFlags = GFXDC_COUNTED | GFXDC_GPU;
  return true;
}

void gfxdc_vivante::ShareBuffer(uint32_t* puPixels, const rect& rBounds, int32_t iStride, uint32_t uFlags) {
  // The count is reached through the pixel pointer, so a canvas showing part of a buffer must pass
  // the block's first pixel and choose the part with rBounds. m_uGpuAddr isn't set here: the
  // caller has to, as operator= does.
  if ((uFlags & GFXDC_COUNTED) && puPixels)
    PutHdr32(puPixels, GPUBUF_REFCNT, GetHdr32(puPixels, GPUBUF_REFCNT) + 1);
  m_puPixels = puPixels;
  m_rBounds = rBounds;
  m_iStride = iStride;
  m_uFlags = uFlags;
}

void gfxdc_vivante::FreeBuffer() {
  if (!m_puPixels || !(m_uFlags & GFXDC_COUNTED)) return;
  uint32_t uCount = GetHdr32(m_puPixels, GPUBUF_REFCNT) - 1;
  PutHdr32(m_puPixels, GPUBUF_REFCNT, uCount);
  // While others hold the buffer, m_puPixels stays set. Calling again without a new buffer would
  // drop a reference belonging to another canvas.
  if (uCount != 0) return;
  // The node is read first because it lives in the memory about to be unlocked.
  uint64_t uNode = GetHdrNode(m_puPixels);
  galhalcall unlock;
  memset(&unlock, 0, sizeof(unlock));
  unlock.uCommand = GAL_CMD_UNLOCK;
  unlock.unlock.uNode = uNode;
  unlock.unlock.uType = GAL_SURFACE_BITMAP;
  unlock.unlock.bAsynchronous = 1;
  // If the flag is still set after the call, the unlock has a second half, which is queued as an
  // event with the flag cleared. It is queued ahead of the free below, so the block is unlocked
  // before it goes.
  if (gcoHAL_Call(vHal, &unlock) == GAL_OK && unlock.unlock.bAsynchronous) {
    unlock.unlock.bAsynchronous = 0;
    gcoHAL_ScheduleEvent(vHal, &unlock);
  }
  galhalcall free;
  memset(&free, 0, sizeof(free));
  free.uCommand = GAL_CMD_FREE;
  free.free.uNode = uNode;
  gcoHAL_ScheduleEvent(vHal, &free);
  m_puPixels = nullptr;
}

void gfxdc_vivante::Target() const {
  // The address is that of the buffer's first pixel and no rotation is set, so engine coordinates
  // equal buffer coordinates.
  uint32_t uStride = StrideBytes(*this);
  Check(gco2D_SetGenericTarget(v2D, &m_uGpuAddr, 1, &uStride, 1, GAL_TILING_LINEAR, GAL_FORMAT_A8R8G8B8,
                               GAL_ROT_0, 0, 0),
        "gco2D_SetGenericTarget");
}

void gfxdc_vivante::FillRect(rect& r) {
  // This mode draws nothing; FillOp would give -1 for it and send it to the software path.
  if (OnGpu() && m_uBgMode == GFXBLEND_NONE) return;
  const int32_t iOp = OnGpu() ? FillOp(m_uBgMode) : -1;
  if (iOp < 0) {
    // On this path the caller's r stays unchanged, while the engine path leaves it cropped and in
    // buffer coordinates.
    rect rCopy = r;
    gfxdc_sw::FillRect(rCopy);
    return;
  }
  const factors f = OpFactors(static_cast<uint32_t>(iOp));
  // Leaving here, before EnableBlend, means there is no engine state to undo.
  if (!ToBuffer(r, m_iOrgX, m_iOrgY)) return;
  if (f.bBlend) EnableBlend(f.uSrc, f.uDst);
  Target();
  galrect rEdges = Edges(r);
  // One clip rectangle for the whole of r is enough, since each clear below is already cut to its
  // piece.
  Check(gco2D_SetClipping(v2D, &rEdges), "gco2D_SetClipping");
  ForEachClipPart(m_rgnClip, r, [this](const rect& rPart) {
    galrect rPartEdges = Edges(rPart);
    Check(gco2D_Clear(v2D, 1, &rPartEdges, m_uBgColor, GAL_ROP_COPY, GAL_ROP_BACKGROUND, GAL_FORMAT_A8R8G8B8),
          "gco2D_Clear");
  });
  if (f.bBlend) DisableBlend();
  Commit();
}

void gfxdc_vivante::Blit(uint32_t uOp, const gfxdc_sw& src, rect& srcRect, rect& dstRect, uint8_t nAlpha) {
  // Null for a source of another class, which has no GPU address; the software path then draws it.
  const gfxdc_vivante* pSrc = dynamic_cast<const gfxdc_vivante*>(&src);
  uint32_t uBlend = uOp & GFXOP_MASK;
  if (!OnGpu() || !pSrc || !pSrc->OnGpu() || uBlend >= 6) {
    rect rSrc = srcRect, rDst = dstRect;
    gfxdc_sw::Blit(uOp, src, rSrc, rDst, nAlpha);
    return;
  }
  const factors f = OpFactors(uBlend);
  // A plain copy takes no notice of nAlpha on the engine path, so only blended ops stop here or go
  // through the scratch.
  if (f.bBlend && nAlpha == 0) return;

  // The engine must never read outside the source canvas.
  if (!gfx::IntersectRect(srcRect, pSrc->m_rBounds)) {
    // An empty source doesn't end the blit, because an unblended stretch of nothing still clears
    // its destination.
    srcRect.w = 0;
    srcRect.h = 0;
  }
  const gfxdc_vivante* pFrom = pSrc;
  if (f.bBlend && nAlpha < 255 && srcRect.w != 0 && srcRect.h != 0) {
    pFrom = ComposeAlpha(*pSrc, srcRect, nAlpha);
    if (!pFrom) return;
  }
  // This has to follow ComposeAlpha, which leaves its own blend factors set.
  if (f.bBlend) EnableBlend(f.uSrc, f.uDst);
  // The turn is worked out in the bounds of the canvas really read: the scratch may be larger than
  // the composed part and differ in size from the source.
  const uint32_t uRotation = TurnSource(uOp, pFrom->m_rBounds, srcRect);
  bool bDrawn = (uOp & GFXSTRETCH) ? StretchBlit(*pFrom, uRotation, f.bBlend, srcRect, dstRect)
                                   : CopyBlit(*pFrom, uRotation, srcRect, dstRect);
  if (f.bBlend) DisableBlend();
  if (bDrawn) Commit();
}

bool gfxdc_vivante::CopyBlit(const gfxdc_vivante& from, uint32_t uRotation, rect& srcRect, rect& dstRect) {
  dstRect.x += m_iOrgX;
  dstRect.y += m_iOrgY;
  // srcRect is already turned, so its axes match the destination's and both can be cut by the same
  // number of pixels.
  CropCopyAxis(dstRect.x, srcRect.x, srcRect.w);
  CropCopyAxis(dstRect.y, srcRect.y, srcRect.h);
  if (!Positive(srcRect)) return false;
  // A copy isn't scaled, so the width and height passed in dstRect are ignored.
  dstRect.w = srcRect.w;
  dstRect.h = srcRect.h;
  // Must be set again for each copy, as ComposeAlpha may have pointed the engine at the scratch.
  Target();
  uint32_t uFromStride = StrideBytes(from);
  Check(gco2D_SetGenericSource(v2D, &from.m_uGpuAddr, 1, &uFromStride, 1, GAL_TILING_LINEAR, GAL_FORMAT_A8R8G8B8,
                               uRotation, from.m_rBounds.w, from.m_rBounds.h),
        "gco2D_SetGenericSource");
  galrect rSrcEdges = Edges(srcRect);
  Check(gco2D_SetSource(v2D, &rSrcEdges), "gco2D_SetSource");
  const galrect rDstEdges = Edges(dstRect);
  // Each piece moves the clip while the source and destination rectangles stay whole, so pixels
  // keep their places. A failed piece is logged and the next ones are still drawn.
  ForEachClipPart(m_rgnClip, dstRect, [&rDstEdges](const rect& rPart) {
    galrect rPartEdges = Edges(rPart);
    Check(gco2D_SetClipping(v2D, &rPartEdges), "gco2D_SetClipping");
    galstatus iStatus = gco2D_Blit(v2D, 1, &rDstEdges, GAL_ROP_COPY, GAL_ROP_BACKGROUND, GAL_FORMAT_A8R8G8B8);
    if (iStatus == GAL_OK) return;
    syslog(LOG_ERR, "linuxgfx: Clip={%d,%d,%d,%d}\n", rPartEdges.left, rPartEdges.top, rPartEdges.right,
           rPartEdges.bottom);
    syslog(LOG_ERR, "linuxgfx: gco2D_Blit(%08X,1,{%d,%d,%d,%d},0xCC,0xFF,%d) %d\n",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(v2D)), rDstEdges.left, rDstEdges.top, rDstEdges.right,
           rDstEdges.bottom, GAL_FORMAT_A8R8G8B8, iStatus);
  });
  return true;
}

bool gfxdc_vivante::StretchBlit(const gfxdc_vivante& from, uint32_t uRotation, bool bBlend, rect& srcRect,
                                rect& dstRect) {
  if (!Positive(dstRect)) return false;
  // Tested before the origin is added, because ClearToNothing adds it itself. A blended stretch of
  // nothing draws nothing.
  if (srcRect.w == 0 || srcRect.h == 0) return !bBlend && ClearToNothing(dstRect);
  dstRect.x += m_iOrgX;
  dstRect.y += m_iOrgY;
  if (!CropStretchAxis(dstRect.x, dstRect.w, srcRect.x, srcRect.w) ||
      !CropStretchAxis(dstRect.y, dstRect.h, srcRect.y, srcRect.h))
    return false;
  uint32_t uFromStride = StrideBytes(from);
  uint32_t uDstStride = StrideBytes(*this);
  const rect& b = from.m_rBounds;
  galrect rSrcEdges = Edges(srcRect);
  galrect rDstEdges = Edges(dstRect);
  ForEachClipPart(m_rgnClip, dstRect, [&](const rect& rPart) {
    // The engine wants the piece relative to the destination rectangle: for a destination at (100,
    // 50), a piece {120, 60, 30, 10} becomes edges {20, 10, 50, 20}. Passing the full rectangles
    // each time keeps the scale equal across pieces.
    galrect rSub{rPart.x - dstRect.x, rPart.y - dstRect.y, rPart.x - dstRect.x + static_cast<int32_t>(rPart.w),
                 rPart.y - dstRect.y + static_cast<int32_t>(rPart.h)};
    // The call carries its own target, so Target isn't needed before it.
    galstatus iStatus = gco2D_FilterBlitEx2(
        v2D, &from.m_uGpuAddr, 1, &uFromStride, 1, GAL_TILING_LINEAR, GAL_FORMAT_A8R8G8B8, uRotation, b.w, b.h,
        &rSrcEdges, &m_uGpuAddr, 1, &uDstStride, 1, GAL_TILING_LINEAR, GAL_FORMAT_A8R8G8B8, GAL_ROT_0, m_rBounds.w,
        m_rBounds.h, &rDstEdges, &rSub);
    if (iStatus == GAL_OK) return;
    syslog(LOG_ERR,
           "linuxgfx: gco2D_FilterBlitEx2(v2D,%08X,1,%08X,1,...,%d,%d,{%d,%d,%d,%d},%08X,1,%08X,1,...,%d,%d,"
           "{%d,%d,%d,%d},{%d,%d,%d,%d}\n",
           from.m_uGpuAddr, uFromStride, b.w, b.h, rSrcEdges.left, rSrcEdges.top, rSrcEdges.right, rSrcEdges.bottom,
           m_uGpuAddr, uDstStride, m_rBounds.w, m_rBounds.h, rDstEdges.left, rDstEdges.top, rDstEdges.right,
           rDstEdges.bottom, rSub.left, rSub.top, rSub.right, rSub.bottom);
    syslog(LOG_ERR, "linuxgfx: gco2D_FilterBlitEx2 %d\n", iStatus);
  });
  return true;
}

// A stretched copy of nothing leaves transparent black.
bool gfxdc_vivante::ClearToNothing(rect& dstRect) {
  // Reached with blending off, so the zero colour replaces the pixels. False tells Blit that there
  // is nothing to commit.
  if (!ToBuffer(dstRect, m_iOrgX, m_iOrgY)) return false;
  Target();
  ForEachClipPart(m_rgnClip, dstRect, [](const rect& rPart) {
    galrect rPartEdges = Edges(rPart);
    Check(gco2D_SetClipping(v2D, &rPartEdges), "gco2D_SetClipping");
    Check(gco2D_Clear(v2D, 1, &rPartEdges, 0, GAL_ROP_COPY, GAL_ROP_BACKGROUND, GAL_FORMAT_A8R8G8B8), "gco2D_Clear");
  });
  return true;
}
