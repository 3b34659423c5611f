/*
 * Runs one shared message box through static calls, with the current instance and its open flag
 * kept at file level. Showing it lays everything out anew for the given text and style, then asks
 * the page framework to open it as a dialog; the flag is set only once that succeeds. A button
 * click takes the way back: flag cleared, dialog closed, owner told. The box keeps a plain pointer
 * to its owner, which must therefore outlive the open box.
 */
#include "cmnctl/dlgmsgbox.h"

#include "cmnctl/screenman.h"
#include "gfx/bmpfont.h"
#include "pages.h"
#include "winman/notifycode.h"

namespace {

// Set by the constructor and cleared by the destructor of the same box; a further box built
// meanwhile leaves it alone.
dlgmsgbox* vpInstance = nullptr;
bool vbOpen = false;

// Left and right button phrases of the two-button styles.
const uint32_t STYLE_PHRASES[4][2] = {{0, 224}, {222, 224}, {222, 223}, {245, 244}};

int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

dlgmsgbox::dlgmsgbox(cmnctl::screenman* pMan)
    : controlstack(nullptr, false, rect{0, 0, pMan->GetDesc().m_uWidth, pMan->GetDesc().m_uHeight}),
      m_pMan(pMan),
      m_shade(this, 0x80000000),
      m_panel(this, 0xFFB0B0B0),
      m_text(pMan, pMan->GetOrientation(), this),
      m_left(pMan, pMan->GetOrientation(), this, 0),
      m_right(pMan, pMan->GetOrientation(), this, 1),
      m_pOwner(nullptr),
      m_iOwnerId(0) {
  const scrndesc& d = pMan->GetDesc();
  const uint32_t uOrient = pMan->GetOrientation();
  const bool bSwap = (uOrient & orient::SWAP) != 0;
  m_shade.SetColour(0x80000000, 2);
  // Shade lowest, panel above it, so that text and buttons stay in front of both.
  m_shade.SetZ(-2);
  m_panel.SetColour(0xFFB0B0B0, 0);
  m_panel.SetZ(-1);
  const scrntextstyle& text = pMan->GetStyle(txtstyle::MESSAGE);
  m_text.SetFont(text.m_pFont);
  m_text.SetAlign(1, BMPFONT_DRAW_CAPTOP);
  m_text.SetPadV(static_cast<int32_t>(text.m_uMarginV));
  m_left.SetFont(pMan->GetStyle(txtstyle::LARGE).m_pFont);
  m_right.SetFont(pMan->GetStyle(txtstyle::LARGE).m_pFont);
  // Scales are swapped with the orientation, so that margins follow the reader's horizontal and
  // vertical axes.
  const int32_t s0 = static_cast<int32_t>(bSwap ? d.m_auScale[1] : d.m_auScale[0]);
  const int32_t s1 = static_cast<int32_t>(bSwap ? d.m_auScale[0] : d.m_auScale[1]);
  m_iMarginX = s0 * 85 / 1000;
  m_iMarginY = s1 * 85 / 1000;
  // Three and a half cells wide and one and a half high; multiplying first keeps the half, so a
  // cell of 45 gives 157.
  m_iButtonW = static_cast<int32_t>(pMan->GetCellX(uOrient)) * 7 / 2;
  m_iButtonH = static_cast<int32_t>(pMan->GetCellY(uOrient)) * 3 / 2;
  const int32_t iScreenW = static_cast<int32_t>(bSwap ? d.m_uHeight : d.m_uWidth);
  // On a narrow screen the buttons give way and the margins stay: with a width of 480, margin 40
  // and button 120, 520 would be needed, so each button shrinks to 100.
  if (iScreenW < 2 * m_iButtonW + 7 * m_iMarginX) m_iButtonW = (iScreenW - 7 * m_iMarginX) / 2;
  // The text wraps at this width. The row of two buttons is the lower bound and wins over the
  // upper ones: margin 40, button 100, height 600 and cell height 40 give a row of 240 and limits
  // of 420 and 360, hence 360.
  m_iTextWidth = Max(m_iMarginX + 2 * m_iButtonW,
                     Min(3 * (m_iMarginX + m_iButtonW),
                         static_cast<int32_t>(d.m_uHeight) - 4 * m_iMarginX - 2 * static_cast<int32_t>(d.m_uCellH)));
  if (!vpInstance) vpInstance = this;
}

dlgmsgbox::~dlgmsgbox() {
  if (vpInstance != this) return;
  // The framework must not keep a dialog that no longer exists.
  if (vbOpen) pages::CloseDialog();
  vbOpen = false;
  vpInstance = nullptr;
}

void dlgmsgbox::Create() {
  cmnctl::screenman* pMan = pages::GetDialogScreenMan();
  // The result is not kept here because the constructor registers the box itself.
  if (pMan && !vpInstance) new dlgmsgbox(pMan);
  vbOpen = false;
}

// The destructor resets the shared state, and deleting a null pointer does nothing, so repeated
// calls are harmless.
void dlgmsgbox::Destroy() { delete vpInstance; }

dlgmsgbox* dlgmsgbox::Get() { return vpInstance; }

bool dlgmsgbox::IsOpen() { return vbOpen; }

bool dlgmsgbox::Show(control* pOwner, int iOwnerId, int iStyle, const widestr& wsText) {
  if (vbOpen || !vpInstance) return false;
  vpInstance->Layout(pOwner, iOwnerId, iStyle, wsText);
  // The layout is done before opening; if the framework refuses, the flag stays false and a later
  // call may try again.
  if (!pages::OpenDialog(vpInstance)) return false;
  vbOpen = true;
  return true;
}

void dlgmsgbox::Layout(control* pOwner, int iOwnerId, int iStyle, const widestr& wsText) {
  m_pOwner = pOwner;
  m_iOwnerId = iOwnerId;
  // Sent to the children before the layout, so that a language changed while the box was closed
  // reaches them.
  Notify(this, notifydir::DOWN, nullptr, notifycode::LANGUAGE, 0, 0);
  const uint32_t uOrient = m_pMan->GetOrientation();
  // The mask allows 0 to 7, but the phrase table has four rows; values 4 to 7 count as one-button
  // styles and use row 0. A style of 10 becomes 2.
  const int iStyleRow = iStyle & 7;
  const bool bTwo = iStyleRow >= 1 && iStyleRow <= 3;
  const int32_t iButtons = bTwo ? m_iMarginX + 2 * m_iButtonW : m_iButtonW;
  const scrntextstyle& text = m_pMan->GetStyle(txtstyle::MESSAGE);
  // Drawn without a target, just to obtain the size of the wrapped text.
  const rect m = bmpfont::DrawTextEx(nullptr, 0, 0, m_iTextWidth, 0x191, wsText, text.m_pFont, 0);
  const int32_t iPadV = static_cast<int32_t>(text.m_uMarginV);
  rect rScreen;
  m_pMan->GetScreenRect(&rScreen);
  point q;
  geom::AnchorPoint(&q, uOrient, &rScreen, anchor::CENTRE);
  rect rBox;
  // Holds text and button row without the panel border. Text 60 high, padding 5, margin 20 and
  // button 60 make a height of 150.
  geom::RectAtPoint(&rBox, uOrient, &q, anchor::CENTRE, Max(iButtons, static_cast<int32_t>(m.w)),
                    static_cast<int32_t>(m.h) + 2 * iPadV + m_iMarginY + m_iButtonH);
  rect rText;
  // Takes margin and button height off the box again, leaving the text with its padding above the
  // row.
  geom::GrowY(&rText, uOrient, &rBox, 2, -(m_iMarginY + m_iButtonH));
  m_text.SetRect(rText);
  m_text.SetText(wsText);
  rect rPanel;
  geom::GrowY(&rPanel, uOrient, &rBox, 1, 4 * m_iMarginY);
  geom::GrowX(&rPanel, uOrient, &rPanel, 1, 4 * m_iMarginX);
  m_panel.SetRect(rPanel);
  rect rRow;
  geom::RectInRect(&rRow, uOrient, &rBox, anchor::BOTTOM, iButtons, m_iButtonH);
  if (bTwo) {
    // An earlier one-button box may have hidden the left button, so its state is set on each
    // layout.
    m_left.SetState(BTN_NORMAL);
    m_right.SetState(BTN_NORMAL);
    geom::SetRectInRect(uOrient, &m_left, &rRow, m_iButtonW, m_iButtonH, anchor::BOTTOMLEFT);
    geom::SetRectInRect(uOrient, &m_right, &rRow, m_iButtonW, m_iButtonH, anchor::BOTTOMRIGHT);
    m_left.SetPhrase(STYLE_PHRASES[iStyleRow][0]);
    m_right.SetPhrase(STYLE_PHRASES[iStyleRow][1]);
  } else {
    m_left.SetState(BTN_HIDDEN);
    // The single button is the right one, so its click reports 1, like the confirming button of a
    // pair.
    m_right.SetState(BTN_NORMAL);
    geom::SetRectInRect(uOrient, &m_right, &rRow, m_iButtonW, m_iButtonH, anchor::BOTTOM);
    m_right.SetPhrase(STYLE_PHRASES[0][1]);
  }
}

int dlgmsgbox::OnNotify(control* pSender, int iCode, int iArg1, int) {
  if (iCode != static_cast<int>(notifycode::CLICK) || (pSender != &m_left && pSender != &m_right)) return 0;
  // A closed box closes nobody else's dialog.
  if (!vbOpen || vpInstance != this) return 1;
  // Cleared and closed before the owner hears of it, so that its handler can open the next box at
  // once; Show refuses while the flag is set. Without an owner the box just closes.
  vbOpen = false;
  pages::CloseDialog();
  if (m_pOwner) Notify(m_pOwner, notifydir::SELF, this, notifycode::MSGBOX_DONE, m_iOwnerId, iArg1);
  return 1;
}
