// The software GPU library: HAL memory, the 2D engine's arithmetic and
// reads, the address table, the call log and the failure of chosen calls.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "linux/galsim.h"

namespace {

// Brings up the library in the order its objects depend on each other: OS, then HAL on the OS,
// then the 2D engine from the HAL. The simulator's state is global, so a test starts with a reset
// and keeps one of these alive while it makes calls.
struct gpu {
  galos* pOs = nullptr;
  galhal* pHal = nullptr;
  gal2d* p2D = nullptr;

  // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
  // allow.
  gpu() {
    galsim::Reset();
    EXPECT_EQ(gcoOS_Construct(nullptr, &pOs), GAL_OK);
    EXPECT_EQ(gcoHAL_Construct(nullptr, pOs, &pHal), GAL_OK);
    EXPECT_EQ(gcoHAL_SetHardwareType(pHal, GAL_HARDWARE_2D), GAL_OK);
    EXPECT_EQ(gcoHAL_Get2DEngine(pHal, &p2D), GAL_OK);
  }
  // Destroys in the reverse of the construction order, so no object outlives the one it was made
  // from.
  ~gpu() {
    galsim::Reset();
    gco2D_Destroy(p2D);
    gcoHAL_Destroy(pHal);
    gcoOS_Destroy(pOs);
  }
};

// A surface on host memory registered at a GPU address.
struct surf {
  // The simulator is given this vector's storage, so it must not reallocate while mapped.
  // Assigning the same number of pixels is fine; growing it is not.
  std::vector<uint32_t> px;
  uint32_t uAddr, uW, uH, uStride;
  // Pixels are four bytes wide and rows are packed, so a width of 4 gives a stride of 16.
  surf(uint32_t uAddrIn, uint32_t w, uint32_t h) : px(w * h, 0), uAddr(uAddrIn), uW(w), uH(h), uStride(w * 4) {
    EXPECT_TRUE(galsim::MapMemory(uAddr, px.data(), static_cast<uint32_t>(px.size() * 4)));
  }
  ~surf() { galsim::UnmapMemory(uAddr); }
  uint32_t& At(uint32_t x, uint32_t y) { return px[y * uW + x]; }
};

// A failed ASSERT returns from this helper only; the calling test carries on.
void Target(gal2d* p2D, const surf& s) {
  ASSERT_EQ(gco2D_SetGenericTarget(p2D, &s.uAddr, 1, &s.uStride, 1, 0, 212, 0, 0, 0), GAL_OK);
}

// Zeroes the whole record, so a field that a test does not set goes to the call as 0.
galhalcall Cmd(uint32_t uCommand) {
  galhalcall c;
  memset(&c, 0, sizeof(c));
  c.uCommand = uCommand;
  return c;
}

// Multiplies two 0..255 values as fractions of 255, rounded to nearest, without dividing: 0x10101
// is about 2^24 / 255 and 0x800000 is the half. M(64, 127) is 31.87 and gives 32. The largest
// case, 255 x 255, still fits in 32 bits.
uint32_t M(uint32_t x, uint32_t y) { return (x * y * 0x10101u + 0x800000u) >> 24; }

}  // namespace

TEST(GalSim, VideoMemoryLivesFromAllocationToScheduledFree) {
  gpu g;
  galsim::EnableLog(true);
  galhalcall a = Cmd(GAL_CMD_ALLOCATE_LINEAR);
  a.alloc.uBytes = 4 * 64 + 64;
  a.alloc.uAlignment = 64;
  a.alloc.uType = 6;
  a.alloc.uPool = 1;
  ASSERT_EQ(gcoHAL_Call(g.pHal, &a), GAL_OK);
  EXPECT_EQ(galsim::LiveBytes(), 320u);
  galhalcall l = Cmd(GAL_CMD_LOCK);
  l.lock.uNode = a.alloc.uNode;
  ASSERT_EQ(gcoHAL_Call(g.pHal, &l), GAL_OK);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(l.lock.pCpu) % 64, 0u);
  EXPECT_NE(l.lock.uGpuAddr, 0u);
  EXPECT_EQ(galsim::LockedNodes(), 1u);

  // An asynchronous unlock is only carried out once scheduled.
  galhalcall u = Cmd(GAL_CMD_UNLOCK);
  u.unlock.uNode = a.alloc.uNode;
  u.unlock.uType = 6;
  u.unlock.bAsynchronous = 1;
  ASSERT_EQ(gcoHAL_Call(g.pHal, &u), GAL_OK);
  // The flag left at 1 tells the caller that the unlock is still pending. The same record, with
  // the flag cleared, is then scheduled to finish it.
  EXPECT_EQ(u.unlock.bAsynchronous, 1u);
  EXPECT_EQ(galsim::LockedNodes(), 1u);
  u.unlock.bAsynchronous = 0;
  ASSERT_EQ(gcoHAL_ScheduleEvent(g.pHal, &u), GAL_OK);
  EXPECT_EQ(galsim::LockedNodes(), 0u);
  // The free follows the unlock; only then do the byte and node counts return to zero.
  galhalcall f = Cmd(GAL_CMD_FREE);
  f.free.uNode = a.alloc.uNode;
  ASSERT_EQ(gcoHAL_ScheduleEvent(g.pHal, &f), GAL_OK);
  EXPECT_EQ(galsim::LiveBytes(), 0u);
  EXPECT_EQ(galsim::LiveNodes(), 0u);

  std::vector<galsim::galcall> log = galsim::GetLog();
  // Logging began after the objects were built, so the entries are allocate, lock, unlock,
  // scheduled unlock and scheduled free. The first argument is the command number and the rest are
  // fields of the record, such as 320 bytes aligned to 64.
  ASSERT_EQ(log.size(), 5u);
  int64_t n = static_cast<int64_t>(a.alloc.uNode);
  EXPECT_EQ(log[0].args, (std::vector<int64_t>{7, 320, 64, 6, 1}));
  EXPECT_EQ(log[1].args, (std::vector<int64_t>{13, n, 0}));
  EXPECT_EQ(log[2].args, (std::vector<int64_t>{14, n, 6, 1}));
  EXPECT_EQ(log[3].sName, "gcoHAL_ScheduleEvent");
  EXPECT_EQ(log[3].args, (std::vector<int64_t>{14, n, 6, 0}));
  EXPECT_EQ(log[4].args, (std::vector<int64_t>{8, n}));
}

TEST(GalSim, AllocationFailsBeyondTheLimitAndOnAChosenCall) {
  gpu g;
  galsim::SetMemoryLimit(1000);
  galhalcall a = Cmd(GAL_CMD_ALLOCATE_LINEAR);
  // One byte over the limit; the error comes back both as the return value and in the record.
  a.alloc.uBytes = 1001;
  a.alloc.uAlignment = 64;
  EXPECT_EQ(gcoHAL_Call(g.pHal, &a), GAL_OUT_OF_MEMORY);
  EXPECT_EQ(a.iStatus, GAL_OUT_OF_MEMORY);

  a.alloc.uBytes = 100;
  // The third argument is how many matching calls pass before the failure, and the fourth narrows
  // the match to one command.
  galsim::FailCall("gcoHAL_Call", GAL_OUT_OF_MEMORY, 1, GAL_CMD_ALLOCATE_LINEAR);
  EXPECT_EQ(gcoHAL_Call(g.pHal, &a), GAL_OK);  // skipped once
  uint64_t uFirst = a.alloc.uNode;
  galhalcall l = Cmd(GAL_CMD_LOCK);
  l.lock.uNode = uFirst;
  EXPECT_EQ(gcoHAL_Call(g.pHal, &l), GAL_OK);  // another command is not matched
  // Cleared so that the check after the failed allocation can tell that no node was handed out.
  a.alloc.uNode = 0;
  EXPECT_EQ(gcoHAL_Call(g.pHal, &a), GAL_OUT_OF_MEMORY);
  EXPECT_EQ(a.alloc.uNode, 0u);
  EXPECT_EQ(gcoHAL_Call(g.pHal, &a), GAL_OK);  // one failure only
  EXPECT_EQ(galsim::LiveNodes(), 2u);
}

TEST(GalSim, ObjectsAreCountedUntilDestroyed) {
  {
    gpu g;
    // The OS, HAL and 2D engine objects of the fixture.
    EXPECT_EQ(galsim::LiveObjects(), 3u);
    galhal* pBad = nullptr;
    // A construction that fails must not add to the count, which the check after the scope would
    // reveal.
    EXPECT_EQ(gcoHAL_Construct(nullptr, nullptr, &pBad), GAL_INVALID_OBJECT);
  }
  EXPECT_EQ(galsim::LiveObjects(), 0u);
  EXPECT_EQ(gcoHAL_Commit(nullptr, 1), GAL_INVALID_OBJECT);
}

// Clear with each blend factor pair: result = s x Fs + d x Fd per channel.
TEST(GalSim, ClearBlendsWithTheFactorsWithinTheClipping) {
  gpu g;
  surf d(0x1000000, 4, 1);
  // The channels differ from each other, so mixing up two of them or using the wrong alpha changes
  // the result.
  const uint32_t uSrc = 0x80402010, uDst = 0xC0608040;
  struct blendcase {
    bool bBlend;
    uint32_t uSrcF, uDstF;
  };
  // The pair 1, 3 adds the source to the destination scaled by the inverse source alpha. For the
  // lowest byte that is 16 + M(64, 127) = 16 + 32 = 48. The pair 0, 1 leaves the destination as it
  // was, and 4, 0 multiplies the two colours.
  const blendcase cases[] = {{false, 0, 0}, {true, 1, 3}, {true, 2, 3}, {true, 4, 0}, {true, 0, 1}};
  for (const blendcase& c : cases) {
    // Refilled for each case, since the previous one changed the two middle pixels.
    for (uint32_t& p : d.px) p = uDst;
    Target(g.p2D, d);
    if (c.bBlend)
      ASSERT_EQ(gco2D_EnableAlphaBlend(g.p2D, 255, 255, 0, 0, 0, 0, c.uSrcF, c.uDstF, 0, 0), GAL_OK);
    else
      ASSERT_EQ(gco2D_DisableAlphaBlend(g.p2D), GAL_OK);
    // Right and bottom edges are exclusive: the clear covers x 0 to 3, but the clip lets through x
    // 1 and 2 only.
    galrect clip{1, 0, 3, 1}, all{0, 0, 4, 1};
    ASSERT_EQ(gco2D_SetClipping(g.p2D, &clip), GAL_OK);
    ASSERT_EQ(gco2D_Clear(g.p2D, 1, &all, uSrc, 0xCC, 0xFF, 212), GAL_OK);
    uint32_t uWant = 0;
    for (int k = 0; k < 4; ++k) {
      uint32_t s = (uSrc >> (8 * k)) & 255, dd = (uDst >> (8 * k)) & 255, sa = uSrc >> 24, da = uDst >> 24;
      auto factor = [&](uint32_t f, uint32_t other, uint32_t otherA) -> uint32_t {
        return f == 0 ? 0 : f == 1 ? 255 : f == 2 ? otherA : f == 3 ? 255 - otherA : other;
      };
      uint32_t v = c.bBlend ? M(s, factor(c.uSrcF, dd, da)) + M(dd, factor(c.uDstF, s, sa)) : s;
      // The two products can add up to more than 255; without the clamp the excess would spill
      // into the next channel.
      uWant |= (v > 255 ? 255 : v) << (8 * k);
    }
    EXPECT_EQ(d.At(0, 0), uDst) << c.uSrcF << "," << c.uDstF;
    EXPECT_EQ(d.At(1, 0), uWant) << c.uSrcF << "," << c.uDstF;
    EXPECT_EQ(d.At(2, 0), uWant);
    EXPECT_EQ(d.At(3, 0), uDst);
  }
}

// A 3 x 2 source read through each rotation: the source rect is in the
// turned surface's coordinates, as the canvas re-expresses it.
TEST(GalSim, BlitReadsTheSourceTurnedAsTheRotationSays) {
  gpu g;
  surf s(0x2000000, 3, 2);
  for (uint32_t i = 0; i < 6; ++i) s.px[i] = 0xFF000000u | (i + 1);  // 1 2 3 / 4 5 6
  struct rotcase {
    uint32_t uRotation;
    uint32_t w, h;
    std::vector<uint32_t> want;  // destination rows
  };
  // Quarter turns swap width and height. For GAL_ROT_270 the left source column, 1 above 4, is
  // read from the bottom up and becomes the first row, 4 1.
  const rotcase cases[] = {
      {GAL_ROT_0, 3, 2, {1, 2, 3, 4, 5, 6}},
      {GAL_ROT_270, 2, 3, {4, 1, 5, 2, 6, 3}},  // a quarter turn clockwise
      {GAL_ROT_180, 3, 2, {6, 5, 4, 3, 2, 1}},
      {GAL_ROT_90, 2, 3, {3, 6, 2, 5, 1, 4}},
      {GAL_FLIP_X, 3, 2, {3, 2, 1, 6, 5, 4}},
      {GAL_FLIP_Y, 3, 2, {4, 5, 6, 1, 2, 3}},
  };
  for (const rotcase& c : cases) {
    surf d(0x3000000, c.w, c.h);
    Target(g.p2D, d);
    ASSERT_EQ(gco2D_SetGenericSource(g.p2D, &s.uAddr, 1, &s.uStride, 1, 0, 212, c.uRotation, 3, 2), GAL_OK);
    // Sized like the destination and used as source, clip and destination rect alike, so for
    // quarter turns it is 2 x 3 although the source surface stays 3 x 2.
    galrect r{0, 0, static_cast<int32_t>(c.w), static_cast<int32_t>(c.h)};
    ASSERT_EQ(gco2D_SetSource(g.p2D, &r), GAL_OK);
    ASSERT_EQ(gco2D_SetClipping(g.p2D, &r), GAL_OK);
    ASSERT_EQ(gco2D_Blit(g.p2D, 1, &r, 0xCC, 0xFF, 212), GAL_OK);
    std::vector<uint32_t> got;
    for (uint32_t p : d.px) got.push_back(p & 0xFF);
    EXPECT_EQ(got, c.want) << "rotation " << c.uRotation;
  }
}

TEST(GalSim, EngineNeverWritesOutsideRegisteredMemoryOrOnAFailedCall) {
  gpu g;
  std::vector<uint32_t> mem(8, 0x11111111);
  // Two pixels on either side stay unregistered as guards that reveal a stray write.
  ASSERT_TRUE(galsim::MapMemory(0x4000000, mem.data() + 2, 16));  // 4 pixels in the middle
  // The mapping covers offsets 0 to 15, so a range starting at 12 collides with its last pixel.
  EXPECT_FALSE(galsim::MapMemory(0x400000C, mem.data(), 8));     // overlaps
  uint32_t uAddr = 0x4000000, uStride = 16;
  ASSERT_EQ(gco2D_SetGenericTarget(g.p2D, &uAddr, 1, &uStride, 1, 0, 212, 0, 0, 0), GAL_OK);
  galrect big{-4, -4, 16, 16};
  ASSERT_EQ(gco2D_SetClipping(g.p2D, &big), GAL_OK);
  ASSERT_EQ(gco2D_Clear(g.p2D, 1, &big, 0xFFFFFFFF, 0xCC, 0xFF, 212), GAL_OK);
  EXPECT_EQ(mem, (std::vector<uint32_t>{0x11111111, 0x11111111, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0x11111111, 0x11111111}));

  galsim::EnableLog(true);
  galsim::FailCall("gco2D_Clear", -7);
  galrect one{0, 0, 1, 1};
  EXPECT_EQ(gco2D_Clear(g.p2D, 1, &one, 0, 0xCC, 0xFF, 212), -7);
  EXPECT_EQ(mem[2], 0xFFFFFFFFu);
  std::vector<galsim::galcall> log = galsim::GetLog();
  ASSERT_EQ(log.size(), 1u);
  // One rect, its four edges, the colour, then 0xCC and 0xFF in decimal and the format. A call
  // that was made to fail is logged too, with its result.
  EXPECT_EQ(galsim::Format(log[0]), "gco2D_Clear(1,0,0,1,1,0,204,255,212)=-7");
  galsim::UnmapMemory(0x4000000);
  // The target is still set, but its address no longer resolves to memory, so the call is refused.
  EXPECT_EQ(gco2D_Clear(g.p2D, 1, &one, 0, 0xCC, 0xFF, 212), GAL_INVALID_ARGUMENT);
}

// The filtered blit copies at scale 1 and averages neighbours when it
// shrinks; it writes only the sub-rect and ignores the clipping.
TEST(GalSim, FilterBlitScalesIntoTheSubRect) {
  gpu g;
  surf s(0x5000000, 4, 1);
  s.px = {0xFF000000, 0xFF0000FF, 0xFF000040, 0xFF000080};
  surf d(0x6000000, 4, 1);
  // An empty clip would suppress all output if the filtered blit honoured it.
  galrect clip{0, 0, 0, 0};
  ASSERT_EQ(gco2D_SetClipping(g.p2D, &clip), GAL_OK);
  // The sub-rect starts at x 1, so pixel 0 must keep its initial 0 while the others are copied
  // unchanged.
  galrect src{0, 0, 4, 1}, dst{0, 0, 4, 1}, sub{1, 0, 4, 1};
  ASSERT_EQ(gco2D_FilterBlitEx2(g.p2D, &s.uAddr, 1, &s.uStride, 1, 0, 212, 0, 4, 1, &src, &d.uAddr, 1, &d.uStride,
                                1, 0, 212, 0, 4, 1, &dst, &sub),
            GAL_OK);
  EXPECT_EQ(d.px, (std::vector<uint32_t>{0, 0xFF0000FF, 0xFF000040, 0xFF000080}));

  galrect half{0, 0, 2, 1}, whole{0, 0, 2, 1};
  ASSERT_EQ(gco2D_FilterBlitEx2(g.p2D, &s.uAddr, 1, &s.uStride, 1, 0, 212, 0, 4, 1, &src, &d.uAddr, 1, &d.uStride,
                                1, 0, 212, 0, 4, 1, &half, &whole),
            GAL_OK);
  // Each output pixel is the tent-weighted mean of its two source pixels
  // (and a little of the neighbours): strictly between them.
  uint32_t b0 = d.px[0] & 0xFF, b1 = d.px[1] & 0xFF;
  // Pixel 0 mixes mainly 0x00 and 0xFF, and pixel 1 mainly 0x40 and 0x80. Bounds are checked
  // instead of exact values, so the filter's weights are not pinned down.
  EXPECT_GT(b0, 0u);
  EXPECT_LT(b0, 0xFFu);
  EXPECT_GT(b1, 0x40u);
  EXPECT_LT(b1, 0x80u);
  EXPECT_EQ(d.px[0] >> 24, 0xFFu);
}
