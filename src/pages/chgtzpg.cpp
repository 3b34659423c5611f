/*
 * Lists the zones of the system manager's table by region and asks for a switch to the selected
 * one. The lists live in the file-level vTz, shared by the page, its static cell callback and the
 * sort: BuildRegions scans the table, BuildZoneRows picks and sorts the rows of one region,
 * ChooseRegion shows them. A list row is thus an index into m_vRows, whose entry is the table row.
 * Accept sends the zone id; the schedule and the clock wait for the answer in OnSetZone.
 * BuildZoneRows has to run before ChooseRegion, which takes the rows as they stand.
 */
#include "pages/chgtzpg.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "base/ntp.h"
#include "base/phrasetable.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "pages/timepg.h"
#include "ssman.h"
#include "sysman/sysman.h"
#include "sysman/unixtzlist.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

constexpr uint32_t PHRASE_TITLE = 298, PHRASE_REGION = 297, PHRASE_ACCEPT = 223;
// One heading per list column, in the order GetCell fills them: zone, abbreviation, then the three
// offsets.
constexpr uint32_t HEADERS[5] = {296, 300, 293, 295, 299};
// Layout subtracts this same width four times to size the zone column, so the constructor's column
// widths and that sum have to change together.
constexpr int32_t NARROW_COLUMN = 100;
const wchar_t OTHER_REGION[] = L"Other";
const wchar_t SORT_ZONE[] = L"America/Los_Angeles";

// Columns of the table, not of the list: GetCell maps list columns 2, 3 and 4 to table columns 6,
// 8 and 10.
enum : uint32_t { COL_ID = 0, COL_REGION = 1, COL_NAME = 3, COL_SORT = 5, COL_OFFSET = 6, COL_ABBREV = 7,
                  COL_WINTER = 8, COL_SUMMER = 10 };

struct tzlists {
  uint32_t m_uGeneration = 0;  // of the table the lists were built from
  bool m_bBuilt = false;
  std::vector<uint32_t> m_vRows;
  std::vector<widestr> m_vRegions;
  widestr m_sCurrentRegion;
  // Table row of the zone in force, or -1 when the table does not hold it; it is not a position in
  // m_vRows.
  int m_iCurrentRow = -1;
  // Survives a rebuild, so a table replaced while the page is open does not throw the user out of
  // the chosen region as long as that region still exists.
  widestr m_sSelectedRegion;
  bool m_bNoColumn5 = false;
  // Each offset cell is formatted into its own buffer, so every text a
  // row hands the list stays valid while the row is drawn.
  widestr m_asCell[3];
};
tzlists vTz;

sysman::protocoltzlist* Table() { return timezones::GetTable(); }

// Rows without a region cell are gathered under one name, so their zones can still be reached
// through the drop-down.
widestr RegionOf(sysman::protocoltzlist* pTable, int r) {
  const wchar_t* psz = nullptr;
  if (pTable->GetStringCell(r, COL_REGION, &psz) && psz) return widestr(psz);
  return widestr(OTHER_REGION);
}

// Column 5 as a float; a cell that is missing or not a number is no key.
bool SortKey(sysman::protocoltzlist* pTable, int r, float& f) {
  uint32_t u = 0;
  if (!pTable->GetRawCell(r, COL_SORT, &u) && !pTable->GetIntCell(r, COL_SORT, &u)) return false;
  // The 32 bits are taken over as a float's bit pattern, not converted as a number: 0x3F800000
  // becomes 1.0.
  memcpy(&f, &u, sizeof(f));
  return !isnan(f);
}

// Reads a cell as a signed number, so 0xFFFFFFFF comes out as -1 and sorts before 0. On false, i
// keeps the value it had.
bool IntKey(sysman::protocoltzlist* pTable, int r, uint32_t uCol, int32_t& i) {
  uint32_t u = 0;
  if (!pTable->GetIntCell(r, uCol, &u) && !pTable->GetRawCell(r, uCol, &u)) return false;
  i = static_cast<int32_t>(u);
  return true;
}

// a before b by the first key on which they differ. A row that lacks a key
// (a cell missing, a sort value that is not a number) goes after one that
// has it, and the table row decides between rows equal in every key: the
// order is total, as std::sort needs (with anything less it may run past
// the rows).
bool Before(uint32_t a, uint32_t b) {
  sysman::protocoltzlist* pTable = Table();
  const int ra = static_cast<int>(a), rb = static_cast<int>(b);
  if (!vTz.m_bNoColumn5) {
    float fa = 0.0f, fb = 0.0f;
    const bool bA = SortKey(pTable, ra, fa), bB = SortKey(pTable, rb, fb);
    // With just one key present, the row that has it comes first: bA true and bB false gives true,
    // the reverse gives false. With both missing, the next key decides.
    if (bA != bB) return bA;
    if (bA && fa != fb) return fa < fb;
  }
  for (uint32_t uCol : {COL_OFFSET, COL_WINTER, COL_SUMMER}) {
    int32_t ia = 0, ib = 0;
    const bool bA = IntKey(pTable, ra, uCol, ia), bB = IntKey(pTable, rb, uCol, ib);
    if (bA != bB) return bA;
    if (bA && ia != ib) return ia < ib;
  }
  const wchar_t *pa = nullptr, *pb = nullptr;
  const bool bA = pTable->GetStringCell(ra, COL_NAME, &pa) && pa, bB = pTable->GetStringCell(rb, COL_NAME, &pb) && pb;
  if (bA != bB) return bA;
  if (bA) {
    const int iCmp = wcscmp(pa, pb);
    if (iCmp != 0) return iCmp < 0;
  }
  return a < b;
}

// Refills m_vRows with the table rows of one region in display order. Without a table the list is
// left empty rather than keeping rows of an old one.
void BuildZoneRows(const widestr& sRegion) {
  vTz.m_vRows.clear();
  sysman::protocoltzlist* pTable = Table();
  if (!pTable) return;
  const int iRows = pTable->GetRowCount();
  for (int r = 0; r < iRows; ++r)
    if (RegionOf(pTable, r) == sRegion) vTz.m_vRows.push_back(static_cast<uint32_t>(r));
  std::sort(vTz.m_vRows.begin(), vTz.m_vRows.end(), Before);
}

void BuildRegions() {
  // The generation is noted before the table is tested, so a missing table also counts as built
  // and Follow does not scan again until the generation changes.
  vTz.m_uGeneration = timezones::GetGeneration();
  vTz.m_bBuilt = true;
  vTz.m_sCurrentRegion = L"";
  vTz.m_iCurrentRow = -1;
  vTz.m_vRegions.clear();
  vTz.m_vRows.clear();
  sysman::protocoltzlist* pTable = Table();
  if (!pTable) return;
  const widestr& sCurrent = timezones::GetCurrentZone();
  const int iRows = pTable->GetRowCount();
  for (int r = 0; r < iRows; ++r) {
    const widestr sRegion = RegionOf(pTable, r);
    if (std::find(vTz.m_vRegions.begin(), vTz.m_vRegions.end(), sRegion) == vTz.m_vRegions.end())
      vTz.m_vRegions.push_back(sRegion);
    const wchar_t* pszId = nullptr;
    // A row without an id has already given its region to the list, but it cannot be matched with
    // the current zone.
    if (!pTable->GetStringCell(r, COL_ID, &pszId) || !pszId) continue;
    if (sCurrent == pszId) {
      vTz.m_sCurrentRegion = sRegion;
      vTz.m_iCurrentRow = r;
    }
    if (wcscmp(pszId, SORT_ZONE) == 0) {
      float f;
      // This one zone decides for the whole table whether column 5 is a sort key. A value of -118
      // there keeps it as the first key; 34 turns it off, and the order then starts with the
      // offset column. A missing value keeps it too.
      vTz.m_bNoColumn5 = SortKey(pTable, r, f) && f > -100.0f;
    }
  }
  std::sort(vTz.m_vRegions.begin(), vTz.m_vRegions.end());
  // The selected region is kept if the new table still has it; otherwise the first in sorted order
  // takes its place.
  if (!vTz.m_vRegions.empty() &&
      std::find(vTz.m_vRegions.begin(), vTz.m_vRegions.end(), vTz.m_sSelectedRegion) == vTz.m_vRegions.end())
    vTz.m_sSelectedRegion = vTz.m_vRegions[0];
  BuildZoneRows(vTz.m_sSelectedRegion);
}

// The lists follow the time page's table: a replaced table (told by its
// count, not by its address, which a new table may reuse) rebuilds them.
void Follow() {
  if (!vTz.m_bBuilt || vTz.m_uGeneration != timezones::GetGeneration()) BuildRegions();
}

// Width and height as the reader of the text sees them: with the axes swapped, a rect of 50 by 300
// is 300 wide and 50 high.
int32_t LogW(uint32_t uOrient, const rect& r) { return static_cast<int32_t>((uOrient & orient::SWAP) ? r.h : r.w); }
int32_t LogH(uint32_t uOrient, const rect& r) { return static_cast<int32_t>((uOrient & orient::SWAP) ? r.w : r.h); }

}  // namespace

chgtzpg::chgtzpg(myscrnman* pMan)
    : m_pMan(pMan),
      m_root(this, 1, false, rect{0, 0, 1024, 768}),
      m_label(pMan, pMan->GetOrientation(), &m_root),
      m_region(pMan, pMan->GetOrientation(), &m_root, chgtzid::REGION),
      m_list(pMan, pMan->GetOrientation(), &m_root, chgtzid::LIST),
      m_accept(pMan, pMan->GetOrientation(), &m_root, chgtzid::ACCEPT),
      m_tmAccepted{},
      m_tAsked(0) {
  const scrndesc& d = pMan->GetDesc();
  const scrntextstyle& st = d.m_aStyles[txtstyle::LARGE];
  m_label.SetPhrase(PHRASE_REGION);
  m_label.SetFont(st.m_pFont);
  m_label.SetPadH(static_cast<int32_t>(st.m_uMarginH));
  m_label.SetPadV(static_cast<int32_t>(st.m_uMarginV));
  const bool bSwap = (pMan->GetOrientation() & orient::SWAP) != 0;
  const uint32_t cw = bSwap ? d.m_uCellH : d.m_uCellW, ch = bSwap ? d.m_uCellW : d.m_uCellH;
  // The item size is a physical rect: 5 cells along the text, 1 across.
  if (bSwap)
    m_region.SetItemSize(ch, 5 * cw);
  else
    m_region.SetItemSize(5 * cw, ch);
  m_list.SetCellProvider(&chgtzpg::GetCell, this);
  m_list.SetColumnCount(5);
  // Column 0 gets its width in Layout, once the width of the list is known.
  for (uint32_t c = 1; c < 5; ++c) m_list.SetColumn(c, NARROW_COLUMN, nullptr);
  m_list.SetRowHeight(static_cast<int32_t>(ch / 2), static_cast<int32_t>(ch));
  m_list.ShowHeader(true);
  m_list.SetAlwaysScroll(true);
  m_accept.SetPhrase(PHRASE_ACCEPT);
}

const std::vector<widestr>& chgtzpg::GetRegions() const { return vTz.m_vRegions; }
const std::vector<uint32_t>& chgtzpg::GetRows() const { return vTz.m_vRows; }

// Fills one cell for the list; a negative row asks for the headings. The cell starts as EMPTY, so
// each early return leaves it blank. The text is handed out as a pointer, not a copy, and has to
// outlive the call.
void chgtzpg::GetCell(void*, int32_t iRow, uint32_t uColumn, listcell* pOut) {
  pOut->m_uKind = listcell::EMPTY;
  pOut->m_uAlign = 0;
  pOut->m_pData = nullptr;
  if (iRow < 0) {
    if (uColumn < 5) {
      pOut->m_uKind = listcell::TEXT;
      pOut->m_pData = vPhraseTable.GetText(HEADERS[uColumn]);
    }
    return;
  }
  Follow();
  sysman::protocoltzlist* pTable = Table();
  // A rebuild in Follow can leave fewer rows than the list was told of, so the index is checked
  // against the new m_vRows.
  if (!pTable || static_cast<size_t>(iRow) >= vTz.m_vRows.size()) return;
  const int r = static_cast<int>(vTz.m_vRows[static_cast<size_t>(iRow)]);
  const wchar_t* psz = nullptr;
  switch (uColumn) {
    case 0:
      // A zone without a name, or with an empty one, is shown by its id.
      if (!pTable->GetStringCell(r, COL_NAME, &psz) || !psz || !*psz) pTable->GetStringCell(r, COL_ID, &psz);
      break;
    case 1:
      // An abbreviation that is only a number is left blank.
      if (!pTable->GetStringCell(r, COL_ABBREV, &psz) || timezones::IsNumericAbbreviation(psz)) psz = nullptr;
      break;
    case 2:
    case 3:
    case 4: {
      const uint32_t COLS[3] = {COL_OFFSET, COL_WINTER, COL_SUMMER};
      int32_t i;
      if (!IntKey(pTable, r, COLS[uColumn - 2], i)) return;
      widestr& s = vTz.m_asCell[uColumn - 2];
      s = timezones::OffsetText(i);
      psz = s.c_str();
      break;
    }
    default:
      return;
  }
  if (!psz) return;
  pOut->m_uKind = listcell::TEXT;
  pOut->m_pData = psz;
}

// Places the controls from the outside in: label and region box at the top, the button at the
// bottom, and the list in what is left between them. Each step shrinks area, so their order
// matters.
void chgtzpg::Layout() {
  const uint32_t uOrient = m_pMan->GetOrientation();
  const scrndesc& d = m_pMan->GetDesc();
  const bool bSwap = (uOrient & orient::SWAP) != 0;
  const int32_t cw = static_cast<int32_t>(bSwap ? d.m_uCellH : d.m_uCellW);
  const int32_t ch = static_cast<int32_t>(bSwap ? d.m_uCellW : d.m_uCellH);
  rect area;
  m_pMan->GetClientRect(&area);
  geom::GrowX(&area, uOrient, &area, 0, -cw);
  geom::GrowX(&area, uOrient, &area, 2, -cw);
  point tl;
  geom::AnchorPoint(&tl, uOrient, &area, anchor::TOPLEFT);
  const int32_t iSelW = LogW(uOrient, m_region.GetRect()), iSelH = LogH(uOrient, m_region.GetRect());
  rect r;
  // The label first gets the full width, so that the text is measured against all the room there
  // is.
  geom::RectAtPoint(&r, uOrient, &tl, anchor::TOPLEFT, LogW(uOrient, area), iSelH);
  m_label.SetRect(r);
  const rect rText = m_label.MeasureText();
  const int32_t iTextW = LogW(uOrient, rText), iTextH = LogH(uOrient, rText);
  int32_t iDown;
  // Side by side if both widths fit: a text of 300 and a box of 400 fit in 900. Otherwise the
  // label shrinks to its text and the box goes below it, and iDown grows by the text height.
  if (iTextW + iSelW <= LogW(uOrient, area) && iTextH <= iSelH) {
    point q;
    geom::OffsetPoint(&q, &tl, uOrient, iTextW, 0);
    geom::PlaceAt(uOrient, &m_region, &q, anchor::TOPLEFT);
    iDown = iSelH + ch / 3;
  } else {
    geom::RectAtPoint(&r, uOrient, &tl, anchor::TOPLEFT, iTextW, iTextH);
    m_label.SetRect(r);
    point bl, q;
    geom::AnchorPoint(&bl, uOrient, &m_label.GetRect(), anchor::BOTTOMLEFT);
    geom::OffsetPoint(&q, &bl, uOrient, 0, 1);
    geom::PlaceAt(uOrient, &m_region, &q, anchor::TOPLEFT);
    iDown = iTextH + iSelH + ch / 3;
  }
  geom::GrowY(&area, uOrient, &area, 0, -iDown);
  point bc;
  geom::AnchorPoint(&bc, uOrient, &area, anchor::BOTTOM);
  geom::PlaceAt(uOrient, &m_accept, &bc, anchor::BOTTOM);
  geom::GrowY(&area, uOrient, &area, 2, -(LogH(uOrient, m_accept.GetRect()) + ch / 3));
  m_list.SetRect(area);
  // The vertical bar takes one cell of the list's width; the zone column
  // gives it up, so the four offset columns stay whole.
  const int32_t g = static_cast<int32_t>(d.m_uGap);
  // With a list of 900, a gap of 4 and a cell of 40, the zone column gets 900 - 416 - 4 - 40 =
  // 440.
  m_list.SetColumn(0, LogW(uOrient, area) - 4 * (NARROW_COLUMN + g) - g - cw, nullptr);
}

// Rebuilds without asking Follow: the current zone can change while the table, and so its
// generation, stays the same. The region of that zone is then preselected, or the first one if the
// table lacks the zone.
void chgtzpg::FillRegions() {
  BuildRegions();
  if (vTz.m_vRegions.empty()) {
    // With no regions the drop-down gets one blank option, and the range check in OnMessage
    // ignores a click on it.
    m_region.SetOptionCount(1);
    m_region.SetOptionText(0, widestr());
    m_region.Select(0);
  } else {
    m_region.SetOptionCount(static_cast<uint32_t>(vTz.m_vRegions.size()));
    uint32_t uSel = 0;
    for (uint32_t i = 0; i < vTz.m_vRegions.size(); ++i) {
      m_region.SetOptionText(i, vTz.m_vRegions[i]);
      if (vTz.m_vRegions[i] == vTz.m_sCurrentRegion) uSel = i;
    }
    m_region.Select(uSel);
    vTz.m_sSelectedRegion = vTz.m_vRegions[uSel];
    BuildZoneRows(vTz.m_sSelectedRegion);
  }
  ChooseRegion(m_region.GetSelection());
}

void chgtzpg::ChooseRegion(uint32_t) {
  m_list.SetRowCount(static_cast<int32_t>(vTz.m_vRows.size()));
  // The selection is cleared first, since the old index would point at some other zone in the new
  // rows. It comes back only if the current zone is in this region.
  m_list.SelectRow(-1);
  for (size_t n = 0; n < vTz.m_vRows.size(); ++n)
    if (static_cast<int>(vTz.m_vRows[n]) == vTz.m_iCurrentRow) m_list.SelectRow(static_cast<int32_t>(n));
  UpdateAccept();
}

void chgtzpg::UpdateAccept() { m_accept.SetState(m_list.GetSelection() < 0 ? BTN_DISABLED : BTN_NORMAL); }

void chgtzpg::Accept() {
  Follow();
  const int32_t iSel = m_list.GetSelection();
  sysman::protocoltzlist* pTable = Table();
  if (iSel < 0 || !pTable || static_cast<size_t>(iSel) >= vTz.m_vRows.size()) return;
  const wchar_t* pszId = nullptr;
  if (!pTable->GetStringCell(static_cast<int>(vTz.m_vRows[static_cast<size_t>(iSel)]), COL_ID, &pszId) || !pszId)
    return;
  // The local time has to be taken before the request goes out, as afterwards the new zone's rules
  // may already apply.
  m_tAsked = time(nullptr);
  localtime_r(&m_tAsked, &m_tmAccepted);
  // The page itself is the context of the answer, so it has to be alive when OnSetZone runs.
  sysman::RequestSetTimeZone(pszId, OnSetZone, this);
  m_accept.SetState(BTN_DISABLED);
}

static void IgnoreStatus(void*, uint8_t) {}

void chgtzpg::OnSetZone(void* pPage, uint8_t uStatus) {
  chgtzpg& pg = *static_cast<chgtzpg*>(pPage);
  // After a refusal the page stays open with the selection as it was, and Accept can be pressed
  // again.
  if (uStatus != sysman::SYSMAN_ST_OK) {
    pg.UpdateAccept();
    return;
  }
  ssman::ScheduleDayparts();
  if (!ntp::IsSynchronised()) {
    // The wall-clock time of the moment of Accept, plus the time the switch
    // took, read under the new zone's rules (daylight saving decided anew).
    struct tm t = pg.m_tmAccepted;
    // Accepted at 10:00:58 with a switch of 3 seconds gives second 61, which has to be carried
    // over into 10:01:01.
    t.tm_sec += static_cast<int>(time(nullptr) - pg.m_tAsked);
    t.tm_isdst = -1;
    // A time the clock cannot hold (past the end of a 32-bit time_t) is not
    // set: the clock runs on rather than being thrown back to 1969.
    int64_t iWhen = 0;
    if (timezones::LocalToEpoch(t, iWhen)) {
      const uint64_t uWhen = static_cast<uint64_t>(iWhen);
      // The time goes out as its low and its high 32 bits: 0x100000005 is sent as 5 and 1.
      sysman::RequestSetClock(static_cast<uint32_t>(uWhen), static_cast<uint32_t>(uWhen >> 32), IgnoreStatus,
                              nullptr);
    }
  }
  navtrail::Back();
}

int chgtzpg::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) {
  if (uSource == 0 && iCode == notifycode::SHOWN) {
    // Without a current zone or a table there is nothing to choose from, so the page closes again
    // before it is laid out.
    if (timezones::GetCurrentZone().GetLength() == 0 || !Table()) {
      navtrail::Back();
      return 1;
    }
    navtrail::SetTitleId(PHRASE_TITLE);
    navtrail::HideCrumbs();
    Layout();
    FillRegions();
    return 1;
  }
  if (uSource != 1) return 0;
  if (iCode == notifycode::CLICK) {
    if (iArg1 == chgtzid::REGION && iArg2 >= 0 && static_cast<size_t>(iArg2) < vTz.m_vRegions.size()) {
      vTz.m_sSelectedRegion = vTz.m_vRegions[static_cast<size_t>(iArg2)];
      // The rows of the new region have to be in place before ChooseRegion counts them.
      BuildZoneRows(vTz.m_sSelectedRegion);
      ChooseRegion(static_cast<uint32_t>(iArg2));
    } else if (iArg1 == chgtzid::LIST) {
      UpdateAccept();
    } else if (iArg1 == chgtzid::ACCEPT) {
      Accept();
    }
    return 1;
  }
  if (iCode == notifycode::HOME) {
    navtrail::Back();
    return 1;
  }
  return 0;
}
