/*
 * Builds the pages, keeps them in vPages and decides whose root control the window manager shows.
 * Create fills the slots through a table of makers, Start puts the current page on display and
 * Destroy deletes them all. ShowPage goes through Switch, which leaves the old page, activates the
 * new one and posts SHOWN. The overlays and the dialog replace only the displayed root and leave
 * m_pCurrentPage alone, so that the covered page can come back. Messages go to the page object
 * first and then down its control tree.
 */
#include "pages.h"

#include "base/dbg.h"
#include "base/os.h"
#include "keystroke.h"
#include "pages/calpg.h"
#include "pages/calqzrpg.h"
#include "pages/chgpwdpg.h"
#include "pages/chgtzpg.h"
#include "pages/colorpg.h"
#include "pages/conditionpg.h"
#include "pages/configpg.h"
#include "pages/datalogpg.h"
#include "pages/daypartspg.h"
#include "pages/datapg.h"
#include "pages/lightingpg.h"
#include "pages/matrixpg.h"
#include "pages/menupg.h"
#include "pages/offpg.h"
#include "pages/page.h"
#include "pages/paymentpg.h"
#include "pages/portionspg.h"
#include "pages/scrnman.h"
#include "pages/securitypg.h"
#include "pages/servicepg.h"
#include "pages/sleeppg.h"
#include "pages/soldoutpg.h"
#include "pages/sspg.h"
#include "pages/somatrixpg.h"
#include "pages/swupdatepg.h"
#include "pages/systempg.h"
#include "pages/timepg.h"
#include "pages/vconfpg.h"
#include "pages/versionpg.h"
#include "pages/vtypepg.h"
#include "pages/xmlmainpg.h"
#include "winman/notifycode.h"
#include "winman/refresh.h"
#include "winman/simplecontrols.h"

namespace {

const rect SCREEN_RECT = {0, 0, 1024, 768};

// The makers that need a screen manager return null without one, and MakePage then puts in the
// empty default page. Classes that are pages themselves are returned directly; the others are
// control trees and need a pagedefault around them.
page* MakeOff(myscrnman* pMan) { return pMan ? new pagedefault(new offpg(pMan)) : nullptr; }
page* MakeMenu(myscrnman* pMan) { return pMan ? new pagedefault(new menupg(pMan)) : nullptr; }
page* MakeSecurity(myscrnman* pMan) { return pMan ? new securitypg(pMan) : nullptr; }
page* MakeChgPwd(myscrnman* pMan) { return pMan ? new chgpwdpg(pMan) : nullptr; }
page* MakeSystem(myscrnman* pMan) { return pMan ? new systempg(pMan) : nullptr; }
page* MakeDatalog(myscrnman* pMan) { return pMan ? new datalogpg(pMan) : nullptr; }
page* MakeVersion(myscrnman* pMan) { return pMan ? new versionpg(pMan) : nullptr; }
page* MakeTime(myscrnman* pMan) { return pMan ? new timepg(pMan) : nullptr; }
page* MakeChgTz(myscrnman* pMan) { return pMan ? new chgtzpg(pMan) : nullptr; }
page* MakeDayparts(myscrnman* pMan) { return pMan ? new daypartspg(pMan) : nullptr; }
// The update page is built before the pages that hand it a package.
swupdatepg* vUpdatePage = nullptr;
// Keeps the inner control in vUpdatePage, since the returned pagedefault hides it. Create builds
// slot 13 before slots 17 (DATA) and 23 (SWUPDATELIST), whose makers pass the pointer on; if
// SWUPDATE got a higher id than these, they would be built with a pointer not yet set.
page* MakeSwUpdate(myscrnman* pMan) {
  if (!pMan) return nullptr;
  vUpdatePage = new swupdatepg(pMan);
  return new pagedefault(vUpdatePage);
}
page* MakeSwUpdateList(myscrnman* pMan) { return pMan ? new swupdatelistpg(pMan, vUpdatePage) : nullptr; }
page* MakeData(myscrnman* pMan) { return pMan ? new pagedefault(new datapg(pMan, vUpdatePage)) : nullptr; }
page* MakePortions(myscrnman* pMan) { return pMan ? new pagedefault(new portionspg(pMan)) : nullptr; }
page* MakeSoldOut(myscrnman* pMan) { return pMan ? new pagedefault(new soldoutpg(pMan)) : nullptr; }
page* MakeSoMatrix(myscrnman* pMan) { return pMan ? new somatrixpg(pMan) : nullptr; }
page* MakeLighting(myscrnman* pMan) { return pMan ? new lightingpg(pMan, scrnman::Get(1)) : nullptr; }
page* MakeColor(myscrnman* pMan) { return pMan ? new colorpg(pMan) : nullptr; }
page* MakeMatrix(myscrnman* pMan) { return pMan ? new matrixpg(pMan) : nullptr; }
page* MakePayment(myscrnman* pMan) { return pMan ? new paymentpg(pMan) : nullptr; }
page* MakeService(myscrnman* pMan) { return pMan ? new pagedefault(new servicepg(pMan)) : nullptr; }
page* MakeCal(myscrnman* pMan) { return pMan ? new calpg(pMan) : nullptr; }
page* MakeCalQzr(myscrnman* pMan) { return pMan ? new pagedefault(new calqzrpg(pMan)) : nullptr; }
page* MakeCondition(myscrnman* pMan) { return pMan ? new pagedefault(new conditionpg(pMan)) : nullptr; }
page* MakeConfig(myscrnman* pMan) { return pMan ? new pagedefault(new configpg(pMan)) : nullptr; }
page* MakeVConf(myscrnman* pMan) { return pMan ? new pagedefault(new vconfpg(pMan)) : nullptr; }
page* MakeVType(myscrnman* pMan) { return pMan ? new pagedefault(new vtypepg(pMan)) : nullptr; }
// The overlays need no screen manager.
page* MakeScreenSaver(myscrnman*) { return new pagedefault(new sspg); }
page* MakeSleep(myscrnman*) { return new pagedefault(new sleeppg); }

// The product's page table by slot: a null maker stands for a page that is
// not built, which the framework gives its default page.
const pages::pagemaker PRODUCT_TABLE[pages::TABLE_SLOTS] = {
    MakeOff,  // OFF
    MakeMenu,  // MENU
    MakeLighting,  // LIGHTING
    MakeSoldOut,  // SOLDOUT
    MakePortions,  // PORTIONS
    MakeConfig,  // CONFIG
    MakeVConf,  // VCONF
    MakeCal,  // CAL
    MakeCalQzr,  // CALQZR
    MakeCondition,  // CONDITION
    MakeVType,  // VTYPE
    MakeService,  // SERVICE
    MakeTime,  // TIME
    MakeSwUpdate,  // SWUPDATE
    MakeSystem,  // SYSTEM
    MakeMatrix,  // MATRIX
    MakeColor,  // COLOR
    MakeData,  // DATA
    MakeSecurity,  // SECURITY
    MakeChgPwd,  // CHGPWD
    MakePayment,  // PAYMENT
    MakeDatalog,  // DATALOG
    MakeVersion,  // VERSION
    MakeSwUpdateList,  // SWUPDATELIST
    MakeSoMatrix,  // SOMATRIX
    MakeChgTz,  // CHGTZ
    MakeDayparts,  // DAYPARTS
    xmlmainpg::Make,  // MAIN
    MakeScreenSaver,  // TABLE_SCREENSAVER
    MakeSleep,  // TABLE_SLEEP
};

// The page of a table slot whose page is not built: an empty black screen.
class defaultscreen : public controlstack {
 public:
  defaultscreen() : controlstack(nullptr, false, SCREEN_RECT), m_fill(this, 0xFF000000) {}

 private:
  controlfill m_fill;
};

// The holder of the modal dialog: the current page's root lent to a group
// (drawn first) and the dialog in a stack above it. Only the dialog's stack
// is ticked and touched.
class pagesdlgshim : public controlstack {
 public:
  class substack : public controlstack {
   public:
    // Z 1 lifts this stack over m_group, so the lent page is drawn beneath the dialog.
    explicit substack(control* pParent) : controlstack(pParent, false, SCREEN_RECT) { SetZ(1); }
  };

  pagesdlgshim() : controlstack(nullptr, true, SCREEN_RECT), m_group(this), m_sub(this) {}

  // Forwarding to m_sub alone is what freezes the page below: its root hangs in m_group, which
  // neither this method nor OnGesture visits.
  void Tick() override { m_sub.Tick(); }
  int OnGesture(gestureevent* pEvent) override { return m_sub.OnGesture(pEvent); }

  controlgroup m_group;
  substack m_sub;
  // Both pointers are borrowed while a dialog is open. OpenDialog sets them, and CloseDialog
  // detaches the controls and clears the pointers without deleting anything.
  control* m_pPageRoot = nullptr;
  control* m_pDialog = nullptr;
};

// The listener and the maker table are set from outside and survive Destroy; the page pointers and
// flags are set up afresh by Create.
struct pagesstate {
  const pages::listener* m_pListener = nullptr;
  const pages::pagemaker* m_apfnTable = PRODUCT_TABLE;
  uint32_t m_uLastActivity = 0;
  page* m_pCurrentPage = nullptr;
  bool m_bCreated = false;
  bool m_bStarted = false;
  // The control inside m_pDlgShimPage, kept here for access to its members. Destroy deletes the
  // page and merely clears this pointer.
  pagesdlgshim* m_pDlgShim = nullptr;
  pagedefault* m_pDlgShimPage = nullptr;
  bool m_bDialogOpen = false;
  page* m_apTable[PAGE_COUNT] = {};
  page* m_pMainPage = nullptr;
  page* m_pScreenSaverPage = nullptr;
  page* m_pSleepPage = nullptr;
  controlstack* m_pNoAdaPage = nullptr;
  bool m_bScreenSaverOn = false;
  bool m_bSleepOn = false;
  // The page that was current when the first overlay came up; Switch brings it back when the last
  // overlay goes.
  page* m_pSavedPage = nullptr;
  int m_iCurrentValve = -1;
};
pagesstate vPages;

myscrnman* MainScreenMan() { return scrnman::Get(0); }

// The main screen manager's panels, keypads, cursor, backdrop and frame hang
// under the root on show.
void AttachScreenMan(control* pRoot) {
  if (myscrnman* pMan = MainScreenMan()) pMan->AttachTo(pRoot);
}

void OnLayout(void*, int iCode, int iArg1, int iArg2) { pages::OnLayoutChanged(0, iCode, iArg1, iArg2); }

// The result is never null: an empty slot and a maker that returns null both end in the default
// screen, so each slot that Create fills holds a page.
page* MakePage(uint32_t uSlot) {
  const pages::pagemaker pfnMake = vPages.m_apfnTable[uSlot];
  page* pPage = pfnMake ? pfnMake(MainScreenMan()) : nullptr;
  return pPage ? pPage : new pagedefault(new defaultscreen);
}

void Post(page* pPage, int iCode) { pages::PostToPage(pPage, false, nullptr, iCode, 0, 0); }

// Page pPage becomes current and takes the display.
void Switch(page* pPage) {
  // The new page is already current when the old one's OnLeave runs, so GetCurrentPage called from
  // there returns the new page. Switching to the page that is already current skips OnLeave but
  // still activates it and posts SHOWN. SHOWN goes last, so its handler finds the page on display
  // and may itself switch again.
  page* pOld = vPages.m_pCurrentPage;
  vPages.m_pCurrentPage = pPage;
  if (pOld && pOld != pPage) pOld->OnLeave();
  pages::Activate(pPage, true);
  Post(pPage, notifycode::SHOWN);
}

}  // namespace

namespace pages {

void Create() {
  vPages.m_bCreated = true;
  vPages.m_bStarted = false;
  vPages.m_pDlgShim = new pagesdlgshim;
  vPages.m_pDlgShimPage = new pagedefault(vPages.m_pDlgShim);
  vPages.m_bDialogOpen = false;
  // The loop stops before MAIN. That page is built next and kept twice, in its slot and in
  // m_pMainPage, which matters when the pages are deleted.
  for (uint32_t u = 0; u < pageid::MAIN; ++u) vPages.m_apTable[u] = MakePage(u);
  vPages.m_pMainPage = MakePage(pageid::MAIN);
  vPages.m_apTable[pageid::MAIN] = vPages.m_pMainPage;
  vPages.m_pScreenSaverPage = MakePage(TABLE_SCREENSAVER);
  vPages.m_pSleepPage = MakePage(TABLE_SLEEP);
  vPages.m_pNoAdaPage = new controlstack(nullptr, false, SCREEN_RECT);
  vPages.m_uLastActivity = os::GetTimeMs();
  vPages.m_iCurrentValve = -1;
  vPages.m_pCurrentPage = vPages.m_apTable[pageid::MAIN];
  vPages.m_bScreenSaverOn = false;
  vPages.m_bSleepOn = false;
  vPages.m_pSavedPage = nullptr;
  if (myscrnman* pMan = MainScreenMan()) pMan->SetLayoutCallback(OnLayout, nullptr);
}

void Start() {
  if (!vPages.m_bCreated) return;
  // Set before SHOWN goes out, so that a handler calling SetMainPage gets a real Switch and not
  // just a changed pointer.
  vPages.m_bStarted = true;
  Activate(vPages.m_pCurrentPage, true);
  Post(vPages.m_pCurrentPage, notifycode::SHOWN);
  // A SHOWN handler may have switched pages (a machine that starts locked).
  Post(vPages.m_pCurrentPage, notifycode::STARTED);
  winman::SetGestureHook(0, OnGestureHook, nullptr);
}

void Destroy() {
  if (!vPages.m_bCreated) return;
  if (vPages.m_bStarted) winman::SetGestureHook(0, nullptr, nullptr);
  if (myscrnman* pMan = MainScreenMan()) pMan->SetLayoutCallback(nullptr, nullptr);
  // Takes the screen manager's controls off the root they hang under before the pages and their
  // controls are deleted.
  AttachScreenMan(nullptr);
  // Must come before the deletes, because it takes the dialog and the lent page root out of the
  // shim, whose page is deleted below. Its Activate call passes false, so the panels removed above
  // stay off.
  CloseDialog();
  // Cleared before the deletes, so that a ShowPage or PostEvent made while pages are going away
  // only reaches the listener. It also ends a broadcast in PostEvent whose handler called Destroy.
  vPages.m_bCreated = false;
  vPages.m_bStarted = false;
  // The main page is deleted through m_pMainPage. Its slot is emptied first, or the loop would
  // delete the same page a second time.
  vPages.m_apTable[pageid::MAIN] = nullptr;
  delete vPages.m_pMainPage;
  for (page*& pPage : vPages.m_apTable) {
    delete pPage;
    pPage = nullptr;
  }
  delete vPages.m_pScreenSaverPage;
  delete vPages.m_pSleepPage;
  delete vPages.m_pNoAdaPage;
  delete vPages.m_pDlgShimPage;
  vPages.m_pMainPage = vPages.m_pScreenSaverPage = vPages.m_pSleepPage = nullptr;
  vPages.m_pNoAdaPage = nullptr;
  vPages.m_pDlgShim = nullptr;
  vPages.m_pDlgShimPage = nullptr;
  vPages.m_pCurrentPage = vPages.m_pSavedPage = nullptr;
  vPages.m_bScreenSaverOn = vPages.m_bSleepOn = false;
}

void ShowPage(uint32_t uPage) {
  DBG_ASSERT(uPage<PAGE_COUNT);
  if (vPages.m_pListener && vPages.m_pListener->pfnShowPage)
    vPages.m_pListener->pfnShowPage(vPages.m_pListener->pCtx, uPage);
  // The listener was told above, so it also hears a request that is dropped here because a dialog
  // is open.
  if (!vPages.m_bCreated || vPages.m_bDialogOpen) return;
  Switch(vPages.m_apTable[uPage]);
}

void SetMainPage(uint32_t uMainIdx) {
  DBG_ASSERT(uMainIdx<PAGES_MAIN_COUNT);
  if (vPages.m_pListener && vPages.m_pListener->pfnMainPage)
    vPages.m_pListener->pfnMainPage(vPages.m_pListener->pCtx, uMainIdx);
  if (!vPages.m_bCreated) return;
  page* pOld = vPages.m_apTable[pageid::MAIN];
  vPages.m_apTable[pageid::MAIN] = vPages.m_pMainPage;
  Post(vPages.m_pMainPage, notifycode::MAIN_CHANGED);
  // The comparison comes after the post on purpose of order: if a MAIN_CHANGED handler moved to
  // another page, pOld is no longer current and the display is left alone.
  if (pOld != vPages.m_pCurrentPage) return;
  // Before Start nothing is on display, so changing the pointer is enough and Start activates the
  // page. While a dialog is open neither branch runs, and the dialog keeps the display.
  if (!vPages.m_bStarted)
    vPages.m_pCurrentPage = vPages.m_apTable[pageid::MAIN];
  else if (!vPages.m_bDialogOpen)
    Switch(vPages.m_apTable[pageid::MAIN]);
}

void PostEvent(int iPage, uint32_t uCode, uint32_t uArg1, uint32_t uArg2) {
  if (vPages.m_pListener && vPages.m_pListener->pfnEvent)
    vPages.m_pListener->pfnEvent(vPages.m_pListener->pCtx, iPage, uCode, uArg1, uArg2);
  if (!vPages.m_bCreated) return;
  const int iCode = static_cast<int>(uCode), iArg1 = static_cast<int>(uArg1), iArg2 = static_cast<int>(uArg2);
  if (iPage >= 0 && iPage < static_cast<int>(PAGE_COUNT)) {
    PostToPage(vPages.m_apTable[iPage], false, nullptr, iCode, iArg1, iArg2);
  } else if (iPage == -1) {
    // A handler may destroy the pages (it never does at run time); stop then.
    for (uint32_t u = 0; u < PAGE_COUNT && vPages.m_bCreated; ++u)
      PostToPage(vPages.m_apTable[u], false, nullptr, iCode, iArg1, iArg2);
    // The broadcast ends here; the sleep page is not part of it. The flag is tested again because
    // the last handler in the loop may have destroyed the pages.
    if (vPages.m_bCreated) PostToPage(vPages.m_pScreenSaverPage, false, nullptr, iCode, iArg1, iArg2);
  }
}

void PostToPage(page* pPage, bool bPageOnly, control* pSender, int iCode, int iArg1, int iArg2) {
  if (pPage == nullptr) return;
  pPage->OnMessage(0, pSender, iCode, iArg1, iArg2);
  if (bPageOnly) return;
  // The root is fetched after OnMessage has returned, so if the page exchanged its root there, the
  // new tree gets the message.
  if (control* pRoot = pPage->GetControl(0)) control::Notify(pRoot, notifydir::DOWN, pSender, iCode, iArg1, iArg2);
}

// A null page sets a null root and, with bAttachScreenMan, also detaches the screen manager. The
// dialog functions pass false because the panels already hang under the page's root and move with
// it into the shim and back.
void Activate(page* pPage, bool bAttachScreenMan) {
  control* pRoot = pPage ? pPage->GetControl(0) : nullptr;
  winman::SetRoot(0, pRoot);
  if (bAttachScreenMan) AttachScreenMan(pRoot);
}

void SetScreenSaver(bool bOn) {
  // A request for the state already in force ends here, so repeated calls neither save the page
  // again nor post another SHOWN.
  if (!vPages.m_bCreated || vPages.m_bDialogOpen || vPages.m_bScreenSaverOn == bOn) return;
  // Recorded even under the sleep page, because SetSleep reads it on waking to choose between the
  // screen saver and the saved page.
  vPages.m_bScreenSaverOn = bOn;
  if (vPages.m_bSleepOn) return;  // the sleep page stays on top
  if (bOn) {
    // m_pCurrentPage is not changed, so GetCurrentPage and layout changes still refer to the
    // covered page.
    vPages.m_pSavedPage = vPages.m_pCurrentPage;
    if (vPages.m_pCurrentPage) vPages.m_pCurrentPage->OnLeave();
    Activate(vPages.m_pScreenSaverPage, true);
    Post(vPages.m_pScreenSaverPage, notifycode::SHOWN);
  } else {
    // If the saved page is still the current one, Switch skips OnLeave, which was already called
    // when the overlay came up.
    Switch(vPages.m_pSavedPage);
  }
}

void SetSleep(bool bOn) {
  if (!vPages.m_bCreated || vPages.m_bDialogOpen || vPages.m_bSleepOn == bOn) return;
  vPages.m_bSleepOn = bOn;
  if (bOn) {
    // With the screen saver on, the page has already been saved and left, so both steps are
    // skipped. In the other order, sleep comes up over MENU and saves it, the screen saver is
    // turned on beneath, waking shows the screen saver, and turning that off returns to MENU.
    if (!vPages.m_bScreenSaverOn) {
      vPages.m_pSavedPage = vPages.m_pCurrentPage;
      if (vPages.m_pCurrentPage) vPages.m_pCurrentPage->OnLeave();
    }
    Activate(vPages.m_pSleepPage, true);
    Post(vPages.m_pSleepPage, notifycode::SHOWN);
  } else if (vPages.m_bScreenSaverOn) {
    Activate(vPages.m_pScreenSaverPage, true);
    Post(vPages.m_pScreenSaverPage, notifycode::SHOWN);
  } else {
    Switch(vPages.m_pSavedPage);
  }
}

// The caller's dialog is only given a new parent here. The current page gets no OnLeave, as it
// stays visible and merely stops being ticked.
bool OpenDialog(control* pDialog) {
  if (!vPages.m_bCreated || vPages.m_bDialogOpen || pDialog == nullptr) return false;
  pagesdlgshim& shim = *vPages.m_pDlgShim;
  vPages.m_bDialogOpen = true;
  if (shim.m_pDialog) shim.m_pDialog->SetParent(nullptr);
  shim.m_pDialog = pDialog;
  pDialog->SetParent(&shim.m_sub);
  if (shim.m_pPageRoot) shim.m_pPageRoot->SetParent(nullptr);
  // The page's root itself moves into the group, so the page is drawn live from its own controls
  // and not from a picture of them. CloseDialog has to take it out again.
  shim.m_pPageRoot = vPages.m_pCurrentPage ? vPages.m_pCurrentPage->GetControl(0) : nullptr;
  if (shim.m_pPageRoot) shim.m_pPageRoot->SetParent(&shim.m_group);
  Activate(vPages.m_pDlgShimPage, false);
  return true;
}

// Does nothing when no dialog is open, which lets Destroy call it unconditionally.
void CloseDialog() {
  if (!vPages.m_bDialogOpen) return;
  pagesdlgshim& shim = *vPages.m_pDlgShim;
  if (shim.m_pDialog) shim.m_pDialog->SetParent(nullptr);
  // The page's root must leave the shim before Activate makes it the window manager's root again;
  // otherwise it would still be a child of the group.
  if (shim.m_pPageRoot) shim.m_pPageRoot->SetParent(nullptr);
  shim.m_pDialog = shim.m_pPageRoot = nullptr;
  vPages.m_bDialogOpen = false;
  Activate(vPages.m_pCurrentPage, false);
}

cmnctl::screenman* GetDialogScreenMan() { return MainScreenMan(); }

// The smaller elapsed time belongs to the later activity: a gesture 5000 ms ago and a button 1200
// ms ago give 1200.
uint32_t GetIdleTime() {
  const uint32_t uTouch = os::GetElapsedMs(vPages.m_uLastActivity);
  const uint32_t uKeys = os::GetElapsedMs(keystroke::GetLastActivity());
  return uTouch < uKeys ? uTouch : uKeys;
}

void ResetIdleTime() { vPages.m_uLastActivity = os::GetTimeMs(); }

void SetCurrentValve(int iValve) { vPages.m_iCurrentValve = iValve; }
int GetCurrentValve() { return vPages.m_iCurrentValve; }

int OnGestureHook(void*, gestureevent* pEvent, int (*pfnDeliver)(uint32_t, gestureevent*), uint32_t uScreen) {
  // Stamped before delivery, so a handler of this gesture that asks for the idle time already sees
  // the gesture counted.
  vPages.m_uLastActivity = os::GetTimeMs();
  return pfnDeliver(uScreen, pEvent);
}

void OnLayoutChanged(uint32_t uScreen, int iCode, int iArg1, int iArg2) {
  // The null test covers the time before Create and after Destroy, which clears the pointer. Only
  // the control tree is told; the page's own OnMessage is not called.
  if (vPages.m_pCurrentPage == nullptr) return;
  if (control* pRoot = vPages.m_pCurrentPage->GetControl(uScreen))
    control::Notify(pRoot, notifydir::DOWN, nullptr, iCode, iArg1, iArg2);
}

page* GetCurrentPage() { return vPages.m_pCurrentPage; }

page* GetPage(uint32_t uSlot) {
  if (!vPages.m_bCreated) return nullptr;
  if (uSlot < PAGE_COUNT) return vPages.m_apTable[uSlot];
  if (uSlot == TABLE_SCREENSAVER) return vPages.m_pScreenSaverPage;
  if (uSlot == TABLE_SLEEP) return vPages.m_pSleepPage;
  return nullptr;
}

bool IsDialogOpen() { return vPages.m_bDialogOpen; }
bool IsScreenSaverOn() { return vPages.m_bScreenSaverOn; }
bool IsSleepOn() { return vPages.m_bSleepOn; }

// Falling back to the product's table means m_apfnTable is never null, and MakePage indexes it
// without a test. A table passed in needs all 30 slots, as Create reads 0 to 29, though single
// makers may be null.
void SetTable(const pagemaker* apfnMakers) { vPages.m_apfnTable = apfnMakers ? apfnMakers : PRODUCT_TABLE; }

// Only the pointer is stored. Each callback is tested before use, so a listener may leave those it
// does not need null.
void SetListener(const listener* pListener) { vPages.m_pListener = pListener; }

}  // namespace pages
