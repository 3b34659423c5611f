// The start-up splash as the application puts it on the framebuffer.
#include "pages/splash.h"

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/memscreen.h"

namespace {

TEST(Splash, TheLogoCentredOnRedInEveryBuffer) {
  memscreen screen;
  screen.FillAll(0xFF00FF00);
  screen.BeginFrame(0);
  splash::Draw(&screen);
  screen.CopyToBackBuffers();
  EXPECT_TRUE(ScreenMatchesGolden("pages/splash", screen));
  for (uint32_t b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(screen.GetBufferPixels(b), screen.GetBufferPixels(screen.GetShown()));
    // Outside the logo's box only the background; the mask's unused
    // columns draw nothing.
    EXPECT_EQ(screen.GetBufferPixel(b, 417, 400), 0xFFE31833u);
    EXPECT_EQ(screen.GetBufferPixel(b, 605, 400), 0xFFE31833u);
    EXPECT_EQ(screen.GetBufferPixel(b, 500, 46), 0xFFE31833u);
    EXPECT_EQ(screen.GetBufferPixel(b, 500, 721), 0xFFE31833u);
  }
  // The canvas is left with the black background.
  rect r = {0, 0, 4, 4};
  screen.FillRect(r);
  EXPECT_EQ(screen.GetBufferPixel(screen.GetDrawing(), 0, 0), 0xFF000000u);
}

TEST(Splash, NoCanvasDrawsNothing) { splash::Draw(nullptr); }

}  // namespace
