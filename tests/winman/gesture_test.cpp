// Touches becoming gestures: the tap and drag thresholds as a table of
// scripted touches, the velocity of a release, and the routing of a press
// to the control under the finger.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fakeclock.h"
#include "support/probectl.h"
#include "support/scripttouch.h"
#include "support/uidriver.h"
#include "winman/controlrenderer.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"
#include "winman/refresh.h"

namespace {

std::string Names(const std::vector<int32_t>& v) {
  std::string s;
  for (int32_t t : v) {
    const char* psz = t == gesturetype::PRESS       ? "PRESS"
                      : t == gesturetype::MOVE      ? "MOVE"
                      : t == gesturetype::DRAG      ? "DRAG"
                      : t == gesturetype::RELEASE   ? "RELEASE"
                      : t == gesturetype::TAP       ? "TAP"
                      : t == gesturetype::DRAGSTART ? "DRAGSTART"
                                                    : "?";
    s += (s.empty() ? "" : " ") + std::string(psz);
  }
  return s;
}

int Deliver(void* pContext, gestureevent* pEvent) { return static_cast<controlset*>(pContext)->DeliverGesture(pEvent); }

// One poll of the recogniser: the clock moves on, then the finger is where
// the step says.
struct step {
  uint32_t uAfterMs;
  bool bDown;
  int x, y;
};

const step DOWN_AT_50 = {0, true, 50, 50};
const step UP = {10, false, 0, 0};

TEST(Gestures, ThresholdsAsScriptedTouches) {
  const uint32_t TAP = gestureflag::TAP, DRAG = gestureflag::DRAG;
  const struct {
    const char* pszWhat;
    uint32_t uFlags;      // what the control under the finger asks for
    int32_t iRefused;     // the one event type it refuses, -1 none
    std::vector<step> vSteps;
    const char* pszEvents;
  } vCases[] = {
      {"tap lifted at once", TAP, -1, {DOWN_AT_50, UP}, "PRESS TAP RELEASE"},
      {"tap after 20 px", TAP, -1, {DOWN_AT_50, {10, true, 70, 30}, UP}, "PRESS MOVE TAP RELEASE"},
      {"21 px on x is no tap", TAP, -1, {DOWN_AT_50, {10, true, 71, 50}, UP}, "PRESS MOVE"},
      {"21 px on y is no tap", TAP, -1, {DOWN_AT_50, {10, true, 50, 29}, UP}, "PRESS MOVE"},
      {"held 200 ms is a tap", TAP, -1, {DOWN_AT_50, {200, true, 50, 50}, UP}, "PRESS MOVE TAP RELEASE"},
      {"held 201 ms ends silently", TAP, -1, {DOWN_AT_50, {201, true, 50, 50}, {10, true, 50, 50}, UP}, "PRESS MOVE"},
      {"held 201 ms becomes a drag", TAP | DRAG, -1, {DOWN_AT_50, {201, true, 50, 50}, {10, true, 60, 50}, UP},
       "PRESS MOVE DRAGSTART DRAG RELEASE"},
      {"tap or drag, lifted early", TAP | DRAG, -1, {DOWN_AT_50, {10, true, 55, 50}, UP}, "PRESS MOVE TAP RELEASE"},
      {"drag starts on the first move poll", DRAG, -1, {DOWN_AT_50, {10, true, 50, 50}, {10, true, 80, 50}, UP},
       "PRESS MOVE DRAGSTART DRAG RELEASE"},
      {"a refused move ends the touch", TAP, gesturetype::MOVE, {DOWN_AT_50, {10, true, 50, 50}, UP}, "PRESS MOVE"},
      {"a refused drag start cancels", DRAG, gesturetype::DRAGSTART, {DOWN_AT_50, {10, true, 60, 50}, UP},
       "PRESS MOVE DRAGSTART RELEASE"},
      {"a refused drag releases", DRAG, gesturetype::DRAG,
       {DOWN_AT_50, {10, true, 60, 50}, {10, true, 70, 50}, {10, true, 80, 50}, UP},
       "PRESS MOVE DRAGSTART DRAG RELEASE"},
      {"taken with no flags: the press only", 0, -1, {DOWN_AT_50, {10, true, 50, 50}, UP}, "PRESS"},
      {"a refused press falls through", TAP, gesturetype::PRESS, {DOWN_AT_50, {10, true, 50, 50}, UP}, "PRESS"},
      {"outside every control: nothing", TAP, -1, {{0, true, 150, 50}, {10, true, 50, 50}, UP}, ""},
      {"a second touch after a release", TAP, -1, {DOWN_AT_50, UP, DOWN_AT_50, UP}, "PRESS TAP RELEASE PRESS TAP RELEASE"},
  };
  for (const auto& c : vCases) {
    SCOPED_TRACE(c.pszWhat);
    fakeclock clock;
    scripttouch touch;
    controlstack page(nullptr, false, {0, 0, 200, 100});
    gestureprobe below(&page, {0, 0, 100, 100}, TAP);  // hit only when the one above refuses
    gestureprobe taker(&page, {0, 0, 100, 100}, c.uFlags);
    if (c.iRefused >= 0) taker.SetAnswer(c.iRefused, 0);
    controlset set;
    set.SetRoot(&page);
    gesturemanreal gm(&touch, Deliver, &set);
    gm.Poll();  // untouched: ready
    for (const step& s : c.vSteps) {
      clock.Advance(s.uAfterMs);
      if (s.bDown)
        touch.Press(s.x, s.y);
      else
        touch.Release();
      gm.Poll();
    }
    EXPECT_EQ(Names(taker.Types()), c.pszEvents);
    for (const gestureevent& e : taker.vEvents) EXPECT_EQ(e.m_pTarget, &taker);
    EXPECT_EQ(Names(below.Types()), c.iRefused == gesturetype::PRESS ? "PRESS MOVE TAP RELEASE" : "");
    set.SetRoot(nullptr);
  }
}

TEST(Gestures, AFingerOnTheScreenAtStartOrAClosedSourceGivesNothing) {
  fakeclock clock;
  scripttouch touch;
  controlstack page(nullptr, false, {0, 0, 200, 100});
  gestureprobe taker(&page, {0, 0, 100, 100}, gestureflag::TAP);
  controlset set;
  set.SetRoot(&page);
  gesturemanreal gm(&touch, Deliver, &set);
  touch.Press(50, 50);
  gm.Poll();
  gm.Poll();
  touch.SetOpen(false);
  touch.Release();
  gm.Poll();
  touch.Press(50, 50);
  gm.Poll();
  EXPECT_EQ(Names(taker.Types()), "");
  touch.SetOpen(true);
  touch.Release();
  gm.Poll();
  touch.Press(50, 50);
  gm.Poll();
  EXPECT_EQ(Names(taker.Types()), "PRESS");
  set.SetRoot(nullptr);
}

// The filter weights the newest sample a quarter; a release carries it.
TEST(Gestures, ReleaseCarriesTheFilteredVelocity) {
  fakeclock clock;
  scripttouch touch;
  controlstack page(nullptr, false, {0, 0, 200, 100});
  gestureprobe taker(&page, {0, 0, 200, 100}, gestureflag::DRAG);
  controlset set;
  set.SetRoot(&page);
  gesturemanreal gm(&touch, Deliver, &set);
  gm.Poll();
  touch.Queue({{0, true, 50, 50}, {0, true, 60, 50}, {0, true, 70, 40}, {0, true, 90, 40}, {0, true, 90, 40}, {0, false, 0, 0}});
  for (int i = 0; i < 6; ++i) {
    clock.Advance(i == 4 ? 0 : 10);  // a poll in the same millisecond adds no sample
    gm.Poll();
  }
  ASSERT_EQ(Names(taker.Types()), "PRESS MOVE DRAGSTART DRAG DRAG DRAG RELEASE");
  const gestureevent& rel = taker.vEvents.back();
  // 1000 px/s first; then 250 + 750 = 1000; then 500 + 750 = 1250 on x.
  // On y: 0, then -250, then -187.5.
  EXPECT_FLOAT_EQ(rel.m_fX, 1250.0f);
  EXPECT_FLOAT_EQ(rel.m_fY, -187.5f);
  set.SetRoot(nullptr);
}

TEST(Gestures, PressRoutingTopMostFirst) {
  fakeclock clock;
  scripttouch touch;
  controlstack page(nullptr, false, {0, 0, 200, 100});
  gestureprobe low(&page, {0, 0, 100, 100}, gestureflag::TAP, 1);
  low.SetZ(1);
  gestureprobe later(&page, {0, 0, 100, 100}, gestureflag::TAP, 1);  // equal z: added later wins
  later.SetZ(1);
  gestureprobe under(&page, {0, 0, 100, 100}, gestureflag::TAP, 1);  // z 0: below both
  control hiddenparent(&page);
  hiddenparent.SetRect({0, 0, 100, 100});
  hiddenparent.SetZ(5);
  hiddenparent.SetVisible(false);
  gestureprobe unseen(&hiddenparent, {0, 0, 100, 100}, gestureflag::TAP, 1);
  unseen.SetZ(5);
  controlset set;
  set.SetRoot(&page);
  set.Render(nullptr, nullptr);  // sorts the stack by z
  gestureevent ev = {gesturetype::PRESS, nullptr, 0, 0, 50.7f, 50.2f, 0};
  EXPECT_TRUE(set.DeliverGesture(&ev));
  EXPECT_EQ(ev.m_pTarget, &later);
  EXPECT_EQ(ev.m_uFlags, gestureflag::TAP);
  EXPECT_TRUE(unseen.vEvents.empty());
  EXPECT_TRUE(low.vEvents.empty());
  later.SetVisible(false);
  ev = {gesturetype::PRESS, nullptr, 0, 0, 50, 50, 0};
  EXPECT_TRUE(set.DeliverGesture(&ev));
  EXPECT_EQ(ev.m_pTarget, &low);
  set.SetRoot(nullptr);
}

// In a tree stack a control's dependants are offered a press before it.
TEST(Gestures, TreeStacksOfferDependantsFirst) {
  controlstack tree(nullptr, true, {0, 0, 200, 100});
  gestureprobe row(&tree, {0, 0, 100, 50}, gestureflag::TAP);
  gestureprobe rowbutton(&row, {10, 10, 20, 20}, gestureflag::TAP);
  gestureprobe other(&tree, {150, 0, 50, 50}, gestureflag::TAP);
  controlset set;
  set.SetRoot(&tree);
  gestureevent ev = {gesturetype::PRESS, nullptr, 0, 0, 15, 15, 0};
  EXPECT_TRUE(set.DeliverGesture(&ev));
  EXPECT_EQ(ev.m_pTarget, &rowbutton);
  ev = {gesturetype::PRESS, nullptr, 0, 0, 50, 40, 0};
  EXPECT_TRUE(set.DeliverGesture(&ev));
  EXPECT_EQ(ev.m_pTarget, &row);
  ev = {gesturetype::PRESS, nullptr, 0, 0, 120, 40, 0};
  EXPECT_FALSE(set.DeliverGesture(&ev));
  set.SetRoot(nullptr);
}

// A button whose page deletes it when it reports its tap: the rest of the
// touch goes nowhere.
TEST(Gestures, ATargetDeletedByItsOwnTapGetsNoMore) {
  struct button : gestureprobe {
    button(control* p) : gestureprobe(p, {0, 0, 100, 100}, gestureflag::TAP) {}
    int OnGesture(gestureevent* pEvent) override {
      const int r = gestureprobe::OnGesture(pEvent);
      if (pEvent->m_iType == gesturetype::TAP) Notify(this, notifydir::UP, this, notifycode::CLICK, 1, 0);
      return r;
    }
  };
  struct page : controlstack {
    page() : controlstack(nullptr, false, {0, 0, 200, 100}), m_pButton(new button(this)) {}
    int OnNotify(control*, int iCode, int, int) override {
      if (iCode == notifycode::CLICK) m_pButton.reset();
      return 1;
    }
    std::unique_ptr<button> m_pButton;
  } pg;
  uidriver ui(200, 100);
  ui.SetRoot(&pg);
  ui.Tap(50, 50);
  EXPECT_EQ(pg.m_pButton, nullptr);
  ui.Tap(50, 50);  // nothing left to take it
}

}  // namespace

namespace {

// What the test driver's touches become for a control that wants taps and
// drags: a tap, a long press, a drag.
TEST(Gestures, TheDriversTouches) {
  uidriver ui(200, 100);
  controlstack page(nullptr, false, {0, 0, 200, 100});
  gestureprobe pad(&page, {0, 0, 200, 100}, gestureflag::TAP | gestureflag::DRAG);
  ui.SetRoot(&page);
  const struct {
    void (*pfnDo)(uidriver&);
    const char* pszEvents;
  } vCases[] = {
      {[](uidriver& u) { u.Tap(20, 20); }, "PRESS TAP RELEASE"},
      {[](uidriver& u) { u.Drag(20, 20, 120, 20, 2); }, "PRESS MOVE DRAGSTART DRAG RELEASE"},
  };
  for (const auto& c : vCases) {
    pad.vEvents.clear();
    c.pfnDo(ui);
    EXPECT_EQ(Names(pad.Types()), c.pszEvents);
  }
  // A timed script: down 150 ms, up, down again 250 ms, up.
  pad.vEvents.clear();
  const uint32_t t = ui.Clock().Now();
  ui.Touch().Timeline({{t + 5, true, 30, 30}, {t + 155, false, 0, 0}, {t + 205, true, 30, 30}, {t + 455, false, 0, 0}});
  ui.Wait(500);
  const std::string sTimed = Names(pad.Types());
  EXPECT_NE(sTimed.find("TAP RELEASE PRESS"), std::string::npos) << sTimed;
  EXPECT_NE(sTimed.find("MOVE DRAGSTART DRAG"), std::string::npos) << sTimed;  // the second, held past 200 ms
  EXPECT_EQ(sTimed.substr(sTimed.size() - 12), "DRAG RELEASE");
  // The long press became a drag after 200 ms and ended with a release.
  pad.vEvents.clear();
  ui.Hold(20, 20, 300);
  const std::string s = Names(pad.Types());
  EXPECT_NE(s.find("MOVE DRAGSTART DRAG"), std::string::npos) << s;
  EXPECT_EQ(s.substr(s.size() - 7), "RELEASE");
}

// A page destroyed while it is the root leaves the screen; the control that
// holds the touch still gets the rest of it.
TEST(Gestures, ADestroyedRootLeavesTheScreen) {
  uidriver ui(200, 100);
  auto pPage = std::make_unique<controlstack>(nullptr, false, rect{0, 0, 200, 100});
  gestureprobe pad(pPage.get(), {0, 0, 200, 100}, gestureflag::TAP);
  ui.SetRoot(pPage.get());
  ui.Press(20, 20);
  pPage.reset();
  ui.Lift();
  ui.Tap(20, 20);
  EXPECT_EQ(winman::GetRoot(0), nullptr);
  EXPECT_EQ(Names(pad.Types()), "PRESS TAP RELEASE");
}

}  // namespace
