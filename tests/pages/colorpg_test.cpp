// The colour page as the lighting page's colour buttons use it: where the
// field puts a touch, the three ways of choosing kept in step, the keypad
// walk, the ribbon preview and how leaving ends it.
#include "pages/colorpg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgsetting.h"
#include "cmnctl/screenman.h"
#include "lighting.h"
#include "linux/linuxsyscfg.h"
#include "linux/pwm.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "support/pageharness.h"
#include "winman/notifycode.h"

namespace {

colorpg& Page() { return *static_cast<colorpg*>(pages::GetPage(pageid::COLOR)); }

std::vector<std::string> vReturned;
void Returned(const rgbcolor& c, uint32_t uArg) { vReturned.push_back(std::to_string(uArg) + ":" + c.ToText().ToUtf8().c_str()); }

// The sample machine (a mono ribbon) with its lights on the simulated PWM
// files, a manager on the colour page for a colour.
class colourmachine {
 public:
  colourmachine(const rgbcolor& c, bool bLed) {
    syscfg::Load();
    pwm::Open();
    lighting::Init();
    vReturned.clear();
    m.LogIn(pageuser::MANAGER);
    navtrail::GoTo(pageid::LIGHTING);
    colorpg::Setup(c, Returned, 1, bLed);
    navtrail::GoTo(pageid::COLOR);
    m.Frame();
  }
  ~colourmachine() {
    pwm::Close();
    syscfg::Free();
  }
  // A touch held for a frame: the field takes it on the frame after the press.
  void Touch(int x, int y) {
    m.Ui().Press(x, y);
    m.Ui().MoveTo(x, y);
    m.Ui().Lift();
  }
  std::string Ribbon() { return m.Root().ReadFile("/sys/class/backlight/ribbon/brightness"); }
  std::string Shown() {
    std::string s;
    for (uint32_t k = 0; k < 3; ++k)
      s += std::to_string(Page().GetScroll(k).GetPos()) + "/" + std::to_string(int(Page().GetEdit(k).GetValue())) + " ";
    return s + Page().GetColour().ToText().ToUtf8().c_str();
  }

  pageharness m;
};

// The field's active area is 512 x 512 at (111, 90), hue along y and
// saturation along x; the margin clamps to its edge.
TEST(ColourPage, TheFieldTakesTheTouchedPoint) {
  struct touchcase {
    int x, y;
    uint32_t uHue, uSat;
  } const CASES[] = {
      {111, 90, 0, 0},   {622, 601, 255, 255}, {95, 75, 0, 0},
      {367, 346, 128, 128}, {630, 300, 105, 255},
  };
  colourmachine c(rgbcolor::FromRgb(0, 0, 255), false);
  for (const touchcase& t : CASES) {
    c.Touch(t.x, t.y);
    const rgbcolor want = rgbcolor::FromHsv(static_cast<uint8_t>(t.uHue), static_cast<uint8_t>(t.uSat), 255);
    EXPECT_EQ(Page().GetColour(), want) << t.x << "," << t.y;
  }
  // Grey at the left edge: the cursor keeps its hue row.
  c.Touch(111, 300);
  EXPECT_EQ(Page().GetColour(), rgbcolor::FromRgb(255, 255, 255));
  EXPECT_EQ(Page().GetPickerCursor().GetRect().y, 2 * (105 + 31));
  EXPECT_EQ(Page().GetPickerCursor().GetRect().x, 83);
  EXPECT_EQ(c.Shown(), "255/255 255/255 255/255 #FFFFFF");
}

// Enter walks red, green, blue and closes the keypad; a value over 255 is
// held at 255; closing the keypad applies and stays; a scroll bar moved
// while the keypad is open closes it first. Plain colours leave the
// ribbon alone.
TEST(ColourPage, EditsAndScrollBarsStayInStep) {
  colourmachine c(rgbcolor::FromRgb(10, 20, 30), false);
  const std::string sRibbon = c.Ribbon();
  EXPECT_EQ(c.Shown(), "10/10 20/20 30/30 #0A141E");
  c.m.Tap(4);
  EXPECT_FALSE(Page().GetPicker().IsVisible());
  c.m.Type("#300=");
  EXPECT_EQ(c.m.ScreenMan().GetEditTarget(), &Page().GetEdit(1));
  c.m.Type("#1=#2=");
  EXPECT_EQ(c.m.ScreenMan().GetEditTarget(), nullptr);
  EXPECT_TRUE(Page().GetPicker().IsVisible());
  EXPECT_EQ(c.Shown(), "255/255 1/1 2/2 #FF0102");
  c.m.Tap(5);
  c.m.Type("#7|");
  EXPECT_EQ(c.Shown(), "255/255 7/7 2/2 #FF0702");
  c.m.Tap(6);
  cmnctl::scrollbar& red = Page().GetScroll(0);
  control::Notify(&red, notifydir::UP, &red, notifycode::SCROLL_DRAG, 1, 100);
  c.m.Frame();
  EXPECT_EQ(c.m.ScreenMan().GetEditTarget(), nullptr);
  EXPECT_TRUE(Page().GetPicker().IsVisible());
  EXPECT_EQ(c.Shown(), "100/100 7/7 2/2 #640702");
  c.m.Tap(COLOR_UNDO_ID);
  EXPECT_EQ(c.Shown(), "10/10 20/20 30/30 #0A141E");
  EXPECT_EQ(c.Ribbon(), sRibbon);
  EXPECT_EQ(Page().GetNewSwatch().GetRect().w, 100u);
}

// A ribbon colour shows on the ribbon while it is edited; the back button
// ends the preview and hands the colour back once; leaving the page any
// other way ends the preview too.
TEST(ColourPage, LeavingEndsThePreview) {
  struct leavecase {
    const char* pszHow;
    size_t uReturned;
  } const CASES[] = {{"back", 1}, {"switch", 0}, {"sleep", 0}};
  for (const leavecase& l : CASES) {
    colourmachine c(rgbcolor::FromRgb(0, 0, 51), true);
    const std::string sBefore = c.Ribbon();
    EXPECT_EQ(sBefore.substr(sBefore.size() - 2), "20") << l.pszHow;  // max byte 51 of 255
    cmnctl::scrollbar& red = Page().GetScroll(0);
    control::Notify(&red, notifydir::UP, &red, notifycode::SCROLL, 1, 128);
    EXPECT_EQ(c.Ribbon(), sBefore + "50") << l.pszHow;
    const std::string sHow = l.pszHow;
    if (sHow == "back")
      c.m.Tap(c.m.Crumb(1));
    else if (sHow == "switch")
      pages::ShowPage(pageid::MENU);
    else
      pages::SetSleep(true);
    c.m.Frame();
    const uint32_t uIdle = vCfgSetting.GetLightLevel(LIGHT_RIBBON, 0);
    EXPECT_EQ(c.Ribbon(), sBefore + "50" + std::to_string(uIdle)) << l.pszHow;
    EXPECT_EQ(vReturned.size(), l.uReturned) << l.pszHow;
    if (l.uReturned) {
      EXPECT_EQ(vReturned[0], "1:#800033");
      Page().OnMessage(1, nullptr, notifycode::BACK, 0, 0);  // a second back calls nothing
      EXPECT_EQ(vReturned.size(), 1u);
      EXPECT_EQ(c.Ribbon(), sBefore + "50" + std::to_string(uIdle));
    }
  }
}

TEST(ColourPage, Looks) {
  colourmachine c(rgbcolor::FromRgb(200, 40, 90), false);
  c.Touch(300, 200);
  c.m.Frame();
  EXPECT_TRUE(c.m.Shows("pages/colour"));
}

}  // namespace
