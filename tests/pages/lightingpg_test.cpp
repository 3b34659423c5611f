// The lighting page on boards with no ribbon, a mono ribbon and an RGB
// ribbon: which rows it offers, what a level change writes to the settings
// and to the PWM outputs, and the way to the colour page and back.
#include "pages/lightingpg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgsetting.h"
#include "lighting.h"
#include "linux/linuxsyscfg.h"
#include "linux/pwm.h"
#include "pages.h"
#include "pages/colorpg.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"
#include "winman/notifycode.h"

namespace {

lightingpg& Page() { return *static_cast<lightingpg*>(pages::GetPage(pageid::LIGHTING)); }

const char* const CHANNELS[] = {"backlight", "nozzle", "ribbon", "red", "green", "blue"};

// The sample machine with its ribbon feature replaced, the lights on the
// simulated PWM files, a manager on the lighting page.
class lightsmachine {
 public:
  explicit lightsmachine(const char* pszRibbon) {
    std::string s = m.Root().ReadFile("/var/system.xml");
    s.replace(s.find("MonoRibbon"), 10, pszRibbon);
    EXPECT_TRUE(m.Root().WriteFile("/var/system.xml", s));
    syscfg::Load();
    pwm::Open();
    lighting::Init();
    Writes();
  }
  ~lightsmachine() {
    pwm::Close();
    syscfg::Free();
  }
  void Open() {
    m.LogIn(pageuser::MANAGER);
    navtrail::GoTo(pageid::LIGHTING);
    m.Frame();
  }
  // What was written to the PWM outputs since the last call: "nozzle=100".
  std::string Writes() {
    std::string sOut;
    for (uint32_t i = 0; i < sizeof(CHANNELS) / sizeof(CHANNELS[0]); ++i) {
      const std::string sAll = m.Root().ReadFile(std::string("/sys/class/backlight/") + CHANNELS[i] + "/brightness");
      if (sAll.size() > m_auSeen[i]) sOut += std::string(" ") + CHANNELS[i] + "=" + sAll.substr(m_auSeen[i]);
      m_auSeen[i] = sAll.size();
    }
    return sOut.empty() ? sOut : sOut.substr(1);
  }
  // A scroll-bar event of an adjuster, as its thumb sends it.
  void Drag(uint32_t uAdj, int iCode, int iPos) {
    cmnctl::scrollbar& s = Page().GetAdjuster(uAdj).GetScroll();
    control::Notify(&s, notifydir::UP, &s, iCode, 1, iPos);
  }

  pageharness m;
  size_t m_auSeen[6] = {};
};

cfgrgbribbon& Ribbon() { return vCfgSetting.GetRibbon(LIGHT_RIBBON, 0); }

// Rows by ribbon and mode: the mode choice, Speed, Brightness and the
// colour buttons.
TEST(LightingPage, RowsFollowTheRibbon) {
  struct rowcase {
    const char* pszRibbon;
    uint32_t uType, uActive;
    bool bType, bSpeed, bBright;
    uint32_t uButtons;
    const char* pszGolden;
  } const CASES[] = {
      {"NoRibbon", 0, 1, false, false, false, 0, "pages/lighting-none"},
      {"MonoRibbon", 0, 1, false, false, true, 0, nullptr},
      {"RGBRibbon", 0, 1, true, true, true, 0, nullptr},
      {"RGBRibbon", 1, 1, true, false, false, 1, nullptr},
      {"RGBRibbon", 1, 2, true, true, false, 2, "pages/lighting-two-colours"},
  };
  for (const rowcase& c : CASES) {
    lightsmachine l(c.pszRibbon);
    Ribbon().SetType(c.uType);
    Ribbon().SetActive(c.uActive);
    l.Open();
    const std::string sCase = std::string(c.pszRibbon) + " " + std::to_string(c.uType) + "/" + std::to_string(c.uActive);
    EXPECT_EQ(Page().GetType().GetRect().y >= 0, c.bType) << sCase;
    if (c.bType) {
      EXPECT_EQ(Page().GetType().GetSelection(), c.uType == 0 ? 0u : c.uActive) << sCase;
    }
    EXPECT_EQ(Page().GetAdjuster(4).IsVisible(), c.bSpeed) << sCase;
    EXPECT_EQ(Page().GetAdjuster(5).IsVisible(), c.bBright) << sCase;
    uint32_t uButtons = 0;
    for (uint32_t i = 0; i < 2; ++i) uButtons += Page().GetColorBtn(i).GetState() == BTN_NORMAL ? 1 : 0;
    EXPECT_EQ(uButtons, c.uButtons) << sCase;
    EXPECT_FALSE(Page().GetAdjuster(8).IsVisible());
    if (c.pszGolden) {
      l.m.Frame();
      EXPECT_TRUE(l.m.Shows(c.pszGolden)) << sCase;
    }
  }
}

// Showing the page writes nothing: a stored dispensing level of the screen
// that differs from its idle level stays. A change by the user is written
// and shown at once; the nozzle's dispensing level shows while dragged.
TEST(LightingPage, LevelsAreWrittenAndShown) {
  lightsmachine l("MonoRibbon");
  vCfgSetting.SetLightLevel(0, 0, 70);
  vCfgSetting.SetLightLevel(0, 1, 90);
  vCfgSetting.SetLightLevel(1, 0, 20);
  vCfgSetting.SetLightLevel(1, 1, 100);
  l.Open();
  EXPECT_EQ(vCfgSetting.GetLightLevel(0, 1), 90u);
  EXPECT_EQ(Page().GetAdjuster(0).GetValue().GetText(), L" 70%");
  l.Writes();
  struct stepcase {
    uint32_t uAdj;
    int iCode, iPos;
    const char* pszWrites;
  } const STEPS[] = {
      {2, notifycode::SCROLL_BEGIN, 0, "backlight=90 nozzle=100 ribbon=100"},
      {2, notifycode::SCROLL_DRAG, 60, "nozzle=60"},
      {2, notifycode::SCROLL_END, 0, "backlight=70 nozzle=20"},
      {1, notifycode::SCROLL, 5, "nozzle=5"},
      {0, notifycode::SCROLL, 100, "backlight=100"},
      {5, notifycode::SCROLL, 40, "ribbon=40"},
  };
  for (const stepcase& s : STEPS) {
    l.Drag(s.uAdj, s.iCode, s.iPos);
    EXPECT_EQ(l.Writes(), s.pszWrites) << s.uAdj << " " << s.iCode;
  }
  EXPECT_EQ(vCfgSetting.GetLightLevel(1, 1), 60u);
  EXPECT_EQ(vCfgSetting.GetLightLevel(1, 0), 5u);
  EXPECT_EQ(vCfgSetting.GetLightLevel(0, 1), 100u);
  EXPECT_EQ(vCfgSetting.GetLightLevel(2, 0), 40u);
  EXPECT_EQ(Page().GetAdjuster(1).GetValue().GetText(), L"  5%");
  EXPECT_EQ(Page().GetAdjuster(0).GetValue().GetText(), L"100%");
}

// A colour button opens the colour page on that colour; leaving it hands
// the colour back to the ribbon.
TEST(LightingPage, ColoursComeBackFromTheColourPage) {
  lightsmachine l("RGBRibbon");
  Ribbon().SetType(1);
  Ribbon().SetActive(2);
  l.Open();
  cmnctl::menubtn& btn = Page().GetColorBtn(1);  // below the fold: as its tap tells it
  control::Notify(&btn, notifydir::UP, &btn, notifycode::CLICK, LIGHTING_COLOR_ID + 1, 0);
  l.m.Frame();
  ASSERT_EQ(l.m.Current(), pages::GetPage(pageid::COLOR));
  colorpg& c = *static_cast<colorpg*>(pages::GetPage(pageid::COLOR));
  const rgbcolor first = Ribbon().GetColor(0), second = Ribbon().GetColor(1);
  EXPECT_EQ(c.GetColour(), second);
  // Red moved on the colour page: the edited colour is the second with
  // another red.
  const uint8_t uRed = second.GetRed() == 0x12 ? 0x34 : 0x12;
  cmnctl::scrollbar& red = c.GetScroll(0);
  control::Notify(&red, notifydir::UP, &red, notifycode::SCROLL, 1, uRed);
  const rgbcolor edited = rgbcolor::FromRgb(uRed, second.GetGreen(), second.GetBlue());
  ASSERT_EQ(c.GetColour(), edited);
  EXPECT_EQ(Ribbon().GetColor(1), second);  // nothing handed back while the page is open
  l.m.Tap(l.m.Crumb(1));
  EXPECT_EQ(l.m.Current(), pages::GetPage(pageid::LIGHTING));
  EXPECT_EQ(Ribbon().GetColor(1), edited);
  EXPECT_EQ(Ribbon().GetColor(0), first);
}

}  // namespace
