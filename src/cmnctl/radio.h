// A set of options shown as menu buttons of which exactly one is selected
// (highlighted): in a row or a column, or in paging mode in a grid whose
// columns are paged with two arrow buttons when they do not all fit. A tap
// selects an option and tells the parent CLICK (id, index); a changed
// option text is told as TEXT_CHANGED (id, index).
//
//   cmnctl::radio m_mode(pMan, uOrient, this, ID_MODE);
//   m_mode.SetOptionCount(3);
//   for (uint32_t i = 0; i < 3; ++i) m_mode.SetOptionPhrase(i, MODE_TEXTS[i]);
//   m_mode.Select(uMode);
//   m_mode.SetRect({x, y, 0, 0});   // only the position counts
//   // paging grid: m_mode.SetPaging(true); m_mode.SetPageAcross(true);
//   //              m_mode.SetRect(rcRoom);  // the room to fill
#pragma once

#include <stdint.h>

#include <vector>

#include "base/widestr.h"
#include "cmnctl/menubtn.h"
#include "winman/control.h"

namespace cmnctl {

class screenman;

// The parent of a radio's option buttons; draws nothing.
class radioscrolleranchor : public control {
 public:
  explicit radioscrolleranchor(control* pParent) : control(pParent, false) {}
};

class radio : public control {
 public:
  // One option, selected.
  radio(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);
  ~radio() override;

  // At least one; a selection beyond the new count becomes option 0.
  void SetOptionCount(uint32_t uOpts);
  uint32_t GetOptionCount() const { return static_cast<uint32_t>(m_avpButtons.size()); }
  // An index outside the options ends the process.
  void SetOptionPhrase(uint32_t uIdx, uint32_t uPhrase);
  void SetOptionText(uint32_t uIdx, const widestr& wsText);
  const widestr& GetOptionText(uint32_t uIdx) const;
  // Highlights it and pages it into view; nothing is told.
  void Select(uint32_t uIdx);
  uint32_t GetSelection() const { return m_uSelection; }
  // A g-wide frame around the options.
  void SetFramed(bool bFramed);
  void SetPaging(bool bPaging);
  // Paging grids fill columns first and page by columns; without it they
  // fill lines one after the other and page by lines.
  void SetPageAcross(bool bAcross);
  // 1: options in a column; otherwise in a row.
  void SetStacking(uint32_t uStacking);
  void SetOrientation(uint32_t uOrient);
  // Every option w x h screen pixels instead of three cells by one.
  void SetItemSize(uint32_t uW, uint32_t uH);
  void ResetItemSize();
  // Grows the radio, keeping its logical top-left, to at least w x h
  // (logical); a paging radio lays itself out in the larger room, any other
  // keeps its options and takes its own size again at its next layout.
  void SetMinSize(uint32_t uW, uint32_t uH);
  // The logical size that shows every option without paging: the row or
  // column of all options, with the frame.
  void GetPreferredSize(uint32_t* puW, uint32_t* puH) const;
  // The logical size of one option.
  void GetOptionSize(uint32_t* puL, uint32_t* puT) const;
  void ShowPage(uint32_t uPage);
  void EnsureVisible(uint32_t uIdx);

  // Paging: the rect is the room to fill. Otherwise only its logical
  // top-left counts; the size is the layout's.
  void SetRect(const rect& r) override;
  void Draw(gfxdc& dc, const rect& rScreen, controlrenderer* pRenderer) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  menubtn* GetOption(uint32_t uIdx) const { return uIdx < m_avpButtons.size() ? m_avpButtons[uIdx] : nullptr; }
  const menubtn& GetArrow(uint32_t n) const { return n ? m_arrow1 : m_arrow0; }
  controlstack* GetViewport() { return &m_viewport; }
  control* GetAnchor() { return &m_anchor; }
  uint32_t GetPage() const { return m_uPage; }
  uint32_t GetLastPage() const { return m_uLastPage; }
  uint32_t GetOrientation() const { return m_uOrient; }
  int32_t GetId() const { return m_iId; }

 private:
  void Layout();
  void LayoutPaging();
  // Logical size of the row or column of every option, frame excluded.
  void UnpagedContent(int32_t* piW, int32_t* piH) const;
  // Logical option size.
  uint32_t OptL() const;
  uint32_t OptT() const;
  // The radio resized to logical w x h, keeping its logical top-left.
  void ResizeKeepingTopLeft(int32_t w, int32_t h);
  void PlaceOption(uint32_t i, int32_t x, int32_t y);
  void Highlight(uint32_t uIdx);

  screenman* m_pMan;
  uint32_t m_uOrient;
  int32_t m_iId;
  controlstack m_viewport;
  radioscrolleranchor m_anchor;
  menubtn m_arrow0;
  menubtn m_arrow1;
  std::vector<menubtn*> m_avpButtons;
  uint32_t m_uPage;
  uint32_t m_uLastPage;
  uint32_t m_uLastPageOffset;
  uint32_t m_uAcross;   // options of one paging step: a grid column with page across, else a line
  uint32_t m_uVisible;  // steps a page shows
  uint8_t m_bFramed;
  uint8_t m_bPaging;
  uint8_t m_bPageAcross;
  uint8_t m_bFixedSize;
  uint32_t m_uItemW;
  uint32_t m_uItemH;
  uint32_t m_uStacking;
  uint32_t m_uSelection;
};

}  // namespace cmnctl
