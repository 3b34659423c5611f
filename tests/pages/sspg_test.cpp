// The screen saver over the sample machine's customer page: slides from the
// screen-saver folder, centred, a new one every 15 s (also at once when the
// saver comes back after longer), the turn into sleep at the auto-sleep idle
// time, and presses and buttons that end it without reaching the page below.
#include "pages/sspg.h"

#include <gtest/gtest.h>

#include <string>

#include "cfgsetting.h"
#include "dloglink.h"
#include "images.h"
#include "pages.h"
#include "pages/page.h"
#include "pages/xmlmainpg.h"
#include "support/boardio.h"
#include "support/pageharness.h"
#include "support/probectl.h"
#include "winman/refresh.h"

namespace {

sspg& Page() {
  return *static_cast<sspg*>(static_cast<pagedefault*>(pages::GetPage(pages::TABLE_SCREENSAVER))->GetScreen());
}
control* MainRoot() { return pages::GetPage(pageid::MAIN)->GetControl(0); }
control* SaverRoot() { return pages::GetPage(pages::TABLE_SCREENSAVER)->GetControl(0); }
control* SleepRoot() { return pages::GetPage(pages::TABLE_SLEEP)->GetControl(0); }

std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// The slide on show; it must be the current background, centred at its size.
std::string Slide() {
  const gfxdc& image = images::GetImage(IMGCAT_BACKGROUND, 0);
  EXPECT_EQ(Page().GetSlide().GetImage(), &image);
  const int32_t w = static_cast<int32_t>(image.GetWidth()), h = static_cast<int32_t>(image.GetHeight());
  const std::string s = R(Page().GetSlide().GetRect());
  EXPECT_EQ(s, R({(1024 - w) / 2, (768 - h) / 2, image.GetWidth(), image.GetHeight()}));
  return s;
}

// The customer page with two slides of different sizes in the screen-saver
// folder; the customer page's own screen-saver delay is off, so only the
// test starts the saver.
class savermachine {
 public:
  savermachine() {
    EXPECT_TRUE(m.Root().InstallFixture("images/rgb-40x30.png", "/var/quorlo/ss/wide.png"));
    EXPECT_TRUE(m.Root().InstallFixture("images/rgba-4x3.png", "/var/quorlo/ss/small.png"));
    vCfgSetting.SetSSEnabled(false);
  }
  pageharness m;
};

TEST(ScreenSaver, ANewCentredSlideEveryFifteenSeconds) {
  savermachine s;
  pages::SetScreenSaver(true);
  EXPECT_EQ(winman::GetRoot(0), SaverRoot());
  EXPECT_EQ(Page().GetSlide().GetImage(), nullptr);
  s.m.Frame();  // the first frame puts up the first slide
  const std::string sFirst = Slide();
  s.m.Frame(1499);  // 14.99 s
  EXPECT_EQ(Slide(), sFirst);
  s.m.Frame();  // 15 s
  const std::string sSecond = Slide();
  EXPECT_NE(sSecond, sFirst);
  s.m.Frame(1500);
  EXPECT_EQ(Slide(), sFirst) << "past the last slide, the first again";

  // Back within 15 s of the slide: the same slide; back later: a new one
  // at once.
  s.m.Frame(500);
  s.m.TapAt(500, 400);
  ASSERT_FALSE(pages::IsScreenSaverOn());
  s.m.Wait(5000);
  pages::SetScreenSaver(true);
  s.m.Frame();
  EXPECT_EQ(Slide(), sFirst);
  s.m.TapAt(500, 400);
  s.m.Wait(20000);
  pages::SetScreenSaver(true);
  s.m.Frame();
  EXPECT_EQ(Slide(), sSecond);
}

// The saver turns into sleep on the first frame at which the idle time has
// reached the auto-sleep time (here its smallest, 10 s), before any slide.
TEST(ScreenSaver, SleepsOnceTheAutoSleepTimeIsReached) {
  for (const uint32_t uIdleAtShow : {10000u, 5000u}) {
    savermachine s;
    pages::ResetIdleTime();
    s.m.Wait(uIdleAtShow - 10);
    vCfgSetting.SetAutoSleepTime(0);  // the smallest the setting takes
    ASSERT_EQ(vCfgSetting.GetAutoSleepTime(), 10000u);
    vCfgSetting.SetAutoSleepEnabled(true);
    pages::SetScreenSaver(true);
    s.m.Frame();
    if (uIdleAtShow == 10000) {
      EXPECT_TRUE(pages::IsSleepOn());
      EXPECT_EQ(winman::GetRoot(0), SleepRoot());
      EXPECT_EQ(Page().GetSlide().GetImage(), nullptr) << "no slide before the sleep";
    } else {
      EXPECT_FALSE(pages::IsSleepOn());
      Slide();
      while (pages::GetIdleTime() < 9990) s.m.Frame();
      s.m.Frame();
      EXPECT_EQ(pages::GetIdleTime(), 10000u);
      EXPECT_TRUE(pages::IsSleepOn());
    }
    EXPECT_TRUE(pages::IsScreenSaverOn()) << "the saver stays below the sleep";
    s.m.TapAt(500, 400);
    EXPECT_FALSE(pages::IsSleepOn());
    EXPECT_FALSE(pages::IsScreenSaverOn());
    EXPECT_EQ(winman::GetRoot(0), MainRoot());
  }
}

// The press or button that ends the saver goes no further: the customer
// page gets neither the touch nor the key (a key there shows its cursor).
TEST(ScreenSaver, APressOrAButtonEndsItAndNeverReachesThePageBelow) {
  savermachine s;
  boardio io(s.m);
  gestureprobe probe(MainRoot(), {0, 0, 1024, 768}, 3);
  probe.SetZ(0x7ffffff0);
  auto* pMain = static_cast<xmlmainpg*>(pages::GetPage(pageid::MAIN));

  pages::SetScreenSaver(true);
  s.m.Frame();
  s.m.Ui().Press(500, 400);
  EXPECT_FALSE(pages::IsScreenSaverOn());
  EXPECT_EQ(winman::GetRoot(0), MainRoot());
  s.m.Ui().Lift();
  s.m.Frame(3);
  EXPECT_TRUE(probe.vEvents.empty());

  pages::SetScreenSaver(true);
  s.m.Wait(100);
  io.Press(4);
  s.m.Wait(50);
  EXPECT_FALSE(pages::IsScreenSaverOn());
  EXPECT_EQ(winman::GetRoot(0), MainRoot());
  s.m.Wait(1500);  // held past the start of the repeats
  EXPECT_FALSE(pMain->IsCursorOn());
  io.Release();
  s.m.Wait(100);
  EXPECT_FALSE(pMain->IsCursorOn());
  EXPECT_TRUE(probe.vEvents.empty());
}

TEST(ScreenSaver, ReportsTheScreensaverModeToTheDataLogger) {
  pageharness m;
  dloglink link(m.Ui().Clock().Now());  // closes the socket before the machine goes
  ASSERT_TRUE(link.Listen());
  ASSERT_TRUE(link.RunUntil([&] { return LastStatusMode(link.logger) == "special boot"; }, 1000));
  pages::SetScreenSaver(true);
  EXPECT_TRUE(link.RunUntil([&] { return LastStatusMode(link.logger) == "idle screensaver"; }, 1000))
      << LastStatusMode(link.logger);
}

}  // namespace
