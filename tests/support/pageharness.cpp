#include "support/pageharness.h"

#include <stdlib.h>

#include "base/os.h"
#include "cfgload.h"
#include "cmnctl/dlgmsgbox.h"
#include "cmnctl/dropradio.h"
#include "cmnctl/editbase.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/radio.h"
#include "controls/scaleimg.h"
#include "controls/smallcontrols.h"
#include "ctlsim/controller.h"
#include "ctlsim/fakeport.h"
#include "datalog.h"
#include "dispctllib/comm.h"
#include "dispctllib/ctl.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/page.h"
#include "pages/scrnman.h"
#include "pour.h"
#include "secure.h"
#include "support/cfgseam.h"
#include "support/ctlharness.h"
#include "support/dlogrec.h"
#include "support/golden.h"
#include "support/keytyping.h"
#include "support/pagesrec.h"
#include "winman/refresh.h"

namespace {

// The sample machine's factory passcodes (sim/machine/etc/quorlo/factory.xml).
const wchar_t* Passcode(uint32_t uUser) {
  switch (uUser) {
    case pageuser::CREW: return L"528.";
    case pageuser::MANAGER: return L"8041";
    case pageuser::TECHNICIAN: return L"9084";
    case pageuser::SERVICE: return L"5826";
    default: return nullptr;
  }
}

// The id a control reports its taps with; false for controls without one.
// Options inside a group and a drop-down's own face belong to the group.
bool IdOf(const control* p, int32_t& iId) {
  const control* pParent = p->GetParent();
  if (dynamic_cast<const cmnctl::radio*>(pParent) || dynamic_cast<const cmnctl::dropradio*>(pParent)) return false;
  if (auto* b = dynamic_cast<const cmnctl::menubtn*>(p)) {
    iId = b->GetId();
    return b->GetState() != BTN_HIDDEN;
  }
  if (auto* r = dynamic_cast<const cmnctl::radio*>(p)) return iId = r->GetId(), true;
  if (auto* d = dynamic_cast<const cmnctl::dropradio*>(p)) return iId = d->GetId(), true;
  if (auto* e = dynamic_cast<const cmnctl::editbase*>(p)) return iId = e->GetId(), true;
  if (auto* s = dynamic_cast<const scalebtn*>(p)) return iId = s->GetId(), true;
  if (auto* f = dynamic_cast<const flagbtn*>(p)) {
    iId = f->GetId();
    return f->GetState() != 3;
  }
  return false;
}

control* FindIn(control* p, int32_t iId, const control* pSkip) {
  if (p == pSkip || !p->IsVisible()) return nullptr;
  int32_t iOwn = 0;
  if (IdOf(p, iOwn) && iOwn == iId) return p;
  controlstack* pStack = p->GetContainer(true);
  if (!pStack || dynamic_cast<const cmnctl::radio*>(p->GetParent())) return nullptr;
  for (int32_t i = 0; i < pStack->GetCount(); ++i)
    if (control* pHit = FindIn(pStack->GetChild(i), iId, pSkip)) return pHit;
  return nullptr;
}

// One main-loop pass of the controller stack and the pour tracker.
void ControllerPass(void* pCtx) {
  comm::DataSM();
  ctl::Tick();
  pour::Tick();
  static_cast<ctlsim::controller*>(pCtx)->Advance(os::GetTimeMs());
}

}  // namespace

pageharness::pageharness(const pagemachine& machine) : m_images(&m_root) {
  if (!machine.bSoftwareScreen) {
    EXPECT_TRUE(m_ui.Screen().MapForEngine());
  }
  const char* pszSecurity = machine.pszSecurity;
  const std::string sCmd = "sh '" QUORLO_SOURCE_DIR "/sim/machine/layout.sh' '" + m_root.Root() + "' >&2";
  EXPECT_EQ(system(sCmd.c_str()), 0);
  if (pszSecurity) {
    EXPECT_TRUE(m_root.InstallFixture(std::string("security/") + pszSecurity, "/var/quorlo/security.xml"));
  }
  if (machine.pszMachine) {
    const std::string sDir = machine.pszMachine;
    EXPECT_TRUE(m_root.InstallFixture(sDir + "/conf.xml", "/etc/quorlo/conf.xml"));
    EXPECT_TRUE(m_root.InstallFixture(sDir + "/settings.xml", "/var/quorlo/settings.xml"));
  }
  // The program loads the brand and flavour databases once, into empty
  // ones. A record kept from an earlier load in this process would win over
  // the file's (same date) and leave its pictures unnamed in the new image
  // sets, so the harness starts from the constructed databases and leaves
  // them so.
  cfgsyrupseam::Reset();
  if (machine.bLocked) {
    EXPECT_TRUE(m_root.WriteFile("/var/quorlo/locked", ""));
  }
  // The program's start-up order, without the devices (and without the
  // controller unless asked for).
  datalog::Init();
  if (machine.bController) {
    m_pCtl = new ctlsim::controller;
    ctlsim::SampleBoards(m_pCtl);  // the boards bin/ctlsim has
    m_pCtl->uCaps1 = machine.uCtlCaps1;
    StartOnSimController(m_pCtl);
  }
  scrnman::Create();
  navtrail::Create(&vNavTrail, scrnman::Get(0));
  pages::SetTable(nullptr);
  pages::Create();
  dlgmsgbox::Create();
  EXPECT_TRUE(cfg::LoadConfiguration());
  for (const std::pair<uint32_t, uipicture>& pic : machine.vMenuPictures) m_images.AddMenu(pic.first, pic.second);
  m_images.Start();
  secure::LoadSecurity();
  pages::Start();
  m_ui.Frame();
  if (m_pCtl) {
    pour::Init();
    m_ui.SetPass(ControllerPass, m_pCtl);
    // Start-up ends with the board scan, every module, the delays (command
    // 3) and a status poll after them.
    auto started = [this] {
      const std::vector<ctlsim::rxframe>& v = m_pCtl->Received();
      size_t uDelays = v.size();
      for (size_t i = 0; i < v.size(); ++i)
        if (v[i].nCmd == 3) uDelays = i;
      for (size_t i = uDelays; i < v.size(); ++i)
        if (v[i].nCmd == 2) return true;
      return false;
    };
    for (uint32_t u = 0; u < 1000 && !started(); ++u) m_ui.Frame();
    EXPECT_TRUE(m_pCtl->IsReady());
    m_ui.Wait(300);
    m_pCtl->ClearLog();
  }
  dlogrec::Clear();
  pagesrec::Clear();
}

pageharness::~pageharness() {
  m_ui.SetPass(nullptr, nullptr);
  if (m_pCtl) ctlsim::fakeport::Attach(nullptr);
  delete m_pCtl;
  winman::SetRoot(0, nullptr);
  secure::Logout();
  secure::ShutdownSecurity();
  dlgmsgbox::Destroy();
  pages::Destroy();
  cfg::UnloadConfiguration();
  cfgsyrupseam::Reset();
  navtrail::Create(&vNavTrail, nullptr);
  scrnman::Destroy();
  datalog::Shutdown();
}

void pageharness::LogIn(uint32_t uUser) {
  const wchar_t* pszCode = Passcode(uUser);
  ASSERT_NE(pszCode, nullptr) << "user " << uUser << " has no factory passcode";
  ASSERT_TRUE(secure::Login(pszCode, 0)) << "user " << uUser;
  ASSERT_EQ(secure::GetAccessState(), uUser);
  pages::ShowPage(pageid::MENU);
  m_ui.Frame();
}

page* pageharness::Current() const { return pages::GetCurrentPage(); }

cmnctl::screenman& pageharness::ScreenMan() const { return *scrnman::Get(0); }

control* pageharness::Find(int32_t iId) const {
  page* pPage = Current();
  control* pRoot = pPage ? pPage->GetControl(0) : nullptr;
  return pRoot ? FindIn(pRoot, iId, scrnman::Get(0)->GetRoot()) : nullptr;
}

void pageharness::Tap(int32_t iId) {
  control* p = Find(iId);
  ASSERT_NE(p, nullptr) << "no control " << iId << " on show";
  m_ui.Tap(p);
}

arrowbtn* pageharness::Crumb(uint32_t n) const {
  menutemplatebotpanel* pBar = vNavTrail.GetBottomPanel();
  return pBar ? pBar->GetCrumb(n) : nullptr;
}

void pageharness::Type(const char* pszKeys) {
  TypeKeys(ScreenMan(), pszKeys);
  m_ui.Frame();
}

std::vector<std::string> pageharness::Events() const {
  std::vector<std::string> v;
  for (const std::string& s : dlogrec::Calls())
    if (s.compare(0, 9, "LogEvent ") == 0) v.push_back(s.substr(9));
  return v;
}

void pageharness::ClearEvents() { dlogrec::Clear(); }

::testing::AssertionResult pageharness::Shows(const std::string& sName) const {
  // Orientation 5 puts logical (x, y) of the portrait view at buffer
  // (1023 - y, x).
  const memscreen& s = const_cast<uidriver&>(m_ui).Screen();
  const std::vector<uint32_t>& v = s.GetBufferPixels(s.GetShown());
  const uint32_t W = s.GetWidth(), H = s.GetHeight();
  std::vector<uint32_t> vUp(v.size());
  for (uint32_t y = 0; y < W; ++y)
    for (uint32_t x = 0; x < H; ++x) vUp[y * H + x] = v[x * W + (W - 1 - y)];
  return MatchesGolden(sName, vUp, H, W);
}
