/*
 * Carries out the 2D GPU library's calls in software, drawing pixel by pixel in host memory.
 * Handles, video memory and the table from GPU addresses to host memory sit in one record behind
 * one mutex. A typical call locks it, lets Injected fail the call if a test asked for that,
 * otherwise checks the handle and arguments and does the work, and finally logs the outcome
 * through Record. Callers build an OS, then a HAL, set the hardware type and fetch the engine;
 * target, source, clip and blend settings stay in the engine between draws. Surfaces are named by
 * GPU address, so a draw succeeds only on memory allocated through the HAL or registered with
 * MapMemory.
 */
#include "linux/galsim.h"

#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

// A bare handle: what counts is whether its address is in the set of live ones.
struct galos {
  int32_t iUnused;
};

struct galhal {
  galos* pOs;
  // 0 until gcoHAL_SetHardwareType; gcoHAL_Get2DEngine refuses until then.
  uint32_t uHardware;
  // Made on first request and owned by the HAL; null again after gco2D_Destroy.
  gal2d* p2D;
};

namespace {

// uAddr is a GPU address, not a host pointer. It is looked up anew for each draw, so a range that
// has gone since makes the draw fail, not the setting.
struct surface {
  uint32_t uAddr = 0;
  uint32_t uStride = 0;
  uint32_t uRotation = 0;
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  // Tells a surface that was set from the zeroed start state; draws that need it fail while it is
  // false.
  bool bSet = false;
};

}  // namespace

// Drawing state that lasts until changed. Clear and Blit use the target, clip and blend settings;
// the filtered blit gets its surfaces as arguments and takes only the taps and blend settings from
// here.
struct gal2d {
  galhal* pHal;
  surface target;
  surface source;
  galrect rSource;
  galrect rClip;
  bool bBlend;
  uint32_t uSrcFactor;
  uint32_t uDstFactor;
  uint8_t nHorTaps;
  uint8_t nVerTaps;
  uint32_t uFilter;
};

namespace {

// GPU addresses of video memory are handed out from this window; the
// framebuffer's physical range is registered wherever the device puts it.
constexpr uint64_t VIDMEM_FIRST = 0x40000000u;
// Below 2^32, so an address from the window fits the 32-bit fields of the interface, while sums
// are done in 64 bits and cannot wrap.
constexpr uint64_t VIDMEM_END = 0xF0000000u;
constexpr uint64_t VIDMEM_PAGE = 4096u;

// Owns nothing: pHost belongs to a node or to the caller of MapMemory.
struct region {
  uint8_t* pHost;
  uint64_t uBytes;
};

// Owns pBlock, which the free command releases. uBytes is the size asked for, before rounding.
struct node {
  void* pBlock;
  uint64_t uBytes;
  uint32_t uGpuAddr;
  uint32_t uLocks;
};

// uSkip matching calls pass before the rule strikes, once. A negative iCommand matches any HAL
// command.
struct failrule {
  std::string sName;
  galstatus iStatus;
  uint32_t uSkip;
  int64_t iCommand;
};

// Each node has a region at its uGpuAddr, but a region from MapMemory has no node. That difference
// is how UnmapMemory tells the two apart.
struct galstate {
  std::mutex mutex;
  std::set<galos*> oses;
  std::set<galhal*> hals;
  std::set<gal2d*> engines;
  std::map<uint64_t, region> regions;  // by GPU address
  std::map<uint64_t, node> nodes;
  // Numbers are counted up and not handed out again, so a freed node's number is no longer found,
  // and 0 is never a node.
  uint64_t uNextNode = 1;
  uint64_t uLiveBytes = 0;
  uint64_t uLimit = UINT64_MAX;
  bool bUnlockDeferred = true;
  bool bLog = false;
  std::vector<galsim::galcall> log;
  std::vector<failrule> failures;
};

galstate& State() {
  static galstate* pState = new galstate;  // outlives every static canvas
  return *pState;
}

using guard = std::lock_guard<std::mutex>;

// Called with the mutex held, once the status is known, so failed calls are logged as well.
void Record(galstate& s, const char* pszName, std::vector<int64_t> args, galstatus iStatus) {
  if (!s.bLog) return;
  s.log.push_back(galsim::galcall{pszName, std::move(args), iStatus});
}

// True (with the status to return) when a failure rule matches this call.
bool Injected(galstate& s, const char* pszName, int64_t iCommand, galstatus* piStatus) {
  // The first rule that matches decides alone. A rule for the lock command with uSkip 2 lets two
  // locks pass, fails the third and is gone by the fourth; while it is skipping, later rules are
  // not looked at.
  for (auto it = s.failures.begin(); it != s.failures.end(); ++it) {
    if (it->sName != pszName) continue;
    if (it->iCommand >= 0 && it->iCommand != iCommand) continue;
    if (it->uSkip > 0) {
      --it->uSkip;
      return false;
    }
    *piStatus = it->iStatus;
    s.failures.erase(it);
    return true;
  }
  return false;
}

// A null rectangle is logged as four zeros, which keeps the later arguments at the same places in
// the log.
void AddRect(std::vector<int64_t>& args, const galrect* pRect) {
  if (!pRect) {
    args.insert(args.end(), {0, 0, 0, 0});
    return;
  }
  args.insert(args.end(), {pRect->left, pRect->top, pRect->right, pRect->bottom});
}

// Values are widened without sign, so -1 can only mean a null pointer.
int64_t First(const uint32_t* pu) { return pu ? static_cast<int64_t>(*pu) : -1; }

// The registered range holding uAddr, or null.
const std::pair<const uint64_t, region>* FindRegion(galstate& s, uint64_t uAddr) {
  // upper_bound finds the first range starting beyond uAddr, so only the one before it can hold
  // the address. For 4096 bytes at 0x40000000, 0x40000FFF is found and 0x40001000 is not.
  auto it = s.regions.upper_bound(uAddr);
  if (it == s.regions.begin()) return nullptr;
  --it;
  if (uAddr >= it->first + it->second.uBytes) return nullptr;
  return &*it;
}

// A surface's pixels as reachable memory: every access is checked against
// the range that holds the surface's first pixel.
struct pixelview {
  uint8_t* pHost = nullptr;
  int64_t iBase = 0;   // byte offset of the surface's first pixel in the range
  int64_t iBytes = 0;  // bytes of the range
  int64_t iStride = 0;

  bool Valid() const { return pHost != nullptr; }

  // The limit is the memory range, not the surface: an x beyond the row lands in the next row.
  // With base 0 and stride 256, pixel (2,1) is at 264 and needs a range of at least 268 bytes. The
  // 64-bit sums keep large coordinates from overflowing.
  bool Offset(int32_t x, int32_t y, int64_t* piOff) const {
    int64_t iOff = iBase + static_cast<int64_t>(y) * iStride + static_cast<int64_t>(x) * 4;
    if (iOff < 0 || iOff + 4 > iBytes) return false;
    *piOff = iOff;
    return true;
  }
  // Outside the range a read gives 0 and, below, a write is dropped. memcpy allows a surface
  // address that is not a multiple of 4.
  uint32_t Get(int32_t x, int32_t y) const {
    int64_t iOff;
    uint32_t u = 0;
    if (Offset(x, y, &iOff)) memcpy(&u, pHost + iOff, 4);
    return u;
  }
  void Put(int32_t x, int32_t y, uint32_t u) const {
    int64_t iOff;
    if (Offset(x, y, &iOff)) memcpy(pHost + iOff, &u, 4);
  }
};

// Returns an empty view for an unregistered address; callers must test Valid() before drawing.
pixelview View(galstate& s, uint32_t uAddr, uint32_t uStride) {
  pixelview v;
  auto* pRegion = FindRegion(s, uAddr);
  if (!pRegion) return v;
  v.pHost = pRegion->second.pHost;
  v.iBase = static_cast<int64_t>(uAddr - pRegion->first);
  v.iBytes = static_cast<int64_t>(pRegion->second.uBytes);
  v.iStride = uStride;
  return v;
}

// Reads a source surface as the rotation presents it. A turned read needs
// the surface's size and gives transparent black outside it; an unturned
// read is bounded only by the memory (a canvas may name a part of its
// buffer away from the first pixel).
struct sourceview {
  pixelview view;
  uint32_t uRotation;
  int32_t iW, iH;  // the surface's own size; 0 when not given

  // A quarter turn swaps the sides: a 4 x 2 surface is shown 2 wide and 4 high.
  bool Quarter() const { return uRotation == GAL_ROT_90 || uRotation == GAL_ROT_270; }
  int32_t ShownW() const { return Quarter() ? iH : iW; }
  int32_t ShownH() const { return Quarter() ? iW : iH; }

  // a and b are positions in the turned picture. For a 4 x 2 surface, the shown corner (0,0) reads
  // pixel (3,0) with GAL_ROT_90 and pixel (0,1) with GAL_ROT_270.
  uint32_t Get(int32_t a, int32_t b) const {
    if (uRotation != GAL_ROT_0 && (a < 0 || b < 0 || a >= ShownW() || b >= ShownH())) return 0;
    switch (uRotation) {
      case GAL_ROT_90: return view.Get(iW - 1 - b, a);
      case GAL_ROT_180: return view.Get(iW - 1 - a, iH - 1 - b);
      case GAL_ROT_270: return view.Get(b, iH - 1 - a);
      case GAL_FLIP_X: return view.Get(iW - 1 - a, b);
      case GAL_FLIP_Y: return view.Get(a, iH - 1 - b);
      default: return view.Get(a, b);
    }
  }
};

// x * y / 255 rounded to nearest, without a division: 0x10101 / 2^24 is very nearly 1/255 and
// 0x800000 adds the half. 128 and 128 give 64, 255 and 255 give 255. Both inputs must be bytes, or
// the product overflows 32 bits.
uint32_t MulByte(uint32_t x, uint32_t y) { return (x * y * 0x10101u + 0x800000u) >> 24; }

// k counts from the low byte: 0 blue, 1 green, 2 red, 3 alpha.
uint32_t Channel(uint32_t u, int k) { return (u >> (8 * k)) & 0xFFu; }

// A factor runs from 0 to 255, with 255 standing for one. uOther is the pixel of the opposite
// surface, so the source's factor reads the destination and the other way round.
uint32_t FactorOf(uint32_t uMode, uint32_t uOther, int k) {
  switch (uMode) {
    case GAL_FACTOR_ZERO: return 0;
    case GAL_FACTOR_ONE: return 255;
    case GAL_FACTOR_STRAIGHT: return Channel(uOther, 3);
    case GAL_FACTOR_INVERSED: return 255 - Channel(uOther, 3);
    case GAL_FACTOR_COLOR: return Channel(uOther, k);
    default: return 0;
  }
}

// With factors ONE and INVERSED, source 0x80800000 over 0xFF0000FF gives 0xFF80007F: alpha is 128
// + 127, red 128 and blue 255 * 127 / 255.
uint32_t Blend(const gal2d* p2D, uint32_t uSrc, uint32_t uDst) {
  if (!p2D->bBlend) return uSrc;
  uint32_t uOut = 0;
  for (int k = 0; k < 4; ++k) {
    uint32_t c = MulByte(Channel(uSrc, k), FactorOf(p2D->uSrcFactor, uDst, k)) +
                 MulByte(Channel(uDst, k), FactorOf(p2D->uDstFactor, uSrc, k));
    // Factors such as ONE with ONE can pass 255; clamping keeps the excess out of the next
    // channel.
    uOut |= (c > 255 ? 255u : c) << (8 * k);
  }
  return uOut;
}

// Shrinks a in place and returns false when nothing is left. As right and bottom lie outside,
// rectangles that merely touch share no pixel.
bool Intersect(galrect& a, const galrect& b) {
  if (b.left > a.left) a.left = b.left;
  if (b.top > a.top) a.top = b.top;
  if (b.right < a.right) a.right = b.right;
  if (b.bottom < a.bottom) a.bottom = b.bottom;
  return a.left < a.right && a.top < a.bottom;
}

// Looks the pointer up without reading through it, so a destroyed handle can be turned away.
bool Valid2D(galstate& s, gal2d* p2D) { return p2D && s.engines.count(p2D) != 0; }
bool ValidHal(galstate& s, galhal* pHal) { return pHal && s.hals.count(pHal) != 0; }

// Callers read *puAddr and *puStride only after GAL_OK, which vouches that neither is null.
galstatus CheckSurface(uint32_t uAddrNum, uint32_t uStrideNum, uint32_t uTiling, uint32_t uFormat,
                       const uint32_t* puAddr, const uint32_t* puStride) {
  if (!puAddr || !puStride || uAddrNum != 1 || uStrideNum != 1) return GAL_INVALID_ARGUMENT;
  if (uTiling != GAL_TILING_LINEAR || uFormat != GAL_FORMAT_A8R8G8B8) return GAL_NOT_SUPPORTED;
  return GAL_OK;
}

// First GPU address range of uBytes that no registered range uses.
bool PlaceRange(galstate& s, uint64_t uBytes, uint64_t* puAddr) {
  // First fit over ranges sorted by address, in whole pages. If 5000 bytes lie at 0x40000000,
  // their end rounds up to 0x40002000 and the next block goes there.
  uint64_t uSpan = (uBytes + VIDMEM_PAGE - 1) / VIDMEM_PAGE * VIDMEM_PAGE;
  uint64_t uAt = VIDMEM_FIRST;
  for (const auto& r : s.regions) {
    uint64_t uEnd = (r.first + r.second.uBytes + VIDMEM_PAGE - 1) / VIDMEM_PAGE * VIDMEM_PAGE;
    // A range that ends below the current position, such as one registered under the window, takes
    // up no room.
    if (uEnd <= uAt) continue;
    // The gap before this range is large enough; otherwise the search moves on behind it.
    if (r.first >= uAt + uSpan) break;
    uAt = uEnd;
  }
  if (uAt + uSpan > VIDMEM_END) return false;
  *puAddr = uAt;
  return true;
}

// Runs one command with the mutex held. Allocate and lock hand results back to the caller, so they
// are refused as scheduled events; unlock and free work either way.
galstatus HalCommand(galstate& s, galhalcall* pCall, bool bScheduled) {
  switch (pCall->uCommand) {
    case GAL_CMD_ALLOCATE_LINEAR: {
      if (bScheduled) return GAL_INVALID_ARGUMENT;
      uint64_t uBytes = pCall->alloc.uBytes;
      uint32_t uAlign = pCall->alloc.uAlignment;
      // The alignment must be a power of two of at most one page; addresses are handed out by the
      // page and so meet it.
      if (uBytes == 0 || uAlign == 0 || (uAlign & (uAlign - 1)) != 0 || uAlign > VIDMEM_PAGE)
        return GAL_INVALID_ARGUMENT;
      // The limit is compared by subtraction, since a sum could wrap; the first test keeps that
      // subtraction from going below zero.
      if (uBytes > s.uLimit || s.uLiveBytes > s.uLimit - uBytes) return GAL_OUT_OF_MEMORY;
      uint64_t uAddr;
      if (!PlaceRange(s, uBytes, &uAddr)) return GAL_OUT_OF_MEMORY;
      void* pBlock = nullptr;
      // 100 bytes become 128. Where size_t is narrower than 64 bits a huge request would be cut
      // off, which the comparison below catches.
      size_t uRounded = static_cast<size_t>((uBytes + 63) / 64 * 64);
      if (uRounded < uBytes || posix_memalign(&pBlock, uAlign < 64 ? 64 : uAlign, uRounded) != 0)
        return GAL_OUT_OF_MEMORY;
      // Nothing is recorded until the block is in hand, so a failed allocation changes no state.
      uint64_t uNode = s.uNextNode++;
      s.nodes[uNode] = node{pBlock, uBytes, static_cast<uint32_t>(uAddr), 0};
      s.regions[uAddr] = region{static_cast<uint8_t*>(pBlock), uBytes};
      s.uLiveBytes += uBytes;
      pCall->alloc.uNode = uNode;
      return GAL_OK;
    }
    case GAL_CMD_LOCK: {
      if (bScheduled) return GAL_INVALID_ARGUMENT;
      auto it = s.nodes.find(pCall->lock.uNode);
      if (it == s.nodes.end()) return GAL_INVALID_ARGUMENT;
      // Locks nest: each returns the same two addresses and needs an unlock of its own.
      ++it->second.uLocks;
      pCall->lock.uGpuAddr = it->second.uGpuAddr;
      pCall->lock.pCpu = it->second.pBlock;
      return GAL_OK;
    }
    case GAL_CMD_UNLOCK: {
      auto it = s.nodes.find(pCall->unlock.uNode);
      if (it == s.nodes.end() || it->second.uLocks == 0) return GAL_INVALID_ARGUMENT;
      // The count is not lowered here: the flag left at 1 tells the caller to pass the record to
      // gcoHAL_ScheduleEvent, and until then LockedNodes still counts the node.
      if (!bScheduled && pCall->unlock.bAsynchronous && s.bUnlockDeferred) {
        pCall->unlock.bAsynchronous = 1;  // the caller schedules it
        return GAL_OK;
      }
      --it->second.uLocks;
      pCall->unlock.bAsynchronous = 0;
      return GAL_OK;
    }
    case GAL_CMD_FREE: {
      auto it = s.nodes.find(pCall->free.uNode);
      if (it == s.nodes.end()) return GAL_INVALID_ARGUMENT;
      // The node is erased last, because the lines before it read the address, size and block from
      // it.
      s.regions.erase(it->second.uGpuAddr);
      s.uLiveBytes -= it->second.uBytes;
      ::free(it->second.pBlock);
      s.nodes.erase(it);
      return GAL_OK;
    }
    default:
      return GAL_NOT_SUPPORTED;
  }
}

// Logs a command's inputs; the node number and addresses that the HAL gives back are left out.
std::vector<int64_t> HalArgs(const galhalcall* pCall) {
  if (!pCall) return {};
  switch (pCall->uCommand) {
    case GAL_CMD_ALLOCATE_LINEAR:
      return {pCall->uCommand, static_cast<int64_t>(pCall->alloc.uBytes), pCall->alloc.uAlignment,
              pCall->alloc.uType, pCall->alloc.uPool};
    case GAL_CMD_LOCK:
      return {pCall->uCommand, static_cast<int64_t>(pCall->lock.uNode), pCall->lock.bCacheable};
    case GAL_CMD_UNLOCK:
      return {pCall->uCommand, static_cast<int64_t>(pCall->unlock.uNode), pCall->unlock.uType,
              pCall->unlock.bAsynchronous};
    case GAL_CMD_FREE:
      return {pCall->uCommand, static_cast<int64_t>(pCall->free.uNode)};
    default:
      return {pCall->uCommand};
  }
}

// Shared path of gcoHAL_Call and gcoHAL_ScheduleEvent. pszName is both the name that failure rules
// match and the name in the log.
galstatus HalEntry(const char* pszName, galhal* pHal, galhalcall* pCall, bool bScheduled) {
  galstate& s = State();
  guard lock(s.mutex);
  // Taken before the command runs, since an unlock overwrites bAsynchronous and the log is to show
  // what the caller passed.
  std::vector<int64_t> args = HalArgs(pCall);
  galstatus iStatus;
  if (!Injected(s, pszName, pCall ? pCall->uCommand : -1, &iStatus)) {
    if (!ValidHal(s, pHal) || !pCall)
      iStatus = GAL_INVALID_OBJECT;
    else
      iStatus = HalCommand(s, pCall, bScheduled);
  }
  // The record carries the status as well as the return value, for injected failures too.
  if (pCall) pCall->iStatus = iStatus;
  Record(s, pszName, std::move(args), iStatus);
  return iStatus;
}

// pMember picks the engine's target or source, so both setters share the checks. On failure the
// surface set before stays in force. Whether the address is registered is left to the draw.
galstatus SetSurface(const char* pszName, gal2d* p2D, surface gal2d::*pMember,
                     const uint32_t* puAddr, uint32_t uAddrNum, const uint32_t* puStride,
                     uint32_t uStrideNum, uint32_t uTiling, uint32_t uFormat, uint32_t uRotation,
                     uint32_t uWidth, uint32_t uHeight) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, pszName, -1, &iStatus)) {
    iStatus = Valid2D(s, p2D) ? CheckSurface(uAddrNum, uStrideNum, uTiling, uFormat, puAddr, puStride)
                              : GAL_INVALID_OBJECT;
    if (iStatus == GAL_OK && uRotation > GAL_FLIP_Y) iStatus = GAL_NOT_SUPPORTED;
    if (iStatus == GAL_OK)
      p2D->*pMember = surface{*puAddr, *puStride, uRotation, uWidth, uHeight, true};
  }
  Record(s, pszName,
         {First(puAddr), uAddrNum, First(puStride), uStrideNum, uTiling, uFormat, uRotation, uWidth,
          uHeight},
         iStatus);
  return iStatus;
}

// Tent weights of one output sample over at most uTaps source samples,
// clamped to [iFirst, iEnd): a widening tent when the engine shrinks.
std::vector<std::pair<int32_t, double>> Taps(double dCentre, double dScale, uint32_t uTaps,
                                             int32_t iFirst, int32_t iEnd) {
  // A source pixel i has its centre at i. Shrinking by two with dCentre 0.5 weighs pixels -1 to 2
  // by 0.25, 0.75, 0.75 and 0.25, which become 0.125, 0.375, 0.375 and 0.125.
  std::vector<std::pair<int32_t, double>> taps;
  // Enlarging keeps a radius of one pixel, plain linear interpolation; shrinking widens it so that
  // source pixels are not skipped.
  double dRadius = dScale > 1.0 ? dScale : 1.0;
  int32_t iMid = static_cast<int32_t>(std::floor(dCentre + 0.5));
  int32_t iHalf = static_cast<int32_t>(uTaps / 2);
  // Dividing by the sum makes the weights add up to 1, so an even colour keeps its value.
  double dSum = 0;
  for (int32_t i = iMid - iHalf; i <= iMid + iHalf; ++i) {
    double w = 1.0 - std::fabs(i - dCentre) / dRadius;
    if (w <= 0) continue;
    // Beyond an edge the edge pixel is repeated, so one index may occur several times in the list.
    int32_t j = i < iFirst ? iFirst : (i >= iEnd ? iEnd - 1 : i);
    taps.emplace_back(j, w);
    dSum += w;
  }
  if (taps.empty()) taps.emplace_back(iMid < iFirst ? iFirst : (iMid >= iEnd ? iEnd - 1 : iMid), 1.0);
  else
    for (auto& t : taps) t.second /= dSum;
  return taps;
}

}  // namespace

// An injected failure skips the body, so *ppOs stays unwritten and no object is made. The other
// calls that hand back an object behave alike.
galstatus gcoOS_Construct(void*, galos** ppOs) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gcoOS_Construct", -1, &iStatus)) {
    iStatus = ppOs ? GAL_OK : GAL_INVALID_ARGUMENT;
    if (ppOs) {
      *ppOs = new galos{0};
      s.oses.insert(*ppOs);
    }
  }
  Record(s, "gcoOS_Construct", {}, iStatus);
  return iStatus;
}

// The count returned by erase decides: an unknown handle, or one destroyed before, gives
// GAL_INVALID_OBJECT and is not deleted.
galstatus gcoOS_Destroy(galos* pOs) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gcoOS_Destroy", -1, &iStatus)) {
    iStatus = s.oses.erase(pOs) ? GAL_OK : GAL_INVALID_OBJECT;
    if (iStatus == GAL_OK) delete pOs;
  }
  Record(s, "gcoOS_Destroy", {}, iStatus);
  return iStatus;
}

galstatus gcoHAL_Construct(void*, galos* pOs, galhal** ppHal) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gcoHAL_Construct", -1, &iStatus)) {
    if (!ppHal)
      iStatus = GAL_INVALID_ARGUMENT;
    else if (!s.oses.count(pOs))
      iStatus = GAL_INVALID_OBJECT;
    else {
      *ppHal = new galhal{pOs, 0, nullptr};
      s.hals.insert(*ppHal);
      iStatus = GAL_OK;
    }
  }
  Record(s, "gcoHAL_Construct", {}, iStatus);
  return iStatus;
}

// After an injected failure the HAL and its engine stay alive and are still counted by
// LiveObjects.
galstatus gcoHAL_Destroy(galhal* pHal) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gcoHAL_Destroy", -1, &iStatus)) {
    iStatus = s.hals.erase(pHal) ? GAL_OK : GAL_INVALID_OBJECT;
    if (iStatus == GAL_OK) {
      // The engine belongs to the HAL: it goes with it when still alive.
      if (pHal->p2D && s.engines.erase(pHal->p2D)) delete pHal->p2D;
      delete pHal;
    }
  }
  Record(s, "gcoHAL_Destroy", {}, iStatus);
  return iStatus;
}

galstatus gcoHAL_SetHardwareType(galhal* pHal, uint32_t uType) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gcoHAL_SetHardwareType", -1, &iStatus)) {
    if (!ValidHal(s, pHal))
      iStatus = GAL_INVALID_OBJECT;
    else if (uType != GAL_HARDWARE_2D)
      iStatus = GAL_NOT_SUPPORTED;  // the stand-in has only the 2D core
    else {
      pHal->uHardware = uType;
      iStatus = GAL_OK;
    }
  }
  Record(s, "gcoHAL_SetHardwareType", {uType}, iStatus);
  return iStatus;
}

// Later calls return the same engine with its settings as they were, not a fresh one.
galstatus gcoHAL_Get2DEngine(galhal* pHal, gal2d** pp2D) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gcoHAL_Get2DEngine", -1, &iStatus)) {
    if (!ValidHal(s, pHal) || !pp2D)
      iStatus = GAL_INVALID_OBJECT;
    else if (pHal->uHardware != GAL_HARDWARE_2D)
      iStatus = GAL_NOT_SUPPORTED;
    else {
      if (!pHal->p2D) {
        // Start state: no surfaces, an empty source rectangle, a clip open to the right and below,
        // blending off and nine taps each way.
        pHal->p2D = new gal2d{pHal, surface{}, surface{}, galrect{0, 0, 0, 0},
                              galrect{0, 0, INT32_MAX, INT32_MAX}, false, GAL_FACTOR_ONE,
                              GAL_FACTOR_ZERO, 9, 9, 0};
        s.engines.insert(pHal->p2D);
      }
      *pp2D = pHal->p2D;
      iStatus = GAL_OK;
    }
  }
  Record(s, "gcoHAL_Get2DEngine", {}, iStatus);
  return iStatus;
}

galstatus gcoHAL_Call(galhal* pHal, galhalcall* pCall) {
  return HalEntry("gcoHAL_Call", pHal, pCall, false);
}

galstatus gcoHAL_ScheduleEvent(galhal* pHal, galhalcall* pCall) {
  // The engine has nothing in flight, so a scheduled event runs at once.
  return HalEntry("gcoHAL_ScheduleEvent", pHal, pCall, true);
}

// Draws are finished when their calls return, so there is nothing to flush or wait for: the handle
// is checked and bStall goes to the log.
galstatus gcoHAL_Commit(galhal* pHal, int32_t bStall) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gcoHAL_Commit", -1, &iStatus)) iStatus = ValidHal(s, pHal) ? GAL_OK : GAL_INVALID_OBJECT;
  Record(s, "gcoHAL_Commit", {bStall}, iStatus);
  return iStatus;
}

galstatus gco2D_Destroy(gal2d* p2D) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gco2D_Destroy", -1, &iStatus)) {
    iStatus = s.engines.erase(p2D) ? GAL_OK : GAL_INVALID_OBJECT;
    if (iStatus == GAL_OK) {
      // Without this the HAL would hand out the deleted engine; now its next gcoHAL_Get2DEngine
      // makes a new one.
      if (s.hals.count(p2D->pHal)) p2D->pHal->p2D = nullptr;
      delete p2D;
    }
  }
  Record(s, "gco2D_Destroy", {}, iStatus);
  return iStatus;
}

// Takes 1 to 9 taps each way; they affect the filtered blit and not gco2D_Blit.
galstatus gco2D_SetKernelSize(gal2d* p2D, uint8_t nHorTaps, uint8_t nVerTaps) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gco2D_SetKernelSize", -1, &iStatus)) {
    if (!Valid2D(s, p2D))
      iStatus = GAL_INVALID_OBJECT;
    else if (nHorTaps == 0 || nVerTaps == 0 || nHorTaps > 9 || nVerTaps > 9)
      iStatus = GAL_INVALID_ARGUMENT;
    else {
      p2D->nHorTaps = nHorTaps;
      p2D->nVerTaps = nVerTaps;
      iStatus = GAL_OK;
    }
  }
  Record(s, "gco2D_SetKernelSize", {nHorTaps, nVerTaps}, iStatus);
  return iStatus;
}

galstatus gco2D_SetFilterType(gal2d* p2D, uint32_t uType) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gco2D_SetFilterType", -1, &iStatus)) {
    if (!Valid2D(s, p2D))
      iStatus = GAL_INVALID_OBJECT;
    else if (uType != 0)
      iStatus = GAL_NOT_SUPPORTED;  // one filter: the tent of galsim's filtered blit
    else {
      p2D->uFilter = uType;
      iStatus = GAL_OK;
    }
  }
  Record(s, "gco2D_SetFilterType", {uType}, iStatus);
  return iStatus;
}

galstatus gco2D_SetGenericTarget(gal2d* p2D, const uint32_t* puAddr, uint32_t uAddrNum,
                                 const uint32_t* puStride, uint32_t uStrideNum, uint32_t uTiling,
                                 uint32_t uFormat, uint32_t uRotation, uint32_t uWidth,
                                 uint32_t uHeight) {
  // SetSurface would accept a turned surface, as sources may be turned, so a turned target is
  // refused and logged here. This path does not consult the failure rules or count down their
  // skips.
  if (uRotation != GAL_ROT_0) {
    galstate& s = State();
    guard lock(s.mutex);
    Record(s, "gco2D_SetGenericTarget",
           {First(puAddr), uAddrNum, First(puStride), uStrideNum, uTiling, uFormat, uRotation,
            uWidth, uHeight},
           GAL_NOT_SUPPORTED);
    return GAL_NOT_SUPPORTED;
  }
  return SetSurface("gco2D_SetGenericTarget", p2D, &gal2d::target, puAddr, uAddrNum, puStride,
                    uStrideNum, uTiling, uFormat, uRotation, uWidth, uHeight);
}

galstatus gco2D_SetGenericSource(gal2d* p2D, const uint32_t* puAddr, uint32_t uAddrNum,
                                 const uint32_t* puStride, uint32_t uStrideNum, uint32_t uTiling,
                                 uint32_t uFormat, uint32_t uRotation, uint32_t uWidth,
                                 uint32_t uHeight) {
  return SetSurface("gco2D_SetGenericSource", p2D, &gal2d::source, puAddr, uAddrNum, puStride,
                    uStrideNum, uTiling, uFormat, uRotation, uWidth, uHeight);
}

// The rectangle is kept as given, in the coordinates of the turned picture; gco2D_Blit checks its
// size against each destination.
galstatus gco2D_SetSource(gal2d* p2D, const galrect* pRect) {
  galstate& s = State();
  guard lock(s.mutex);
  std::vector<int64_t> args;
  AddRect(args, pRect);
  galstatus iStatus;
  if (!Injected(s, "gco2D_SetSource", -1, &iStatus)) {
    if (!Valid2D(s, p2D))
      iStatus = GAL_INVALID_OBJECT;
    else if (!pRect)
      iStatus = GAL_INVALID_ARGUMENT;
    else {
      p2D->rSource = *pRect;
      iStatus = GAL_OK;
    }
  }
  Record(s, "gco2D_SetSource", std::move(args), iStatus);
  return iStatus;
}

// Limits gco2D_Clear and gco2D_Blit. The filtered blit is bounded by its own sub-rect instead.
galstatus gco2D_SetClipping(gal2d* p2D, const galrect* pRect) {
  galstate& s = State();
  guard lock(s.mutex);
  std::vector<int64_t> args;
  AddRect(args, pRect);
  galstatus iStatus;
  if (!Injected(s, "gco2D_SetClipping", -1, &iStatus)) {
    if (!Valid2D(s, p2D))
      iStatus = GAL_INVALID_OBJECT;
    else if (!pRect)
      iStatus = GAL_INVALID_ARGUMENT;
    else {
      p2D->rClip = *pRect;
      iStatus = GAL_OK;
    }
  }
  Record(s, "gco2D_SetClipping", std::move(args), iStatus);
  return iStatus;
}

// The colour goes through Blend like any source pixel, so with blending on a clear mixes with what
// is there. The target's width and height are not consulted: the clip and the memory range are the
// limits.
galstatus gco2D_Clear(gal2d* p2D, uint32_t uRectCount, const galrect* pRects, uint32_t uColor,
                      uint8_t nFgRop, uint8_t nBgRop, uint32_t uFormat) {
  galstate& s = State();
  guard lock(s.mutex);
  std::vector<int64_t> args{uRectCount};
  // At most 16 rectangles go into the log, though every one is drawn; the count in front tells
  // when some were left out.
  for (uint32_t i = 0; pRects && i < uRectCount && i < 16; ++i) AddRect(args, &pRects[i]);
  args.insert(args.end(), {uColor, nFgRop, nBgRop, uFormat});
  galstatus iStatus;
  if (!Injected(s, "gco2D_Clear", -1, &iStatus)) {
    if (!Valid2D(s, p2D))
      iStatus = GAL_INVALID_OBJECT;
    else if (!pRects || uRectCount == 0 || !p2D->target.bSet)
      iStatus = GAL_INVALID_ARGUMENT;
    else if (nFgRop != GAL_ROP_COPY || nBgRop != GAL_ROP_BACKGROUND || uFormat != GAL_FORMAT_A8R8G8B8)
      iStatus = GAL_NOT_SUPPORTED;
    else {
      pixelview dst = View(s, p2D->target.uAddr, p2D->target.uStride);
      iStatus = dst.Valid() ? GAL_OK : GAL_INVALID_ARGUMENT;
      for (uint32_t i = 0; iStatus == GAL_OK && i < uRectCount; ++i) {
        galrect r = pRects[i];
        // A rectangle wholly outside the clip is no error.
        if (!Intersect(r, p2D->rClip)) continue;
        for (int32_t y = r.top; y < r.bottom; ++y)
          for (int32_t x = r.left; x < r.right; ++x) dst.Put(x, y, Blend(p2D, uColor, dst.Get(x, y)));
      }
    }
  }
  Record(s, "gco2D_Clear", std::move(args), iStatus);
  return iStatus;
}

// Copies the source rectangle to each destination, turning and blending on the way. Pixels go
// straight to memory, so a later rectangle blends over what an earlier one drew.
galstatus gco2D_Blit(gal2d* p2D, uint32_t uRectCount, const galrect* pRects, uint8_t nFgRop,
                     uint8_t nBgRop, uint32_t uFormat) {
  galstate& s = State();
  guard lock(s.mutex);
  std::vector<int64_t> args{uRectCount};
  for (uint32_t i = 0; pRects && i < uRectCount && i < 16; ++i) AddRect(args, &pRects[i]);
  args.insert(args.end(), {nFgRop, nBgRop, uFormat});
  galstatus iStatus;
  if (!Injected(s, "gco2D_Blit", -1, &iStatus)) {
    if (!Valid2D(s, p2D))
      iStatus = GAL_INVALID_OBJECT;
    else if (!pRects || uRectCount == 0 || !p2D->target.bSet || !p2D->source.bSet)
      iStatus = GAL_INVALID_ARGUMENT;
    else if (nFgRop != GAL_ROP_COPY || nBgRop != GAL_ROP_BACKGROUND || uFormat != GAL_FORMAT_A8R8G8B8)
      iStatus = GAL_NOT_SUPPORTED;
    else {
      const surface& src = p2D->source;
      const galrect& rs = p2D->rSource;
      sourceview sv{View(s, src.uAddr, src.uStride), src.uRotation, static_cast<int32_t>(src.uWidth),
                    static_cast<int32_t>(src.uHeight)};
      pixelview dst = View(s, p2D->target.uAddr, p2D->target.uStride);
      iStatus = GAL_OK;
      if (!sv.view.Valid() || !dst.Valid()) iStatus = GAL_INVALID_ARGUMENT;
      // Turned reads need the surface's size to know where its edges are.
      if (src.uRotation != GAL_ROT_0 && (src.uWidth == 0 || src.uHeight == 0))
        iStatus = GAL_INVALID_ARGUMENT;
      for (uint32_t i = 0; iStatus == GAL_OK && i < uRectCount; ++i) {
        const galrect& d = pRects[i];
        // Sizes are checked as each rectangle is reached: those before a mismatch have already
        // been drawn when the call fails.
        if (d.right - d.left != rs.right - rs.left || d.bottom - d.top != rs.bottom - rs.top) {
          iStatus = GAL_INVALID_ARGUMENT;  // an unfiltered blit does not scale
          break;
        }
        galrect r = d;
        if (!Intersect(r, p2D->rClip)) continue;
        for (int32_t y = r.top; y < r.bottom; ++y)
          for (int32_t x = r.left; x < r.right; ++x) {
            // Counted from the unclipped corner, so clipping cuts the picture without shifting it:
            // with d.left 10, a clip from 15 and rs.left 0, the first pixel drawn reads column 5.
            uint32_t uSrc = sv.Get(rs.left + (x - d.left), rs.top + (y - d.top));
            dst.Put(x, y, Blend(p2D, uSrc, dst.Get(x, y)));
          }
      }
    }
  }
  Record(s, "gco2D_Blit", std::move(args), iStatus);
  return iStatus;
}

// Scales the source rectangle onto the destination rectangle and writes the part named by the
// sub-rect. The surfaces come from the arguments, so those set in the engine are neither used nor
// changed.
galstatus gco2D_FilterBlitEx2(gal2d* p2D, const uint32_t* puSrcAddr, uint32_t uSrcAddrNum,
                              const uint32_t* puSrcStride, uint32_t uSrcStrideNum,
                              uint32_t uSrcTiling, uint32_t uSrcFormat, uint32_t uSrcRotation,
                              uint32_t uSrcWidth, uint32_t uSrcHeight, const galrect* pSrcRect,
                              const uint32_t* puDstAddr, uint32_t uDstAddrNum,
                              const uint32_t* puDstStride, uint32_t uDstStrideNum,
                              uint32_t uDstTiling, uint32_t uDstFormat, uint32_t uDstRotation,
                              uint32_t uDstWidth, uint32_t uDstHeight, const galrect* pDstRect,
                              const galrect* pSubRect) {
  galstate& s = State();
  guard lock(s.mutex);
  std::vector<int64_t> args{First(puSrcAddr), uSrcAddrNum, First(puSrcStride), uSrcStrideNum,
                            uSrcTiling, uSrcFormat, uSrcRotation, uSrcWidth, uSrcHeight};
  AddRect(args, pSrcRect);
  args.insert(args.end(), {First(puDstAddr), uDstAddrNum, First(puDstStride), uDstStrideNum,
                           uDstTiling, uDstFormat, uDstRotation, uDstWidth, uDstHeight});
  AddRect(args, pDstRect);
  AddRect(args, pSubRect);
  galstatus iStatus;
  if (!Injected(s, "gco2D_FilterBlitEx2", -1, &iStatus)) {
    // Each check runs only while the status is still GAL_OK, so the first failure is the one
    // reported and pointers are tested before they are read.
    iStatus = Valid2D(s, p2D) ? GAL_OK : GAL_INVALID_OBJECT;
    if (iStatus == GAL_OK)
      iStatus = CheckSurface(uSrcAddrNum, uSrcStrideNum, uSrcTiling, uSrcFormat, puSrcAddr, puSrcStride);
    if (iStatus == GAL_OK)
      iStatus = CheckSurface(uDstAddrNum, uDstStrideNum, uDstTiling, uDstFormat, puDstAddr, puDstStride);
    if (iStatus == GAL_OK && (!pSrcRect || !pDstRect || !pSubRect || uSrcWidth == 0 ||
                              uSrcHeight == 0 || uDstWidth == 0 || uDstHeight == 0))
      iStatus = GAL_INVALID_ARGUMENT;
    if (iStatus == GAL_OK && (uDstRotation != GAL_ROT_0 || uSrcRotation > GAL_FLIP_Y))
      iStatus = GAL_NOT_SUPPORTED;
    galrect rs{}, rd{};
    if (iStatus == GAL_OK) {
      rs = *pSrcRect;
      rd = *pDstRect;
      // An empty destination would make the scale below divide by zero.
      if (rs.right <= rs.left || rs.bottom <= rs.top || rd.right <= rd.left || rd.bottom <= rd.top)
        iStatus = GAL_INVALID_ARGUMENT;
    }
    sourceview sv{};
    pixelview dst;
    if (iStatus == GAL_OK) {
      sv = sourceview{View(s, *puSrcAddr, *puSrcStride), uSrcRotation,
                      static_cast<int32_t>(uSrcWidth), static_cast<int32_t>(uSrcHeight)};
      dst = View(s, *puDstAddr, *puDstStride);
      if (!sv.view.Valid() || !dst.Valid()) iStatus = GAL_INVALID_ARGUMENT;
    }
    if (iStatus == GAL_OK) {
      // The written part: the sub-rect moved onto the destination rect,
      // inside the destination rect and the destination surface.
      galrect rw{rd.left + pSubRect->left, rd.top + pSubRect->top, rd.left + pSubRect->right,
                 rd.top + pSubRect->bottom};
      // Nothing left to write is a success that draws nothing.
      if (Intersect(rw, rd) &&
          Intersect(rw, galrect{0, 0, static_cast<int32_t>(uDstWidth), static_cast<int32_t>(uDstHeight)})) {
        // Source pixels per destination pixel, from the full rectangles and not the written part.
        // A picture drawn piece by piece through several sub-rects therefore matches one drawn
        // whole.
        double dScaleX = static_cast<double>(rs.right - rs.left) / (rd.right - rd.left);
        double dScaleY = static_cast<double>(rs.bottom - rs.top) / (rd.bottom - rd.top);
        // The filter splits into columns and rows, so the weights are worked out once per column
        // and once per row instead of for each pixel.
        std::vector<std::vector<std::pair<int32_t, double>>> cols, rows;
        // The halves match pixel centres: at scale 2 the first column samples at 0.5 * 2 - 0.5 =
        // 0.5, midway between source pixels 0 and 1.
        for (int32_t x = rw.left; x < rw.right; ++x)
          cols.push_back(Taps(rs.left + (x - rd.left + 0.5) * dScaleX - 0.5, dScaleX, p2D->nHorTaps,
                              rs.left, rs.right));
        for (int32_t y = rw.top; y < rw.bottom; ++y)
          rows.push_back(Taps(rs.top + (y - rd.top + 0.5) * dScaleY - 0.5, dScaleY, p2D->nVerTaps,
                              rs.top, rs.bottom));
        for (int32_t y = rw.top; y < rw.bottom; ++y)
          for (int32_t x = rw.left; x < rw.right; ++x) {
            // Sums stay fractional until both directions are done, so rounding happens once per
            // channel.
            double acc[4] = {0, 0, 0, 0};
            for (const auto& ty : rows[y - rw.top])
              for (const auto& tx : cols[x - rw.left]) {
                uint32_t p = sv.Get(tx.first, ty.first);
                for (int k = 0; k < 4; ++k) acc[k] += ty.second * tx.second * Channel(p, k);
              }
            uint32_t uSample = 0;
            for (int k = 0; k < 4; ++k) {
              double c = std::floor(acc[k] + 0.5);
              uSample |= static_cast<uint32_t>(c < 0 ? 0 : (c > 255 ? 255 : c)) << (8 * k);
            }
            // Blending comes after filtering and sees the finished sample.
            dst.Put(x, y, Blend(p2D, uSample, dst.Get(x, y)));
          }
      }
    }
  }
  Record(s, "gco2D_FilterBlitEx2", std::move(args), iStatus);
  return iStatus;
}

// A refused call leaves the blending state as it was, on or off.
galstatus gco2D_EnableAlphaBlend(gal2d* p2D, uint8_t nSrcGlobalAlpha, uint8_t nDstGlobalAlpha,
                                 uint32_t uSrcAlphaMode, uint32_t uDstAlphaMode,
                                 uint32_t uSrcGlobalAlphaMode, uint32_t uDstGlobalAlphaMode,
                                 uint32_t uSrcFactorMode, uint32_t uDstFactorMode,
                                 uint32_t uSrcColorMode, uint32_t uDstColorMode) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gco2D_EnableAlphaBlend", -1, &iStatus)) {
    if (!Valid2D(s, p2D))
      iStatus = GAL_INVALID_OBJECT;
    else if (uSrcFactorMode > GAL_FACTOR_COLOR || uDstFactorMode > GAL_FACTOR_COLOR)
      iStatus = GAL_INVALID_ARGUMENT;
    else if (nSrcGlobalAlpha != 255 || nDstGlobalAlpha != 255 || uSrcAlphaMode || uDstAlphaMode ||
             uSrcGlobalAlphaMode || uDstGlobalAlphaMode || uSrcColorMode || uDstColorMode)
      iStatus = GAL_NOT_SUPPORTED;  // only plain per-pixel factors are modelled
    else {
      p2D->bBlend = true;
      p2D->uSrcFactor = uSrcFactorMode;
      p2D->uDstFactor = uDstFactorMode;
      iStatus = GAL_OK;
    }
  }
  Record(s, "gco2D_EnableAlphaBlend",
         {nSrcGlobalAlpha, nDstGlobalAlpha, uSrcAlphaMode, uDstAlphaMode, uSrcGlobalAlphaMode,
          uDstGlobalAlphaMode, uSrcFactorMode, uDstFactorMode, uSrcColorMode, uDstColorMode},
         iStatus);
  return iStatus;
}

galstatus gco2D_DisableAlphaBlend(gal2d* p2D) {
  galstate& s = State();
  guard lock(s.mutex);
  galstatus iStatus;
  if (!Injected(s, "gco2D_DisableAlphaBlend", -1, &iStatus)) {
    iStatus = Valid2D(s, p2D) ? GAL_OK : GAL_INVALID_OBJECT;
    // The factors stay stored, but Blend does not look at them while this is false.
    if (iStatus == GAL_OK) p2D->bBlend = false;
  }
  Record(s, "gco2D_DisableAlphaBlend", {}, iStatus);
  return iStatus;
}

namespace galsim {

// Registers host memory, such as a framebuffer mapping, under a GPU address. The memory stays the
// caller's and must remain valid until UnmapMemory. An overlap with a registered range is refused;
// ranges that touch are accepted.
bool MapMemory(uint32_t uGpuAddr, void* pHost, uint32_t uBytes) {
  galstate& s = State();
  guard lock(s.mutex);
  if (!pHost || uBytes == 0) return false;
  // In 64 bits, so a range reaching the top of the address space does not wrap to 0.
  uint64_t uEnd = static_cast<uint64_t>(uGpuAddr) + uBytes;
  // Ranges do not overlap one another, so only two neighbours matter: the next must start at or
  // after uEnd, and the one before must end by uGpuAddr.
  auto it = s.regions.lower_bound(uGpuAddr);
  if (it != s.regions.end() && it->first < uEnd) return false;
  if (it != s.regions.begin() && std::prev(it)->first + std::prev(it)->second.uBytes > uGpuAddr)
    return false;
  s.regions[uGpuAddr] = region{static_cast<uint8_t*>(pHost), uBytes};
  return true;
}

// Needs the exact address given to MapMemory; one inside the range does nothing.
void UnmapMemory(uint32_t uGpuAddr) {
  galstate& s = State();
  guard lock(s.mutex);
  auto it = s.regions.find(uGpuAddr);
  if (it == s.regions.end()) return;
  for (const auto& n : s.nodes)
    if (n.second.uGpuAddr == uGpuAddr) return;  // video memory goes only by a free
  s.regions.erase(it);
}

// Restores the test settings only. Objects, video memory and registered ranges stay, so the live
// counters still show what has not been released.
void Reset() {
  galstate& s = State();
  guard lock(s.mutex);
  s.bLog = false;
  s.log.clear();
  s.failures.clear();
  s.uLimit = UINT64_MAX;
  s.bUnlockDeferred = true;
}

// Turning the log off keeps the entries so far; ClearLog or Reset drops them.
void EnableLog(bool bOn) {
  galstate& s = State();
  guard lock(s.mutex);
  s.bLog = bOn;
}

std::vector<galcall> GetLog() {
  galstate& s = State();
  guard lock(s.mutex);
  return s.log;
}

void ClearLog() {
  galstate& s = State();
  guard lock(s.mutex);
  s.log.clear();
}

// A stalling commit that succeeds reads gcoHAL_Commit(1)=0.
std::string Format(const galcall& call) {
  std::string sOut = call.sName + "(";
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i) sOut += ",";
    sOut += std::to_string(call.args[i]);
  }
  sOut += ")=" + std::to_string(call.iStatus);
  return sOut;
}

// Rules queue up in the order given and each fails one call, so two failures in a row take two
// rules.
void FailCall(const char* pszName, galstatus iStatus, uint32_t uSkip, int64_t iCommand) {
  galstate& s = State();
  guard lock(s.mutex);
  s.failures.push_back(failrule{pszName, iStatus, uSkip, iCommand});
}

void ClearFailures() {
  galstate& s = State();
  guard lock(s.mutex);
  s.failures.clear();
}

// Lowering the limit under what is in use frees nothing; further allocations fail until enough has
// been freed.
void SetMemoryLimit(uint64_t uBytes) {
  galstate& s = State();
  guard lock(s.mutex);
  s.uLimit = uBytes;
}

// When false, a direct unlock takes effect at once even if the caller allows it to be deferred.
void SetUnlockDeferred(bool bDeferred) {
  galstate& s = State();
  guard lock(s.mutex);
  s.bUnlockDeferred = bDeferred;
}

uint64_t LiveBytes() {
  galstate& s = State();
  guard lock(s.mutex);
  return s.uLiveBytes;
}

uint32_t LiveNodes() {
  galstate& s = State();
  guard lock(s.mutex);
  return static_cast<uint32_t>(s.nodes.size());
}

// Counts nodes, not locks: one locked three times counts once.
uint32_t LockedNodes() {
  galstate& s = State();
  guard lock(s.mutex);
  uint32_t n = 0;
  for (const auto& it : s.nodes)
    if (it.second.uLocks) ++n;
  return n;
}

// Operating system, HAL and engine handles together; 0 once each has been destroyed.
uint32_t LiveObjects() {
  galstate& s = State();
  guard lock(s.mutex);
  return static_cast<uint32_t>(s.oses.size() + s.hals.size() + s.engines.size());
}

}  // namespace galsim
