// The passcode keypad against the real security model: its layout
// (expected values worked out apart from the program by
// security_layout.py), the modes tried in their fixed order, the override
// challenge, the failure look, presses outside the panel, the data-logger
// events, and an entry that is never shown, logged or kept.
#include "controls/security.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmnctl/screenman.h"
#include "datalog.h"
#include "images.h"
#include "pages.h"
#include "secure.h"
#include "support/dlogrec.h"
#include "support/golden.h"
#include "support/pagesrec.h"
#include "support/probectl.h"
#include "support/uidriver.h"
#include "support/uiimages.h"
#include "support/uiscreen.h"
#include "winman/notifycode.h"
#include "winman/simplecontrols.h"

namespace {

std::string R(const rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

std::string ReadAll(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The page under the keypad: records LOGIN_OK and LOGIN_CANCEL, and
// whether a page change had already happened when LOGIN_OK came.
class notepage : public controlstack {
 public:
  notepage() : controlstack(nullptr, false, rect{0, 0, 1024, 768}) {}
  int OnNotify(control*, int iCode, int, int) override {
    if (iCode == notifycode::LOGIN_OK) vNotes.push_back(pagesrec::ShownPages().empty() ? "OK" : "OK late");
    if (iCode == notifycode::LOGIN_CANCEL) vNotes.push_back("CANCEL");
    return 1;
  }
  std::vector<std::string> vNotes;
};

// The machine's security model from the shipped factory document (lock
// "8.52", level1 "528.", level3 "8041", level6 "9084", override "5826"),
// optionally with a security document, the dot picture, and the keypad on
// the application's portrait screen.
struct fixture {
  explicit fixture(const char* pszSecurity = nullptr, const scrndesc* pDesc = TestScrnDesc(), uint32_t uOrient = 5)
      : lib(&root), man(pDesc, uOrient), below(&page, rect{0, 0, 1024, 768}, gestureflag::TAP), keypad(&man, &page) {
    EXPECT_TRUE(root.MakeDir("/var/quorlo"));
    EXPECT_TRUE(root.WriteFile("/etc/quorlo/factory.xml", ReadAll(QUORLO_SOURCE_DIR "/sim/machine/etc/quorlo/factory.xml")));
    if (pszSecurity) {
      EXPECT_TRUE(root.WriteFile("/var/quorlo/security.xml",
                                 ReadAll(std::string(QUORLO_FIXTURES) + "/security/" + pszSecurity)));
    }
    secure::LoadSecurity();
    lib.AddMenu(13, uiimages::Disc(20, 0xFFFFFFFF));
    lib.Start();
    keypad.Open(0);  // the dot picture is loaded now: the dots take its size
    for (uint32_t j = 0; j < 4; ++j) keypad.GetDot(j)->OnNotify(nullptr, notifycode::IMAGES, IMGCAT_MENU, 0);
    below.SetZ(-10);
    ui.SetRoot(&page);
    dlogrec::Clear();
    pagesrec::Clear();
  }
  ~fixture() { secure::ShutdownSecurity(); }
  // Taps the keys of the text ('C' Clear, 'E' Enter).
  void Type(const wchar_t* psz) {
    for (; *psz; ++psz) {
      const uint32_t k = *psz == L'.' ? 10 : *psz == L'C' ? 11 : *psz == L'E' ? 12 : static_cast<uint32_t>(*psz - L'0');
      ui.Tap(keypad.GetKey(k));
    }
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> v;
    for (const std::string& s : dlogrec::Calls())
      if (s.compare(0, 9, "LogEvent ") == 0) v.push_back(s.substr(9));
    return v;
  }

  tmproot root;
  uiphrases text;
  uiimages lib;
  uidriver ui;
  cmnctl::screenman man;
  notepage page;
  gestureprobe below;
  security keypad;
};

TEST(Security, LayoutByTable) {
  struct layoutcase {
    uint32_t uW, uH, uOrient;
    uint32_t auScale[2];
    uint32_t auCell[2];
    uint32_t uGap;
    uint32_t auDot[2];
    bool bTitle;
    seclayout sizes;  // keyW, keyH, digit row, G, T, mv, mh (panel size not compared here)
    const char *pszPanel, *pszKey0, *pszKey7, *pszKey11, *pszKey12, *pszBox0, *pszTitle;
  };
  // From security_layout.py. The last cases are small screens on which the
  // sizes give way in the written order; on the 200 x 150 one not even the
  // smallest keys fit and the panel stands over the screen's edge.
  const layoutcase CASES[] = {
      {1024, 768, 5, {123, 123}, {50, 50}, 1, {20, 20}, false, {107, 107, 107, 10, 71, 30, 30, 0, 0}, "208,139 608x491", "238,169 107x215", "562,169 107x107", "454,493 215x107", "238,493 215x107", "679,169 107x107", ""},
      {1024, 768, 5, {123, 123}, {50, 50}, 1, {20, 20}, true, {107, 107, 107, 10, 71, 30, 30, 0, 0}, "168,139 689x491", "198,169 107x215", "522,169 107x107", "414,493 215x107", "198,493 215x107", "639,169 107x107", "756,169 71x431"},
      {320, 240, 0, {123, 123}, {30, 30}, 2, {20, 20}, true, {42, 42, 27, 2, 31, 2, 2, 0, 0}, "71,0 178x240", "73,196 86x42", "73,64 42x42", "205,64 42x86", "205,152 42x86", "73,35 42x27", "73,2 174x31"},
      {200, 150, 0, {100, 100}, {40, 40}, 1, {30, 30}, true, {40, 29, 32, 1, 29, 1, 1, 0, 0}, "18,-17 165x184", "19,137 81x29", "19,47 40x29", "142,47 40x59", "142,107 40x59", "19,14 40x32", "19,-16 163x29"},
      {800, 260, 0, {100, 160}, {50, 50}, 1, {20, 20}, true, {50, 50, 24, 1, 29, 1, 1, 0, 0}, "298,0 205x260", "299,209 101x50", "299,56 50x50", "452,56 50x101", "452,158 50x101", "299,31 50x24", "299,1 203x29"},
      {240, 700, 0, {200, 100}, {50, 50}, 3, {20, 20}, true, {56, 50, 28, 3, 33, 3, 3, 0, 0}, "1,209 239x282", "4,438 115x50", "4,279 56x50", "181,279 56x103", "181,385 56x103", "4,248 56x28", "4,212 233x33"},
  };
  for (const layoutcase& c : CASES) {
    scrndesc d = *TestScrnDesc();
    d.m_uWidth = c.uW;
    d.m_uHeight = c.uH;
    d.m_auScale[0] = c.auScale[0];
    d.m_auScale[1] = c.auScale[1];
    d.m_uCellW = c.auCell[0];
    d.m_uCellH = c.auCell[1];
    d.m_uGap = c.uGap;
    tmproot root;
    uiphrases text;
    uiimages lib(&root);
    lib.AddMenu(13, uiimages::Solid(c.auDot[0], c.auDot[1], 0xFFFFFFFF));
    lib.Start();
    cmnctl::screenman man(&d, c.uOrient);
    security keypad(&man, nullptr);
    keypad.Open(c.bTitle ? secmode::NORM | secmode::OVERRIDE : static_cast<uint32_t>(secmode::NORM));
    const std::string sWhat = std::to_string(c.uW) + "x" + std::to_string(c.uH) + (c.bTitle ? " title" : "");
    const seclayout& L = keypad.GetLayout();
    EXPECT_EQ(std::vector<int32_t>({L.iKeyW, L.iKeyH, L.iDigitH, L.iRowGap, L.iTitleH, L.iMarginV, L.iMarginH}),
              std::vector<int32_t>({c.sizes.iKeyW, c.sizes.iKeyH, c.sizes.iDigitH, c.sizes.iRowGap, c.sizes.iTitleH,
                                    c.sizes.iMarginV, c.sizes.iMarginH}))
        << sWhat;
    EXPECT_EQ(R(keypad.GetPanel()), c.pszPanel) << sWhat;
    EXPECT_EQ(R(keypad.GetKey(0)->GetRect()), c.pszKey0) << sWhat;
    EXPECT_EQ(R(keypad.GetKey(7)->GetRect()), c.pszKey7) << sWhat;
    EXPECT_EQ(R(keypad.GetKey(11)->GetRect()), c.pszKey11) << sWhat;
    EXPECT_EQ(R(keypad.GetKey(12)->GetRect()), c.pszKey12) << sWhat;
    EXPECT_EQ(R(keypad.GetBox(0)->GetRect()), c.pszBox0) << sWhat;
    EXPECT_EQ(keypad.GetTitle().IsVisible(), c.bTitle) << sWhat;
    if (c.bTitle) {
      EXPECT_EQ(R(keypad.GetTitle().GetRect()), c.pszTitle) << sWhat;
    }
    // The background paints the panel but no key, box or title.
    const rectrgn& rgn = keypad.GetBackground().GetRegion();
    EXPECT_EQ(R(rgn.GetBounds()), c.pszPanel) << sWhat;
    const rect k5 = keypad.GetKey(5)->GetRect();
    EXPECT_FALSE(rgn.PtInRegion(k5.x + 1, k5.y + 1)) << sWhat;
    secure::ShutdownSecurity();
  }
}

TEST(Security, ModesAreTriedInTheirFixedOrder) {
  struct modecase {
    const char* pszSecurity;
    bool bLockFirst;   // the machine locked before the keypad opens
    bool bLoginFirst;  // level3 logged in before
    uint32_t uModes;
    const wchar_t* pszEntry;
    std::vector<std::string> vEvents;  // after the "keypad" event
    std::vector<uint32_t> vPages;
    uint32_t uAccess;  // access state afterwards
  } const CASES[] = {
      {nullptr, true, false, secmode::WAKE, L"8041", {"security wake as level3"}, {pageid::MAIN}, 1},
      {nullptr, false, false, secmode::SLEEP | secmode::SIMPLE, L"8.52", {"security sleep as lock"}, {pageid::OFF}, 0},
      {"security-shared-passcode.xml", false, false, secmode::SLEEP | secmode::SIMPLE, L"1234", {"security login as level2"}, {pageid::MENU}, 3},
      {nullptr, false, false, secmode::NORM, L"8041", {"security login as level3"}, {pageid::MENU}, 4},
      {nullptr, false, true, secmode::RELOG, L"9084", {"security relogin as level6"}, {}, 7},
      {nullptr, false, false, secmode::NORM, L"8.52", {"security loginfail "}, {}, 1},
      {nullptr, true, false, secmode::WAKE | secmode::NORM, L"1111", {"security loginfail "}, {}, 0},
  };
  for (const modecase& c : CASES) {
    fixture f(c.pszSecurity);
    if (c.bLockFirst) {
      ASSERT_TRUE(secure::LockUnit(L"8.52"));
    }
    if (c.bLoginFirst) {
      ASSERT_TRUE(secure::Login(L"8041", 0));
    }
    f.keypad.Open(c.uModes);
    std::wstring sTyped = std::wstring(c.pszEntry) + L"E";
    f.Type(sTyped.c_str());
    const std::string sWhat = std::to_string(c.uModes) + " " + std::string(c.pszEntry, c.pszEntry + wcslen(c.pszEntry));
    std::vector<std::string> vEvents = f.Events();
    ASSERT_FALSE(vEvents.empty()) << sWhat;
    EXPECT_EQ(vEvents[0].compare(0, 16, "security keypad "), 0) << sWhat;
    vEvents.erase(vEvents.begin());
    EXPECT_EQ(vEvents, c.vEvents) << sWhat;
    EXPECT_EQ(pagesrec::ShownPages(), c.vPages) << sWhat;
    EXPECT_EQ(secure::GetAccessState(), c.uAccess) << sWhat;
    const bool bOk = c.vEvents[0].find("loginfail") == std::string::npos;
    EXPECT_EQ(f.page.vNotes, bOk ? std::vector<std::string>{"OK"} : std::vector<std::string>{}) << sWhat;
    EXPECT_EQ(f.keypad.IsVisible(), !bOk) << sWhat;
    EXPECT_EQ(f.keypad.GetMode(), 0u) << sWhat;
  }
}

TEST(Security, TheKeypadEventListsTheModeWords) {
  fixture f;
  f.keypad.Open(0x3F & ~secmode::OVERRIDE);
  f.keypad.Open(secmode::OVERRIDE | secmode::WAKE);
  EXPECT_EQ(f.Events(), (std::vector<std::string>{"security keypad NORM SIMPLE SLEEP WAKE RELOG ",
                                                  "security keypad OVERRIDE WAKE "}));
}

TEST(Security, EntryKeysAndDots) {
  fixture f;
  f.keypad.Open(secmode::NORM);
  f.Type(L"12.45");
  EXPECT_EQ(f.keypad.GetEntryLength(), 4u);  // a fifth is ignored; "." counts as one
  for (uint32_t j = 0; j < 4; ++j) EXPECT_TRUE(f.keypad.GetDot(j)->IsVisible()) << j;
  // A dot is its picture's size, centred in its box.
  const rect rBox = f.keypad.GetBox(1)->GetRect(), rDot = f.keypad.GetDot(1)->GetRect();
  EXPECT_EQ(rDot.w, 20u);
  EXPECT_EQ(rDot.x, rBox.x + (static_cast<int32_t>(rBox.w) - 20) / 2);
  f.Type(L"C");
  EXPECT_EQ(f.keypad.GetEntryLength(), 0u);
  for (uint32_t j = 0; j < 4; ++j) EXPECT_FALSE(f.keypad.GetDot(j)->IsVisible()) << j;
  f.Type(L"7");
  EXPECT_TRUE(f.keypad.GetDot(0)->IsVisible());
  EXPECT_FALSE(f.keypad.GetDot(1)->IsVisible());
}

TEST(Security, TheOverrideCodeAsksForTheChallengeResponse) {
  struct overridecase {
    const wchar_t* pszResponse;
    bool bAccepted;
  } const CASES[] = {{L"4332E", true}, {L"4333E", false}, {L"7C4332E", true}};  // Clear forgets only the slip
  for (const overridecase& c : CASES) {
    fixture f;
    f.keypad.Open(secmode::NORM);
    const rect rNormal = f.keypad.GetPanel();
    f.Type(L"5826");
    // Enter lands with the lift, two frames on: the challenge is made at
    // 10042, whose response is 4332.
    f.ui.Clock().Set(10022);
    f.Type(L"E");
    EXPECT_TRUE(f.keypad.IsVisible());
    EXPECT_EQ(f.keypad.GetMode(), secmode::NORM | secmode::OVERRIDE);
    EXPECT_EQ(f.keypad.GetEntryLength(), 0u);
    EXPECT_TRUE(f.keypad.GetTitle().IsVisible());
    widestr wsChallenge;
    secure::MakeChallenge(wsChallenge);
    EXPECT_EQ(f.keypad.GetTitle().GetText(), wsChallenge);
    const seclayout& L = f.keypad.GetLayout();
    EXPECT_EQ(f.keypad.GetPanel().w, rNormal.w + L.iRowGap + L.iTitleH);  // taller (along screen x when turned)
    f.Type(c.pszResponse);
    const std::vector<std::string> vEvents = f.Events();
    ASSERT_EQ(vEvents.size(), 3u);
    EXPECT_EQ(vEvents[1], "security keypad OVERRIDE NORM ");
    EXPECT_EQ(vEvents[2], c.bAccepted ? "security login as " : "security loginfail ");
    EXPECT_EQ(secure::GetAccessState(), c.bAccepted ? 8u : 1u);
    EXPECT_EQ(f.keypad.GetMode(), 0u);  // a failed response loses the mode
  }
}

TEST(Security, AFailureShowsRedForThreeSecondsThenCancels) {
  fixture f;
  f.keypad.Open(secmode::NORM);
  f.Type(L"111E");
  EXPECT_TRUE(f.keypad.IsFailed());
  EXPECT_EQ(f.keypad.GetKey(3)->GetState(), BTN_DISABLED);
  // The dots of the refused entry stay (in the failed tint, as the golden
  // of the looks shows); the entry itself is overwritten at once.
  for (uint32_t j = 0; j < 4; ++j) EXPECT_EQ(f.keypad.GetDot(j)->IsVisible(), j < 3) << j;
  EXPECT_EQ(f.keypad.GetEntryLength(), 0u);
  EXPECT_EQ(f.keypad.GetBackground().IsVisible(), true);
  f.Type(L"8041E");  // ignored meanwhile
  f.ui.Tap(5, 5);    // outside the panel: swallowed during the failure look
  EXPECT_TRUE(f.below.vEvents.empty());
  EXPECT_EQ(f.Events().size(), 2u);
  f.ui.Wait(2800);
  EXPECT_TRUE(f.keypad.IsVisible());
  EXPECT_TRUE(f.page.vNotes.empty());
  f.ui.Wait(300);
  EXPECT_FALSE(f.keypad.IsVisible());
  EXPECT_EQ(f.page.vNotes, std::vector<std::string>{"CANCEL"});
  f.keypad.Open(secmode::NORM);  // a new opening has the normal look and keys
  EXPECT_EQ(f.keypad.GetKey(3)->GetState(), BTN_NORMAL);
  EXPECT_FALSE(f.keypad.IsFailed());
}

TEST(Security, APressOutsideThePanelCancelsAndReachesThePageBelow) {
  fixture f;
  f.keypad.Open(secmode::NORM);
  f.Type(L"80");
  const rect p = f.keypad.GetPanel();
  f.ui.Tap(p.x + 2, p.y + 2);  // inside the panel, on no key: claimed
  EXPECT_TRUE(f.keypad.IsVisible());
  EXPECT_TRUE(f.below.vEvents.empty());
  f.ui.Tap(5, 5);
  EXPECT_FALSE(f.keypad.IsVisible());
  EXPECT_EQ(f.keypad.GetMode(), 0u);
  EXPECT_EQ(f.keypad.GetEntryLength(), 0u);
  EXPECT_EQ(f.page.vNotes, std::vector<std::string>{"CANCEL"});
  EXPECT_FALSE(f.below.vEvents.empty());
  f.keypad.Open(secmode::NORM);
  f.keypad.Close();  // no notification
  EXPECT_EQ(f.page.vNotes.size(), 1u);
}

TEST(Security, AnEntryIsNeverShownLoggedOrKept) {
  fixture f;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f.keypad.Open(secmode::NORM);
  f.Type(L"8041E");
  f.keypad.Open(secmode::NORM);
  f.Type(L"9084");
  f.ui.Tap(5, 5);
  f.keypad.Open(secmode::NORM);
  f.Type(L"5826E");  // the override code, saved for the response
  f.keypad.Close();
  const std::string sOut = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  for (const char* psz : {"8041", "9084", "5826"}) {
    EXPECT_EQ(sOut.find(psz), std::string::npos) << psz;
    for (const std::string& s : dlogrec::Calls()) EXPECT_EQ(s.find(psz), std::string::npos) << s;
  }
  EXPECT_EQ(f.keypad.GetEntryLength(), 0u);
  // Nothing of the override code is left: Enter after a new opening checks an
  // empty entry, not the saved one.
  f.keypad.Open(secmode::NORM);
  f.Type(L"E");
  EXPECT_TRUE(f.keypad.IsFailed());
  for (uint32_t j = 0; j < 4; ++j) EXPECT_TRUE(f.keypad.GetBox(j)->GetText().GetLength() == 0);
}

TEST(Security, NormalAndOverrideLooks) {
  fixture f;
  f.ui.Clock().Set(10042);
  controlfill back(&f.page, 0xFF204060);
  f.keypad.Open(secmode::NORM);
  f.Type(L"12");
  EXPECT_TRUE(ScreenMatchesGolden("controls/security-normal", f.ui.Screen()));
  f.Type(L"C5826E");
  f.Type(L"4");
  f.ui.Frame(3);
  EXPECT_TRUE(ScreenMatchesGolden("controls/security-override", f.ui.Screen()));
  f.keypad.Open(secmode::NORM);
  f.Type(L"123E");
  f.ui.Frame(3);
  EXPECT_TRUE(ScreenMatchesGolden("controls/security-failed", f.ui.Screen()));
}

}  // namespace
