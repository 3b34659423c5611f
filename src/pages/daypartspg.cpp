/*
 * Shows the screen-saver playlists in a list, lets the user edit when the chosen one runs, and
 * plays it in a small preview. SelectPlaylist is the hub: it ends a running edit, starts the
 * preview and fills the detail line from ssman, which holds the playlist data. Edits go back to
 * ssman from OnMessage, and the list is then invalidated so that GetCell reads the new values.
 * Layout runs each time the page is shown and puts the preview where the keypad would open, so the
 * two take turns. Tick moves the slides on.
 */
#include "pages/daypartspg.h"

#include "base/os.h"
#include "base/phrasetable.h"
#include "cfgsetting.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "images.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "ssman.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

constexpr uint32_t PHRASE_TITLE = 112;
constexpr uint32_t PHRASE_DEFAULT = 308, PHRASE_CUSTOM = 307;
constexpr uint32_t PHRASE_DISABLED = 150, PHRASE_ENABLED = 151;
constexpr uint32_t PHRASE_FROM = 303, PHRASE_TO = 304;
constexpr uint32_t PHRASE_YES = 306, PHRASE_NO = 305;
// Column headers: playlist, enabled, from, to.
constexpr uint32_t HEADERS[4] = {301, 291, 294, 302};

constexpr uint32_t COLUMNS = 4;
// Column 0 has no fixed width; Layout gives it what the other three and the gaps leave.
constexpr int32_t COLUMN_W[COLUMNS] = {0, 110, 100, 100};
// What the three narrow columns take from the list's width.
constexpr int32_t NARROW_W = 310;
constexpr int32_t SPACING = 5;
constexpr uint32_t TRANSPARENT = 0x00000000;
constexpr rect PAGE_RECT = {0, 0, 1024, 768};
constexpr rect PREVIEW_RECT = {0, 0, 100, 100};

// The text of the last cell handed to the list, read while it is drawn.
widestr vCellText;

// A swapped orientation turns the page by a quarter, so the logical width is the rectangle's h,
// and in LogH the logical height is its w.
int32_t LogW(uint32_t uOrient, const rect& r) { return static_cast<int32_t>((uOrient & orient::SWAP) ? r.h : r.w); }
int32_t LogH(uint32_t uOrient, const rect& r) { return static_cast<int32_t>((uOrient & orient::SWAP) ? r.w : r.h); }

// r less n pixels on its logical left and right.
void Narrow(rect& r, uint32_t uOrient, int32_t n) {
  geom::GrowX(&r, uOrient, &r, 0, -n);
  geom::GrowX(&r, uOrient, &r, 2, -n);
}

// The edit at the half's middle-right, the label over the rest of the half.
void PlaceLabelledEdit(uint32_t uOrient, const rect& half, cmnctl::txtlabel& label, timeedit& edit) {
  point mr;
  geom::AnchorPoint(&mr, uOrient, &half, anchor::RIGHT);
  geom::PlaceAt(uOrient, &edit, &mr, anchor::RIGHT);
  rect rest;
  // The edit keeps its own size; the label gets the half less the edit's width.
  geom::GrowX(&rest, uOrient, &half, 2, -LogW(uOrient, edit.GetRect()));
  label.SetRect(rest);
}

}  // namespace

daypartspg::daypartspg(myscrnman* pMan)
    : m_pMan(pMan),
      m_root(this, 1, false, PAGE_RECT),
      m_schedule(pMan, pMan->GetOrientation(), &m_root, daypartsid::SCHEDULE),
      m_list(pMan, pMan->GetOrientation(), &m_root, daypartsid::LIST),
      m_name(pMan, pMan->GetOrientation(), &m_root),
      m_enabled(pMan, pMan->GetOrientation(), &m_root, daypartsid::ENABLED),
      m_from(pMan, pMan->GetOrientation(), &m_root),
      m_start(pMan, pMan->GetOrientation(), &m_root, daypartsid::START),
      m_to(pMan, pMan->GetOrientation(), &m_root),
      m_end(pMan, pMan->GetOrientation(), &m_root, daypartsid::END),
      m_preview(&m_root, false, PREVIEW_RECT),
      m_touch(&m_root, daypartsid::PREVIEW),
      m_fill(&m_preview, TRANSPARENT),
      m_image(&m_preview, true),
      m_iSelected(-1),
      m_bPrefetch(0),
      m_uSlideTime(0) {
  const scrndesc& d = pMan->GetDesc();
  m_schedule.SetOptionCount(2);
  m_schedule.SetOptionPhrase(0, PHRASE_DEFAULT);
  m_schedule.SetOptionPhrase(1, PHRASE_CUSTOM);
  m_list.SetCellProvider(&daypartspg::GetCell, this);
  m_list.SetColumnCount(COLUMNS);
  for (uint32_t c = 1; c < COLUMNS; ++c) m_list.SetColumn(c, COLUMN_W[c], nullptr);
  m_list.ShowHeader(true);
  // The bar takes the cell the list leaves free at its right.
  m_list.SetScrollOutside(true);
  m_name.SetFont(d.m_aStyles[txtstyle::LARGE].m_pFont);
  const int32_t iPad = static_cast<int32_t>(d.m_aStyles[txtstyle::DEFAULT].m_uMarginH);
  m_from.SetPhrase(PHRASE_FROM);
  m_to.SetPhrase(PHRASE_TO);
  for (cmnctl::txtlabel* p : {&m_from, &m_to}) {
    p->SetAlign(BMPFONT_DRAW_R, BMPFONT_DRAW_MIDDLE);
    p->SetPadH(iPad);
  }
  m_touch.SetMode(2);
  m_fill.SetColour(TRANSPARENT, 0);
}

void daypartspg::GetCell(void*, int32_t iRow, uint32_t uColumn, listcell* pOut) {
  // Emptied first, so a cell that no branch fills, such as the default playlist's times or a row
  // past the end, is drawn blank.
  vCellText = widestr();
  if (uColumn >= COLUMNS) {
  } else if (iRow < 0) {
    // A negative row asks for the column's header.
    vCellText = vPhraseTable.GetText(HEADERS[uColumn]);
  } else if (iRow == 0) {
    if (uColumn == 0) vCellText = ssman::GetDefaultPlaylistName();
  } else if (static_cast<uint32_t>(iRow) <= ssman::GetPlaylistCount()) {
    // Row 0 is the default playlist, so row 3 shows playlist 2.
    const uint32_t u = static_cast<uint32_t>(iRow - 1);
    switch (uColumn) {
      case 0: vCellText = ssman::GetPlaylistName(u); break;
      case 1: vCellText = vPhraseTable.GetText(ssman::IsPlaylistActive(u) ? PHRASE_YES : PHRASE_NO); break;
      case 2: vCellText = util::TimeOfDayToText(ssman::GetPlaylistStart(u), false); break;
      default: vCellText = util::TimeOfDayToText(ssman::GetPlaylistEnd(u), false); break;
    }
  }
  pOut->m_uKind = listcell::TEXT;
  pOut->m_uAlign = 0;
  // This points into the shared vCellText, so the pointer holds only until the next call of
  // GetCell.
  pOut->m_pData = vCellText.c_str();
}

void daypartspg::EndEdits() { m_pMan->EndEdit(&m_root); }

// The preview gives way to the keypad while a time is typed; its touch area
// goes with it, so a tap between the keypad's keys skips no hidden video.
void daypartspg::ShowPreview(bool bShow) {
  m_fill.SetVisible(bShow);
  m_image.SetVisible(bShow);
  m_touch.SetVisible(bShow);
}

// The next slide of the previewed playlist, scaled as the preview is to the
// screen. Each side is multiplied before it is divided: the ratio alone
// would be below 1 and come out as 0 in whole numbers.
void daypartspg::ShowSlide() {
  images::NextBackground();
  // Leaves loading the following slide to the next Tick, so that it does not delay this one.
  m_bPrefetch = 1;
  m_uSlideTime = os::GetTimeMs();
  m_image.SetImage(IMGCAT_BACKGROUND, 0);
  const gfxdc& slide = images::GetImage(IMGCAT_BACKGROUND, 0);
  const scrndesc& d = m_pMan->GetDesc();
  const rect& rPreview = m_preview.GetRect();
  // The 64-bit product cannot overflow, and a screen size of 0 gives 0 instead of a division by
  // zero. On a screen 1024 wide with a preview 512 wide, a slide of 800 comes out 400 wide and is
  // centred at x (512 - 400) / 2 = 56.
  const uint64_t w = d.m_uWidth ? static_cast<uint64_t>(slide.GetWidth()) * rPreview.w / d.m_uWidth : 0;
  const uint64_t h = d.m_uHeight ? static_cast<uint64_t>(slide.GetHeight()) * rPreview.h / d.m_uHeight : 0;
  const int32_t x = (static_cast<int32_t>(rPreview.w) - static_cast<int32_t>(w)) / 2;
  const int32_t y = (static_cast<int32_t>(rPreview.h) - static_cast<int32_t>(h)) / 2;
  m_image.SetRect(rect{x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h)});
}

// Fills the detail line for a playlist index, with -1 for the default playlist. It is also called
// with the unchanged index to refresh the fields after the schedule choice changes.
void daypartspg::SelectPlaylist(int32_t iIdx) {
  // Edits end while m_iSelected still names the old playlist, so an EDIT_DONE raised by this call
  // stores the time there and not in the new one.
  EndEdits();
  // Choosing the same playlist again does not restart its preview.
  if (iIdx != m_iSelected) {
    ssman::StartPreview(iIdx);
    ShowSlide();
  }
  m_iSelected = iIdx;
  // The default playlist has no times or active flag of its own to edit, so the whole detail line
  // is hidden.
  if (iIdx < 0) {
    m_name.SetText(ssman::GetDefaultPlaylistName());
    for (control* p : {static_cast<control*>(&m_enabled), static_cast<control*>(&m_from),
                       static_cast<control*>(&m_start), static_cast<control*>(&m_to), static_cast<control*>(&m_end)})
      p->SetVisible(false);
    return;
  }
  const uint32_t u = static_cast<uint32_t>(iIdx);
  if (u >= ssman::GetPlaylistCount()) return;
  m_name.SetText(ssman::GetPlaylistName(u));
  for (control* p : {static_cast<control*>(&m_enabled), static_cast<control*>(&m_from),
                     static_cast<control*>(&m_start), static_cast<control*>(&m_to), static_cast<control*>(&m_end)})
    p->SetVisible(true);
  m_start.SetSeconds(ssman::GetPlaylistStart(u));
  m_end.SetSeconds(ssman::GetPlaylistEnd(u));
  const bool bActive = ssman::IsPlaylistActive(u);
  if (!ssman::IsCustomSchedule()) {
    // The playlist file decides: one fixed option, times shown only.
    m_enabled.SetOptionCount(1);
    m_enabled.SetOptionPhrase(0, bActive ? PHRASE_ENABLED : PHRASE_DISABLED);
    m_enabled.Select(0);
    m_start.SetDisabled(true);
    m_end.SetDisabled(true);
  } else {
    // The option index equals the active flag, 0 or 1, which is how OnMessage reads it back.
    m_enabled.SetOptionCount(2);
    m_enabled.SetOptionPhrase(0, PHRASE_DISABLED);
    m_enabled.SetOptionPhrase(1, PHRASE_ENABLED);
    m_enabled.Select(bActive ? 1 : 0);
    m_start.SetDisabled(false);
    m_end.SetDisabled(false);
  }
}

void daypartspg::Layout() {
  const uint32_t uOrient = m_pMan->GetOrientation();
  const scrndesc& d = m_pMan->GetDesc();
  // Cell sizes are given for the screen, so a swapped orientation takes the height as its logical
  // width.
  const int32_t cw = static_cast<int32_t>((uOrient & orient::SWAP) ? d.m_uCellH : d.m_uCellW);
  const int32_t g = static_cast<int32_t>(d.m_uGap);

  rect a, b;
  m_pMan->GetClientRect(&a);
  uint32_t uFlags = 0, uKeys = 0;
  // The client area is predicted as it will be with the start edit's keypad open. The loss in
  // height is the keypad's strip: 700 without and 450 with it would give a preview 250 high.
  m_start.GetKeypadSpec(&uFlags, &uKeys);
  m_pMan->PredictClientRect(&b, uFlags, uKeys);

  // The strip the keypad would take, less a cell at each side: the preview.
  point blA;
  geom::AnchorPoint(&blA, uOrient, &a, anchor::BOTTOMLEFT);
  rect k;
  geom::RectAtPoint(&k, uOrient, &blA, anchor::BOTTOMLEFT, LogW(uOrient, a), LogH(uOrient, a) - LogH(uOrient, b));
  Narrow(k, uOrient, cw);

  // The rest, from the top: schedule choice, list, name, detail line.
  Narrow(b, uOrient, cw);
  point tl;
  geom::AnchorPoint(&tl, uOrient, &b, anchor::TOPLEFT);
  geom::PlaceAt(uOrient, &m_schedule, &tl, anchor::TOPLEFT);
  // From here b is what is still free. The schedule choice is cut off its top, then the detail
  // line and the name off its bottom, and the list gets the rest, so the order of these steps sets
  // the arrangement.
  geom::GrowY(&b, uOrient, &b, 0, -(LogH(uOrient, m_schedule.GetRect()) + SPACING));

  point blB, q;
  geom::AnchorPoint(&blB, uOrient, &b, anchor::BOTTOMLEFT);
  geom::OffsetPoint(&q, &blB, uOrient, 0, -SPACING);
  const int32_t iLineH = LogH(uOrient, m_enabled.GetRect()) > 0 ? LogH(uOrient, m_enabled.GetRect()) : 0;
  rect line;
  geom::RectAtPoint(&line, uOrient, &q, anchor::BOTTOMLEFT, LogW(uOrient, b), iLineH);
  geom::GrowY(&b, uOrient, &b, 2, -(iLineH + SPACING));

  point ml;
  geom::AnchorPoint(&ml, uOrient, &line, anchor::LEFT);
  geom::PlaceAt(uOrient, &m_enabled, &ml, anchor::LEFT);
  rect rest, left, right;
  geom::GrowX(&rest, uOrient, &line, 0, -LogW(uOrient, m_enabled.GetRect()));
  const int32_t iHalf = LogW(uOrient, rest) / 2;
  geom::RectInRect(&left, uOrient, &rest, anchor::TOPLEFT, iHalf, LogH(uOrient, rest));
  // The right half takes the odd pixel: a rest of 301 gives 150 on the left and 151 on the right.
  geom::GrowX(&right, uOrient, &rest, 0, -iHalf);
  PlaceLabelledEdit(uOrient, left, m_from, m_start);
  PlaceLabelledEdit(uOrient, right, m_to, m_end);

  const int32_t iNameH = static_cast<int32_t>(d.m_aStyles[txtstyle::LARGE].m_uHeight);
  geom::AnchorPoint(&blB, uOrient, &b, anchor::BOTTOMLEFT);
  rect name;
  geom::RectAtPoint(&name, uOrient, &blB, anchor::BOTTOMLEFT, LogW(uOrient, b), iNameH);
  m_name.SetRect(name);
  geom::GrowY(&b, uOrient, &b, 2, -iNameH);

  m_list.SetRect(b);
  // With a width of 800 and a gap of 4, the playlist column gets 800 - 310 - 12 = 478.
  m_list.SetColumn(0, LogW(uOrient, b) - NARROW_W - 3 * g, nullptr);

  m_schedule.Select(ssman::IsCustomSchedule() ? 1 : 0);
  // One row more than there are playlists, for the default one in row 0.
  m_list.SetRowCount(static_cast<int32_t>(ssman::GetPlaylistCount()) + 1);
  m_list.SelectRow(0);
  SelectPlaylist(-1);

  // The touch area lies over the preview, so a tap on the video skips it.
  m_preview.SetRect(k);
  // The fill lies inside m_preview and starts at 0, 0, while the touch area belongs to m_root and
  // takes the page position k.
  m_fill.SetRect(rect{0, 0, k.w, k.h});
  m_touch.SetRect(k);
  ssman::SetPreviewVideoRect(k, uOrient);
  SelectPlaylist(-1);
  ShowPreview(true);
  // SelectPlaylist starts a preview only when the selection changes, and it is already -1 here, so
  // the default preview is started explicitly.
  ssman::StartPreview(-1);
  ssman::ShowVideo();

  const bool b12 = vCfgSetting.GetUse12Hour();
  m_start.Set12Hour(b12);
  m_end.Set12Hour(b12);
}

void daypartspg::Tick(uint32_t uCookie) {
  if (uCookie != 1) return;
  if (m_bPrefetch) {
    // Cleared before the call, so one shown slide asks for one prefetch.
    m_bPrefetch = 0;
    images::PrefetchBackground();
  }
  if (os::GetElapsedMs(m_uSlideTime) >= DAYPARTSPG_SLIDE_MS) ShowSlide();
}

int daypartspg::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) {
  if (uSource == 0) {
    if (iCode != notifycode::SHOWN) return 0;
    navtrail::SetTitleId(PHRASE_TITLE);
    Layout();
    return 1;
  }
  if (uSource != 1) return 0;
  switch (iCode) {
    case notifycode::CLICK:
      if (iArg1 == daypartsid::SCHEDULE) {
        // A time being typed is finished under the old schedule setting before it changes.
        // Selecting the same playlist again then switches the fields between fixed and editable.
        EndEdits();
        ssman::SetCustomSchedule(iArg2 != 0);
        m_list.Invalidate();
        SelectPlaylist(m_iSelected);
      } else if (iArg1 == daypartsid::LIST) {
        // The list reports its row, so row 0 becomes -1, the default playlist.
        SelectPlaylist(iArg2 - 1);
      } else if (iArg1 == daypartsid::ENABLED) {
        // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
        if (m_iSelected >= 0 && static_cast<uint32_t>(m_iSelected) < ssman::GetPlaylistCount()) {
          ssman::SetPlaylistActive(static_cast<uint32_t>(m_iSelected), iArg2 != 0);
          m_list.Invalidate();
        }
      } else if (iArg1 == daypartsid::PREVIEW) {
        ssman::SkipVideo();
      }
      return 1;
    case notifycode::EDIT_START:
      ShowPreview(false);
      return 0;
    case notifycode::EDIT_DONE: {
      // An edit that ends with 1 brings the preview back. With 0 the start time leads on to the
      // end time, and the preview stays hidden while the keypad remains in use.
      if (iArg2 == 1) ShowPreview(true);
      const bool bPlaylist = m_iSelected >= 0 && static_cast<uint32_t>(m_iSelected) < ssman::GetPlaylistCount();
      if (iArg1 == daypartsid::START) {
        if (bPlaylist) {
          ssman::SetPlaylistStart(static_cast<uint32_t>(m_iSelected), m_start.GetSeconds());
          m_list.Invalidate();
        }
        if (iArg2 == 0) m_pMan->BeginEdit(&m_end);
      } else if (iArg1 == daypartsid::END) {
        if (bPlaylist) {
          ssman::SetPlaylistEnd(static_cast<uint32_t>(m_iSelected), m_end.GetSeconds());
          m_list.Invalidate();
        }
        // The end time is the last field, so finishing it closes the edit instead of opening
        // another.
        if (iArg2 == 0) m_pMan->EndEdit(&m_end);
      }
      return 1;
    }
    case notifycode::DROP_OPEN:
      EndEdits();
      return 0;
    case notifycode::BACK:
      // Edits end first, while the selected playlist is still known, so a time just typed can be
      // stored before the preview is taken down and the page is left.
      EndEdits();
      ssman::StopVideo();
      ssman::EndPreview();
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}
