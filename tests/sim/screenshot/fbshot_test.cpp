// Screenshots of the simulated framebuffer: a test pattern drawn through
// the screen canvas, flipped on show, captured in-process and by bin/fbshot,
// matches its golden picture.
#include "screenshot/fbshot.h"

#include <gtest/gtest.h>

#include "linux/linuxsyscfg.h"
#include "support/tmproot.h"
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "linux/fbsim.h"
#include "linux/linuxgfx.h"
#include "support/process.h"

namespace {

// The fixture folder is a string literal from the build, joined to the file name at compile time.
const char GOLDEN[] = QUORLO_FIXTURES "/fbshot-test-pattern.png";

// Gives each test a simulated 64 by 48 framebuffer and a fresh folder. The order in SetUp matters:
// the simulation is configured and the board description written before the configuration is
// loaded, and graphics start last because they depend on both.
class FbShot : public testing::Test {
 protected:
  tmproot m_root;
  void SetUp() override {
    fbsim::Reset();
    fbsim::config c;
    c.uXres = 64;
    c.uYres = 48;
    fbsim::Configure(c);
    const char* pszTmp = getenv("TMPDIR");
    m_sDir = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/fbshot-XXXXXX";
    ASSERT_NE(mkdtemp(&m_sDir[0]), nullptr);
    m_sFb = m_sDir + "/fb0";
    // The board description names the framebuffer, as on the machine.
    ASSERT_TRUE(m_root.WriteBoard("<fb>" + m_sFb + "</fb>"));
    syscfg::Load();
    testing::internal::CaptureStdout();
    // The result is kept until the capture has ended, since a failing ASSERT returns at once and
    // would leave stdout captured.
    bool bOk = gfx::Init();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(bOk);
  }
  void TearDown() override {
    gfx::Shutdown();
    syscfg::Free();
    // Neither test writes all of these; unlink simply fails for the others. The folder must be
    // empty before rmdir can remove it.
    for (const char* psz : {"/fb0", "/raw.png", "/panel.png", "/b0.png"}) unlink((m_sDir + psz).c_str());
    rmdir(m_sDir.c_str());
  }

  // Bars, a half-transparent band and a gradient blitted turned and at half
  // alpha, then flipped on show.
  void DrawPattern() {
    linuxgfx* pScreen = gfx::GetScreen(0);
    ASSERT_NE(pScreen, nullptr);
    // The first pan must be over before drawing starts; the flip at the end is then the second.
    ASSERT_TRUE(fbsim::WaitPansDone(1, 2000));
    rect r{0, 0, 64, 48};
    pScreen->SetBgColorOp(0xFF102040, GFXMOV);
    pScreen->FillRect(r);
    const uint32_t bars[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // Four bars of 16 pixels span the full width of 64.
    for (int32_t i = 0; i < 4; ++i) {
      rect b{16 * i, 0, 16, 16};
      pScreen->SetBgColorOp(bars[i], GFXMOV);
      pScreen->FillRect(b);
    }
    // No GFXMOV here, so the band blends with what lies below. Its red is already multiplied by
    // its alpha of 0x80.
    pScreen->SetBgColor(0x80800000);
    rect band{8, 18, 48, 10};
    pScreen->FillRect(band);
    gfxdc grad(16, 8);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        // Alpha falls from 255 in the top row to 143 in the eighth. Red and green are scaled by
        // it, so no colour exceeds its alpha: the last pixel has red 240 * 143 / 255 = 134 and
        // green 71.
        uint32_t a = 255 - 16 * uint32_t(y);
        grad.SetPixel(x, y, (a << 24) | ((16 * uint32_t(x) * a / 255) << 16) | ((a / 2) << 8));
      }
    rect s1{0, 0, 16, 8}, d1{44, 30, 0, 0};
    pScreen->Blit(GFXOVER | GFXROT90, grad, s1, d1, 255);
    rect s2{0, 0, 16, 8}, d2{4, 34, 0, 0};
    // The 128 fades the picture to about half, on top of the alpha in its pixels.
    pScreen->Blit(GFXOVER, grad, s2, d2, 128);
    pScreen->Flip();
    // A capture before the second pan is done could still see the previous buffer.
    ASSERT_TRUE(fbsim::WaitPansDone(2, 2000));
  }

  std::string m_sDir, m_sFb;
};

}  // namespace

TEST_F(FbShot, TheShownBufferMatchesTheGoldenPattern) {
  DrawPattern();
  fbshot::image shot;
  std::string sErr;
  // Buffer -1 stands for the one being shown.
  ASSERT_TRUE(fbshot::Capture(m_sFb, -1, shot, sErr)) << sErr;
  ASSERT_EQ(shot.uWidth, 64u);
  ASSERT_EQ(shot.uHeight, 48u);
  // A few pixels by hand: the bars, and the band over the blue background.
  EXPECT_EQ(shot.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(shot.pixels[63], 0xFFFFFFFFu);
  // Row 20 crosses the band, but x 2 lies left of its start at 8.
  EXPECT_EQ(shot.pixels[20 * 64 + 2], 0xFF102040u);
  // Red is 0x80 plus about half of 0x10, so 0x88; green and blue are halved to 0x10 and 0x20.
  EXPECT_EQ(shot.pixels[20 * 64 + 8], 0xFF881020u);  // 0x80800000 over 0xFF102040

  // With this variable set the golden picture is replaced first, so the comparison below only
  // proves that writing and reading agree.
  if (getenv("QUORLO_WRITE_GOLDEN")) {
    ASSERT_TRUE(fbshot::WritePng(GOLDEN, shot, true, sErr)) << sErr;
  }
  fbshot::image golden;
  // Read raw, as it was written, so that alpha is compared too.
  ASSERT_TRUE(fbshot::ReadPng(GOLDEN, true, golden, sErr)) << sErr;
  ASSERT_EQ(golden.uWidth, shot.uWidth);
  EXPECT_EQ(golden.pixels, shot.pixels);
}

TEST_F(FbShot, TheToolWritesTheShownOrAChosenBuffer) {
  DrawPattern();
  struct runcase {
    // Options placed before the framebuffer and the output file. Without -b the tool takes the
    // shown buffer.
    std::vector<std::string> args;
    const char* pszOut;
    bool bRaw;
  };
  const runcase cases[] = {
      {{"-r"}, "/raw.png", true},
      {{}, "/panel.png", false},
      {{"-r", "-b", "0"}, "/b0.png", true},
  };
  fbshot::image shot;
  std::string sErr;
  ASSERT_TRUE(fbshot::Capture(m_sFb, -1, shot, sErr)) << sErr;
  for (const runcase& c : cases) {
    SCOPED_TRACE(c.pszOut);
    std::vector<std::string> args = {BinPath("fbshot")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(m_sFb);
    args.push_back(m_sDir + c.pszOut);
    childprocess child(args);
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Wait(20000), 0) << child.Err();
    fbshot::image got;
    ASSERT_TRUE(fbshot::ReadPng(m_sDir + c.pszOut, c.bRaw, got, sErr)) << sErr;
    // Must hold before the loop, which uses one index for both pictures.
    ASSERT_EQ(got.pixels.size(), shot.pixels.size());
    for (size_t i = 0; i < got.pixels.size(); ++i) {
      // Buffer 0 was never drawn; the panel shows the stored colour opaque.
      uint32_t uWant = c.args.size() == 3 ? 0 : c.bRaw ? shot.pixels[i] : (shot.pixels[i] | 0xFF000000u);
      // Three arguments identify the row that picks buffer 0, where each pixel must be 0. A raw
      // picture keeps the stored alpha, the other has it forced to FF.
      ASSERT_EQ(got.pixels[i], uWant) << i;
    }
  }
  // A framebuffer that does not exist must end the tool with status 1.
  childprocess bad({BinPath("fbshot"), m_sDir + "/missing", m_sDir + "/x.png"});
  ASSERT_TRUE(bad.Started());
  EXPECT_EQ(bad.Wait(20000), 1);
}
