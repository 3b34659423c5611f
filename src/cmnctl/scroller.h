// A scrolling container: a viewport that clips, a content anchor that the
// content's controls hang from and that moves with the scroll position,
// and a vertical scroll bar at the logical right, shown only while the
// content is longer than the view. The view stays inside the screen
// manager's client rect, so a docked keypad shortens it, and an edit that
// starts editing inside is scrolled into view. Scrolling is done through
// the scroll bar only.
//
//   cmnctl::scroller m_scroll(pMan, uOrient, this, 3, rcArea, false);
//   cmnctl::numedit m_edit(pMan, uOrient, m_scroll.GetAnchor(), 10);
//   m_scroll.SetContentSize(1200);     // pixels along the scroll axis
//
// Told UP: SCROLLER_MOVED (id, position) after the scroll bar moved it,
// LAYOUT_CHANGED (id, 0) when the view rect changed, and EDIT_BEGIN passed
// on after bringing an edit into view (nested scrollers each follow).
#pragma once

#include <stdint.h>

#include "cmnctl/scrollbar.h"
#include "winman/control.h"

namespace cmnctl {

class screenman;

// The parent of a scroller's content; draws nothing.
class scrolleranchor : public control {
 public:
  explicit scrolleranchor(control* pParent) : control(pParent, false) {}
};

class scroller : public controlstack {
 public:
  // r: the scroller's rect; bTree: the viewport draws in tree order.
  scroller(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId, const rect& r, bool bTree);

  // Content extent along the scroll axis, in pixels (negative: 0).
  void SetContentSize(int32_t iSize);
  // Clamped to the content's range, so the content never scrolls past its
  // end.
  void SetScrollPos(int32_t iPos);
  int32_t GetScrollPos() const { return static_cast<int32_t>(m_uPos); }
  // The viewport rect without the scroll-bar column, in the scroller's own
  // coordinates.
  const rect& GetViewRect() const { return m_rcView; }
  // View length along the scroll axis.
  uint32_t GetViewLength() const { return m_uViewLen; }
  void SetClipToClient(bool bClip);
  void SetOrientation(uint32_t uOrient);
  // Scrolls the least amount that shows the child (a control hanging from
  // the anchor, however deep); nothing for any other control.
  void EnsureVisible(control* pChild);
  // The anchor placed for the current position.
  void ApplyScroll();
  void Relayout();

  void SetRect(const rect& r) override;
  void SetPos(int32_t x, int32_t y) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  control* GetAnchor() { return &m_anchor; }
  controlstack* GetViewport() { return &m_viewport; }
  scrollbar* GetScrollBar() { return &m_bar; }
  uint32_t GetContentSize() const { return m_uContent; }
  uint32_t GetOrientation() const { return m_uOrient; }
  int32_t GetId() const { return m_iId; }

 protected:
  screenman* m_pMan;

 private:
  void Layout(bool bInitial);
  void SetPosQuietly(uint32_t uPos);

  controlstack m_viewport;
  scrolleranchor m_anchor;
  scrollbar m_bar;
  uint32_t m_uOrient;
  int32_t m_iId;
  uint8_t m_bClipToClient;
  uint8_t m_bQuiet;
  uint32_t m_uContent;
  uint32_t m_uPos;
  uint32_t m_uViewLen;
  rect m_rcView;
};

}  // namespace cmnctl
