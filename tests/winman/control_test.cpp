// The control tree: insertion, dependants, re-parenting, removal and
// destruction, and the three directions of a notification.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/probectl.h"
#include "winman/control.h"
#include "winman/notifycode.h"

namespace {

std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

std::vector<control*> Entries(const controlstack& s) {
  std::vector<control*> v;
  for (int32_t i = 0; i < s.GetCount(); ++i) v.push_back(s.GetChild(i));
  return v;
}

// A control that records, into a shared log, the name of every handler
// that saw a notification, and answers with a fixed result.
class logctl : public controlstack {
 public:
  logctl(control* pParent, const char* pszName, std::vector<std::string>& log, int iResult = 0)
      : controlstack(pParent, false, rect{0, 0, 100, 100}), m_pszName(pszName), m_log(log), m_iResult(iResult) {}
  int OnNotify(control*, int, int, int) override {
    m_log.push_back(m_pszName);
    return m_iResult;
  }
  const char* m_pszName;
  std::vector<std::string>& m_log;
  int m_iResult;
};

TEST(ControlTree, ChildrenAndDependantsLandInTheNearestStack) {
  controlstack page(nullptr, false, rect{0, 0, 200, 200});
  control label(&page);
  label.SetRect(rect{10, 20, 50, 30});
  control button(&label);  // a dependant: stored in the page, positioned in the label
  button.SetRect(rect{5, 5, 10, 10});
  control after(&page);
  EXPECT_EQ(Entries(page), (std::vector<control*>{&label, &button, &after}));
  EXPECT_EQ(button.GetParent(), &label);
  EXPECT_EQ(label.GetContainer(false), &page);
  EXPECT_EQ(label.GetContainer(true), nullptr);
  EXPECT_FALSE(button.IsDirty());  // a new control starts clean
  EXPECT_EQ(R(button.GetScreenRect()), "15,25 10x10");
  int x = 17, y = 30;
  button.ScreenToLocal(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(2, 5));
  button.LocalToScreen(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(17, 30));
}

TEST(ControlTree, TheEleventhEntryDoublesTheCapacityInOrder) {
  controlstack page(nullptr, false, rect{0, 0, 10, 10});
  std::vector<std::unique_ptr<control>> v;
  for (int i = 0; i < 41; ++i) {
    v.emplace_back(new control(&page));
    if (i == 9) {
      EXPECT_EQ(page.GetCapacity(), 10u);
    }
    if (i == 10) {
      EXPECT_EQ(page.GetCapacity(), 20u);
    }
  }
  EXPECT_EQ(page.GetCapacity(), 80u);
  for (int i = 0; i < 41; ++i) EXPECT_EQ(page.GetChild(i), v[i].get());
}

TEST(ControlTree, RemovingAControlTakesItsDependantsAlong) {
  controlstack page(nullptr, false, rect{0, 0, 200, 200});
  control first(&page);
  control label(&page);
  control button(&label);
  control mark(&button);
  control last(&page);
  page.RemoveChild(&label);
  EXPECT_EQ(Entries(page), (std::vector<control*>{&first, &last}));
  for (control* p : {&label, &button, &mark}) EXPECT_EQ(p->GetParent(), nullptr);
}

TEST(ControlTree, DestroyingStacksAndChildren) {
  control child(nullptr);
  {
    controlstack page(nullptr, false, rect{0, 0, 10, 10});
    child.SetParent(&page);
    auto pGone = std::make_unique<control>(&page);
    pGone.reset();  // a destroyed child first leaves its stack
    EXPECT_EQ(Entries(page), (std::vector<control*>{&child}));
  }
  EXPECT_EQ(child.GetParent(), nullptr);  // the stack's entries survive it
  controlstack page(nullptr, false, rect{0, 0, 10, 10});
  auto pLabel = std::make_unique<control>(&page);
  control button(pLabel.get());
  pLabel.reset();  // with its dependants
  EXPECT_EQ(page.GetCount(), 0);
  EXPECT_EQ(button.GetParent(), nullptr);
}

TEST(ControlTree, ReParenting) {
  controlstack left(nullptr, false, rect{0, 0, 10, 10});
  controlstack right(nullptr, false, rect{0, 0, 10, 10});
  control a(&left), label(&left), b(&left);
  control button(&label);
  label.SetParent(&right);  // moves with its dependant, which keeps its parent
  EXPECT_EQ(Entries(left), (std::vector<control*>{&a, &b}));
  EXPECT_EQ(Entries(right), (std::vector<control*>{&label, &button}));
  EXPECT_EQ(button.GetParent(), &label);
  EXPECT_EQ(label.GetParent(), &right);
  a.SetParent(&left);  // within one stack: moved to the end
  EXPECT_EQ(Entries(left), (std::vector<control*>{&b, &a}));
  label.SetParent(nullptr);
  EXPECT_EQ(right.GetCount(), 0);
  EXPECT_EQ(label.GetParent(), nullptr);
  EXPECT_EQ(button.GetParent(), nullptr);
  control loose(nullptr);
  loose.SetParent(nullptr);  // detached and given no parent: nothing
  EXPECT_EQ(loose.GetParent(), nullptr);
  loose.SetParent(&right);
  EXPECT_EQ(Entries(right), (std::vector<control*>{&loose}));
  EXPECT_TRUE(loose.IsDirty());  // joining a stack repaints it
}

TEST(Notify, TheThreeDirections) {
  std::vector<std::string> log;
  logctl page(nullptr, "page", log);
  logctl panel(&page, "panel", log);
  logctl keys(&panel, "keys", log, 1);
  logctl key(&keys, "key", log);
  logctl sibling(&page, "sibling", log);
  const struct {
    control* pTarget;
    int iDir;
    const char* pszSeen;
  } vCases[] = {
      {&key, notifydir::UP, "key keys"},  // keys handles it: panel and page never see it
      {&panel, notifydir::UP, "panel page"},  // nobody handles it: it ends at the top
      {&page, notifydir::DOWN, "page panel keys key sibling"},
      {&key, notifydir::DOWN, "key"},
      {&keys, notifydir::SELF, "keys"},
      {&key, 7, "key"},  // an unknown direction counts as SELF
  };
  for (const auto& c : vCases) {
    log.clear();
    control::Notify(c.pTarget, c.iDir, nullptr, notifycode::CLICK, 0, 0);
    std::string s;
    for (const std::string& n : log) s += (s.empty() ? "" : " ") + n;
    EXPECT_EQ(s, c.pszSeen) << c.pTarget << " dir " << c.iDir;
  }
}

// A dependant's notification reaches its plain-control parent first; DOWN
// to a plain control reaches it alone.
TEST(Notify, DependantsReportToTheirPlainParent) {
  controlstack page(nullptr, false, rect{0, 0, 100, 100});
  gestureprobe label(&page, rect{0, 0, 50, 50}, 0);
  gestureprobe button(&label, rect{0, 0, 10, 10}, 0);
  label.SetNotifyResult(1);
  control::Notify(&button, notifydir::UP, &button, notifycode::CLICK, 7, 0);
  ASSERT_EQ(label.vNotes.size(), 1u);
  EXPECT_EQ(label.vNotes[0].pSender, &button);
  EXPECT_EQ(label.vNotes[0].iArg1, 7);
  control::Notify(&label, notifydir::DOWN, nullptr, notifycode::LANGUAGE, 0, 0);
  EXPECT_EQ(label.vNotes.size(), 2u);
  EXPECT_EQ(button.vNotes.size(), 1u);  // only its own UP
}

// A page that deletes the row whose button reported, inside the report.
TEST(Notify, AHandlerMayDeleteTheSender) {
  struct listpage : controlstack {
    listpage() : controlstack(nullptr, false, rect{0, 0, 100, 100}) {}
    int OnNotify(control* pSender, int iCode, int, int) override {
      if (iCode != notifycode::CLICK) return 0;
      for (auto& p : m_vRows)
        if (p.get() == pSender) p.reset();
      return 1;
    }
    std::vector<std::unique_ptr<control>> m_vRows;
  } page;
  for (int i = 0; i < 3; ++i) page.m_vRows.emplace_back(new control(&page));
  control* pMiddle = page.m_vRows[1].get();
  control::Notify(pMiddle, notifydir::UP, pMiddle, notifycode::CLICK, 0, 0);
  EXPECT_EQ(Entries(page), (std::vector<control*>{page.m_vRows[0].get(), page.m_vRows[2].get()}));
}

}  // namespace
