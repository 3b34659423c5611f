// The screen manager: docking panels by side and order, the client rect and
// its callback, the edit target's close-before-open order, custom keys and
// the keypad choice.
#include "cmnctl/screenman.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <string>
#include <vector>

#include "cmnctl/keypad.h"
#include "cmnctl/panel.h"
#include "gfx/bmpfont.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"

namespace {

using cmnctl::screenman;

// A panel of a fixed thickness; it may hide another panel while it is
// asked, and it records whether it was asked from inside its own asking.
struct testpanel : cmnctl::panel {
  // The panel itself is passed false, as in testkeypad below. The thickness is fixed, so the rects
  // a test expects follow from the numbers it passes in.
  explicit testpanel(int32_t iThick) : panel(false), iThickness(iThick) {}
  int32_t GetThickness(uint32_t, uint32_t, bool bProbe) override {
    ++uAsked;
    if (bProbe) ++uProbed;
    // The depth is zero on an outer call. A call that arrives before the decrement below finds it
    // above zero and sets bNested, which stays set for the test to read afterwards.
    if (iInside++) bNested = true;
    // This runs on every ask, probes included. From the second ask on the other panel is already
    // hidden, so the request no longer alters the layout.
    if (pHide) GetScreenMan()->ShowPanel(pHide, false);
    --iInside;
    return iThickness;
  }
  // Each docking and undocking leaves one pair of old and new manager, with null standing for
  // none, so a test can compare the whole history of a panel.
  void OnScreenChanged(screenman* pOld, screenman* pNew) override { vChanges.push_back({pOld, pNew}); }
  int32_t iThickness;
  uint32_t uAsked = 0;
  uint32_t uProbed = 0;
  int iInside = 0;
  bool bNested = false;
  panel* pHide = nullptr;
  std::vector<std::pair<screenman*, screenman*>> vChanges;
};

// A keypad that draws nothing and counts what the screen manager asks of it. uSupported and uMax
// go to the base class and feed the keypad choice; the thickness is the same for whatever flags
// are asked.
struct testkeypad : cmnctl::keypad {
  testkeypad(uint32_t uSupported, uint32_t uMax, int32_t iThick) : keypad(false, uSupported, uMax), iThickness(iThick) {}
  int32_t Layout(uint32_t, uint32_t, bool bProbe, uint32_t, uint32_t) override {
    // Probes are left out of the count, so uLayouts tells real layouts from mere questions about
    // the thickness.
    if (!bProbe) ++uLayouts;
    return iThickness;
  }
  void RefreshKeys() override { ++uRefreshes; }
  void OnTargetChanged() override { ++uTargetChanges; }
  int32_t iThickness;
  uint32_t uLayouts = 0;
  uint32_t uRefreshes = 0;
  uint32_t uTargetChanges = 0;
};

struct layoutlog {
  // The manager hands back the context pointer given to SetLayoutCallback, so a static function
  // can reach the log of its own test.
  static void Callback(void* pContext, int iCode, int, int) {
    EXPECT_EQ(iCode, static_cast<int>(notifycode::CLIENT_RECT));
    ++static_cast<layoutlog*>(pContext)->uCalls;
  }
  uint32_t uCalls = 0;
};

bool Same(const rect& a, const rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::string Str(const rect& r) {
  return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h) + "}";
}

// The description is copied whole with its fonts and level table as
// pointers, so a manager keeps them whatever becomes of the caller's record.
TEST(ScreenMan, KeepsItsOwnCopyOfTheDescription) {
  // A local copy of the shared test description, so the changes below spoil neither the other
  // tests nor the values expected here.
  scrndesc d = *TestScrnDesc();
  screenman man(&d, 5);
  // Changed after the manager was built: a manager that kept a pointer to d would now return a
  // null font and a cell width of 7.
  d.m_aStyles[txtstyle::LARGE].m_pFont = nullptr;
  d.m_uCellW = 7;
  EXPECT_EQ(man.GetStyle(txtstyle::LARGE).m_pFont, vFontMedium);
  EXPECT_EQ(man.GetStyle(txtstyle::SMALL).m_uHeight, 19u);
  EXPECT_EQ(man.GetDefaultFont(), vFontSmall);
  ASSERT_EQ(man.GetDesc().m_uLevelCount, 3u);
  EXPECT_EQ(man.GetDesc().m_pLevels[0].m_pFont, vFontLarge);
  EXPECT_EQ(man.GetDesc().m_pLevels[2].m_iSpaceAfterLabel, -3);
  EXPECT_EQ(man.GetCellX(5), 50u);
  rect r;
  // The manager was built with orientation 5, yet the screen rect stays 1024 x 768: it is given in
  // unturned screen coordinates.
  man.GetScreenRect(&r);
  EXPECT_TRUE(r.w == 1024 && r.h == 768);
}

TEST(ScreenMan, PanelsDockBySideAndOrder) {
  struct dock {
    // The side is logical and turns with the orientation, while rExpected is in screen
    // coordinates. The order counts from the screen's edge inwards, whatever the sequence of
    // docking.
    uint32_t uSide, uOrder;
    int32_t iThick;
    rect rExpected;
  };
  struct row {
    const char* pszCase;
    uint32_t uOrient;
    std::vector<dock> vDocks;
    rect rClient;
  };
  // Every strip is cut from what the earlier ones left. Upright, LEFT takes 100 of the width, then
  // the bottoms share the other 924: order 0 sits at 768 - 50 = 718 and order 1 at 718 - 70 = 648,
  // which is also the client height. In portrait the bottoms come first, 50 + 70 = 120 wide, and
  // LEFT gets the remaining 904. In the last case RIGHT leaves a width of 1000 and the tops start
  // at 0, 30 and 40, so the client begins at 60.
  const row rows[] = {
      {"upright: left first, bottoms stack upwards between",
       0,
       {{side::BOTTOM, 1, 70, {100, 648, 924, 70}}, {side::LEFT, 0, 100, {0, 0, 100, 768}},
        {side::BOTTOM, 0, 50, {100, 718, 924, 50}}},
       {100, 0, 924, 648}},
      {"portrait: the logical bottom is the screen's left edge and spans its height",
       5,
       {{side::BOTTOM, 0, 50, {0, 0, 50, 768}}, {side::BOTTOM, 1, 70, {50, 0, 70, 768}},
        {side::LEFT, 0, 100, {120, 0, 904, 100}}},
       {120, 100, 904, 668}},
      {"too thick gets the room, negative gets nothing",
       0,
       {{side::TOP, 0, -5, {0, 0, 1024, 0}}, {side::TOP, 1, 900, {0, 0, 1024, 768}}, {side::BOTTOM, 0, 10, {0, 768, 1024, 0}}},
       {0, 768, 1024, 0}},
      {"orders far apart stack in their order, the highest possible among them",
       0,
       {{side::TOP, 0xFFFFFFFF, 20, {0, 40, 1000, 20}}, {side::TOP, 0, 30, {0, 0, 1000, 30}},
        {side::TOP, 7, 10, {0, 30, 1000, 10}}, {side::RIGHT, 0xFFFFFFFE, 24, {1000, 0, 24, 768}}},
       {0, 60, 1000, 708}},
  };
  for (const row& t : rows) {
    screenman man(TestScrnDesc(), t.uOrient);
    std::vector<testpanel*> v;
    for (const dock& d : t.vDocks) {
      // The test owns these panels: the manager holds them without deleting them, so the loop
      // further down does, while the manager still lives.
      v.push_back(new testpanel(d.iThick));
      man.AddPanel(v.back(), d.uSide, d.uOrder);
    }
    // The rects are checked after the last docking because a later panel can move an earlier one.
    // In the first row the order 1 bottom is docked first and is pushed up when order 0 arrives.
    for (size_t i = 0; i < v.size(); ++i)
      EXPECT_TRUE(Same(v[i]->GetRect(), t.vDocks[i].rExpected)) << t.pszCase << " panel " << i << " " << Str(v[i]->GetRect());
    rect r;
    man.GetClientRect(&r);
    EXPECT_TRUE(Same(r, t.rClient)) << t.pszCase << " " << Str(r);
    for (testpanel* p : v) {
      EXPECT_EQ(p->GetParent(), man.GetRoot());
      delete p;  // undocks itself
    }
    // Deleting the panels must empty the list and give their strips back, so the client rect is
    // the full screen again.
    EXPECT_EQ(man.GetPanelCount(), 0u);
    man.GetClientRect(&r);
    EXPECT_TRUE(Same(r, {0, 0, 1024, 768})) << t.pszCase;
  }
}

TEST(ScreenMan, TheCallbackFiresOncePerChangeOfTheClientRect) {
  screenman man(TestScrnDesc(), 0);
  // Declared before the panels, so it outlives them: a panel that undocks itself at the end of the
  // test can still change the client rect and reach the callback.
  layoutlog log;
  man.SetLayoutCallback(layoutlog::Callback, &log);
  testpanel bar(60);
  testpanel flat(0);
  man.AddPanel(&bar, side::BOTTOM, 0);
  // Exactly one call also shows that registering the callback made none by itself.
  EXPECT_EQ(log.uCalls, 1u);
  man.AddPanel(&flat, side::TOP, 0);  // takes nothing: the rect stays
  EXPECT_EQ(log.uCalls, 1u);
  bar.SetVisible(false);  // through the screen manager: the strip comes back
  rect r;
  man.GetClientRect(&r);
  EXPECT_TRUE(Same(r, {0, 0, 1024, 768}));
  EXPECT_EQ(log.uCalls, 2u);
  // Asking for the state a panel already has makes no call, and neither does a null panel, which
  // ShowPanel accepts although AddPanel does not.
  man.ShowPanel(&bar, false);  // unchanged
  man.ShowPanel(nullptr, true);
  EXPECT_EQ(log.uCalls, 2u);
  // Taken as a starting value, since the checks below are about further asks and not about how
  // many the earlier layouts needed.
  const uint32_t uAsked = bar.uAsked;
  bar.SetVisible(true);  // the cached thickness serves
  EXPECT_EQ(bar.uAsked, uAsked);
  // Marking drops the cached thickness, so the panel is asked once more. It answers 60 again and
  // the client rect stays, so the third call counted below came from showing the bar.
  man.MarkPanelDirty(&bar);
  EXPECT_EQ(bar.uAsked, uAsked + 1);
  EXPECT_EQ(log.uCalls, 3u);
}

TEST(ScreenMan, APanelThatChangesTheLayoutWhileAskedCausesASecondPassNotANestedOne) {
  screenman man(TestScrnDesc(), 0);
  testpanel other(40);
  testpanel hider(30);
  man.AddPanel(&other, side::TOP, 0);
  // Set after the first docking, so the top panel is in place and visible when the hider is asked
  // about its thickness.
  hider.pHide = &other;
  man.AddPanel(&hider, side::BOTTOM, 0);  // asked, hides the top panel
  EXPECT_FALSE(hider.bNested);
  EXPECT_FALSE(other.IsVisible());
  rect r;
  man.GetClientRect(&r);
  // The hidden top panel must leave no strip behind: y is 0 and the height is 768 - 30 = 738. A
  // layout that kept its first pass would still hold the 40 taken at the top.
  EXPECT_TRUE(Same(r, {0, 0, 1024, 738})) << Str(r);
}

// A panel belongs to one screen manager at a time: docking it at another
// takes it out of the first one's list, so neither manager's end touches it
// through a stale entry.
TEST(ScreenMan, APanelDockedElsewhereLeavesItsFirstScreenManager) {
  // Declared before both managers, so it outlives them and their ends can still report to it.
  testpanel bar(50);
  screenman b(TestScrnDesc(), 0);
  screenman* pA;
  {
    screenman a(TestScrnDesc(), 0);
    // Kept for comparing with the recorded history once a is gone; it is never dereferenced.
    pA = &a;
    a.AddPanel(&bar, side::BOTTOM, 0);
    b.AddPanel(&bar, side::TOP, 0);
    EXPECT_EQ(a.GetPanelCount(), 0u);
    EXPECT_EQ(b.GetPanelCount(), 1u);
    rect r;
    a.GetClientRect(&r);
    EXPECT_TRUE(Same(r, {0, 0, 1024, 768}));
    b.AddPanel(&bar, side::TOP, 0);  // again at the same one: removed, then added
    EXPECT_EQ(b.GetPanelCount(), 1u);
  }  // a's end finds nothing of the panel
  EXPECT_EQ(bar.GetScreenMan(), &b);
  EXPECT_EQ(bar.GetParent(), b.GetRoot());
  // Docking at a, the move to b as an undocking and a docking, then the second docking at b as
  // another such pair: five changes, and none from the end of a.
  const std::vector<std::pair<screenman*, screenman*>> vExpected = {
      {nullptr, pA}, {pA, nullptr}, {nullptr, &b}, {&b, nullptr}, {nullptr, &b}};
  EXPECT_EQ(bar.vChanges, vExpected);
  rect r;
  b.GetClientRect(&r);
  EXPECT_TRUE(Same(r, {0, 50, 1024, 718}));
}

TEST(ScreenMan, ItsEndUndocksEveryPanelLastFirst) {
  // The panels outlive the manager, so its end has to clear the pointers they hold to it and to
  // its root.
  testpanel one(10), two(20);
  {
    screenman man(TestScrnDesc(), 0);
    man.AddPanel(&one, side::TOP, 0);
    man.AddPanel(&two, side::TOP, 1);
  }
  EXPECT_EQ(one.GetScreenMan(), nullptr);
  EXPECT_EQ(two.GetParent(), nullptr);
  // One entry for docking and one for undocking. The size is asserted because the next line reads
  // the second entry.
  ASSERT_EQ(one.vChanges.size(), 2u);
  EXPECT_EQ(one.vChanges[1].second, nullptr);
}

TEST(ScreenMan, ANullPanelIsFatal) {
  // LOG_PERROR copies syslog messages to stderr, which is where EXPECT_DEATH looks for the
  // assertion text.
  openlog("screenman_test", LOG_PERROR, LOG_USER);
  screenman man(TestScrnDesc(), 0);
  EXPECT_DEATH(man.AddPanel(nullptr, side::TOP, 0), "Assertion failure vpPanel");
}

// Edits that log what reaches them; a close handler may begin another edit.
struct editlog {
  std::vector<std::string> v;
};

// Stands in for an edit field. It returns 1 for the notifications it logs and 0 for others, and
// its fields let a test choose what it does from inside an open or close notification.
struct testedit : control {
  testedit(control* pParent, const char* pszName, editlog* pLog) : control(pParent), sName(pszName), pLog(pLog) {}
  int OnNotify(control*, int iCode, int iArg1, int iArg2) override {
    if (iCode == static_cast<int>(notifycode::KEYPAD_OPEN)) {
      pLog->v.push_back(sName + " open");
      // This works because the edit is already the target when it is told to open; without a
      // target the manager does not take the flags.
      if (uOpenFlags) pMan->SetEditKeypadFlags(uOpenFlags);
      // A null owner makes the key belong to the current edit: its click comes here, and the key
      // goes away when the edit ends.
      if (bOwnKey) pMan->AddCustomKey(nullptr, 9, 222, true);
    } else if (iCode == static_cast<int>(notifycode::KEYPAD_CLOSE)) {
      pLog->v.push_back(sName + " close");
      // Re-enters the manager while it is still in the middle of closing this edit.
      if (pBeginOnClose) pMan->BeginEdit(pBeginOnClose);
    } else if (iCode == static_cast<int>(notifycode::KEY)) {
      pLog->v.push_back(sName + " key " + std::to_string(iArg1) + "," + std::to_string(iArg2));
    } else if (iCode == static_cast<int>(notifycode::CLICK)) {
      pLog->v.push_back(sName + " click " + std::to_string(iArg1));
    } else {
      return 0;
    }
    return 1;
  }
  std::string sName;
  editlog* pLog;
  screenman* pMan = nullptr;
  control* pBeginOnClose = nullptr;
  uint32_t uOpenFlags = 0;
  bool bOwnKey = false;
};

// A portrait page with a and b inside box, and c and other directly under root. Members are built
// in the order of declaration: the log comes before the edits that point to it, and the manager
// before the keypad, which is therefore destroyed first and undocks while its manager lives.
struct editpage {
  editpage() : root(nullptr, false, {0, 0, 1024, 768}), box(&root, false, {0, 0, 500, 500}) {
    for (testedit* p : {&a, &b, &c}) p->pMan = &man;
    man.AddKeypad(&pad, side::BOTTOM, 1);
  }
  editlog log;
  screenman man{TestScrnDesc(), 5};
  controlstack root;
  controlstack box;
  testedit a{&box, "a", &log};
  testedit b{&box, "b", &log};
  testedit c{&root, "c", &log};
  controlstack other{&root, false, {0, 0, 10, 10}};
  testkeypad pad{0x20E5, 2, 430};
};

TEST(ScreenMan, TheOldEditClosesBeforeTheNewOneOpens) {
  editpage p;
  // Raised by a in its open handler. b asks for nothing, and the flags of a must not carry over to
  // it.
  p.a.uOpenFlags = KPF_DIGITS | KPF_SEPARATOR;
  p.man.BeginEdit(&p.a);
  EXPECT_TRUE(p.pad.IsVisible());
  EXPECT_EQ(p.man.GetChosenKeypad(), &p.pad);
  rect r;
  p.man.GetClientRect(&r);
  // In orientation 5 the logical bottom is the screen's left edge, so the keypad takes 430 of the
  // width and leaves 1024 - 430 = 594.
  EXPECT_TRUE(Same(r, {430, 0, 594, 768})) << Str(r);
  p.man.BeginEdit(&p.a);  // already the target
  p.man.BeginEdit(&p.b);
  EXPECT_EQ(p.log.v, (std::vector<std::string>{"a open", "a close", "b open"}));
  EXPECT_FALSE(p.pad.IsVisible());  // b wants no keys
  // One change for a and one for b; the repeated BeginEdit of a added none.
  EXPECT_EQ(p.pad.uTargetChanges, 2u);
  p.man.EndEdit(&p.other);  // unrelated: nothing
  EXPECT_EQ(p.man.GetEditTarget(), &p.b);
  p.man.EndEdit(&p.box);  // the container of the edit closes it
  EXPECT_EQ(p.man.GetEditTarget(), nullptr);
  EXPECT_EQ(p.log.v.back(), "b close");
  p.man.SwitchEdit(nullptr);
  // Still the four entries from before: switching to no edit when there is none notifies nobody.
  EXPECT_EQ(p.log.v.size(), 4u);
}

TEST(ScreenMan, AnEditBegunByACloseHandlerWins) {
  editpage p;
  p.man.BeginEdit(&p.a);
  p.a.pBeginOnClose = &p.c;
  p.man.BeginEdit(&p.b);
  // b is missing from the log. Closing a started c from the handler, and the outer BeginEdit then
  // gives up its own target instead of closing c again.
  EXPECT_EQ(p.log.v, (std::vector<std::string>{"a open", "a close", "c open"}));
  EXPECT_EQ(p.man.GetEditTarget(), &p.c);
  EXPECT_EQ(p.pad.uTargetChanges, 2u);  // once per outer change
}

TEST(ScreenMan, KeysGoToTheTargetAndNowhereWithout) {
  editpage p;
  p.man.SendKeyChar(L'7');
  p.man.SendKeyCommand(cmnctl::keycmd::ACCEPT);
  p.man.SetEditKeypadFlags(KPF_DIGITS);  // without a target: not taken
  EXPECT_FALSE(p.pad.IsVisible());
  EXPECT_TRUE(p.log.v.empty());
  p.a.bOwnKey = true;
  p.man.BeginEdit(&p.a);
  // c is not the edit target, but a key with an explicit owner does not depend on the target,
  // neither for its click nor for its lifetime.
  p.man.AddCustomKey(&p.c, 5, 224, true);
  p.man.SendKeyChar(L'7');
  p.man.SendKeyCommand(cmnctl::keycmd::BACKSPACE);
  p.man.SendCustomKey(0);  // the edit's own key
  p.man.SendCustomKey(1);  // c's key goes to c
  p.man.SendCustomKey(2);  // none
  // The first number of a key entry is 0 for a character and 1 for a command; 55 is the code of
  // '7'. A click carries the id of the key, 9 or 5, and not its index.
  EXPECT_EQ(p.log.v, (std::vector<std::string>{"a open", "a key 0,55", "a key 1,2", "a click 9", "c click 5"}));
  p.man.EndEdit(&p.a);  // the edit's own key goes with it
  ASSERT_EQ(p.man.GetCustomKeyCount(), 1u);
  EXPECT_EQ(p.man.GetCustomKey(0)->m_pOwner, &p.c);
}

TEST(ScreenMan, RemovingOneCustomKeyKeepsTheOthersInOrder) {
  editpage p;
  p.man.AddCustomKey(&p.c, 1, 10, true);
  p.man.AddCustomKey(&p.c, 2, 20, true);
  p.man.AddCustomKey(&p.c, 3, 30, false);
  p.man.AddCustomKey(&p.a, 1, 40, true);
  // A key is identified by owner and id together, so a's key with id 1 stays. The phrases now run
  // 20, 30, 40, 11, and removing c's id 2 below takes out the 20.
  p.man.AddCustomKey(&p.c, 1, 11, true);  // replaces the first, now last
  p.man.RemoveCustomKey(&p.c, 2);
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i < p.man.GetCustomKeyCount(); ++i) v.push_back(p.man.GetCustomKey(i)->m_uPhrase);
  EXPECT_EQ(v, (std::vector<uint32_t>{30, 40, 11}));
  p.man.RemoveCustomKeys(&p.c, false);
  ASSERT_EQ(p.man.GetCustomKeyCount(), 1u);
  EXPECT_EQ(p.man.GetCustomKey(0)->m_uPhrase, 40u);
  EXPECT_TRUE(p.pad.IsVisible());  // one key without flags still wants a keypad
}

// A shown keypad refreshes its keys at once when they change; a hidden one
// is marked and refreshes when it is next shown from its cached layout.
TEST(ScreenMan, KeypadsRefreshTheirKeysWhenShownOrMarked) {
  screenman man(TestScrnDesc(), 0);
  testkeypad digits(0x1, 0, 100);
  testkeypad time(0x2001, 0, 60);
  man.AddKeypad(&digits, side::BOTTOM, 0);
  man.AddKeypad(&time, side::BOTTOM, 0);
  // A plain control serves as the edit: it raises no flags of its own, so the steps alone decide
  // which keypad is wanted.
  control edit(nullptr);
  struct step {
    const char* pszDoes;
    // Lambdas without captures convert to plain function pointers, so manager and edit are passed
    // in.
    void (*pfnDo)(screenman& man, control& edit);
    uint32_t uDigits, uTime;  // refreshes so far
  } const STEPS[] = {
      {"time laid out", [](screenman& m, control&) { m.SetBaseKeypadFlags(0x2001); }, 0, 0},
      {"digits laid out, time hidden", [](screenman& m, control&) { m.SetBaseKeypadFlags(0x1); }, 0, 0},
      {"refresh: digits shown, time marked", [](screenman& m, control&) { m.RefreshKeypads(); }, 1, 0},
      {"time shown from its cache: refreshed first", [](screenman& m, control&) { m.SetBaseKeypadFlags(0x2001); }, 1, 1},
      {"laid out again: nothing marked", [](screenman& m, control&) { m.SetBaseKeypadFlags(0x2001); }, 1, 1},
      {"an edit begins", [](screenman& m, control& e) { m.BeginEdit(&e); }, 1, 1},
      {"key flags outside the wanted ones: stored only", [](screenman& m, control&) { m.SetKeyFlags(0x1000); }, 1, 1},
      {"a wanted key flag: time shown, digits marked", [](screenman& m, control&) { m.SetKeyFlags(0x1001); }, 1, 2},
      {"digits shown from its cache", [](screenman& m, control&) { m.SetBaseKeypadFlags(0x1); }, 2, 2},
      {"the edit ends with key flags set: every keypad marked", [](screenman& m, control& e) { m.EndEdit(&e); }, 3, 2},
      {"time shown again", [](screenman& m, control&) { m.SetBaseKeypadFlags(0x2001); }, 3, 3},
  };
  // The steps share one manager and the counts add up, so the order matters. For example, the
  // third step refreshes the visible digits and marks time, whose count rises in the fourth step
  // when it is shown again. The key flags 0x1000 lie outside the wanted 0x2001 and refresh
  // nothing, while 0x1001 shares the bit 0x1 with it and does.
  for (const step& t : STEPS) {
    t.pfnDo(man, edit);
    EXPECT_EQ(digits.uRefreshes, t.uDigits) << t.pszDoes;
    EXPECT_EQ(time.uRefreshes, t.uTime) << t.pszDoes;
  }
  EXPECT_EQ(time.uLayouts, 1u);  // every later showing came from the cache
}

TEST(ScreenMan, KeypadScores) {
  struct row {
    uint32_t uSupported, uMax, uFlags, uKeys;
    uint32_t uScore, uMatched, uUnmatched;
  };
  // Matched and unmatched split the weight of the supported flags, so their sum is fixed for one
  // keypad: 12 + 3 and 11 + 4 are both 15 for 0x20E5. Custom keys appear in neither but do raise
  // the score: rows two and three both have 11 and 4, yet score 35 and 21.
  const row rows[] = {
      {0x20E5, 2, 0x85, 0, 26, 12, 3},      // digits, separator, minus; point, comma and colon not asked
      {0x20E5, 2, 0x05, 3, 35, 11, 4},      // two of three custom keys count
      {0x20E5, 2, 0x2001, 0, 21, 11, 4},
      {0x0, 1, 0, 1, 5, 0, 0},
      {0x3, 0, 0x2, 0, 30, 26, 10},
  };
  for (const row& t : rows) {
    testkeypad k(t.uSupported, t.uMax, 0);
    uint32_t uMatched, uUnmatched;
    EXPECT_EQ(screenman::ScoreKeypad(&k, t.uFlags, t.uKeys, &uMatched, &uUnmatched), t.uScore) << t.uFlags;
    EXPECT_EQ(uMatched, t.uMatched) << t.uFlags;
    EXPECT_EQ(uUnmatched, t.uUnmatched) << t.uFlags;
  }
}

TEST(ScreenMan, TheBestKeypadIsShownAndTheOthersHidden) {
  screenman man(TestScrnDesc(), 0);
  testkeypad digits(0x1, 0, 100);
  testkeypad keys(0x0, 4, 80);
  testkeypad time(0x2001, 0, 60);
  // All three share one side and order. They do not stack, because at most one keypad is visible
  // at a time.
  man.AddKeypad(&digits, side::BOTTOM, 0);
  man.AddKeypad(&keys, side::BOTTOM, 0);
  man.AddKeypad(&time, side::BOTTOM, 0);
  EXPECT_FALSE(digits.IsVisible() || keys.IsVisible() || time.IsVisible());
  EXPECT_EQ(man.ChooseKeypad(0, 0), nullptr);
  // The other two were built for no custom keys at all, so a single key is enough to pick this
  // one.
  EXPECT_EQ(man.ChooseKeypad(0, 1), &keys);
  EXPECT_EQ(man.ChooseKeypad(0x2001, 0), &time);
  EXPECT_EQ(man.ChooseKeypad(0x1, 0), &digits);  // equal to time's score: the first stays
  man.SetBaseKeypadFlags(0x2001);
  EXPECT_TRUE(time.IsVisible());
  EXPECT_FALSE(digits.IsVisible());
  rect r;
  man.GetClientRect(&r);
  // The time keypad is 60 thick: 768 - 60 = 708.
  EXPECT_EQ(r.h, 708u);
  // The prediction asks without moving anything.
  const uint32_t uLayouts = digits.uLayouts;
  // For the flags 0x1 the choice would fall on digits, 100 thick, so the predicted height is 668.
  // Digits is asked as a probe, which leaves its layout count alone, and time stays on the screen.
  man.PredictClientRect(&r, 0x1, 0);
  EXPECT_EQ(r.h, 668u);
  EXPECT_EQ(digits.uLayouts, uLayouts);
  EXPECT_FALSE(digits.IsVisible());
  // With neither flags nor custom keys no keypad is chosen, so the visible one is hidden and the
  // full height returns.
  man.SetBaseKeypadFlags(0);
  man.GetClientRect(&r);
  EXPECT_EQ(r.h, 768u);
}

}  // namespace
