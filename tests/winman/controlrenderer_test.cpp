// The render pass over the three buffers: what each frame repaints, and in
// which order controls are drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfxdc.h"
#include "support/probectl.h"
#include "winman/controlrenderer.h"
#include "winman/simplecontrols.h"

namespace {

uint64_t Area(const rectrgn& rgn) {
  uint64_t n = 0;
  for (uint32_t i = 0; i < rgn.GetCount(); ++i) n += uint64_t(rgn.GetRect(i).w) * rgn.GetRect(i).h;
  return n;
}

bool Covers(const rectrgn& rgn, const rect& r) {
  rectrgn rest;
  rest.AddRect(r);
  rest.SubtractRegion(rgn);
  return rest.GetCount() == 0;
}

// A 200 x 100 screen drawn by a renderer of its own, one pass per Frame.
class RenderPass : public testing::Test {
 protected:
  RenderPass() : m_vPixels(200 * 100, 0), m_dc(m_vPixels.data(), 200, 100, 200), m_page(nullptr, false, {0, 0, 200, 100}) {
    m_set.SetRoot(&m_page);
  }
  ~RenderPass() override { m_set.SetRoot(nullptr); }
  // One frame; the area it repainted.
  const rectrgn& Frame() {
    m_set.Render(&m_dc, nullptr);
    return m_set.GetLastRegion();
  }
  // Frames until the tree is drawn in all three buffers and nothing is left.
  void Settle() {
    for (int i = 0; i < 4; ++i) Frame();
  }
  uint32_t Pixel(int x, int y) const { return m_vPixels[y * 200 + x]; }

  std::vector<uint32_t> m_vPixels;
  gfxdc m_dc;
  controlstack m_page;
  controlset m_set;
};

TEST_F(RenderPass, AFrameWithNoChangeDrawsNothingButTicks) {
  struct tickctl : probectl {
    using probectl::probectl;
    void Tick() override { ++m_iTicks; }
    int m_iTicks = 0;
  } box(&m_page, {10, 10, 20, 20}, 0xFFFF0000);
  Settle();
  box.ClearLog();
  const int iTicks = box.m_iTicks;
  EXPECT_EQ(Frame().GetCount(), 0u);
  EXPECT_EQ(box.Draws(), 0u);
  EXPECT_EQ(box.m_iTicks, iTicks + 1);
}

TEST_F(RenderPass, AnInvalidatedControlIsRepaintedOnceInEachBuffer) {
  probectl box(&m_page, {10, 10, 20, 20}, 0xFFFF0000);
  probectl other(&m_page, {100, 10, 20, 20}, 0xFF00FF00);
  Settle();
  box.ClearLog();
  box.Invalidate();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(box.Draws(), 3u);
  EXPECT_EQ(other.Draws(), 3u);  // only while settling, once per buffer
  for (const auto& d : box.DrawLog()) {
    ASSERT_EQ(d.vClip.size(), 1u);
    EXPECT_EQ(d.vClip[0].x, 10);
    EXPECT_EQ(d.vClip[0].w, 20u);
  }
}

TEST_F(RenderPass, AMovedControlRepaintsItsOldAndNewPlaceInEachBuffer) {
  probectl back(&m_page, {0, 0, 200, 100}, 0xFF000080, -1);
  probectl box(&m_page, {10, 10, 20, 20}, 0xFFFF0000);
  Settle();
  box.SetPos(60, 40);
  for (int i = 0; i < 3; ++i) {
    const rectrgn& r = Frame();
    EXPECT_TRUE(Covers(r, {10, 10, 20, 20})) << i;
    EXPECT_TRUE(Covers(r, {60, 40, 20, 20})) << i;
    EXPECT_EQ(Area(r), 800u) << i;
  }
  EXPECT_EQ(Frame().GetCount(), 0u);
  EXPECT_EQ(Pixel(15, 15), 0xFF000080u);  // the background took the old place back
  EXPECT_EQ(Pixel(65, 45), 0xFFFF0000u);
}

TEST_F(RenderPass, AControlFollowsItsMovingParent) {
  control label(&m_page);
  label.SetRect({10, 10, 50, 50});
  probectl button(&label, {5, 5, 10, 10}, 0xFFFF0000);
  Settle();
  label.SetPos(100, 10);
  const rectrgn& r = Frame();
  EXPECT_TRUE(Covers(r, {15, 15, 10, 10}));
  EXPECT_TRUE(Covers(r, {105, 15, 10, 10}));
  EXPECT_EQ(Area(r), 200u);  // the label itself draws nothing
  Settle();
  button.ClearLog();
  label.SetVisible(false);  // the button disappears with it
  EXPECT_TRUE(Covers(Frame(), {105, 15, 10, 10}));
  Settle();
  EXPECT_EQ(button.Draws(), 0u);
}

TEST_F(RenderPass, ShowingAndHidingRepaintsInEachBuffer) {
  probectl box(&m_page, {10, 10, 20, 20}, 0xFFFF0000);
  box.SetVisible(false);
  Settle();
  box.ClearLog();
  box.SetVisible(true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Area(Frame()), 400u) << i;
  EXPECT_EQ(Frame().GetCount(), 0u);
  EXPECT_EQ(box.Draws(), 3u);
  box.SetVisible(false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Area(Frame()), 400u) << i;
  EXPECT_EQ(Frame().GetCount(), 0u);
  EXPECT_EQ(box.Draws(), 3u);  // nothing drawn while hidden
}

TEST_F(RenderPass, AHiddenStackStopsBeingCollectedAfterThreeFrames) {
  controlstack panel(&m_page, false, {0, 0, 100, 100});
  probectl box(&panel, {10, 10, 20, 20}, 0xFFFF0000);
  Settle();
  panel.SetVisible(false);
  for (int i = 1; i <= 5; ++i) {
    Frame();
    EXPECT_EQ(panel.GetIdle(), i < 4 ? i : 4) << i;
  }
  // Hidden and shown again within three frames: it never stops.
  panel.SetVisible(true);
  Settle();
  panel.SetVisible(false);
  Frame();
  Frame();
  box.ClearLog();
  panel.SetVisible(true);
  Frame();
  EXPECT_EQ(panel.GetIdle(), 0);
  Settle();
  EXPECT_EQ(box.Draws(), 2u);  // repainted only in the two buffers drawn while it was hidden
}

TEST_F(RenderPass, RemovedControlsAreRepaintedOverInEachBuffer) {
  probectl back(&m_page, {0, 0, 200, 100}, 0xFF000080, -1);
  control label(&m_page);
  label.SetRect({10, 10, 50, 50});
  probectl button(&label, {0, 0, 10, 10}, 0xFFFF0000);
  probectl mark(&label, {20, 20, 10, 10}, 0xFFFF0000);
  Settle();
  m_page.RemoveChild(&label);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Covers(Frame(), {10, 10, 30, 30})) << i;
  EXPECT_EQ(Frame().GetCount(), 0u);
  EXPECT_EQ(Pixel(12, 12), 0xFF000080u);
}

TEST_F(RenderPass, FlatStacksDrawByZAndKeepTheOrderOfEqualZ) {
  std::vector<std::string> order;
  struct namedctl : probectl {
    namedctl(control* p, const char* n, int32_t z, std::vector<std::string>& o)
        : probectl(p, {0, 0, 50, 50}, 0, z), m_pszName(n), m_order(o) {}
    void Draw(gfxdc& dc, const rect& r, controlrenderer* pR) override {
      probectl::Draw(dc, r, pR);
      m_order.push_back(m_pszName);
    }
    const char* m_pszName;
    std::vector<std::string>& m_order;
  };
  controlstack panel(&m_page, false, {0, 0, 100, 100});
  panel.SetZ(-5);
  namedctl a(&panel, "a", 0, order), b(&panel, "b", 0, order), c(&panel, "c", -1, order);
  controlfill fill(&panel);  // lowest z, under a parent of negative z: still first
  namedctl d(&m_page, "d", -6, order);  // below the panel's entries
  Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "a", "b"}));
  EXPECT_EQ(panel.GetOrdered(0), &fill);
  order.clear();
  a.SetZ(1);  // raised: repainted and drawn last
  Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "b", "a"}));
}

// Two overlapping entries of equal z, in the order a z change left them:
// removing or moving out a third entry keeps that order, so a later repaint
// of either draws them as the screen shows them.
TEST_F(RenderPass, EqualZKeepsItsOrderAcrossRemovals) {
  struct step {
    const char* pszCase;
    void (*pfnRemove)(controlstack& page, control& other, controlstack& elsewhere);
  } const STEPS[] = {
      {"removed", [](controlstack& page, control& other, controlstack&) { page.RemoveChild(&other); }},
      {"moved to another stack", [](controlstack&, control& other, controlstack& elsewhere) { other.SetParent(&elsewhere); }},
      {"moved to the end of its own stack", [](controlstack& page, control& other, controlstack&) {
         page.MoveChild(&other, &page);
       }},
  };
  for (const step& t : STEPS) {
    SCOPED_TRACE(t.pszCase);
    controlstack elsewhere(nullptr, false, {0, 0, 10, 10});
    probectl a(&m_page, {10, 10, 40, 40}, 0xFFFF0000);
    probectl b(&m_page, {30, 30, 40, 40}, 0xFF00FF00);
    probectl other(&m_page, {150, 10, 20, 20}, 0xFF0000FF);
    Settle();
    EXPECT_EQ(Pixel(40, 40), 0xFF00FF00u);  // b, added later, on top
    a.SetZ(1);
    Settle();
    a.SetZ(0);  // equal again: a stays on top
    Settle();
    EXPECT_EQ(Pixel(40, 40), 0xFFFF0000u);
    t.pfnRemove(m_page, other, elsewhere);
    Settle();
    b.Invalidate();
    Settle();
    EXPECT_EQ(Pixel(40, 40), 0xFFFF0000u);
    EXPECT_EQ(m_page.GetOrdered(0), &b);
    EXPECT_EQ(m_page.GetOrdered(1), &a);
  }
}

TEST_F(RenderPass, TreeStacksDrawEachControlBeforeItsDependants) {
  std::vector<std::string> order;
  struct namedctl : probectl {
    namedctl(control* p, const char* n, int32_t z, std::vector<std::string>& o)
        : probectl(p, {0, 0, 20, 20}, 0, z), m_pszName(n), m_order(o) {}
    void Draw(gfxdc& dc, const rect& r, controlrenderer* pR) override {
      probectl::Draw(dc, r, pR);
      m_order.push_back(m_pszName);
    }
    const char* m_pszName;
    std::vector<std::string>& m_order;
  };
  controlstack tree(&m_page, true, {0, 0, 100, 100});
  namedctl a(&tree, "a", 1, order);
  namedctl a1(&a, "a1", -9, order);
  namedctl b(&tree, "b", 0, order);
  control quiet(&tree);  // draws nothing, but its dependant is drawn
  quiet.SetZ(2);
  namedctl q1(&quiet, "q1", 0, order);
  Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "a1", "q1"}));
}

}  // namespace
