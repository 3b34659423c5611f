/*
 * Drives the lights from one shared record, vLights, which holds the ribbon kind, the animation
 * phase and the last value sent to each channel. SetState sets the screens, nozzle and mono ribbon
 * at once, but for an RGB ribbon in the idle and dispense states it only turns the animation on,
 * and Tick then paints the colours. A preview suspends that painting until EndColorPreview or
 * SetState. PWM writes go through Put, which drops repeats, so Init must run first to choose the
 * ribbon and forget old values.
 */
#include "lighting.h"

#include <math.h>
#include <stdlib.h>

#include "base/os.h"
#include "cfgsetting.h"
#include "linux/gpio.h"
#include "linux/linuxsyscfg.h"
#include "linux/pwm.h"

namespace {

// Light indices of the settings beside LIGHT_RIBBON.
const int LIGHTIDX_SCREEN = 0;
const int LIGHTIDX_NOZZLE = 1;
const int LIGHTIDX_ACCSCREEN = 3;

enum : uint32_t {
  PWM_SCREEN = 0,
  PWM_NOZZLE = 1,
  PWM_MONO = 2,
  PWM_RED = 3,
  PWM_GREEN = 4,
  PWM_BLUE = 5,
  PWM_ACCSCREEN = 6,
};

const int GPIO_LCDEN = 0;
const uint32_t SPECTRUM_STEPS = 1529;  // 6 x 255 hue steps, less one

// The last value written to a channel, in 25,500ths of the range so that a
// percentage and a level compare: sysfs is written only on a change, so the
// animation does not rewrite the same levels on every pass.
struct pwmwritten {
  // Without this flag a first write of 0 would match the initial m_uParts and never reach the
  // channel.
  bool m_bValid = false;
  uint32_t m_uParts = 0;
};

struct lightstate {
  bool m_bMono = false;  // a mono ribbon and no RGB ribbon
  bool m_bRgb = false;
  bool m_bPreview = false;
  bool m_bAnimate = false;
  uint32_t m_uStamp = 0;
  float m_fPhase = 0;
  pwmwritten m_aWritten[PWMCOUNT];
};
lightstate vLights;

void Put(uint32_t uChannel, bool bLevel, uint32_t uValue) {
  pwmwritten& w = vLights.m_aWritten[uChannel];
  // Full scale is 25,500 either way, as 255 * 100 or 100 * 255. Level 51 and 20 percent both give
  // 5100, so one after the other causes no second write.
  const uint32_t uParts = bLevel ? uValue * 100 : uValue * 255;
  if (w.m_bValid && w.m_uParts == uParts) return;
  w.m_bValid = true;
  w.m_uParts = uParts;
  if (bLevel)
    pwm::SetLevel(uChannel, static_cast<uint8_t>(uValue));
  else
    pwm::SetPercent(uChannel, uValue);
}

void Percent(uint32_t uChannel, uint32_t uPercent) { Put(uChannel, false, uPercent > 100 ? 100 : uPercent); }
void Level(uint32_t uChannel, uint32_t uLevel) { Put(uChannel, true, uLevel & 0xFF); }

void RgbLevels(uint32_t uRed, uint32_t uGreen, uint32_t uBlue) {
  Level(PWM_RED, uRed);
  Level(PWM_GREEN, uGreen);
  Level(PWM_BLUE, uBlue);
}

void RibbonOff() {
  if (vLights.m_bRgb) {
    Percent(PWM_RED, 0);
    Percent(PWM_GREEN, 0);
    Percent(PWM_BLUE, 0);
  } else if (vLights.m_bMono) {
    Percent(PWM_MONO, 0);
  }
}

void Screens(uint32_t uScreen, uint32_t uAccScreen, uint32_t uNozzle, bool bLcdOn) {
  Percent(PWM_SCREEN, uScreen);
  Percent(PWM_ACCSCREEN, uAccScreen);
  Percent(PWM_NOZZLE, uNozzle);
  gpio::SetOutput(GPIO_LCDEN, bLcdOn);
}

uint32_t LightLevel(int iLight, int iState) { return vCfgSetting.GetLightLevel(iLight, iState); }

void ShowSequence(const cfgrgbribbon& ribbon) {
  const uint32_t n = ribbon.GetActive();
  // This also keeps a count of 0 away from the remainders below.
  if (n <= 1) {
    const rgbcolor c = ribbon.GetColor(0);
    RgbLevels(c.GetRed(), c.GetGreen(), c.GetBlue());
    return;
  }
  // Single precision, as the phase: halfway between two colours is their
  // exact mean.
  const float x = static_cast<float>(n) * vLights.m_fPhase;
  // With three colours and phase 0.5, x is 1.5: colours 1 and 2 are mixed with f = 0.5, which
  // gives equal weights. The remainder on the second index makes the last colour fade back into
  // the first.
  const uint32_t uWhole = static_cast<uint32_t>(x);
  const rgbcolor a = ribbon.GetColor(uWhole % n);
  const rgbcolor b = ribbon.GetColor(static_cast<uint32_t>(x + 1) % n);
  const float f = x - static_cast<float>(uWhole);
  // The half cosine rises from 0 to 1 with a flat start and end, so the fade slows down around
  // each pure colour.
  const float w = (1 - cosf(f * static_cast<float>(M_PI))) / 2;
  const auto mix = [w](uint8_t uA, uint8_t uB) { return static_cast<uint32_t>(uA * (1 - w) + uB * w) & 0xFF; };
  RgbLevels(mix(a.GetRed(), b.GetRed()), mix(a.GetGreen(), b.GetGreen()), mix(a.GetBlue(), b.GetBlue()));
}

void ShowSpectrum(const cfgrgbribbon& ribbon) {
  const int32_t h = static_cast<int32_t>(vLights.m_fPhase * 1529.0);
  const uint32_t uBrightness = ribbon.GetBrightness();
  const auto component = [h, uBrightness](int32_t iOffset) {
    // A trapezoid wave: full far from step 765, zero within 255 steps of it, with ramps of 255
    // steps between. The offsets shift it by a third of the cycle per colour: h = 0 gives pure
    // red, h = 255 red and green together, h = 510 pure green. The brightness is thus the peak
    // level of a component.
    int32_t v = abs((h + iOffset) % static_cast<int32_t>(SPECTRUM_STEPS) - 765) - 255;
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    return static_cast<uint32_t>(v) * uBrightness / 255;
  };
  RgbLevels(component(0), component(1020), component(510));
}

}  // namespace

namespace lighting {

void Init() {
  gpio::SetDirection(GPIO_LCDEN, true);
  vLights.m_bRgb = syscfg::HasFeature(SYSCFG_PLATFORM, L"RGBRibbon");
  vLights.m_bMono = !vLights.m_bRgb && syscfg::HasFeature(SYSCFG_PLATFORM, L"MonoRibbon");
  vLights.m_bPreview = false;
  // Makes the writes below reach the hardware whatever was sent before.
  for (pwmwritten& w : vLights.m_aWritten) w.m_bValid = false;
  Screens(100, 0, 0, true);
  RibbonOff();
  vLights.m_bAnimate = false;
}

void SetState(uint32_t uState) {
  vLights.m_bPreview = false;
  switch (uState) {
    case LIGHTING_IDLE:
    case LIGHTING_DISPENSE: {
      const int iState = static_cast<int>(uState);
      Screens(LightLevel(LIGHTIDX_SCREEN, iState), LightLevel(LIGHTIDX_ACCSCREEN, iState),
              LightLevel(LIGHTIDX_NOZZLE, iState), true);
      // The mono ribbon keeps its idle level while pouring too.
      if (vLights.m_bMono) Percent(PWM_MONO, LightLevel(LIGHT_RIBBON, UI_IDLE));
      // Restamped only when the animation starts, so time spent off does not advance the phase,
      // while a change between idle and dispense does not disturb it.
      if (!vLights.m_bAnimate) vLights.m_uStamp = os::GetTimeMs();
      vLights.m_bAnimate = true;
      break;
    }
    case LIGHTING_OFF:
      Screens(0, 0, 0, false);
      RibbonOff();
      // If this stayed set, the next Tick would light an RGB ribbon again.
      vLights.m_bAnimate = false;
      break;
    case LIGHTING_BRIGHT:
      Screens(100, 0, 0, true);
      RibbonOff();
      vLights.m_bAnimate = false;
      break;
    default: break;
  }
}

void Tick() {
  if (!vLights.m_bAnimate || !vLights.m_bRgb || vLights.m_bPreview) return;
  const cfgrgbribbon& ribbon = vCfgSetting.GetRibbon(LIGHT_RIBBON, UI_IDLE);
  const uint32_t uElapsed = os::GetElapsedMs(vLights.m_uStamp);
  vLights.m_uStamp = os::GetTimeMs();
  // The cycle time falls exponentially with speed: 300,367 ms at speed 0, 10,657 ms at 50 and
  // 1,000 ms at 100.
  const double dCycleMs = 333.0 * pow(30.0, 2.0 * (1.0 - ribbon.GetSpeed() / 100.0)) + 667.0;
  vLights.m_fPhase = static_cast<float>(vLights.m_fPhase + uElapsed / dCycleMs);
  while (vLights.m_fPhase >= 1) vLights.m_fPhase -= 1;
  if (ribbon.GetType() == 1)
    ShowSequence(ribbon);
  else
    ShowSpectrum(ribbon);
}

void PreviewColor(uint32_t uRgb) {
  vLights.m_bPreview = true;
  const uint32_t uRed = uRgb >> 16 & 0xFF;
  const uint32_t uGreen = uRgb >> 8 & 0xFF;
  const uint32_t uBlue = uRgb & 0xFF;
  if (vLights.m_bRgb) {
    RgbLevels(uRed, uGreen, uBlue);
  } else if (vLights.m_bMono) {
    uint32_t uMax = uRed > uGreen ? uRed : uGreen;
    if (uBlue > uMax) uMax = uBlue;
    // The brightest component becomes a percentage, rounded to nearest: 0x804020 has 128 as its
    // maximum, and 12927 / 255 gives 50.
    Percent(PWM_MONO, (100 * uMax + 127) / 255);
  }
}

// A mono ribbon gets its level back here because Tick does not serve it; an RGB ribbon is
// repainted by the next Tick if the animation is on.
void EndColorPreview() {
  vLights.m_bPreview = false;
  if (vLights.m_bMono) Percent(PWM_MONO, LightLevel(LIGHT_RIBBON, UI_IDLE));
}

void Shutdown() {
  Screens(100, 100, 0, true);
  RibbonOff();
}

}  // namespace lighting
