// The page model: a derived page's stack hands ticks, gestures and
// notifications to its owner; the stack adapter presents a plain stack.
#include "pages/page.h"

#include <gtest/gtest.h>

#include "support/probectl.h"
#include "support/uidriver.h"
#include "winman/notifycode.h"

namespace {

// Logs what the stack hands it; answers gestures with a set result.
class ownerpage : public page {
 public:
  ownerpage() : m_root(this, 7, false, {0, 0, 1024, 768}), m_probe(&m_root, {0, 0, 100, 100}, gestureflag::TAP) {}
  control* GetControl(uint32_t uScreen) override { return uScreen ? nullptr : &m_root; }
  void Tick(uint32_t uCookie) override { m_vTicks.push_back(uCookie); }
  int OnGesture(uint32_t uCookie, int iChildResult, gestureevent* pEvent) override {
    m_vGestures.push_back({uCookie, iChildResult, pEvent->m_iType});
    return m_iAnswer < 0 ? iChildResult : m_iAnswer;
  }
  int OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int) override {
    m_vMessages.push_back({uSource, iCode, iArg1});
    return 1;
  }

  struct triple {
    uint32_t u;
    int a, b;
    bool operator==(const triple& o) const { return u == o.u && a == o.a && b == o.b; }
  };
  pagestack m_root;
  gestureprobe m_probe;
  int m_iAnswer = -1;  // -1: the child result
  std::vector<uint32_t> m_vTicks;
  std::vector<triple> m_vGestures, m_vMessages;
};

TEST(Page, TheStackHandsTicksGesturesAndNotificationsToItsOwner) {
  uidriver ui;
  ownerpage pg;
  ui.SetRoot(pg.GetControl(0));
  EXPECT_EQ(pg.m_vTicks, std::vector<uint32_t>{7u});
  ui.Tap(50, 50);   // taken by the probe: the owner sees the result
  ui.Tap(500, 500); // taken by nobody
  const std::vector<ownerpage::triple> vWant = {{7, 1, gesturetype::PRESS}, {7, 0, gesturetype::PRESS}};
  EXPECT_EQ(pg.m_vGestures, vWant);
  EXPECT_EQ(pg.m_probe.Types().size(), 3u);

  // The owner has the last word: a press nobody took is taken by the page.
  pg.m_iAnswer = 1;
  pg.m_vGestures.clear();
  ui.Tap(500, 500);
  EXPECT_EQ(pg.m_vGestures.size(), 1u);

  // A hidden stack takes no press and the owner is not asked.
  pg.m_root.SetVisible(false);
  pg.m_vGestures.clear();
  ui.Tap(50, 50);
  EXPECT_TRUE(pg.m_vGestures.empty());

  control::Notify(&pg.m_probe, notifydir::UP, &pg.m_probe, notifycode::CLICK, 5, 0);
  EXPECT_EQ(pg.m_vMessages, (std::vector<ownerpage::triple>{{7, static_cast<int>(notifycode::CLICK), 5}}));
  ui.SetRoot(nullptr);
}

TEST(Page, TheAdapterPresentsItsStackOnScreenZeroAndOwnsIt) {
  controlstack* pScreen = new controlstack(nullptr, false, {0, 0, 10, 10});
  pagedefault pg(pScreen);
  EXPECT_EQ(pg.GetControl(0), pScreen);
  EXPECT_EQ(pg.GetControl(1), nullptr);
  EXPECT_EQ(pg.OnMessage(0, nullptr, notifycode::SHOWN, 0, 0), 0);
}  // the screen goes with the page (a leak would show)

}  // namespace
