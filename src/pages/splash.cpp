/*
 * Paints the whole screen in one colour and lays the logo mask over its centre, doing nothing
 * without a canvas.
 */
#include "pages/splash.h"

#include "gfx/gfxdc.h"

const rect vSplashRect = {0, 0, 187, 674};

namespace {
constexpr uint32_t SPLASH_BACKGROUND = 0xFFE31833;
constexpr uint32_t SPLASH_LOGO_COLOUR = 0xFFFFFFFF;
constexpr int32_t SCREEN_W = 1024;
constexpr int32_t SCREEN_H = 768;
}  // namespace

namespace splash {

void Draw(gfxdc* pCanvas) {
  if (pCanvas == nullptr) return;
  pCanvas->SetBgColorOp(SPLASH_BACKGROUND, 0);
  rect rScreen = {0, 0, SCREEN_W, SCREEN_H};
  pCanvas->FillRect(rScreen);
  pCanvas->SetFgColor(SPLASH_LOGO_COLOUR);
  // The offsets halve the space left over: (1024 - 187) / 2 = 418 across and (768 - 674) / 2 = 47
  // down.
  pCanvas->DrawCoverage(SPLASH_LOGO_MASK, SPLASH_LOGO_STRIDE, vSplashRect,
                        (SCREEN_W - static_cast<int32_t>(vSplashRect.w)) / 2,
                        (SCREEN_H - static_cast<int32_t>(vSplashRect.h)) / 2);
  pCanvas->SetBgColor(0xFF000000);
}

}  // namespace splash
