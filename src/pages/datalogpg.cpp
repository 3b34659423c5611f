/*
 * Turns the data logger's status iterators into one indented text and shows it below a version
 * label, as two rows of a tree layout. BuildText walks the general status and then the active
 * loggers, and AppendEntry writes the lines of one iterator. OnMessage fills both labels when the
 * page is shown; after that Tick rebuilds the text when a new status or m_bRefresh asks for it.
 */
#include "pages/datalogpg.h"

#include "datalog.h"
#include "gfx/bmpfont.h"
#include "pages/scrnman.h"
#include "winman/notifycode.h"
#include "winman/rect.h"

namespace {

constexpr uint32_t PHRASE_TITLE = 262, PHRASE_VERSION = 263;
const hieritem ROWS[] = {{1, 1, 159}, {1, 2, 159}};

// The entry's lines, indented by four blanks per open section from depth d.
void AppendEntry(widestr& s, dlogstatusitt itt, int32_t d) {
  for (; itt.IsValid(); itt.Next()) {
    const uint32_t uKind = itt.GetKind();
    if (uKind == dlogstatusitt::END) {
      // The guard keeps the depth from going negative when more END items than sections arrive.
      if (d > 0) --d;
      continue;
    }
    const widestr sHeading = itt.GetHeading();
    if (uKind == dlogstatusitt::SECTION) {
      // A section without a heading prints no line but still deepens its contents, because its END
      // takes a level off again.
      if (sHeading.GetLength()) {
        for (int32_t k = 0; k < 4 * d; ++k) s += L" ";
        s += sHeading;
        s += L"\n";
      }
      ++d;
    } else {
      for (int32_t k = 0; k < 4 * d; ++k) s += L" ";
      s += sHeading;
      s += L": ";
      s += itt.GetPValue();
      s += L"\n";
    }
  }
}

}  // namespace

datalogpg::datalogpg(myscrnman* pMan)
    : treelayout(pMan, PHRASE_TITLE, 2, ROWS),
      m_version(pMan, pMan->GetOrientation(), GetRowHost()),
      m_status(pMan, pMan->GetOrientation(), GetRowHost()),
      m_bRefresh(0) {
  const scrntextstyle& st = pMan->GetDesc().m_aStyles[txtstyle::LARGE];
  m_version.SetFont(st.m_pFont);
  m_version.SetPhrase(PHRASE_VERSION);
  for (cmnctl::txtlabel* p : {&m_version, &m_status}) {
    p->SetPadV(5);
    p->SetAlign(BMPFONT_DRAW_L, BMPFONT_DRAW_CAPTOP);
  }
}

widestr datalogpg::BuildText() {
  widestr s;
  dlogstatusitt general = datalog::GetGeneralStatus();
  if (general.IsValid()) {
    AppendEntry(s, general, 0);
    s += L"\n";
  }
  const uint32_t uCount = datalog::GetLoggerCount();
  for (uint32_t n = 0; n < uCount; ++n) {
    if (!datalog::IsLoggerActive(n)) continue;
    s += datalog::GetLoggerName(n);
    s += L"\n";
    // Depth 1 puts a logger's lines four blanks in, below its name at the margin.
    AppendEntry(s, datalog::GetLoggerStatus(n), 1);
    s += L"\n";
  }
  return s;
}

int32_t datalogpg::PlaceLabel(uint32_t uOrient, cmnctl::txtlabel& label, int32_t x, int32_t y, int32_t iWidth) {
  const point at = {x, y};
  rect r;
  geom::RectAtPoint(&r, uOrient, &at, anchor::TOPLEFT, iWidth, 0);
  // The zero height is provisional: the text is measured at the final width, then the label is
  // placed again with the measured height.
  label.SetRect(r);
  const rect rText = label.MeasureText();
  // In a swapped orientation the logical height runs along the screen's x axis, so it is the
  // measured w.
  const int32_t h = static_cast<int32_t>((uOrient & orient::SWAP) ? rText.w : rText.h);
  geom::RectAtPoint(&r, uOrient, &at, anchor::TOPLEFT, iWidth, h);
  label.SetRect(r);
  return h;
}

int32_t datalogpg::BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) {
  if (uRow == 1) return PlaceLabel(uOrient, m_version, x, y, iWidth);
  if (uRow == 2) return PlaceLabel(uOrient, m_status, x, y, iWidth);
  return -1;
}

void datalogpg::Tick(uint32_t uCookie) {
  if (uCookie != 1) return;
  if (datalog::HasStatus() || m_bRefresh) {
    m_bRefresh = 0;
    m_status.SetText(BuildText());
    Relayout();
  }
}

int datalogpg::OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) {
  if (uSource == 0 && iCode == notifycode::SHOWN) {
    m_version.SetParamText(0, datalog::GetVersion());
    datalog::SetDiagnostic(true);
    m_status.SetText(BuildText());
  } else if (uSource == 0 && iCode == notifycode::LANGUAGE) {
    // The base class handles the language change first, and the return below keeps it from getting
    // the same message twice. The flag makes the next Tick rebuild the text even without a new
    // status.
    treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
    m_bRefresh = 1;
    Relayout();
    return 1;
  } else if (uSource != 0 && iCode == notifycode::BACK) {
    datalog::SetDiagnostic(false);
  }
  return treelayout::OnMessage(uSource, pSender, iCode, iArg1, iArg2);
}
