#include "pages/versionpg.h"

#include "base/filesys.h"
#include "base/util.h"
#include "cfgmodel.h"
#include "datalog.h"
#include "dispctllib/ctl.h"
#include "gfx/bmpfont.h"
#include "linux/linuxsyscfg.h"
#include "pages/scrnman.h"
#include "pour.h"
#include "version.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

constexpr uint32_t PHRASE_TITLE = 274, PHRASE_BOARD = 276, PHRASE_CONFLICT = 102, PHRASE_NOT_FOUND = 103;
constexpr uint32_t PHRASE_EXPANSION = 104, PHRASE_INCOMPATIBLE = 13;
constexpr uint32_t COMPONENT_TEXTS[VERSION_COMPONENTS] = {170, 168, 169, 167, 166, 273};
constexpr uint32_t GREY = 0xFF606060, WHITE = 0xFFFFFFFF, RED = 0xFFFF0000;
constexpr uint32_t BOARD_EXPANSION = 0x2;
// Board lines follow the component lines: 6 + 2 gives the 8 of VERSION_LINES. A larger BOARDS_MAX
// needs a larger cell table, and FillBoard has numerals for two boards only.
constexpr uint32_t BOARD_LINE = 6, BOARDS_MAX = 2;
// PlaceLine uses the sum of these widths as a plain 400, so the three numbers must change
// together.
constexpr int32_t NAME_W = 250, VERSION_W = 150;
enum : uint32_t { NAME = 0, DETAIL = 1, VERSION = 2 };

// The middle values 1 to 3 are the row numbers BuildRow answers to.
const hieritem ROWS[] = {{0, 1, 159}, {0, 2, 275}, {0, 3, 159}};

// Height in reading direction: on a swapped orientation the text's vertical runs along the
// rectangle's width.
int32_t LogH(uint32_t uOrient, const rect& r) { return static_cast<int32_t>((uOrient & orient::SWAP) ? r.w : r.h); }

}  // namespace

versionpg::versionpg(myscrnman* pMan)
    : treelayout(pMan, PHRASE_TITLE, 3, ROWS),
      m_note(pMan, pMan->GetOrientation(), GetRowHost()),
      m_licence(pMan, pMan->GetOrientation(), GetRowHost()) {
  const uint32_t uOrient = pMan->GetOrientation();
  for (uint32_t k = 0; k < VERSION_LINES; ++k) {
    for (uint32_t p = 0; p < 3; ++p) {
      cmnctl::txtlabel* pCell = new cmnctl::txtlabel(pMan, uOrient, GetRowHost());
      pCell->SetBackColour(GREY);
      pCell->SetTextColour(WHITE);
      pCell->SetPadH(5);
      pCell->SetAlign(p == VERSION ? BMPFONT_DRAW_R : BMPFONT_DRAW_L, BMPFONT_DRAW_MIDDLE);
      m_apCells[k][p] = pCell;
    }
  }
  // The phrase is set once here; BuildRow only sizes the note and shows or hides it.
  m_note.SetPhrase(PHRASE_INCOMPATIBLE);
  m_note.SetHAlign(BMPFONT_DRAW_C);
  m_note.SetPadH(2);
  m_note.SetWrap(true);
  m_note.SetBackColour(WHITE);
  m_note.SetTextColour(RED);
  m_licence.SetPadH(5);
  m_licence.SetPadV(5);
}

versionpg::~versionpg() {
  // Members are destroyed in reverse order of declaration, so m_licences goes before m_licence.
  // The control therefore gives up its text while the buffer still exists.
  m_licence.SetText(nullptr);
  for (auto& line : m_apCells)
    for (cmnctl::txtlabel* p : line) delete p;
}

void versionpg::FillComponents() {
  for (uint32_t k = 0; k < VERSION_COMPONENTS; ++k) m_apCells[k][NAME]->SetPhrase(COMPONENT_TEXTS[k]);
  // Index i is both the syscfg entry and the line. The name is handed to its label before
  // GetVersion refills the same string.
  for (int i = 0; i < 4; ++i) {
    widestr s;
    syscfg::GetName(s, i);
    m_apCells[i][DETAIL]->SetText(s);
    syscfg::GetVersion(s, i);
    m_apCells[i][VERSION]->SetText(s);
  }
  m_apCells[4][DETAIL]->SetText(L"QrQ");
  m_apCells[4][VERSION]->SetText(
      util::VersionToText(version::GetMajor(), version::GetMinor(), version::GetBuild(), false));
  m_apCells[5][DETAIL]->SetText(L"");
  m_apCells[5][VERSION]->SetText(datalog::IsConnected() ? datalog::GetVersion() : widestr());
}

void versionpg::FillBoard(uint32_t b) {
  cmnctl::txtlabel** apLine = m_apCells[BOARD_LINE + b - 1];
  apLine[NAME]->SetPhrase(PHRASE_BOARD);
  apLine[NAME]->SetParamText(0, widestr::FromLatin1(b == 1 ? "1" : "2"));
  // Each branch below fills just one of these two cells, so both are emptied first; otherwise a
  // board that changed from present to conflicted would keep its old version.
  apLine[DETAIL]->SetText(L"");
  apLine[VERSION]->SetText(L"");
  const unsigned uBoard = b - 1;
  const ctlboardinfo* pInfo = ctl::GetBoardInfo(uBoard);
  // Status 3 is tested first and hides whatever the single boards report.
  if (ctl::GetSystemStatus() == 3) {
    apLine[DETAIL]->SetPhrase(PHRASE_NOT_FOUND);
  } else if (ctl::IsBoardPresent(uBoard) && pInfo) {
    if (pInfo->uIdLow & BOARD_EXPANSION)
      apLine[VERSION]->SetPhrase(PHRASE_EXPANSION);
    else
      apLine[VERSION]->SetText(util::VersionToText(pInfo->nMajor, pInfo->nMinor, pInfo->uBuild, false));
  } else if (ctl::IsBoardConflicted(uBoard)) {
    apLine[DETAIL]->SetPhrase(PHRASE_CONFLICT);
  } else {
    apLine[DETAIL]->SetPhrase(PHRASE_NOT_FOUND);
  }
}

// The middle cell takes what the outer two leave. With a width of 1000 and a gap of 4 it starts at
// 254 and is 592 wide, ending at 846, and the version starts at 850.
void versionpg::PlaceLine(uint32_t uOrient, uint32_t k, int32_t x, int32_t y, int32_t iWidth) {
  const scrndesc& d = m_pMan->GetDesc();
  const int32_t ch = static_cast<int32_t>((uOrient & orient::SWAP) ? d.m_uCellW : d.m_uCellH);
  const int32_t g = static_cast<int32_t>(d.m_uGap);
  const point at = {x, y};
  const int32_t aiX[3] = {0, NAME_W + g, iWidth - VERSION_W};
  const int32_t aiW[3] = {NAME_W, iWidth - 400 - 2 * g, VERSION_W};
  for (uint32_t p = 0; p < 3; ++p) {
    point q;
    geom::OffsetPoint(&q, &at, uOrient, aiX[p], 0);
    rect r;
    geom::RectAtPoint(&r, uOrient, &q, anchor::TOPLEFT, aiW[p], ch);
    m_apCells[k][p]->SetRect(r);
    // Makes a line visible again that BuildRow hid while fewer boards were configured.
    m_apCells[k][p]->SetVisible(true);
  }
}

int32_t versionpg::BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) {
  const scrndesc& d = m_pMan->GetDesc();
  const int32_t ch = static_cast<int32_t>((uOrient & orient::SWAP) ? d.m_uCellW : d.m_uCellH);
  const int32_t g = static_cast<int32_t>(d.m_uGap), pitch = ch + g;
  const point at = {x, y};
  if (uRow == 1) {
    FillComponents();
    // The data logger's line is filled but not placed: it stays off the page.
    for (uint32_t k = 0; k < 5; ++k) {
      point q;
      geom::OffsetPoint(&q, &at, uOrient, 0, static_cast<int32_t>(k) * pitch);
      PlaceLine(uOrient, k, q.x, q.y, iWidth);
    }
    for (cmnctl::txtlabel* p : m_apCells[5]) p->SetVisible(false);
    // Five lines have four gaps between them: with a cell height of 40 and a gap of 4 this is 5 *
    // 44 - 4 = 216.
    return 5 * pitch - g;
  }
  if (uRow == 2) {
    int32_t iTop = 0;
    if (ctl::GetSystemStatus() == 0 && !pour::IsControllerReady()) {
      rect r;
      // The wrapped text needs a width before it can be measured, so a provisional height of 200
      // is set and then replaced by the measured one.
      geom::RectAtPoint(&r, uOrient, &at, anchor::TOPLEFT, iWidth, 200);
      m_note.SetRect(r);
      const int32_t h = LogH(uOrient, m_note.MeasureText());
      geom::RectAtPoint(&r, uOrient, &at, anchor::TOPLEFT, iWidth, h);
      m_note.SetRect(r);
      m_note.SetVisible(true);
      iTop = h + g;
    } else {
      m_note.SetVisible(false);
    }
    uint32_t n = vCfgModel.GetValveCtlCount();
    // The cap keeps the line index inside the cell table.
    if (n > BOARDS_MAX) n = BOARDS_MAX;
    // Runs to BOARDS_MAX and not to n, so that lines left over from a larger count are hidden.
    for (uint32_t b = 1; b <= BOARDS_MAX; ++b) {
      if (b > n) {
        for (cmnctl::txtlabel* p : m_apCells[BOARD_LINE + b - 1]) p->SetVisible(false);
        continue;
      }
      FillBoard(b);
      point q;
      geom::OffsetPoint(&q, &at, uOrient, 0, iTop + static_cast<int32_t>(b - 1) * pitch);
      PlaceLine(uOrient, BOARD_LINE + b - 1, q.x, q.y, iWidth);
    }
    // The gap after the last board is taken off; with no board the result is iTop alone.
    return iTop + static_cast<int32_t>(n) * pitch - (n ? g : 0);
  }
  if (uRow == 3) {
    rect r;
    // A height of 1 serves only to set the width before the text's height is asked for.
    geom::RectAtPoint(&r, uOrient, &at, anchor::TOPLEFT, iWidth, 1);
    m_licence.SetRect(r);
    const int32_t h = m_licence.GetHeight();
    geom::RectAtPoint(&r, uOrient, &at, anchor::TOPLEFT, iWidth, h);
    m_licence.SetRect(r);
    return h;
  }
  return -1;
}

// Prologue (the installation's default when the sources hold none), the
// licences and the epilogue; missing files add nothing.
void versionpg::ReadLicences() {
  m_licences.Clear();
  const char* psz = filesys::GetPath(FSDIR_SOURCES, nullptr, L"licensesprologue.txt", false);
  if (psz && filesys::IsFile(psz))
    m_licences.AppendTextFile(psz, 0);
  else if ((psz = filesys::GetPath(FSDIR_INSTALL, nullptr, L"licensesprologuedefault.txt", false)))
    m_licences.AppendTextFile(psz, 0);
  for (const wchar_t* pszName : {L"licenses.txt", L"licensesepilogue.txt"})
    if ((psz = filesys::GetPath(FSDIR_SOURCES, nullptr, pszName, false))) m_licences.AppendTextFile(psz, 0);
}

int versionpg::OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) {
  if (uSource == 0 && iCode == notifycode::SHOWN) {
    // The control lets go of the old text before ReadLicences clears and refills the buffer; BACK
    // keeps the same order.
    m_licence.SetText(nullptr);
    ReadLicences();
    m_licence.SetText(m_licences.GetText() ? m_licences.GetText() : L"");
  } else if (uSource != 0 && iCode == notifycode::BACK) {
    m_licence.SetText(nullptr);
    m_licences.Clear();
  }
  // The base class gets these messages too, after the texts have been set or dropped.
  return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
}
