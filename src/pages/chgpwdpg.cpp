/*
 * Sets a new passcode for the selected user, typed twice into boxes that show marks in place of
 * characters. Keypad notices reach chgpwdpgedit, which holds the text and reports an accepted
 * entry upwards as EDIT_DONE with 0. The page compares both boxes in OnAccepted and then stores
 * the passcode and leaves, opens the second box, or shows a message. OnShown has to run first, as
 * it checks the right to make the change and sets the user OnAccepted writes to.
 */
#include "pages/chgpwdpg.h"

#include "base/os.h"
#include "cmnctl/keypad.h"
#include "cmnctl/screenman.h"
#include "datalog.h"
#include "gfx/blend.h"
#include "gfx/bmpfont.h"
#include "gfx/gfxdc.h"
#include "images.h"
#include "pages.h"
#include "pages/navtrail.h"
#include "pages/scrnman.h"
#include "secure.h"
#include "tempdc.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

// The cursor changes state once per interval, so a full on and off cycle takes 1.4 seconds.
constexpr uint32_t BLINK_MS = 700;
constexpr uint32_t PENALTY_MS = 3000;
// Both the default limit of a box and the least OnAccepted will store, so a passcode has exactly
// four characters unless SetMaxLength raises the limit.
constexpr uint32_t PASSCODE_LENGTH = 4;
constexpr uint32_t MENU_IMAGE_MARK = 13;
constexpr uint32_t MENU_IMAGE_REJECTED = 15;

constexpr uint32_t PHRASE_ENTER = 217;
constexpr uint32_t PHRASE_REENTER = 218;
constexpr uint32_t PHRASE_NO_MATCH = 220;
constexpr uint32_t PHRASE_UNUSABLE = 221;
constexpr uint32_t PHRASE_CANCEL = 222;
constexpr uint32_t PHRASE_TITLE = 225;

constexpr int32_t CANCEL_ID = 3;

}  // namespace

// ---- chgpwdpgedit ----

chgpwdpgedit::chgpwdpgedit(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId)
    : cmnctl::editmirrorable(pMan, uOrient, pParent),
      m_iId(iId),
      m_uMaxLength(PASSCODE_LENGTH),
      m_uState(IDLE),
      m_uBlinkTime(os::GetTimeMs()),
      m_bCursorOn(0) {
  m_rc = rect{0, 0, 80, 250};
}

void chgpwdpgedit::SetMaxLength(uint32_t uMax) {
  m_uMaxLength = uMax;
  // Text over the new limit loses its end; shorter text is kept.
  if (m_wsText.GetLength() > uMax) {
    std::wstring s(m_wsText.c_str());
    m_wsText = s.substr(0, uMax).c_str();
    InvalidateAll();
  }
}

void chgpwdpgedit::SetEnabled(bool bEnabled) {
  // Editing ends before the state changes, so a disabled box does not keep the keypad.
  if (!bEnabled) m_pMan->EndEdit(this);
  m_uState = bEnabled ? IDLE : DISABLED;
  m_bCursorOn = 0;
  InvalidateAll();
}

void chgpwdpgedit::ClearText() {
  m_wsText = widestr();
  InvalidateAll();
}

void chgpwdpgedit::BeginEntry() {
  ClearText();
  m_pMan->BeginEdit(this);
}

// Restarts the blink with the cursor on, so it stays visible while keys follow each other within
// 700 ms.
void chgpwdpgedit::Typed() {
  m_bCursorOn = 1;
  m_uBlinkTime = os::GetTimeMs();
  InvalidateAll();
}

void chgpwdpgedit::Tick() {
  if (m_uState != EDITING || os::GetElapsedMs(m_uBlinkTime) < BLINK_MS) return;
  m_bCursorOn = m_bCursorOn ? 0 : 1;
  m_uBlinkTime = os::GetTimeMs();
  InvalidateAll();
}

int chgpwdpgedit::OnNotify(control* pSender, int iCode, int iArg1, int iArg2) {
  // The box names itself as sender in its own notices; answering 0 leaves them unhandled here.
  if (pSender == this) return 0;
  switch (iCode) {
    case notifycode::KEYPAD_OPEN:
      // A disabled box gives the keypad back at once and sends no EDIT_START.
      if (m_uState == DISABLED) {
        m_pMan->EndEdit(this);
        return 1;
      }
      m_pMan->SetEditKeypadFlags(KPF_DIGITS | KPF_SEPARATOR);
      m_uState = EDITING;
      Typed();
      Notify(this, notifydir::UP, this, notifycode::EDIT_START, m_iId, 0);
      return 1;
    case notifycode::KEYPAD_CLOSE:
      m_bCursorOn = 0;
      // Only EDITING falls back to IDLE, so a box disabled in the meantime stays disabled.
      if (m_uState == EDITING) m_uState = IDLE;
      InvalidateAll();
      // The 1 marks a closed keypad, which the page does not treat as an accepted entry.
      Notify(this, notifydir::UP, this, notifycode::EDIT_DONE, m_iId, 1);
      return 1;
    case notifycode::KEY:
      // A zero iArg1 means iArg2 is a character; otherwise iArg2 is a keypad command.
      if (iArg1 == 0) {
        // A full box swallows further characters but still reports the key as handled.
        if (m_wsText.GetLength() >= m_uMaxLength) return 1;
        const wchar_t ac[2] = {static_cast<wchar_t>(iArg2), 0};
        m_wsText += ac;
        Typed();
      } else if (iArg2 == cmnctl::keycmd::ACCEPT) {
        Notify(this, notifydir::UP, this, notifycode::EDIT_DONE, m_iId, 0);
      } else if (iArg2 == cmnctl::keycmd::CLEAR) {
        m_wsText = widestr();
        Typed();
      } else if (iArg2 == cmnctl::keycmd::BACKSPACE) {
        const std::wstring s(m_wsText.c_str());
        // The test for empty text matters because size() - 1 would wrap around to a huge length.
        if (!s.empty()) m_wsText = s.substr(0, s.size() - 1).c_str();
        Typed();
      }
      return 1;
    default:
      return 0;
  }
}

int chgpwdpgedit::OnEditGesture(gestureevent* pEvent, control*, const rect&, cmnctl::screenman*, uint32_t) {
  if (m_uState == DISABLED) return 0;
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      pEvent->m_uFlags |= gestureflag::TAP;
      return 1;
    case gesturetype::TAP:
      // A tap on a box already being edited only sends the click and does not begin the edit
      // again.
      if (m_uState != EDITING) m_pMan->BeginEdit(this);
      Notify(this, notifydir::UP, this, notifycode::CLICK, m_iId, 0);
      return 0;
    default:
      return 1;
  }
}

// One mark per character, never the character: the mark is the menu
// image's shape in black.
void chgpwdpgedit::DrawEdit(gfxdc& dc, const rect& rPlace, control*, cmnctl::screenman* pMan, uint32_t uOrient) {
  const int32_t g = static_cast<int32_t>(pMan->GetDesc().m_uGap);
  const bool bEditing = m_uState == EDITING;
  rect r = {0, 0, rPlace.w, rPlace.h};
  dc.SetBgColorOp(bEditing ? 0xFF000000 : 0xFFB0B0B0, GFXMOV);
  rect rFill = r;
  dc.FillRect(rFill);
  rect rInner;
  // The outer fill stays visible as a frame around this smaller inner area.
  geom::GrowX(&rInner, uOrient, &r, 1, -2 * g);
  geom::GrowY(&rInner, uOrient, &rInner, 1, -2 * g);
  rect rClip = rInner;
  // The fills are relative to the box, while the clip needs the box's place added. It is
  // intersected with the current clip, so it can only get smaller.
  rClip.x += rPlace.x;
  rClip.y += rPlace.y;
  rectrgn rgn = dc.GetClip();
  rgn.IntersectRect(rClip);
  dc.SetClipRegion(rgn);
  dc.SetBgColorOp(m_uState == DISABLED ? 0xFF808080 : bEditing ? 0xFFFFFFFF : 0xFFD4D4D4, GFXMOV);
  rFill = rInner;
  dc.FillRect(rFill);

  gfxdc& img = images::GetImage(IMGCAT_MENU, MENU_IMAGE_MARK);
  const bool bSwap = (uOrient & orient::SWAP) != 0;
  // On a swapped screen the image's width and height trade places, so the spacing below follows
  // the reading direction.
  const int32_t iMarkW = static_cast<int32_t>(bSwap ? img.GetHeight() : img.GetWidth());
  const int32_t iMarkH = static_cast<int32_t>(bSwap ? img.GetWidth() : img.GetHeight());
  point cur;
  geom::AnchorPoint(&cur, uOrient, &rInner, anchor::LEFT);
  // Marks start half a mark in and advance by one and a half. With a mark 20 wide they stand at
  // 10, 40, 70 and 100, and the cursor then at 130.
  geom::OffsetPoint(&cur, &cur, uOrient, iMarkW / 2, 0);
  const uint32_t uMarks = m_wsText.GetLength();
  if (uMarks && img.GetWidth() && img.GetHeight()) {
    // The mark is coloured in a temporary copy, which leaves the shared menu image unchanged. The
    // atop fill blackens only what the image covers.
    tempdc t;
    gfxdc& mark = t.GetDC();
    rect rSrc = {0, 0, img.GetWidth(), img.GetHeight()};
    rect rDst = rSrc;
    mark.Blit(GFXMOV, img, rSrc, rDst, 255);
    mark.SetBgColorOp(0xFF000000, GFXATOP);
    rDst = rSrc;
    mark.FillRect(rDst);
    for (uint32_t i = 0; i < uMarks; ++i) {
      rect rAt;
      geom::RectAtPoint(&rAt, uOrient, &cur, anchor::LEFT, iMarkW, iMarkH);
      rect rFrom = rSrc;
      dc.Blit(GFXOVEROPQ, mark, rFrom, rAt, 255);
      geom::OffsetPoint(&cur, &cur, uOrient, iMarkW * 3 / 2, 0);
    }
  }
  if (m_bCursorOn) {
    rect rBar;
    geom::RectAtPoint(&rBar, uOrient, &cur, anchor::LEFT, 2, iMarkH * 3 / 2);
    dc.SetBgColorOp(0xFF000000, GFXMOV);
    dc.FillRect(rBar);
  }
}

// ---- chgpwdpg ----

chgpwdpg::chgpwdpg(myscrnman* pMan)
    : m_pMan(pMan),
      m_root(this, 1, false, rect{0, 0, 1024, 768}),
      m_enter(pMan, pMan->GetOrientation(), &m_root),
      m_reenter(pMan, pMan->GetOrientation(), &m_root),
      m_first(pMan, pMan->GetOrientation(), &m_root, 1),
      m_second(pMan, pMan->GetOrientation(), &m_root, 2),
      m_mark(&m_root, true),
      m_message(pMan, pMan->GetOrientation(), &m_root),
      m_cancel(pMan, pMan->GetOrientation(), &m_root, CANCEL_ID),
      m_uUser(0),
      m_bPenalty(0),
      m_uPenaltyTime(0) {
  for (cmnctl::txtlabel* p : {&m_enter, &m_reenter}) {
    p->SetFont(vFontLarge);
    p->SetPadV(10);
    p->SetVAlign(BMPFONT_DRAW_BASE);
  }
  m_enter.SetPhrase(PHRASE_ENTER);
  // Text runs along y and the page reads down towards smaller x. The second caption and box sit
  // 140 below the first pair: 914 to 774, and 834 to 694.
  m_enter.SetRect({914, 50, 50, 668});
  m_reenter.SetPhrase(PHRASE_REENTER);
  m_reenter.SetRect({774, 50, 50, 668});
  m_first.SetPos(834, 70);
  m_second.SetPos(694, 70);
  m_mark.SetImage(IMGCAT_MENU, MENU_IMAGE_REJECTED);
  m_mark.Place(anchor::CENTRE, 644, 80, 1.0f);
  m_message.SetFont(vFontMedium);
  m_message.SetVAlign(BMPFONT_DRAW_MIDDLE);
  m_message.SetRect({614, 110, 60, 608});
  m_cancel.SetPhrase(PHRASE_CANCEL);
  m_cancel.SetPos(11, 81);
}

control* chgpwdpg::GetControl(uint32_t uScreen) { return uScreen ? nullptr : &m_root; }

int chgpwdpg::OnMessage(uint32_t uSource, control*, int iCode, int iArg1, int iArg2) {
  if (uSource == 0) {
    if (iCode != notifycode::SHOWN) return 0;
    OnShown();
    return 1;
  }
  switch (iCode) {
    case notifycode::EDIT_DONE:
      if (iArg2 == 0) OnAccepted(iArg1);
      return 1;
    case notifycode::CLICK:
      if (iArg1 == CANCEL_ID) Leave();
      return 1;
    case notifycode::BACK:
      m_first.ClearText();
      m_second.ClearText();
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      return 1;
    default:
      return 0;
  }
}

void chgpwdpg::OnShown() {
  const int iUser = pages::GetCurrentValve();
  const secureuser* pMe = secure::GetCurrentUser();
  // The current valve number serves here as a user number from 0 to 8. Without a signed-in user
  // who may change that passcode, the page goes straight back.
  if (iUser < 0 || iUser > 8 || !pMe || !pMe->CanChangePasscodeOf(secure::GetUser(static_cast<uint32_t>(iUser)))) {
    navtrail::Back();
    return;
  }
  m_uUser = static_cast<uint32_t>(iUser);
  widestr wsName;
  secure::GetUser(m_uUser)->GetDisplayName(wsName);
  navtrail::SetTitleId(PHRASE_TITLE);
  navtrail::SetTitleParam(0, wsName);
  navtrail::HideAll();
  // BeginEntry empties the first box only, so the second is cleared here to drop an earlier entry.
  m_second.ClearText();
  m_first.BeginEntry();
  m_reenter.SetVisible(false);
  m_second.SetEnabled(false);
  m_second.SetVisible(false);
  m_mark.SetVisible(false);
  m_message.SetVisible(false);
}

void chgpwdpg::OnAccepted(int32_t iBox) {
  if (m_bPenalty) {
    // Accepted entries are ignored until the wait is over: one after 1000 ms does nothing, one
    // after 3000 ms is examined.
    if (os::GetElapsedMs(m_uPenaltyTime) < PENALTY_MS) return;
    m_bPenalty = 0;
  }
  secureuser* pUser = secure::GetUser(m_uUser);
  // This is a reference to the box's own text, so the passcode must be stored before Leave clears
  // it.
  const widestr& t = m_first.GetText();
  uint32_t uPhrase = PHRASE_NO_MATCH;
  bool bTaken = false;
  // On the first accept the second box is normally still empty, so the texts differ and the code
  // goes on to open it.
  if (t == m_second.GetText()) {
    if (t.GetLength() >= PASSCODE_LENGTH) {
      if (pUser->IsPasscodeFree(t.c_str())) {
        pUser->SetPasscode(t.c_str());
        Leave();
        return;
      }
      bTaken = true;
    }
    // Reached when both entries match but are too short, such as 12 typed twice, or when the
    // passcode is not free.
    uPhrase = PHRASE_UNUSABLE;
  }
  m_message.SetPhrase(uPhrase);
  // A passcode another account holds counts as a failed login whichever
  // box was accepted: the page is no faster a way to find passcodes than
  // the keypad.
  if (bTaken) {
    datalog::LogEvent(widestr(L"security"), widestr(L"loginfail"), widestr());
    m_bPenalty = 1;
    m_uPenaltyTime = os::GetTimeMs();
  }
  // Accepting the first box leads on to the second without showing the mark. The phrase set above
  // is then seen only if an earlier failure left the message visible.
  if (iBox != 1) {
    m_mark.SetVisible(true);
    m_message.SetVisible(true);
    return;
  }
  m_reenter.SetVisible(true);
  // The second box has to be enabled before BeginEdit, since a disabled one ends the edit as soon
  // as the keypad opens.
  m_second.SetEnabled(true);
  m_second.SetVisible(true);
  m_pMan->BeginEdit(&m_second);
}

// Both entries are forgotten whenever the page is left.
void chgpwdpg::Leave() {
  m_first.ClearText();
  m_second.ClearText();
  navtrail::Back();
}
