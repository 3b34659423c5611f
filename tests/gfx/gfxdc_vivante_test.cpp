// The GPU canvas: its counted video-memory buffers, and its fills and blits
// on the 2D engine checked against the software path they must equal,
// except where the GPU path is meant to differ.
#include "gfx/gfxdc_vivante.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <random>
#include <vector>

#include "gfx/gfxdc.h"
#include "linux/galsim.h"
#include "support/galharness.h"

namespace {

class GpuCanvas : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_gal.IsValid()); }
  void TearDown() override { vGfxTemp.Resize(0, 0); }

  galharness m_gal;
};

// A GPU canvas and a caller-memory one with the same pixels, clip and origin.
struct pair {
  gfxdc gpu;
  std::vector<uint32_t> mem;
  gfxdc sw;

  pair(uint32_t w, uint32_t h, uint32_t uSeed)
      : gpu(static_cast<int32_t>(w), static_cast<int32_t>(h)), mem(w * h), sw(mem.data(), w, h, static_cast<int32_t>(w)) {
    std::mt19937 rng(uSeed);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t r = rng(), a = r >> 24;
        // Premultiplied: no channel above the alpha; some fully clear pixels.
        uint32_t p = (r & 7) == 0 ? 0
                                  : (a << 24) | (((r >> 16) & 0xFF) * a / 255 << 16) | (((r >> 8) & 0xFF) * a / 255 << 8) |
                                        ((r & 0xFF) * a / 255);
        gpu.SetPixel(int32_t(x), int32_t(y), p);
        sw.SetPixel(int32_t(x), int32_t(y), p);
      }
  }
  void Clip(const rectrgn& rgn) {
    gpu.SetClipRegion(rgn);
    sw.SetClipRegion(rgn);
  }
  void Origin(int32_t x, int32_t y) {
    gpu.SetOrigin(x, y);
    sw.SetOrigin(x, y);
  }
};

bool Near(uint32_t a, uint32_t b, uint32_t uTol, bool bAlpha) {
  for (int k = 0; k < (bAlpha ? 4 : 3); ++k) {
    int d = int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF);
    if (d > int(uTol) || -d > int(uTol)) return false;
  }
  return true;
}

rectrgn TwoRects() {
  rectrgn rgn;
  rgn.AddRect(rect{0, 0, 24, 9});
  rgn.AddRect(rect{5, 12, 10, 10});
  return rgn;
}

}  // namespace

TEST_F(GpuCanvas, ABufferIsCountedVideoMemoryFreedByItsLastHolder) {
  galsim::EnableLog(true);
  {
    gfxdc a(10, 3);
    EXPECT_EQ(a.GetStride(), 16);  // rows are 64-byte multiples
    EXPECT_EQ(a.GetFlags(), GFXDC_COUNTED | GFXDC_GPU);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.GetPixels()) % 64, 0u);
    EXPECT_EQ(galsim::LiveBytes(), 3u * 64u + 64u);
    const uint8_t* pHdr = reinterpret_cast<const uint8_t*>(a.GetPixels()) - 64;
    uint32_t uAddr, uCount;
    memcpy(&uAddr, pHdr + 8, 4);
    memcpy(&uCount, pHdr + 12, 4);
    EXPECT_EQ(uAddr, a.GetGpuAddr());
    EXPECT_EQ(uCount, 1u);
    {
      gfxdc b(a);
      gfxdc c;
      c = b;
      memcpy(&uCount, pHdr + 12, 4);
      EXPECT_EQ(uCount, 3u);
      EXPECT_EQ(c.GetGpuAddr(), a.GetGpuAddr());
    }
    memcpy(&uCount, pHdr + 12, 4);
    EXPECT_EQ(uCount, 1u);
    EXPECT_EQ(galsim::LiveNodes(), 1u);
  }
  EXPECT_EQ(galsim::LiveBytes(), 0u);
  EXPECT_EQ(galsim::LockedNodes(), 0u);
  std::vector<galsim::galcall> log = galsim::GetLog();
  ASSERT_EQ(log.size(), 5u);
  int64_t n = log[1].args[1];
  EXPECT_EQ(log[0].args, (std::vector<int64_t>{7, 3 * 64 + 64, 64, 6, 1}));
  EXPECT_EQ(log[1].args, (std::vector<int64_t>{13, n, 0}));
  EXPECT_EQ(log[2].args, (std::vector<int64_t>{14, n, 6, 1}));
  EXPECT_EQ(log[3].sName, "gcoHAL_ScheduleEvent");
  EXPECT_EQ(log[3].args, (std::vector<int64_t>{14, n, 6, 0}));
  EXPECT_EQ(log[4].sName, "gcoHAL_ScheduleEvent");
  EXPECT_EQ(log[4].args, (std::vector<int64_t>{8, n}));

  // An unlock carried out at once is not scheduled again.
  galsim::SetUnlockDeferred(false);
  galsim::ClearLog();
  { gfxdc d(1, 1); }
  EXPECT_EQ(galsim::GetLog().size(), 4u);
  EXPECT_EQ(galsim::LiveBytes(), 0u);
}

TEST_F(GpuCanvas, AllocationFailuresEndTheProcess) {
  struct failcase {
    const char* pszName;
    int32_t w, h;
    int64_t iCommand;
    const char* pszExpr;
  };
  const failcase cases[] = {
      {"width", -1, 1, -1, "Assertion failure iWidth>=0"},
      {"height", 1, -1, -1, "Assertion failure iHeight>=0"},
      {"alloc", 8, 8, GAL_CMD_ALLOCATE_LINEAR, "Assertion failure pCanvas"},
      {"lock", 8, 8, GAL_CMD_LOCK, "Assertion failure pCanvas"},
  };
  for (const failcase& c : cases) {
    SCOPED_TRACE(c.pszName);
    EXPECT_EXIT(
        {
          openlog("UI", LOG_PERROR, LOG_USER);
          if (c.iCommand >= 0) galsim::FailCall("gcoHAL_Call", GAL_OUT_OF_MEMORY, 0, c.iCommand);
          gfxdc dc(c.w, c.h);
        },
        testing::ExitedWithCode(255), c.pszExpr);
  }
}

// Every blend op at full, partial and zero alpha, every rotation, a dest
// partly off the canvas and a clip of two rects: the GPU path gives the
// software path's pixels, except GFXOVEROPQ's alpha (the engine's
// source-over), GFXIN at full alpha (drawn as GFXATOP) and the rounding of
// a partial-alpha multiply.
TEST_F(GpuCanvas, BlitsEqualTheSoftwarePathExceptWhereTheEngineDiffers) {
  const uint32_t ops[] = {GFXMOV, GFXOVER, GFXOVEROPQ, GFXATOP, GFXIN, GFXMUL};
  const uint32_t rots[] = {0, GFXROT90, GFXROT180, GFXROT270, GFXFLIPX, GFXFLIPY};
  const uint8_t alphas[] = {255, 128, 0};
  uint32_t uSeed = 1;
  for (uint32_t op : ops)
    for (uint32_t rot : rots)
      for (uint8_t a : alphas) {
        SCOPED_TRACE(testing::Message() << "op " << op << " rot " << rot << " alpha " << int(a));
        pair dst(24, 24, uSeed++);
        pair src(9, 6, uSeed++);
        dst.Clip(TwoRects());
        dst.Origin(1, 2);
        rect rs{1, 1, 7, 5}, rd{-3, 4, 99, 99};
        rect rsGpu = rs, rdGpu = rd, rsSw = rs, rdSw = rd;
        dst.gpu.Blit(op | rot, src.gpu, rsGpu, rdGpu, a);
        uint32_t opSw = (op == GFXIN && a == 255) ? GFXATOP : op;
        dst.sw.Blit(opSw | rot, src.sw, rsSw, rdSw, a);
        EXPECT_EQ(rsSw.x, rs.x);  // the software path works on copies
        EXPECT_EQ(rdSw.w, rd.w);
        const bool bAlpha = op != GFXOVEROPQ;
        const uint32_t uTol = (op == GFXMUL && a != 255 && a != 0) ? 1 : 0;
        int iBad = 0;
        for (int32_t y = 0; y < 24; ++y)
          for (int32_t x = 0; x < 24; ++x) {
            uint32_t g = dst.gpu.GetPixel(x, y), s = dst.sw.GetPixel(x, y);
            if (!Near(g, s, uTol, bAlpha) && iBad++ < 3)
              ADD_FAILURE() << "at " << x << "," << y << std::hex << " gpu " << g << " sw " << s;
          }
      }
}

TEST_F(GpuCanvas, OverOpaqueOnTheEngineKeepsSourceOverAlpha) {
  gfxdc dst(2, 1), src(2, 1);
  dst.SetPixel(0, 0, 0x40202020);
  src.SetPixel(0, 0, 0x80400000);
  src.SetPixel(1, 0, 0);
  dst.SetPixel(1, 0, 0x10101010);
  rect rs{0, 0, 2, 1}, rd{0, 0, 2, 1};
  dst.Blit(GFXOVEROPQ, src, rs, rd, 255);
  uint32_t uAlpha = 0x80 + ((0x40 * 0x7F * 0x10101u + 0x800000u) >> 24);
  EXPECT_EQ(dst.GetPixel(0, 0) >> 24, uAlpha);
  EXPECT_EQ(dst.GetPixel(1, 0), 0x10101010u);  // a clear source pixel keeps the destination
}

TEST_F(GpuCanvas, FillsEqualTheSoftwarePathWithInDrawnAtop) {
  const uint32_t colours[] = {0xFF336699, 0x80402000, 0, 0x10080402};
  for (uint32_t uColour : colours)
    for (uint32_t op = 0; op <= 7; ++op) {
      SCOPED_TRACE(testing::Message() << "op " << op << std::hex << " colour " << uColour);
      pair p(24, 24, op + 100);
      p.Clip(TwoRects());
      p.Origin(-2, 3);
      p.gpu.SetBgColorOp(uColour, op);
      // GFXIN fills atop on the engine.
      p.sw.SetBgColorOp(uColour, op == GFXIN ? GFXATOP : op);
      rect r{-1, -5, 20, 19}, rGpu = r, rSw = r;
      p.gpu.FillRect(rGpu);
      p.sw.FillRect(rSw);
      EXPECT_EQ(rSw.x, r.x);
      if (op >= 6) {
        EXPECT_EQ(rGpu.x, r.x);  // mode 0: nothing, the rect unchanged
      }
      for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) ASSERT_EQ(p.gpu.GetPixel(x, y), p.sw.GetPixel(x, y)) << x << "," << y;
    }
}

// The GPU path names its calls with the values the canvas passes.
TEST_F(GpuCanvas, ABlitLogsTargetSourceClipsAndCommit) {
  gfxdc dst(20, 10), src(8, 8);
  rectrgn rgn;
  rgn.AddRect(rect{0, 0, 4, 10});
  rgn.AddRect(rect{10, 0, 10, 10});
  dst.SetClipRegion(rgn);
  galsim::EnableLog(true);
  rect rs{0, 0, 8, 8}, rd{-5, 1, 0, 0};
  dst.Blit(GFXOVER, src, rs, rd, 255);
  EXPECT_EQ(rs.x, 5);  // five pixels cut off the left
  EXPECT_EQ(rs.w, 3u);
  EXPECT_EQ(rd.x, 0);
  EXPECT_EQ(rd.w, 3u);
  std::vector<galsim::galcall> log = galsim::GetLog();
  std::vector<std::string> got;
  for (const auto& c : log) got.push_back(galsim::Format(c));
  const std::string sDst = std::to_string(dst.GetGpuAddr()), sSrc = std::to_string(src.GetGpuAddr());
  EXPECT_EQ(got, (std::vector<std::string>{
                     "gco2D_EnableAlphaBlend(255,255,0,0,0,0,1,3,0,0)=0",
                     "gco2D_SetGenericTarget(" + sDst + ",1,128,1,0,212,0,0,0)=0",
                     "gco2D_SetGenericSource(" + sSrc + ",1,64,1,0,212,0,8,8)=0",
                     "gco2D_SetSource(5,0,8,8)=0",
                     "gco2D_SetClipping(0,1,3,9)=0",
                     "gco2D_Blit(1,0,1,3,9,204,255,212)=0",
                     "gco2D_DisableAlphaBlend()=0",
                     "gcoHAL_Commit(1)=0",
                 }));

  // A failed blit is logged with the clip piece and the destination.
  galsim::ClearLog();
  galsim::FailCall("gco2D_Blit", -9);
  openlog("UI", LOG_PERROR, LOG_USER);
  testing::internal::CaptureStderr();
  rect rs2{0, 0, 8, 8}, rd2{2, 1, 0, 0};
  dst.Blit(GFXMOV, src, rs2, rd2, 255);
  std::string sLog = testing::internal::GetCapturedStderr();
  EXPECT_NE(sLog.find("UI: linuxgfx: Clip={2,1,4,9}\n"), std::string::npos) << sLog;
  EXPECT_NE(sLog.find(",1,{2,1,10,9},0xCC,0xFF,212) -9\n"), std::string::npos) << sLog;
}

// The scratch canvas of a partial-alpha blit is kept while it holds the
// source and is at most four times as large; otherwise it is made again to
// the source's size, so it never keeps the largest size it ever had.
TEST_F(GpuCanvas, PartialAlphaComposesInAScratchOfARecentSize) {
  const struct {
    uint32_t uW, uH;          // source composed
    uint32_t uScrW, uScrH;    // the scratch canvas after it
  } STEPS[] = {
      {40, 30, 40, 30}, {20, 50, 20, 50}, {20, 20, 20, 50}, {8, 8, 8, 8}, {4, 4, 8, 8}, {2, 2, 2, 2},
  };
  gfxdc dst(64, 64);
  for (const auto& c : STEPS) {
    SCOPED_TRACE(static_cast<int>(&c - STEPS));
    gfxdc src(static_cast<int32_t>(c.uW), static_cast<int32_t>(c.uH));
    rect rs{0, 0, c.uW, c.uH}, rd{0, 0, 0, 0};
    dst.Blit(GFXOVER, src, rs, rd, 128);
    EXPECT_EQ(vGfxTemp.GetWidth(), c.uScrW);
    EXPECT_EQ(vGfxTemp.GetHeight(), c.uScrH);
    EXPECT_EQ(rs.x, 0);
  }
}

// Short of video memory, a partial-alpha blit draws nothing and says so;
// the process goes on, and the next blit with memory back composes again.
TEST_F(GpuCanvas, PartialAlphaWithoutVideoMemoryDrawsNothing) {
  gfxdc dst(16, 16), src(12, 10);
  dst.SetBgColorOp(0xFF102030u, GFXMOV);
  rect rAll{0, 0, 16, 16};
  dst.FillRect(rAll);
  src.SetBgColorOp(0xFFFFFFFFu, GFXMOV);
  rect rSrcAll{0, 0, 12, 10};
  src.FillRect(rSrcAll);
  openlog("UI", LOG_PERROR, LOG_USER);
  testing::internal::CaptureStderr();
  galsim::SetMemoryLimit(galsim::LiveBytes());
  rect rs{0, 0, 12, 10}, rd{2, 2, 0, 0};
  dst.Blit(GFXOVER, src, rs, rd, 128);
  galsim::SetMemoryLimit(UINT64_MAX);
  std::string sLog = testing::internal::GetCapturedStderr();
  EXPECT_NE(sLog.find("UI: Mem error\n"), std::string::npos) << sLog;
  EXPECT_EQ(dst.GetPixel(5, 5), 0xFF102030u);
  EXPECT_EQ(vGfxTemp.GetWidth(), 0u);
  rect rs2{0, 0, 12, 10}, rd2{2, 2, 0, 0};
  dst.Blit(GFXOVER, src, rs2, rd2, 128);
  EXPECT_NE(dst.GetPixel(5, 5), 0xFF102030u);
  EXPECT_EQ(vGfxTemp.GetWidth(), 12u);
}

TEST_F(GpuCanvas, CallerMemoryTakesTheSoftwarePathAndKeepsTheRects) {
  std::vector<uint32_t> mem(16 * 16, 0);
  gfxdc sw(mem.data(), 16, 16, 16), gpu(8, 8);
  gpu.SetBgColorOp(0xFF00FF00, GFXMOV);
  rect all{0, 0, 8, 8};
  gpu.FillRect(all);
  galsim::EnableLog(true);
  rect rs{0, 0, 8, 8}, rd{-5, 0, 0, 0};
  sw.Blit(GFXMOV, gpu, rs, rd, 255);
  EXPECT_EQ(rs.x, 0);
  EXPECT_EQ(rd.x, -5);
  EXPECT_EQ(galsim::GetLog().size(), 0u);
  EXPECT_EQ(mem[0], 0xFF00FF00u);
  EXPECT_EQ(mem[3], 0u);
}

// A stretch runs through the filtered blit: the source is cropped in
// proportion to what leaves the destination, only the clip is written, and
// a copy of an empty source clears to transparent black.
TEST_F(GpuCanvas, StretchFiltersCropsAndClears) {
  gfxdc dst(60, 10), src(100, 4);
  dst.SetBgColorOp(0xFF0000FF, GFXMOV);
  rect all{0, 0, 60, 10};
  dst.FillRect(all);
  src.SetBgColorOp(0xFFFF0000, GFXMOV);
  rect sall{0, 0, 100, 4};
  src.FillRect(sall);
  rect clip{0, 0, 30, 10};
  dst.SetClipRect(clip);
  galsim::EnableLog(true);
  rect rs{0, 0, 100, 4}, rd{-10, 0, 50, 8};
  dst.Blit(GFXSTRETCH | GFXMOV, src, rs, rd, 255);
  EXPECT_EQ(rs.x, 20);
  EXPECT_EQ(rs.w, 80u);
  EXPECT_EQ(rd.x, 0);
  EXPECT_EQ(rd.w, 40u);
  std::vector<galsim::galcall> log = galsim::GetLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].sName, "gco2D_FilterBlitEx2");
  const std::vector<int64_t>& v = log[0].args;
  ASSERT_EQ(v.size(), 30u);
  EXPECT_EQ(std::vector<int64_t>(v.begin() + 7, v.begin() + 13), (std::vector<int64_t>{100, 4, 20, 0, 100, 4}));
  EXPECT_EQ(std::vector<int64_t>(v.begin() + 20, v.end()), (std::vector<int64_t>{60, 10, 0, 0, 40, 8, 0, 0, 30, 8}));
  EXPECT_EQ(dst.GetPixel(29, 7), 0xFFFF0000u);
  EXPECT_EQ(dst.GetPixel(30, 7), 0xFF0000FFu);  // outside the clip
  EXPECT_EQ(dst.GetPixel(0, 8), 0xFF0000FFu);   // below the destination

  rect empty{0, 0, 0, 0}, rd2{1, 1, 3, 3};
  dst.Blit(GFXSTRETCH | GFXOVER, src, empty, rd2, 255);
  EXPECT_EQ(dst.GetPixel(2, 2), 0xFFFF0000u);
  rect empty2{0, 0, 0, 0}, rd3{1, 1, 3, 3};
  dst.Blit(GFXSTRETCH | GFXMOV, src, empty2, rd3, 255);
  EXPECT_EQ(dst.GetPixel(1, 1), 0u);
  EXPECT_EQ(dst.GetPixel(3, 3), 0u);
  EXPECT_EQ(dst.GetPixel(4, 4), 0xFFFF0000u);
}

TEST_F(GpuCanvas, ASourceRectBeyondTheSourceIsClampedOnBothPaths) {
  pair dst(16, 16, 7), src(4, 4, 8);
  rect rs{2, 2, 10, 10}, rd{0, 0, 0, 0}, rsSw = rs, rdSw = rd;
  dst.gpu.Blit(GFXMOV, src.gpu, rs, rd, 255);
  dst.sw.Blit(GFXMOV, src.sw, rsSw, rdSw, 255);
  EXPECT_EQ(rs.w, 2u);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(dst.gpu.GetPixel(x, y), dst.sw.GetPixel(x, y)) << x << "," << y;
}
