#include "lighting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cfgsetting.h"
#include "linux/gpio.h"
#include "linux/linuxsyscfg.h"
#include "linux/pwm.h"
#include "support/fakeclock.h"
#include "support/tmproot.h"
#include "sysfs/fakesysfs.h"

namespace {

// PWM channels in order, with the raw range that makes each written value
// read back as given: percent channels 0..100, colour channels 0..255.
struct channel {
  const char* pszPwm;
  const char* pszShort;
  uint32_t uMax;
};
const channel CHANNELS[PWMCOUNT] = {{"backlight", "screen", 100}, {"nozzle", "nozzle", 100},
                                    {"ribbon", "mono", 100},      {"red", "r", 255},
                                    {"green", "g", 255},          {"blue", "b", 255},
                                    {"auxtsbacklight", "acc", 100}};
const uint32_t LCDEN_ID = 50;

std::string Brightness(int i) { return std::string("/sys/class/backlight/") + CHANNELS[i].pszPwm + "/brightness"; }

std::string Board(const std::vector<std::string>& features) {
  std::string s = "<system><gpiolist><gpio><name>LCDEn</name><exportid>50</exportid>"
                  "<direction>/sys/class/gpio/gpio50/direction</direction>"
                  "<value>/sys/class/gpio/gpio50/value</value></gpio></gpiolist><pwmlist>";
  for (const channel& c : CHANNELS)
    s += std::string("<pwm><name>") + c.pszPwm + "</name><brightness>/sys/class/backlight/" + c.pszPwm +
         "/brightness</brightness><min>0</min><max>" + std::to_string(c.uMax) + "</max></pwm>";
  s += "</pwmlist><platform><name>P</name><featureset>";
  for (const std::string& f : features) s += "<feature>" + f + "</feature>";
  return s + "</featureset></platform></system>";
}

struct step {
  const char* pszDo;  // "init", "0".."3" (SetState), "preview RRGGBB", "end", "tick", "shutdown"
  const char* pszWrites;
};

class Lighting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.IsValid());
    for (int i = 0; i < static_cast<int>(PWMCOUNT); ++i) ASSERT_TRUE(sysfssim::MakeFile(Brightness(i)));
    ASSERT_TRUE(sysfssim::MakeGpioLine(LCDEN_ID, false));
  }
  void TearDown() override {
    pwm::Close();
    testing::internal::CaptureStdout();
    gpio::Stop();
    testing::internal::GetCapturedStdout();
    syscfg::Free();
  }
  // Boots the lights on a board with the platform features and the
  // settings' levels: idle and dispense screen 70/90, nozzle 20/100,
  // accscreen 5/5, ribbon 40/80.
  void Boot(const std::vector<std::string>& features) {
    ASSERT_TRUE(m_root.WriteFile("/var/system.xml", Board(features)));
    syscfg::Load();
    gpio::Start();
    pwm::Open();
    ASSERT_TRUE(vCfgSetting.Load());
    const int aiLevels[4][2] = {{70, 90}, {20, 100}, {40, 80}, {5, 5}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 2; ++j) vCfgSetting.SetLightLevel(i, j, aiLevels[i][j]);
    Step();  // whatever the file held before
  }
  // What was written since the last call, channel by channel: "screen=70
  // lcd=1"; "" when nothing was.
  std::string Step() {
    std::string sOut;
    for (int i = 0; i < static_cast<int>(PWMCOUNT); ++i) {
      const std::string sAll = sysfssim::Read(Brightness(i));
      if (sAll.size() > m_auSeen[i]) sOut += std::string(" ") + CHANNELS[i].pszShort + "=" + sAll.substr(m_auSeen[i]);
      m_auSeen[i] = sAll.size();
    }
    // The enable line's value texts go with their NUL: "1\0" or "0\0".
    const std::string sLcd = sysfssim::Read(sysfssim::GpioValuePath(LCDEN_ID));
    for (size_t u = m_uLcdSeen; u + 1 < sLcd.size(); u += 2) sOut += std::string(" lcd=") + sLcd[u];
    m_uLcdSeen = sLcd.size() & ~static_cast<size_t>(1);
    return sOut.empty() ? sOut : sOut.substr(1);
  }
  // Each step's action and what it wrote.
  void Play(const std::vector<step>& steps) {
    for (const step& s : steps) {
      const std::string sDo = s.pszDo;
      if (sDo == "init")
        lighting::Init();
      else if (sDo.size() == 1)
        lighting::SetState(static_cast<uint32_t>(sDo[0] - '0'));
      else if (sDo.rfind("preview ", 0) == 0)
        lighting::PreviewColor(static_cast<uint32_t>(std::stoul(sDo.substr(8), nullptr, 16)));
      else if (sDo == "end")
        lighting::EndColorPreview();
      else if (sDo == "tick")
        lighting::Tick();
      else if (sDo == "shutdown")
        lighting::Shutdown();
      EXPECT_EQ(Step(), s.pszWrites) << sDo;
    }
  }
  static cfgrgbribbon& Ribbon() { return vCfgSetting.GetRibbon(LIGHT_RIBBON, UI_IDLE); }

  tmproot m_root;
  fakeclock m_clock{1000};
  size_t m_auSeen[PWMCOUNT] = {};
  size_t m_uLcdSeen = 0;
};

TEST_F(Lighting, EachStateOnAnRgbBoard) {
  Boot({"RGBRibbon"});
  Ribbon().SetBrightness(100);
  Ribbon().SetSpeed(100);
  Play({
          {"init", "screen=100 nozzle=0 r=0 g=0 b=0 acc=0 lcd=1"},
          {"tick", ""},  // no animation before the first idle or dispense state
          {"0", "screen=70 nozzle=20 acc=5 lcd=1"},
          {"tick", "r=100"},  // spectrum at phase 0: red only
          {"1", "screen=90 nozzle=100 lcd=1"},
          {"preview 4080FF", "r=64 g=128 b=255"},
          {"tick", ""},  // the preview holds the ribbon
          {"end", ""},
          {"tick", "r=100 g=0 b=0"},
          {"2", "screen=0 nozzle=0 r=0 acc=0 lcd=0"},
          {"tick", ""},
          {"3", "screen=100 lcd=1"},
          {"tick", ""},
          {"preview 010203", "r=1 g=2 b=3"},
          {"0", "screen=70 nozzle=20 acc=5 lcd=1"},  // ends the preview
          {"tick", "r=100 g=0 b=0"},
          {"shutdown", "screen=100 nozzle=0 r=0 acc=100 lcd=1"},
  });
}

TEST_F(Lighting, MonoRibbonKeepsItsIdleLevel) {
  Boot({"MonoRibbon"});
  Play({
          {"init", "screen=100 nozzle=0 mono=0 acc=0 lcd=1"},
          {"0", "screen=70 nozzle=20 mono=40 acc=5 lcd=1"},
          {"1", "screen=90 nozzle=100 lcd=1"},  // the ribbon stays at its idle level
          {"preview 40C0FF", "mono=100"},       // the largest component, 255
          {"preview 000080", "mono=50"},
          {"tick", ""},
          {"end", "mono=40"},
          {"2", "screen=0 nozzle=0 mono=0 acc=0 lcd=0"},
          {"shutdown", "screen=100 acc=100 lcd=1"},
  });
}

TEST_F(Lighting, BothRibbonsUseTheRgbOneOnly) {
  Boot({"MonoRibbon", "RGBRibbon"});
  Play({
          {"init", "screen=100 nozzle=0 r=0 g=0 b=0 acc=0 lcd=1"},
          {"0", "screen=70 nozzle=20 acc=5 lcd=1"},
          {"preview 102030", "r=16 g=32 b=48"},
          {"end", ""},
          {"2", "screen=0 nozzle=0 r=0 g=0 b=0 acc=0 lcd=0"},
  });
}

TEST_F(Lighting, NoRibbon) {
  Boot({});
  Play({
          {"init", "screen=100 nozzle=0 acc=0 lcd=1"},
          {"0", "screen=70 nozzle=20 acc=5 lcd=1"},
          {"tick", ""},
          {"preview FFFFFF", ""},
          {"end", ""},
          {"3", "screen=100 nozzle=0 acc=0 lcd=1"},
  });
}

// The spectrum at chosen times: speed 100 is a 1,000 ms cycle, speed 50 one
// of 10,657 ms. Offsets: red 0, green 1020, blue 510 of 1529 hue steps, and
// the level is scaled by brightness / 255.
TEST_F(Lighting, SpectrumAtChosenTimes) {
  Boot({"RGBRibbon"});
  lighting::Init();
  struct row {
    uint32_t uSpeed;
    uint32_t uBrightness;
    uint32_t uAdvanceMs;
    const char* pszWrites;
  };
  const row rows[] = {
      {100, 100, 0, "r=100"},           // phase 0 (green and blue are still off)
      {100, 100, 250, "r=50 g=100"},    // 0.25: hue 382
      {100, 100, 250, "r=0 b=99"},      // 0.5: hue 764
      {100, 100, 0, ""},                // same levels: nothing written
      {100, 50, 0, "g=50 b=49"},
      {100, 50, 500, "r=50 g=0 b=0"},   // a whole cycle: phase 0 again
      {50, 100, 10657, "r=100"},        // a whole cycle of 10,657 ms
      {50, 100, 10657 / 4, "r=50 g=100"},
  };
  lighting::SetState(0);
  Step();
  for (const row& r : rows) {
    Ribbon().SetSpeed(r.uSpeed);
    Ribbon().SetBrightness(r.uBrightness);
    m_clock.Advance(r.uAdvanceMs);
    lighting::Tick();
    EXPECT_EQ(Step(), r.pszWrites) << r.uSpeed << " " << r.uBrightness << " +" << r.uAdvanceMs;
  }
}

TEST_F(Lighting, RunningAnimationContinuesAcrossStates) {
  Boot({"RGBRibbon"});
  Ribbon().SetSpeed(100);
  Ribbon().SetBrightness(100);
  lighting::Init();
  lighting::SetState(0);
  lighting::Tick();
  m_clock.Advance(250);
  lighting::SetState(1);  // no restart: the 250 ms still count
  Step();
  lighting::Tick();
  EXPECT_EQ(Step(), "r=50 g=100");
  lighting::SetState(2);
  m_clock.Advance(100);
  lighting::SetState(0);  // restarted: the time while off does not count
  Step();
  lighting::Tick();
  EXPECT_EQ(Step(), "r=50 g=100");
}

// Colour sequences: x = colours x phase; the fade between colour x and the
// next follows (1 - cos(f x pi)) / 2 and wraps to the first colour.
TEST_F(Lighting, SequenceAtChosenTimes) {
  Boot({"RGBRibbon"});
  cfgrgbribbon& ribbon = Ribbon();
  ribbon.SetType(1);
  ribbon.SetSpeed(100);
  ASSERT_TRUE(ribbon.SetActive(3));
  ASSERT_TRUE(ribbon.SetColor(0, rgbcolor::FromRgb(0x10, 0x20, 0x30)));
  ASSERT_TRUE(ribbon.SetColor(1, rgbcolor::FromRgb(0x31, 0x50, 0x70)));
  ASSERT_TRUE(ribbon.SetColor(2, rgbcolor::FromRgb(0xFF, 0x00, 0x80)));
  lighting::Init();
  struct row {
    uint32_t uActive;
    uint32_t uAdvanceMs;
    const char* pszWrites;
  };
  const row rows[] = {
      {2, 0, "r=16 g=32 b=48"},    // phase 0: the first colour
      {2, 250, "r=32 g=56 b=80"},  // x 0.5, w 0.5: the mean, truncated (32.5 -> 32)
      {2, 250, "r=49 g=80 b=112"}, // x 1: the second colour
      {2, 250, "r=32 g=56 b=80"},  // fading back to the first
      {3, 100, "r=116 g=18 b=81"}, // x 2.55 of 3, w 0.578: from the third towards the first
      {1, 0, "r=16 g=32 b=48"},    // one colour: that colour
  };
  lighting::SetState(0);
  Step();
  for (const row& r : rows) {
    ASSERT_TRUE(ribbon.SetActive(r.uActive));
    m_clock.Advance(r.uAdvanceMs);
    lighting::Tick();
    EXPECT_EQ(Step(), r.pszWrites) << r.uActive << " +" << r.uAdvanceMs;
  }
}

// A slow cycle ticked every millisecond writes only the levels that change.
TEST_F(Lighting, AnimationWritesOnlyChanges) {
  Boot({"RGBRibbon"});
  Ribbon().SetSpeed(0);
  Ribbon().SetBrightness(100);
  lighting::Init();
  lighting::SetState(0);
  Step();
  unsigned uWrites = 0;
  for (int i = 0; i < 1000; ++i) {
    lighting::Tick();
    if (!Step().empty()) ++uWrites;
    m_clock.Advance(1);
  }
  EXPECT_GE(uWrites, 1u);
  EXPECT_LE(uWrites, 5u);
}

}  // namespace
