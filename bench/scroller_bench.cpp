// Scrolling on the software canvas at 1024 x 768, as the service pages
// scroll: the thumb of a scroll bar dragged over 100 cells, one drag step
// and one frame per iteration, back and forth. Two contents: a scroller
// holding 100 one-cell rows of label and edit, and a list of 100 rows of
// two provider-drawn text columns. The screen is turned as on the machine
// (orientation 5).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "cmnctl/listctl.h"
#include "cmnctl/numedit.h"
#include "cmnctl/screenman.h"
#include "cmnctl/scroller.h"
#include "cmnctl/txtlabel.h"
#include "gfx/gfxdc.h"
#include "support/galharness.h"
#include "support/uiscreen.h"
#include "winman/controlrenderer.h"
#include "winman/gesture.h"
#include "winman/simplecontrols.h"

namespace {

constexpr uint32_t W = 1024, H = 768, ROWS = 100;
constexpr uint32_t ORIENT = 5;

// Drives a scroll bar's thumb as the gesture recogniser would: a press on
// the thumb, then drag events moving it in steps along the bar.
struct thumbdrag {
  explicit thumbdrag(cmnctl::scrollbar* pBar) : m_pBar(pBar) {}
  void Start() {
    const rect r = m_pBar->GetScreenRect();
    // The bar is reversed in this orientation: position 0 at its right end.
    m_iAlong = r.x + static_cast<int>(r.w) - 52 - m_pBar->GetThumbOffset() - 2;
    m_iY = r.y + static_cast<int>(r.h / 2);
    m_ev = gestureevent{gesturetype::PRESS, m_pBar, 0, 0, float(m_iAlong), float(m_iY), 0};
    m_pBar->OnGesture(&m_ev);
    m_ev.m_iType = gesturetype::DRAGSTART;
    m_pBar->OnGesture(&m_ev);
    m_iMin = r.x + 60;
    m_iMax = r.x + static_cast<int>(r.w) - 60;
  }
  void Step() {
    m_iAlong += m_iDir * 7;
    if (m_iAlong < m_iMin || m_iAlong > m_iMax) m_iDir = -m_iDir;
    m_ev.m_iType = gesturetype::DRAG;
    m_ev.m_fX = float(m_iAlong);
    m_pBar->OnGesture(&m_ev);
  }
  cmnctl::scrollbar* m_pBar;
  gestureevent m_ev{};
  int m_iAlong = 0, m_iY = 0, m_iMin = 0, m_iMax = 0, m_iDir = -1;
};

struct screen {
  screen() : vPixels(W * H, 0), dc(vPixels.data(), W, H, W), man(TestScrnDesc(), ORIENT), root(nullptr, false, {0, 0, W, H}),
             back(&root, 0xFFFFFFFF) {}
  void Warm() {
    set.SetRoot(&root);
    for (int i = 0; i < 6; ++i) set.Render(&dc, nullptr);
  }
  ~screen() { set.SetRoot(nullptr); }
  uiphrases texts;
  galharness gpu;
  std::vector<uint32_t> vPixels;
  gfxdc dc;
  cmnctl::screenman man;
  controlstack root;
  controlfill back;
  controlset set;
};

void BM_ScrollerDrag(benchmark::State& state) {
  screen s;
  cmnctl::scroller scroll(&s.man, ORIENT, &s.root, 1, {0, 0, W, H}, false);
  std::vector<std::unique_ptr<control>> vRows;
  for (uint32_t i = 0; i < ROWS; ++i) {
    cmnctl::txtlabel* pLabel = new cmnctl::txtlabel(&s.man, ORIENT, scroll.GetAnchor());
    pLabel->SetText(widestr((L"Setting " + std::to_wstring(i)).c_str()));
    pLabel->SetBackColour(i % 2 ? 0xFFE0E0E0 : 0xFFF0F0F0);
    geom::SetRectInParent(ORIENT, pLabel, 0, int(i * 51), 500, 50, anchor::TOPLEFT);
    vRows.emplace_back(pLabel);
    cmnctl::numedit* pEdit = new cmnctl::numedit(&s.man, ORIENT, scroll.GetAnchor(), int(i));
    pEdit->SetValue(float(i) * 1.5f);
    geom::SetRectInParent(ORIENT, pEdit, 510, int(i * 51), 150, 50, anchor::TOPLEFT);
    vRows.emplace_back(pEdit);
  }
  scroll.SetContentSize(int(ROWS * 51));
  s.Warm();
  thumbdrag drag(scroll.GetScrollBar());
  drag.Start();
  uint64_t uMoved = 0;
  for (auto _ : state) {
    const int32_t iBefore = scroll.GetScrollPos();
    drag.Step();
    s.set.Render(&s.dc, nullptr);
    uMoved += scroll.GetScrollPos() != iBefore;
  }
  state.counters["cells"] = double(ROWS);
  // Share of the frames in which the content moved.
  state.counters["moved"] = double(uMoved) / double(state.iterations());
  vRows.clear();
}
BENCHMARK(BM_ScrollerDrag)->Unit(benchmark::kMicrosecond);

struct names {
  std::vector<std::wstring> v;
  static void Cell(void* p, int32_t iRow, uint32_t uCol, listcell* pOut) {
    const names* n = static_cast<const names*>(p);
    pOut->m_uKind = listcell::TEXT;
    pOut->m_uAlign = uCol ? 2 : 0;
    pOut->m_pData = iRow < 0 ? L"Zone" : uCol ? L"+01:00" : n->v[static_cast<size_t>(iRow)].c_str();
  }
};

void BM_ListDrag(benchmark::State& state) {
  screen s;
  names n;
  for (uint32_t i = 0; i < ROWS; ++i) n.v.push_back(L"Europe/Zone " + std::to_wstring(i));
  cmnctl::listctl list(&s.man, ORIENT, &s.root, 1);
  list.SetRect({0, 0, W, H});
  list.SetCellProvider(&names::Cell, &n);
  list.SetColumnCount(2);
  list.SetColumn(0, 450, nullptr);
  list.SetColumn(1, 200, nullptr);
  list.ShowHeader(true);
  list.SetRowCount(int32_t(ROWS));
  s.Warm();
  thumbdrag drag(list.GetVScroll());
  drag.Start();
  uint64_t uMoved = 0;
  for (auto _ : state) {
    const uint32_t uBefore = list.GetVScroll()->GetPos();
    drag.Step();
    s.set.Render(&s.dc, nullptr);
    uMoved += list.GetVScroll()->GetPos() != uBefore;
  }
  state.counters["moved"] = double(uMoved) / double(state.iterations());
  state.counters["cells"] = double(ROWS * 2);
}
BENCHMARK(BM_ListDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
