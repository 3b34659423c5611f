/*
 * Runs an update from the stick in steps that the system manager's replies drive forward. Showing
 * the page resets it and requests the package's contents; the reply fills the lines and enables
 * the start button only for a package that fits. A click sends the start request, its reply brings
 * up the progress bar, and status reports then move the bar until one carries a done or failed
 * bit. m_bRunning holds back a second start and the back button, while m_bStarted freezes the file
 * name and keeps the page open without the stick. The list page gathers the package names and
 * hands the chosen one over before it shows the update page.
 */
#include "pages/swupdatepg.h"

#include <algorithm>

#include "base/filesys.h"
#include "base/phrasetable.h"
#include "gfx/bmpfont.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "pages/updatefinder.h"
#include "secure.h"
#include "sysman/sysman.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
constexpr uint32_t PHRASE_TITLE = 162, PHRASE_FILE = 163, PHRASE_NAME = 164, PHRASE_WILL = 165;
constexpr uint32_t PHRASE_INCOMPATIBLE = 172, PHRASE_CANNOT = 173, PHRASE_OTHER = 174, PHRASE_WARNING = 175;
constexpr uint32_t PHRASE_START = 176, PHRASE_READ_ERROR = 177, PHRASE_ITEM = 178;
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLACK = 0xFF000000, WHITE = 0xFFFFFFFF;
// Either bit in a status code ends the run: codes 0 to 6 have neither and leave it going, while
// 0x8001 contains FAILED and stops it.
constexpr uint32_t DONE = 0x4000, FAILED = 0x8000;
constexpr int32_t BAR_MAX = 500;

// Component bits of a package and their names, in the order they are listed.
struct component {
  uint32_t uBit;
  uint32_t uText;
};
const component COMPONENTS[] = {{0x01, 166}, {0x02, 167}, {0x04, 168}, {0x08, 169},
                                {0x10, 170}, {0x20, 171}, {0x40, 273}};

struct statustext {
  uint16_t uCode;
  uint32_t uText;
};
const statustext SWUPDATE_STATUS_TEXTS[] = {
    {0, 230},      {1, 231},      {2, 232},      {3, 233},      {4, 234},      {5, 235},     {6, 236},
    {0x4000, 237}, {0x8000, 238}, {0x8001, 239}, {0x8002, 240}, {0x8003, 241}, {0x8004, 242}, {0x8005, 243},
};

// Having no current user counts as having no permission, so the null test must stay in front of
// HasPermission.
bool MayUpdate() {
  const secureuser* pUser = secure::GetCurrentUser();
  return pUser && pUser->HasPermission(SECURE_PERM_TECH);
}

}  // namespace

swupdatepg::swupdatepg(myscrnman* pMan)
    : controlstack(nullptr, false, PAGE_RECT),
      m_pMan(pMan),
      m_file(pMan, pMan->GetOrientation(), this),
      m_start(pMan, pMan->GetOrientation(), this, SWUPDATE_START_ID),
      m_warning(pMan, pMan->GetOrientation(), this),
      m_status(pMan, pMan->GetOrientation(), this),
      m_frame(this, BLACK),
      m_bar(this, WHITE),
      m_sFile(L"quorlo.update"),
      m_bRunning(0),
      m_bStarted(0) {
  // The rects are fixed screen pixels for text that runs along y: w is the height of a line and h
  // its length, and a smaller x is further down the page as it is read.
  const uint32_t uOrient = pMan->GetOrientation();
  m_file.SetRect({914, 190, 50, 578});
  m_file.SetFont(vFontMedium);
  m_file.SetAlign(BMPFONT_DRAW_L, BMPFONT_DRAW_MIDDLE);
  m_file.SetPhrase(PHRASE_FILE);
  m_start.SetRect({394, 234, 100, 300});
  m_start.SetFont(vFontMedium);
  m_start.SetPhrase(PHRASE_START);
  m_warning.SetRect({294, 50, 100, 668});
  m_warning.SetFont(vFontMedium);
  m_warning.SetAlign(BMPFONT_DRAW_C, BMPFONT_DRAW_MIDDLE);
  m_warning.SetTextColour(RED);
  m_warning.SetPhrase(PHRASE_WARNING);
  m_status.SetRect({434, 0, 60, 768});
  m_status.SetFont(vFontMedium);
  m_status.SetAlign(BMPFONT_DRAW_C, BMPFONT_DRAW_MIDDLE);
  m_frame.SetRect({404, 133, 30, 502});
  m_frame.SetZ(0);
  m_bar.SetRect({405, 134, 28, 1});
  m_bar.SetZ(1);
  for (uint32_t k = 0; k < SWUPDATE_LINES; ++k) {
    m_apLines[k] = new cmnctl::txtlabel(pMan, uOrient, this);
    // Each line sits 20 pixels below the one before; the twentieth is at x = 514, which still
    // clears the status text at 434 to 494.
    m_apLines[k]->SetRect({894 - 20 * static_cast<int32_t>(k), 200, 20, 568});
    m_apLines[k]->SetFont(vFontDefault);
    m_apLines[k]->SetAlign(BMPFONT_DRAW_L, BMPFONT_DRAW_MIDDLE);
  }
}

swupdatepg::~swupdatepg() {
  // The labels have this page as their parent, so they are deleted here, while its controlstack
  // part still exists.
  for (cmnctl::txtlabel* p : m_apLines) delete p;
}

void swupdatepg::SetFile(const widestr& sFile) {
  // m_bStarted is cleared only by the next SHOWN, so the name stays fixed even after the update
  // has ended.
  if (!m_bStarted) m_sFile = sFile;
}

widestr swupdatepg::PackagePath() const { return widestr(L"/usb/") + m_sFile; }

void swupdatepg::AddLine(uint32_t& k, const widestr& s, uint32_t uColour) {
  // k is the next free line and moves on only when one was written; once all 20 are used, further
  // text is dropped instead of running past m_apLines.
  if (k >= SWUPDATE_LINES) return;
  m_apLines[k]->SetText(s);
  m_apLines[k]->SetTextColour(uColour);
  ++k;
}

// One line per component bit; bits without a name of their own make one
// "Other system" line. The kernel has a name only among incompatibilities.
void swupdatepg::AddComponents(uint32_t& k, uint32_t uFlags, bool bKernel) {
  uint32_t uNamed = 0;
  for (const component& c : COMPONENTS) {
    // The skip comes before the bit joins uNamed, so the kernel then counts as unnamed. With
    // uFlags 0x21 and bKernel false, 0x01 gets its own line and 0x20 ends up as "Other system";
    // with bKernel true both are listed by name.
    if (c.uBit == 0x20 && !bKernel) continue;
    uNamed |= c.uBit;
    if (!(uFlags & c.uBit)) continue;
    if (k < SWUPDATE_LINES) {
      m_apLines[k]->SetPhrase(PHRASE_ITEM);
      m_apLines[k]->SetParamText(0, vPhraseTable.GetText(c.uText));
      m_apLines[k]->SetTextColour(BLACK);
      ++k;
    }
  }
  if ((uFlags & ~uNamed) && k < SWUPDATE_LINES) {
    m_apLines[k]->SetPhrase(PHRASE_ITEM);
    m_apLines[k]->SetParamText(0, vPhraseTable.GetText(PHRASE_OTHER));
    m_apLines[k]->SetTextColour(BLACK);
    ++k;
  }
}

void swupdatepg::OnPackageInfo(void* pPage, uint8_t uStatus, uint32_t uWillUpdate, uint32_t uCanUpdate,
                               const wchar_t* pszName, uint32_t uIncompatible) {
  // On a failed read only the red line appears, and the start button stays disabled as SHOWN left
  // it.
  swupdatepg& pg = *static_cast<swupdatepg*>(pPage);
  uint32_t k = 0;
  if (uStatus != sysman::SYSMAN_ST_OK) {
    pg.AddLine(k, vPhraseTable.GetText(PHRASE_READ_ERROR), RED);
    return;
  }
  pg.m_apLines[k]->SetPhrase(PHRASE_NAME);
  pg.m_apLines[k]->SetParamText(0, pszName ? pszName : L"");
  pg.m_apLines[k++]->SetTextColour(BLACK);
  pg.AddLine(k, vPhraseTable.GetText(PHRASE_WILL), BLACK);
  pg.AddComponents(k, uWillUpdate, false);
  // Bit 0x01 or 0x04 is enough: uCanUpdate 0x06 passes because 0x04 is set, while 0x02 alone gives
  // 0 and the red line.
  const bool bCan = (uCanUpdate & 5) != 0;
  if (!bCan) pg.AddLine(k, vPhraseTable.GetText(PHRASE_CANNOT), RED);
  if (uIncompatible) {
    pg.AddLine(k, vPhraseTable.GetText(PHRASE_INCOMPATIBLE), RED);
    pg.AddComponents(k, uIncompatible, true);
  }
  // The m_bRunning test keeps a late package reply from enabling the button again while a start is
  // under way.
  if (bCan && !uIncompatible && !pg.m_bRunning) pg.m_start.SetState(BTN_NORMAL);
}

void swupdatepg::OnStarted(void* pPage, uint8_t uStatus, uint32_t) {
  swupdatepg& pg = *static_cast<swupdatepg*>(pPage);
  // The button goes on failure too; SHOWN brings it back as disabled. m_bRunning was already set
  // by the click, so only a failure has to clear it, which releases the back button.
  pg.m_start.SetState(BTN_HIDDEN);
  pg.m_status.SetVisible(true);
  pg.m_frame.SetVisible(true);
  pg.m_bar.SetVisible(true);
  pg.m_bar.SetRect({405, 134, 28, 1});
  if (uStatus == sysman::SYSMAN_ST_OK) {
    pg.m_bStarted = 1;
  } else {
    pg.m_status.SetPhrase(PHRASE_READ_ERROR);
    pg.m_status.SetTextColour(RED);
    pg.m_bRunning = 0;
  }
}

void swupdatepg::OnStatus(void* pPage, uint32_t, uint16_t uCode, const wchar_t* pszText, uint16_t uProgress) {
  swupdatepg& pg = *static_cast<swupdatepg*>(pPage);
  // 0 stands for "not in the table", which works because no entry uses phrase 0. An unknown code
  // shows the text sent with it, or nothing when that is null.
  uint32_t uText = 0;
  for (const statustext& s : SWUPDATE_STATUS_TEXTS)
    if (s.uCode == uCode) uText = s.uText;
  if (uText)
    pg.m_status.SetPhrase(uText);
  else
    pg.m_status.SetText(pszText ? pszText : L"");
  if (uCode & (DONE | FAILED)) {
    // DONE is looked at first, so a code with both bits would show green.
    pg.m_status.SetTextColour((uCode & DONE) ? GREEN : RED);
    pg.m_bRunning = 0;
  }
  // Progress counts in thousandths and the bar is 500 pixels long: 500 gives 250, and 1000 or more
  // gives 500. 0 and 1 both give 1, since halving would leave the bar without length.
  const int32_t h = uProgress <= 1 ? 1 : uProgress >= 1000 ? BAR_MAX : uProgress / 2;
  pg.m_bar.SetRect({405, 134, 28, static_cast<uint32_t>(h)});
}

void swupdatepg::Tick() {
  // Before a start is accepted the page is of no use without the stick. m_bStarted outlasts
  // m_bRunning, so pulling the stick after the end leaves the result on show.
  if (!m_bStarted && !filesys::IsUsbMounted()) navtrail::Back();
  controlstack::Tick();
}

int swupdatepg::OnNotify(control*, int iCode, int iArg1, int) {
  switch (iCode) {
    case notifycode::SHOWN:
      navtrail::SetTitleId(PHRASE_TITLE);
      sysman::SetUpdateStatusHandler(OnStatus, this);
      m_file.SetParamText(0, m_sFile);
      for (cmnctl::txtlabel* p : m_apLines) p->SetText(L"");
      m_status.SetText(L"");
      m_status.SetVisible(false);
      m_status.SetTextColour(BLACK);
      m_frame.SetVisible(false);
      m_bar.SetVisible(false);
      m_start.SetState(BTN_DISABLED);
      m_bRunning = 0;
      m_bStarted = 0;
      sysman::RequestPackageInfo(PackagePath().c_str(), OnPackageInfo, this);
      return 1;
    case notifycode::BACK:
      if (!m_bRunning) navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    case notifycode::CLICK:
      // The permission is asked again now: the user on show may have changed.
      if (iArg1 == SWUPDATE_START_ID && !m_bRunning && MayUpdate() &&
          sysman::RequestUpdateStart(PackagePath().c_str(), OnStarted, this))
        m_bRunning = 1;
      return 0;
    default:
      return 0;
  }
}

namespace {
const hieritem LIST_ROWS[] = {{1, 1, 159}};
// Button k has the id FILE_ID + k, so the third name in sorted order is 102 and a click is turned
// back into its index by subtraction.
constexpr int32_t FILE_ID = 100;
}  // namespace

swupdatelistpg::swupdatelistpg(myscrnman* pMan, swupdatepg* pUpdate)
    : treelayout(pMan, PHRASE_TITLE, 1, LIST_ROWS), m_pUpdate(pUpdate) {}

swupdatelistpg::~swupdatelistpg() {
  for (cmnctl::menubtn* p : m_vpButtons) delete p;
}

void swupdatelistpg::Populate() {
  std::vector<widestr> vNames;
  {
    updatefinder find;
    widestr s;
    while (find.Next(s)) vNames.push_back(s);
  }
  // Sorting makes the order of the buttons independent of the order in which updatefinder yields
  // the names.
  std::sort(vNames.begin(), vNames.end());
  for (cmnctl::menubtn* p : m_vpButtons) delete p;
  m_vpButtons.clear();
  for (size_t k = 0; k < vNames.size(); ++k) {
    cmnctl::menubtn* p = new cmnctl::menubtn(m_pMan, m_pMan->GetOrientation(), GetRowHost(),
                                             FILE_ID + static_cast<int32_t>(k));
    p->SetText(vNames[k]);
    p->SetHAlign(0);
    m_vpButtons.push_back(p);
  }
}

int32_t swupdatelistpg::BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) {
  if (uRow != 1) return -1;
  const scrndesc& d = m_pMan->GetDesc();
  const int32_t ch = static_cast<int32_t>((uOrient & orient::SWAP) ? d.m_uCellW : d.m_uCellH);
  // Buttons repeat at cell height plus gap: with 50 and 4 the third starts 108 down and three make
  // a row 162 high. With no packages the row's height is 0.
  const int32_t p = ch + static_cast<int32_t>(d.m_uGap);
  const point at = {x, y};
  for (size_t k = 0; k < m_vpButtons.size(); ++k) {
    point q;
    geom::OffsetPoint(&q, &at, uOrient, 0, static_cast<int32_t>(k) * p);
    rect r;
    geom::RectAtPoint(&r, uOrient, &q, anchor::TOPLEFT, iWidth, ch);
    m_vpButtons[k]->SetRect(r);
  }
  return static_cast<int32_t>(m_vpButtons.size()) * p;
}

void swupdatelistpg::Tick(uint32_t uCookie) {
  if (uCookie == 1 && !filesys::IsUsbMounted()) navtrail::Back();
}

int swupdatelistpg::OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) {
  if (uSource == 0 && iCode == notifycode::SHOWN) {
    if (!filesys::IsUsbMounted()) {
      navtrail::Back();
      return 1;
    }
    // The buttons are rebuilt before the base class gets SHOWN, so that BuildRow finds the new
    // set.
    Populate();
  } else if (iCode == notifycode::CLICK && iArg1 >= FILE_ID &&
             iArg1 < FILE_ID + static_cast<int32_t>(m_vpButtons.size())) {
    // The name must be set before the page is shown, because its SHOWN handler already requests
    // that package's contents.
    if (m_pUpdate) m_pUpdate->SetFile(m_vpButtons[static_cast<size_t>(iArg1 - FILE_ID)]->GetText());
    pages::ShowPage(pageid::SWUPDATE);
  }
  return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
}
