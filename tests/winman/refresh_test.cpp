// Frame pacing of the window manager: at most one frame per interval, none
// while a flip is pending, no catching up; one flip per render pass, with
// the renderer's buffer and the screen's in step; the gesture hook.
#include <gtest/gtest.h>
#include <syslog.h>

#include <vector>

#include "support/fakeclock.h"
#include "support/memscreen.h"
#include "support/probectl.h"
#include "support/scripttouch.h"
#include "support/golden.h"
#include "support/uidriver.h"
#include "winman/notifycode.h"
#include "winman/simplecontrols.h"
#include "winman/refresh.h"

namespace {

struct tickpage : controlstack {
  tickpage() : controlstack(nullptr, false, {0, 0, 64, 48}) {}
  void Tick() override { ++m_iTicks; }
  int m_iTicks = 0;
};

class Refresh : public testing::Test {
 protected:
  Refresh() : m_clock(5000), m_screen(64, 48) {
    winman::Init();
    winman::BindScreen(0, &m_screen, &m_touch);
    winman::SetRoot(0, &m_page);
    m_screen.SetAutoComplete(true);
  }
  ~Refresh() override {
    winman::SetRoot(0, nullptr);
    winman::SetGestureHook(0, nullptr, nullptr);
    winman::BindScreen(0, nullptr, nullptr);
  }
  // Main-loop passes at the given times from now; the passes that drew.
  std::vector<uint32_t> Passes(const std::vector<uint32_t>& vAt) {
    std::vector<uint32_t> vDrawn;
    const uint32_t uStart = m_clock.Now();
    for (uint32_t uAt : vAt) {
      m_clock.Set(uStart + uAt);
      const uint32_t uBefore = m_screen.GetFlips();
      winman::Tick();
      if (m_screen.GetFlips() != uBefore) vDrawn.push_back(uAt);
    }
    return vDrawn;
  }

  fakeclock m_clock;
  memscreen m_screen;
  scripttouch m_touch;
  tickpage m_page;
};

TEST_F(Refresh, AtMostOneFramePerIntervalAndNoCatchingUp) {
  const struct {
    uint32_t uRate;
    std::vector<uint32_t> vPasses, vDrawn;
  } vCases[] = {
      {100, {3, 6, 9, 12, 15, 18, 21, 24, 27}, {12, 24}},  // 3 ms apart: every fourth pass
      {100, {10, 19, 20, 45, 50, 55}, {10, 20, 45, 55}},   // a late frame moves the schedule
      {60, {16, 17, 33, 34}, {17, 34}},                    // 1000 / 60 taken up: 17 ms
      {0, {16, 17, 33, 34}, {17, 34}},                     // 0 keeps the rate
  };
  for (const auto& c : vCases) {
    winman::SetFrameRate(c.uRate);
    Passes({100});  // a frame now: the schedule starts here
    EXPECT_EQ(Passes(c.vPasses), c.vDrawn) << "rate " << c.uRate;
  }
}

TEST_F(Refresh, NoFrameGestureOrTickWhileAFlipIsPending) {
  m_screen.SetAutoComplete(false);
  winman::SetFrameRate(100);
  EXPECT_EQ(Passes({10}), std::vector<uint32_t>{10});
  const int iTicks = m_page.m_iTicks;
  const uint32_t uPolls = m_touch.GetPolls();
  EXPECT_TRUE(Passes({20, 30, 40}).empty());
  EXPECT_EQ(m_page.m_iTicks, iTicks);
  EXPECT_EQ(m_touch.GetPolls(), uPolls);
  m_screen.CompleteFlip();
  EXPECT_EQ(Passes({1}), std::vector<uint32_t>{1});  // due long ago: drawn at once, once
  EXPECT_EQ(m_page.m_iTicks, iTicks + 1);
  EXPECT_EQ(m_touch.GetPolls(), uPolls + 1);
}

// Every render pass is followed by exactly one flip, so the buffer the
// renderer drew into is the one the flip put on show.
TEST_F(Refresh, TheRendererAndTheScreenStayInStep) {
  probectl box(&m_page, {0, 0, 10, 10}, 0xFFFF0000);
  winman::SetFrameRate(100);
  for (uint32_t i = 1; i <= 7; ++i) {
    m_clock.Advance(10);
    winman::Tick();
    EXPECT_EQ(m_screen.GetFlips(), i);
    EXPECT_EQ(m_screen.GetFrames(), i);
    EXPECT_EQ(vWinmanScreens[0].m_set.GetBuffer(), m_screen.GetShown()) << i;
  }
  for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(m_screen.GetBufferPixel(b, 5, 5), 0xFFFF0000u) << b;
}

TEST_F(Refresh, WithoutACanvasGesturesArePolledButNothingIsDrawn) {
  winman::BindScreen(0, nullptr, &m_touch);
  const uint32_t uPolls = m_touch.GetPolls();
  m_clock.Advance(100);
  winman::Tick();
  EXPECT_EQ(m_touch.GetPolls(), uPolls + 1);
  EXPECT_EQ(m_page.m_iTicks, 0);
  winman::BindScreen(0, &m_screen, nullptr);  // and no touch: no gestures
  m_clock.Advance(100);
  winman::Tick();
  EXPECT_EQ(m_touch.GetPolls(), uPolls + 1);
  EXPECT_EQ(m_page.m_iTicks, 1);
}

// The hook sees every event and decides how it is delivered.
TEST_F(Refresh, TheGestureHookSeesEveryEvent) {
  static std::vector<int32_t> vSeen;
  vSeen.clear();
  gestureprobe button(&m_page, {0, 0, 64, 48}, gestureflag::TAP);
  winman::SetGestureHook(
      0,
      [](void* pArg, gestureevent* pEvent, winman::deliverfn pfnDeliver, uint32_t uScreen) {
        EXPECT_EQ(pArg, &vSeen);
        vSeen.push_back(pEvent->m_iType);
        return pfnDeliver(uScreen, pEvent);
      },
      &vSeen);
  winman::SetFrameRate(100);
  for (bool bDown : {false, true, true, false}) {
    if (bDown)
      m_touch.Press(20, 20);
    else
      m_touch.Release();
    m_clock.Advance(10);
    winman::Tick();
  }
  const std::vector<int32_t> vAll = {gesturetype::PRESS, gesturetype::MOVE, gesturetype::TAP, gesturetype::RELEASE};
  EXPECT_EQ(vSeen, vAll);
  EXPECT_EQ(button.Types(), vAll);
  EXPECT_EQ(winman::GetRoot(0), &m_page);
}

TEST_F(Refresh, AScreenBeyondTheOneIsFatal) {
  openlog("refresh_test", LOG_PERROR, LOG_USER);  // assertion lines on stderr
  EXPECT_DEATH(winman::SetRoot(1, nullptr), "Assertion failure uIdx<WINMAN_SCREEN_CNT");
}

}  // namespace

namespace {

// The shape of a page test: a page whose one button turns its lamp green,
// driven by a tap on the scripted screen, then checked by its picture.
struct lamppage : controlstack {
  lamppage() : controlstack(nullptr, false, {0, 0, 64, 48}), m_back(this, 0xFF202020), m_lamp(this, 0xFFFF0000),
               m_button(this, {40, 8, 16, 16}, gestureflag::TAP) {
    m_lamp.SetRect({8, 8, 24, 24});
    m_lamp.SetZ(0);
  }
  int OnNotify(control*, int iCode, int iArg1, int) override {
    if (iCode != notifycode::CLICK || iArg1 != 1) return 0;
    m_lamp.SetColour(0xFF00C000);
    return 1;
  }
  controlfill m_back;
  controlfill m_lamp;
  struct : gestureprobe {
    using gestureprobe::gestureprobe;
    int OnGesture(gestureevent* pEvent) override {
      if (pEvent->m_iType == gesturetype::TAP) Notify(this, notifydir::UP, this, notifycode::CLICK, 1, 0);
      return gestureprobe::OnGesture(pEvent);
    }
  } m_button;
};

TEST(PageTest, ATapTurnsTheLampGreen) {
  uidriver ui(64, 48);
  lamppage page;
  ui.SetRoot(&page);
  ui.Tap(&page.m_button);
  EXPECT_EQ(page.m_lamp.GetColour(), 0xFF00C000u);
  ui.Frame(3);
  EXPECT_TRUE(ScreenMatchesGolden("winman/lamp-page-after-tap", ui.Screen()));
}

}  // namespace
