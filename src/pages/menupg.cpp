/*
 * Lays out the service menu afresh each time it is shown and turns taps into page changes, a
 * language switch or an exit. MENU_TABLE drives the buttons: its row number is the control id, the
 * index into m_apButtons and the key OnClick looks up. An exit passes through three methods:
 * OnClick records it in m_uExit, Tick highlights the button and waits a frame, and Leave saves or
 * reloads, logs out and shows the customer page. While m_uExit is set, further taps are dropped.
 */
#include "pages/menupg.h"

#include <syslog.h>

#include "base/phrasetable.h"
#include "base/util.h"
#include "cfglocale.h"
#include "cfgsetting.h"
#include "cmnctl/dlgmsgbox.h"
#include "datalog.h"
#include "dispctllib/ctl.h"
#include "gfx/bmpfont.h"
#include "images.h"
#include "linux/linuxsyscfg.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "pour.h"
#include "secure.h"
#include "ssman.h"
#include "version.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
// Lies wholly outside the page, x from -400 to -320, so a hidden button cannot cover a shown one.
const rect HIDDEN_RECT = {-400, -400, 80, 300};

constexpr uint32_t PHRASE_MENU = 12;
constexpr uint32_t PHRASE_INCOMPATIBLE = 13;
constexpr uint32_t PHRASE_VERSION = 14;
constexpr uint32_t PHRASE_SAVE = 17;
constexpr uint32_t PHRASE_DISCARD = 155;
constexpr uint32_t PHRASE_ACCESS = 202;
constexpr uint32_t PHRASE_WRITE_ERROR = 241;

// Shown buttons stack down each column from the top, 90 pixels apart.
constexpr int32_t BUTTON_TOP_X = 874;
constexpr int32_t BUTTON_STEP = 90;
// The first column spans y 70 to 370 and the second 398 to 698, which leaves 28 pixels between
// them.
constexpr int32_t COLUMN_Y[2] = {70, 398};
constexpr uint32_t BUTTON_W = 80, BUTTON_H = 300;

// Flags stand in one or two columns centred on y 384, spread over at most
// 576 pixels; a second column starts once more than 8 are offered.
constexpr int32_t FLAG_CENTRE_Y = 384;
constexpr int32_t FLAG_SPREAD = 576;
constexpr uint32_t FLAG_ONE_COLUMN_MAX = 8;
constexpr int32_t FLAG_X_ONE = 215;
constexpr int32_t FLAG_X_TWO[2] = {244, 186};

bool CanSelectCrew() { return vCfgSetting.CanSelectCrew(); }
bool HasTimeFeature() { return syscfg::HasFeature(1, L"time"); }
bool HasFlavorValves() { return vCfgSetting.GetFlavorCount() != 0; }
bool Never() { return false; }
bool IsLoggerConnected() { return datalog::IsConnected(); }

// With nobody logged in the answer is false, so the shown buttons come up disabled.
bool HasPermission(uint32_t uPerm) {
  const secureuser* pUser = secure::GetCurrentUser();
  return pUser && pUser->HasPermission(uPerm);
}

}  // namespace

// Row order is also the order within a column. uColumn indexes COLUMN_Y and the two counters in
// PlaceButtons, so it must stay 0 or 1.
const menuentry MENU_TABLE[MENU_BUTTON_COUNT] = {
    {1, pageid::SYSTEM, 179, SECURE_PERM_TECH, nullptr},
    {0, pageid::LIGHTING, 0, SECURE_PERM_LIGHT, nullptr},
    {0, pageid::SOLDOUT, 1, SECURE_PERM_SO, nullptr},
    {0, pageid::PORTIONS, 2, SECURE_PERM_SIZES, CanSelectCrew},
    {0, pageid::TIME, 145, SECURE_PERM_TIME, nullptr},
    {0, pageid::DAYPARTS, 112, SECURE_PERM_SS, HasTimeFeature},
    {1, pageid::CONFIG, 3, SECURE_PERM_TECH, nullptr},
    {1, pageid::MATRIX, 183, SECURE_PERM_TECH, HasFlavorValves},
    {1, pageid::SERVICE, 137, SECURE_PERM_TECH, nullptr},
    {1, pageid::PAYMENT, 251, SECURE_PERM_PAYMENT, Never},
    {1, pageid::DATA, 199, SECURE_PERM_LOGIN, nullptr},
    {0, pageid::DATALOG, 262, SECURE_PERM_LOGIN, IsLoggerConnected},
    {0, pageid::SECURITY, 215, SECURE_PERM_LOGIN, nullptr},
    {1, pageid::VERSION, 274, SECURE_PERM_LOGIN, nullptr},
};

menupg::menupg(myscrnman* pMan)
    : controlstack(nullptr, false, PAGE_RECT),
      m_pMan(pMan),
      m_save(pMan, pMan->GetOrientation(), this, MENU_SAVE_ID),
      m_discard(pMan, pMan->GetOrientation(), this, MENU_DISCARD_ID),
      m_version(pMan, pMan->GetOrientation(), this),
      m_access(pMan, pMan->GetOrientation(), this),
      m_uExit(0),
      m_uExitStep(0),
      m_bFirstShow(1) {
  const uint32_t uOrient = pMan->GetOrientation();
  for (uint32_t n = 0; n < MENU_BUTTON_COUNT; ++n) {
    m_apButtons[n] = new cmnctl::menubtn(pMan, uOrient, this, static_cast<int32_t>(n));
    m_apButtons[n]->SetPhrase(MENU_TABLE[n].uPhrase);
    m_apButtons[n]->SetFont(vFontMedium);
  }
  // Flag i stands for locale i. All the flags exist from the start, and SetFlagStates later
  // decides which are offered, so a change in the locale count needs no new controls.
  for (uint32_t i = 0; i < MENU_FLAG_COUNT; ++i) {
    m_apFlags[i] = new flagbtn(this, 0, MENU_FLAG_ID + static_cast<int32_t>(i));
    m_apFlags[i]->SetImage(IMGCAT_FLAGS, static_cast<int32_t>(i));
    m_apFlags[i]->SetZ(2);
  }
  m_save.SetRect({71, 548, 75, 150});
  m_save.SetPhrase(PHRASE_SAVE);
  m_discard.SetRect({71, 70, 75, 150});
  m_discard.SetPhrase(PHRASE_DISCARD);
  m_version.SetFont(vFontSmall);
  m_version.SetHAlign(1);
  m_version.SetRect({109, 220, 20, 328});
  m_version.SetPhrase(PHRASE_VERSION);
  m_version.SetParamText(
      0, util::VersionToText(version::GetMajor(), version::GetMinor(), version::GetBuild(), true) + L" ");
  m_access.SetFont(vFontSmall);
  m_access.SetHAlign(1);
  m_access.SetRect({89, 220, 20, 328});
  m_access.SetPhrase(PHRASE_ACCESS);
}

menupg::~menupg() {
  for (cmnctl::menubtn* p : m_apButtons) delete p;
  for (flagbtn* p : m_apFlags) delete p;
}

// After a tap on save, m_uExit is 101 and the step 0: the first tick sets the step to 1 and
// highlights, the second calls Leave, which clears m_uExit so that it runs once.
void menupg::Tick() {
  if (m_uExit) {
    if (m_uExitStep == 0) {
      m_uExitStep = 1;
      (m_uExit == MENU_EXIT_SAVE ? m_save : m_discard).SetState(BTN_HIGHLIGHT);
    } else {
      Leave();
    }
  }
  controlstack::Tick();
}

int menupg::OnNotify(control*, int iCode, int iArg1, int) {
  switch (iCode) {
    case notifycode::SHOWN:
      OnShown();
      return 1;
    case notifycode::IMAGES:
      // iArg1 is a mask of image categories. This is the one call that positions the flags;
      // OnShown sets only their states.
      if (static_cast<uint32_t>(iArg1) & IMGCAT_FLAGS) PlaceFlags();
      return 1;
    case notifycode::CLICK:
      // A tap let through during a pending exit would reset m_uExitStep and could swap save for
      // discard.
      if (!m_uExit) OnClick(iArg1);
      return 1;
    case notifycode::BACK:
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}

void menupg::OnShown() {
  navtrail::SetTitleId(PHRASE_MENU);
  m_pMan->ShowServiceFrame(true);
  ssman::StopVideo();
  datalog::SetMode(3, L"menu");
  // Stays frozen while the user moves among the service pages; Leave releases it.
  datalog::FreezeStatus(true);
  PlaceButtons();
  m_save.SetState(BTN_NORMAL);
  m_discard.SetState(BTN_NORMAL);
  widestr wsUser;
  if (const secureuser* pUser = secure::GetCurrentUser()) pUser->GetDisplayName(wsUser);
  m_access.SetParamText(0, wsUser);
  m_uExit = 0;
  SetFlagStates();
  // Leave sets this again, so the compatibility check runs once per visit to the menu and not on
  // every return from a service page.
  if (m_bFirstShow) {
    if (ctl::GetSystemStatus() == 0 && !pour::IsControllerReady())
      dlgmsgbox::Show(nullptr, 0, msgboxstyle::CONTINUE, vPhraseTable.GetText(PHRASE_INCOMPATIBLE));
    m_bFirstShow = 0;
  }
}

// Each shown button takes the next place of its column; the permission is
// asked again at the tap.
void menupg::PlaceButtons() {
  // Hidden rows do not advance the counter, so the rows below close the gap. Without flavour
  // valves MATRIX is skipped and SERVICE takes place 2 at x 694 (874 - 180) instead of place 3 at
  // 604.
  int32_t aiNext[2] = {0, 0};
  for (uint32_t n = 0; n < MENU_BUTTON_COUNT; ++n) {
    const menuentry& e = MENU_TABLE[n];
    cmnctl::menubtn& b = *m_apButtons[n];
    if (e.pfnShown && !e.pfnShown()) {
      b.SetState(BTN_HIDDEN);
      b.SetRect(HIDDEN_RECT);
      continue;
    }
    const int32_t k = aiNext[e.uColumn]++;
    b.SetRect({BUTTON_TOP_X - BUTTON_STEP * k, COLUMN_Y[e.uColumn], BUTTON_W, BUTTON_H});
    // A missing permission only disables the button; it keeps its place.
    b.SetState(HasPermission(e.uPermission) ? BTN_NORMAL : BTN_DISABLED);
  }
}

// Flag 0 is the built-in default locale and is never offered.
void menupg::SetFlagStates() {
  // With 5 locales and locale 2 current, flag 2 gets state 1, flags 1, 3 and 4 get state 0, and
  // flags 5 to 19 get state 3.
  const uint32_t uCurrent = vCfgLocale.GetCurrentLocale(), uCount = vCfgLocale.GetLocaleCount();
  for (uint32_t i = 1; i < MENU_FLAG_COUNT; ++i) m_apFlags[i]->SetState(i == uCurrent ? 1 : i < uCount ? 0 : 3);
}

// Never more flags than buttons, however many locales the list holds.
void menupg::PlaceFlags() {
  // For 12 locales n is 11: two columns of 6 and 5 flags with a spacing of 576 / 5 = 115. The
  // first column runs from y 97 to 672, the shorter second one from 154 to 614, both centred on
  // 384.
  const uint32_t uCount = vCfgLocale.GetLocaleCount();
  // The test keeps an empty locale list from wrapping the unsigned subtraction.
  uint32_t n = uCount > 1 ? uCount - 1 : 0;
  if (n > MENU_FLAG_COUNT - 1) n = MENU_FLAG_COUNT - 1;
  if (n == 0) return;
  const uint32_t uColumns = n <= FLAG_ONE_COLUMN_MAX ? 1 : 2;
  const uint32_t uRows = (n + uColumns - 1) / uColumns;
  // A single row would divide by zero; its flag simply sits at the centre.
  const int32_t iSpacing = uRows > 1 ? FLAG_SPREAD / static_cast<int32_t>(uRows - 1) : 0;
  for (uint32_t c = 0; c < uColumns; ++c) {
    const uint32_t uFirst = 1 + c * uRows;
    const uint32_t uInColumn = c == 0 ? uRows : n - uRows;
    const int32_t x = uColumns == 1 ? FLAG_X_ONE : FLAG_X_TWO[c];
    for (uint32_t j = 0; j < uInColumn; ++j) {
      const int32_t y = FLAG_CENTRE_Y - (static_cast<int32_t>(uInColumn - 1) * iSpacing) / 2 +
                        static_cast<int32_t>(j) * iSpacing;
      m_apFlags[uFirst + j]->SetCentre(x, y);
    }
  }
}

void menupg::OnClick(int32_t iId) {
  // Each accepted tap starts the count again, so an exit always gets its highlighted frame.
  m_uExitStep = 0;
  if (iId >= 0 && iId < static_cast<int32_t>(MENU_BUTTON_COUNT)) {
    const menuentry& e = MENU_TABLE[iId];
    if (HasPermission(e.uPermission)) navtrail::GoTo(e.uPage);
  } else if (iId == MENU_SAVE_ID) {
    m_uExit = MENU_EXIT_SAVE;
  } else if (iId == MENU_DISCARD_ID) {
    m_uExit = MENU_EXIT_DISCARD;
  } else if (iId >= MENU_FLAG_ID) {
    // Ids from 500 up map back to the locale index, 503 to locale 3. The switch has to come before
    // SetFlagStates, which reads the current locale.
    vCfgSetting.SetLocale(static_cast<uint32_t>(iId - MENU_FLAG_ID), true);
    images::Reload(IMGCAT_BRAND_MENUGFX | IMGCAT_FLAVOR_MENUGFX);
    SetFlagStates();
  }
}

// Saving or discarding, then out to the customer page. A file that could
// not be written is logged and told to the user over the customer page,
// since the message box would hold the page switch back.
void menupg::Leave() {
  // Taken over and cleared first, so the next tick cannot start the same exit again.
  const uint32_t uExit = m_uExit;
  m_uExit = 0;
  if (uExit != MENU_EXIT_SAVE && uExit != MENU_EXIT_DISCARD) return;
  widestr wsFailed;
  datalog::FreezeStatus(false);
  if (uExit == MENU_EXIT_SAVE) {
    // Each file is tried whatever happened to the other, and the names of those that failed are
    // collected for one message.
    if (!vCfgSetting.Save()) {
      syslog(LOG_ERR, "Error saving settings.xml\n");
      wsFailed = L"settings.xml";
    }
    if (!secure::SaveSecurity()) {
      syslog(LOG_ERR, "Error saving security.xml\n");
      if (wsFailed.GetLength()) wsFailed += L", ";
      wsFailed += L"security.xml";
    }
  } else {
    // Reading both back replaces the changes held in memory.
    vCfgSetting.Load();
    secure::ReloadSecurity();
  }
  images::Reload(0x7FD1);
  secure::Logout();
  datalog::LogEvent(L"security", L"logout", uExit == MENU_EXIT_SAVE ? L"save" : L"discard");
  pages::PostEvent(-1, notifycode::MENU_EXIT, 0, 0);
  m_pMan->ShowServiceFrame(false);
  pages::ShowPage(pageid::MAIN);
  m_bFirstShow = 1;
  if (wsFailed.GetLength())
    dlgmsgbox::Show(nullptr, 0, msgboxstyle::CONTINUE, wsFailed + L": " + vPhraseTable.GetText(PHRASE_WRITE_ERROR));
}
