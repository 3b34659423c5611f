/*
 * Shows the selected option on a face button and opens the full option list over it when clicked.
 * The list sits in a popup that is normally a child of this control; opening moves the popup under
 * the root and stretches it over the whole root, and closing brings it back. While open, the face
 * is hidden, clicks in the list are handed back through the popup, and a gesture reaching the
 * popup itself closes it. The open flag is changed before listeners are told, so they may act on
 * it.
 */
#include "cmnctl/dropradio.h"

#include "cmnctl/screenman.h"
#include "winman/notifycode.h"

namespace cmnctl {

// The owner is stored separately because the popup's parent is the root while the list is open.
dropradio::dropradiopop::dropradiopop(dropradio* pOwner) : control(pOwner, false), m_pOwner(pOwner) {}

int dropradio::dropradiopop::OnGesture(gestureevent*) {
  // Never taken: the press goes on to whatever lies beneath.
  if (m_pOwner->IsOpen()) m_pOwner->ShowPopup(false);
  return 0;
}

int dropradio::dropradiopop::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (iCode != static_cast<int>(notifycode::CLICK)) return 0;
  // The original sender is passed on, since the owner recognises a choice by comparing it with its
  // radio list.
  Notify(m_pOwner, notifydir::SELF, pSender, iCode, iArg1, iArg2);
  return 1;
}

dropradio::dropradio(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : control(pParent, false),
      m_pMan(pMan),
      m_uOrient(uOrient),
      m_iId(iId),
      m_bOpen(0),
      m_bFixedSize(0),
      m_uItemW(0),
      m_uItemH(0),
      m_face(pMan, uOrient, this, 0),
      m_popup(this),
      m_radio(pMan, uOrient, &m_popup, 1) {
  m_popup.SetZ(100);
  m_radio.SetZ(1);
  m_radio.SetStacking(1);
  // Hidden until ShowPopup has placed it.
  m_radio.SetVisible(false);
  FitFace();
  ShowSelected();
}

// Restores just the parent; closing through ShowPopup would also send a notification from a
// control being destroyed.
dropradio::~dropradio() {
  // The popup may live under the root while open: bring it home first.
  if (m_bOpen) m_popup.SetParent(this);
}

void dropradio::FitFace() {
  rect r;
  if (m_bFixedSize)
    r = {0, 0, m_uItemW, m_uItemH};
  else
    geom::SizeRect(&r, m_uOrient, static_cast<int>(3 * m_pMan->GetCellX(m_uOrient)),
                   static_cast<int>(m_pMan->GetCellY(m_uOrient)));
  m_face.SetRect(r);
  point q;
  geom::AnchorPoint(&q, m_uOrient, &m_rc, anchor::TOPLEFT);
  // Takes width and height along the reading axes, so they are exchanged when swapped: a face 40
  // wide and 120 high goes in as 120 by 40.
  geom::RectAtPoint(&r, m_uOrient, &q, anchor::TOPLEFT, static_cast<int>((m_uOrient & orient::SWAP) ? r.h : r.w),
                    static_cast<int>((m_uOrient & orient::SWAP) ? r.w : r.h));
  // The base version is needed to change the size; this class's own SetRect just moves the
  // control.
  control::SetRect(r);
}

void dropradio::ShowSelected() {
  m_face.SetText(m_radio.GetOptionText(m_radio.GetSelection()));
  // A hidden face means the list is open and must stay hidden. With fewer than two options there
  // is nothing to choose, so the face is disabled.
  if (m_face.GetState() != BTN_HIDDEN) m_face.SetState(m_radio.GetOptionCount() < 2 ? BTN_DISABLED : BTN_NORMAL);
}

void dropradio::SetOptionCount(uint32_t uOpts) {
  m_radio.SetOptionCount(uOpts);
  ShowSelected();
}

void dropradio::SetOptionPhrase(uint32_t uIdx, uint32_t uPhrase) {
  m_radio.SetOptionPhrase(uIdx, uPhrase);
  // Other options do not appear on the face, so it needs no refresh for them.
  if (uIdx == m_radio.GetSelection()) ShowSelected();
}

void dropradio::SetOptionText(uint32_t uIdx, const widestr& wsText) {
  m_radio.SetOptionText(uIdx, wsText);
  if (uIdx == m_radio.GetSelection()) ShowSelected();
}

void dropradio::Select(uint32_t uIdx) {
  m_radio.Select(uIdx);
  ShowSelected();
}

void dropradio::SetItemSize(uint32_t uW, uint32_t uH) {
  // The flag is part of the test, so a first call takes effect even if the size equals the stored
  // one.
  if (m_bFixedSize && uW == m_uItemW && uH == m_uItemH) return;
  m_bFixedSize = 1;
  m_uItemW = uW;
  m_uItemH = uH;
  m_radio.SetItemSize(uW, uH);
  FitFace();
}

void dropradio::ResetItemSize() {
  if (!m_bFixedSize) return;
  m_bFixedSize = 0;
  m_radio.ResetItemSize();
  FitFace();
}

void dropradio::SetOrientation(uint32_t uOrient) {
  if (uOrient == m_uOrient) return;
  m_uOrient = uOrient;
  m_face.SetOrientation(uOrient);
  m_radio.SetOrientation(uOrient);
  FitFace();
}

// Keeps the control's size and uses just the top left corner of the given rectangle, as seen in
// the current orientation.
void dropradio::SetRect(const rect& r) { geom::PlaceInRect(m_uOrient, this, &r, anchor::TOPLEFT); }

void dropradio::ShowPopup(bool bOpen) {
  if ((m_bOpen != 0) == bOpen) return;
  if (!bOpen) {
    m_popup.SetParent(this);
    m_popup.SetRect({0, 0, 0, 0});
    m_face.SetState(BTN_NORMAL);
    m_radio.SetVisible(false);
    m_bOpen = 0;
    Notify(this, notifydir::UP, this, notifycode::DROP_CLOSE, 0, 0);
    return;
  }
  // Set before the notification, so that a handler calling ShowPopup(false) is not turned away by
  // the test for an unchanged state.
  m_bOpen = 1;
  Notify(this, notifydir::UP, this, notifycode::DROP_OPEN, 0, 0);
  if (!m_bOpen) return;  // a handler closed it again
  control* pRoot = this;
  while (pRoot->GetParent()) pRoot = pRoot->GetParent();
  // Where the face is, in the coordinates of the popup under the root.
  int x = 0, y = 0;
  LocalToScreen(x, y);
  m_popup.SetParent(pRoot);
  // Covers the whole root, so that a press beside the list reaches the popup and closes it. It
  // must be placed before the conversion below, which depends on its position.
  m_popup.SetRect({0, 0, pRoot->GetRect().w, pRoot->GetRect().h});
  m_popup.ScreenToLocal(x, y);
  m_face.SetState(BTN_HIDDEN);
  const menubtn* pSel = m_radio.GetOption(m_radio.GetSelection());
  // Adds up the nested offsets from option to list, so that the list can be placed with the
  // selected option exactly over the face.
  const int32_t ox = pSel->GetRect().x + m_radio.GetAnchor()->GetRect().x + m_radio.GetViewport()->GetRect().x;
  const int32_t oy = pSel->GetRect().y + m_radio.GetAnchor()->GetRect().y + m_radio.GetViewport()->GetRect().y;
  // Computed in 64 bits so that differences and sums cannot overflow. A face at y 200 with the
  // selected option 80 down the list puts the list at 120.
  int64_t rx = static_cast<int64_t>(x) - ox;
  int64_t ry = static_cast<int64_t>(y) - oy;
  const int64_t pw = m_popup.GetRect().w;
  const int64_t ph = m_popup.GetRect().h;
  const int64_t rw = m_radio.GetRect().w;
  const int64_t rh = m_radio.GetRect().h;
  // Moves the list inside the popup if it fits both ways: at 120 with height 400 in 480 it goes up
  // to 80. A list too large in either direction keeps its place over the face.
  if (rw <= pw && rh <= ph) {
    rx = rx < 0 ? 0 : rx + rw > pw ? pw - rw : rx;
    ry = ry < 0 ? 0 : ry + rh > ph ? ph - rh : ry;
  }
  m_radio.SetVisible(true);
  m_radio.SetPos(static_cast<int32_t>(rx), static_cast<int32_t>(ry));
}

int dropradio::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  if (pSender == this || pSender == &m_face) {
    if (pSender == &m_face && iCode == static_cast<int>(notifycode::CLICK)) {
      if (m_radio.GetOptionCount() >= 2 && !m_bOpen) ShowPopup(true);
      return 1;
    }
    // Other notifications from the face are swallowed as internal; the control's own are left for
    // others to handle.
    return pSender == this ? 0 : 1;
  }
  if (iCode == static_cast<int>(notifycode::CLICK) && iArg1 == 1 && pSender == &m_radio) {
    // The face gets its new text while still hidden, before closing shows it again. Listeners then
    // receive the close notice first and the click, with this control's id, after it.
    ShowSelected();
    if (m_bOpen) ShowPopup(false);
    Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, iArg2);
    return 1;
  }
  if (iCode == static_cast<int>(notifycode::TEXT_CHANGED) && iArg2 == static_cast<int>(m_radio.GetSelection())) {
    ShowSelected();
    return 1;
  }
  return 0;
}

}  // namespace cmnctl
