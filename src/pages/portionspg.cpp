/*
 * Sets pour, settle and top-off for each portion size, one panel per size. A finished edit is
 * written to vCfgSetting and can lead on to the next step; a step whose quantity counts as none
 * ends the chain early. The panel then notifies the page, which closes it and opens the next
 * enabled size, wrapping round. A panel opened by the user's tap first has the others collapsed
 * through a broadcast from the parent.
 */
#include "pages/portionspg.h"

#include "base/dbg.h"
#include "base/phrasetable.h"
#include "cmnctl/screenman.h"
#include "gfx/blend.h"
#include "gfx/bmpfont.h"
#include "images.h"
#include "pages/navtrail.h"
#include "winman/gesture.h"
#include "winman/notifycode.h"

namespace {

const rect PAGE_RECT = {0, 0, 1024, 768};
constexpr uint32_t PHRASE_TITLE = 2;
constexpr uint32_t PHRASE_DISABLE = 32;

// Seconds, for the settle edit: shown as stored.
const cfgunitvol SETTLE_UNIT = {27, 27, 1.0f, 1.0f, 0};

// Edits of one size, right to left: pour, settle, top-off.
const rect EDIT_RECTS[PORTION_STEPS] = {{114, 214, 50, 95}, {62, 214, 50, 95}, {10, 214, 50, 95}};
// Centres of the unit symbols and step icons along x.
const int32_t STEP_CENTRE_X[PORTION_STEPS] = {139, 87, 35};
// Below this stored quantity a step counts as none: 0.5 ml, 0.05 s.
const float STEP_MINIMUM[PORTION_STEPS] = {0.5f, 0.05f, 0.5f};
// The largest volume an edit takes, in ml; the settings store up to 30 s.
constexpr float VOLUME_MAX_ML = 9999.0f;
constexpr float SETTLE_MAX_S = 30.0f;

constexpr uint32_t CUP_IMAGE[PORTION_SIZES] = {27, 28, 29, 30};
constexpr uint32_t STEP_IMAGE[PORTION_STEPS] = {4, 5, 6};
constexpr uint32_t OPEN_FILL = 0xFFFFFFC0, CLOSED_FILL = 0xFFD4D4D4;
constexpr uint32_t CROSS_COLOUR = 0xFFFF0000;
constexpr uint32_t TEXT_MIDDLE_ROT90 = 36;

// Sizes fill two columns from the right: size 0 is at x 779 and size 1 at 604, and sizes 2 and 3
// repeat this at y 384.
rect SubRect(uint32_t uSize) {
  return {954 - 175 * static_cast<int32_t>(1 + (uSize & 1)), uSize < 2 ? 29 : 384, 174, 354};
}

void DrawCentred(gfxdc& dc, uint32_t uImage, int32_t x, int32_t y, uint8_t nAlpha) {
  gfxdc& img = images::GetImage(IMGCAT_MENU, uImage);
  rect rSrc = img.GetBounds();
  if (!rSrc.w || !rSrc.h) return;
  rect rDst = {x - static_cast<int32_t>(rSrc.w) / 2, y - static_cast<int32_t>(rSrc.h) / 2, rSrc.w, rSrc.h};
  dc.Blit(GFXOVER, img, rSrc, rDst, nAlpha);
}

}  // namespace

// ---- one size ----

portionpgsub::portionpgsub(cmnctl::screenman* pMan, controlstack* pParent, uint32_t uSize)
    : control(pParent, true), m_pScreenMan(pMan), m_uSize(uSize), m_bOpen(0), m_bDisabled(0) {
  for (uint32_t k = 0; k < PORTION_STEPS; ++k) {
    m_apEdit[k] = new cmnctl::numedit(pMan, pMan->GetOrientation(), this, static_cast<int32_t>(k));
    m_apEdit[k]->SetRect(EDIT_RECTS[k]);
    m_apEdit[k]->SetZ(1);
    // The volume steps borrow the settle unit until Load sets theirs, because Draw and Stored use
    // the pointer without a test.
    m_apUnit[k] = &SETTLE_UNIT;
  }
  m_apEdit[1]->SetRange(0.0f, SETTLE_MAX_S);
  m_apEdit[1]->SetDecimals(1);
}

portionpgsub::~portionpgsub() {
  for (cmnctl::numedit* p : m_apEdit) delete p;
}

// An edit holds the number in the unit on show, and the factor turns it into ml. SETTLE_UNIT has
// factors of 1, so settle stays in seconds.
float portionpgsub::Stored(uint32_t uStep) { return m_apEdit[uStep]->GetValue() * m_apUnit[uStep]->m_fMlPer; }

// A step needs the ones before it: without a pour both others are off, and with a pour but no
// settle just top-off is.
void portionpgsub::EnableDependentSteps() {
  const bool bNoPour = Stored(0) < STEP_MINIMUM[0];
  m_apEdit[1]->SetDisabled(m_bDisabled || bNoPour);
  m_apEdit[2]->SetDisabled(m_bDisabled || bNoPour || Stored(1) < STEP_MINIMUM[1]);
}

void portionpgsub::Load() {
  m_bDisabled = vCfgSetting.IsPortionEnabled(m_uSize) ? 0 : 1;
  const cfgportion& p = vCfgSetting.GetPortion(m_uSize);
  const float afStored[PORTION_STEPS] = {p.m_fPour, p.m_fSettle, p.m_fTopoff};
  const cfgunitvol& unit = vCfgUnitVol[vCfgSetting.GetVolumeUnit()];
  bool bBelow = false;
  for (uint32_t k = 0; k < PORTION_STEPS; ++k) {
    if (k != 1) {
      m_apUnit[k] = &unit;
      m_apEdit[k]->SetRange(0.0f, VOLUME_MAX_ML * unit.m_fPerMl);
      m_apEdit[k]->SetDecimals(unit.m_uUs + 1);
    }
    m_apEdit[k]->SetValue(afStored[k] * m_apUnit[k]->m_fPerMl);
    // bBelow is updated after this call, so a step switches off the later ones and not itself.
    // That test has to follow SetValue, because Stored reads the edit.
    m_apEdit[k]->SetDisabled(m_bDisabled || bBelow);
    if (Stored(k) < STEP_MINIMUM[k]) bBelow = true;
  }
  Invalidate();
}

void portionpgsub::SetOpen(bool bOpen) {
  if (bOpen == (m_bOpen != 0)) return;
  m_bOpen = bOpen ? 1 : 0;
  Invalidate();
  if (bOpen) {
    m_pScreenMan->AddCustomKey(this, PORTION_DISABLE_KEY, PHRASE_DISABLE, true);
    bool bEditing = false;
    // The panel may be opening because one of its edits was clicked; going to pour would then take
    // the keypad from that edit.
    for (cmnctl::numedit* p : m_apEdit) bEditing = bEditing || p->IsEditing();
    if (!bEditing) m_pScreenMan->BeginEdit(m_apEdit[0]);
  } else {
    m_pScreenMan->RemoveCustomKeys(this, false);
  }
}

void portionpgsub::CollapseAll() {
  if (m_pParent) Notify(m_pParent, notifydir::DOWN, this, notifycode::PORTION_COLLAPSE, 0, 0);
}

// Tells the page that this size is finished with, after its last step or the disable key. A tap on
// the panel uses CollapseAll instead.
void portionpgsub::TellTapped() {
  Notify(this, notifydir::UP, this, notifycode::PORTION_TAP, static_cast<int>(m_uSize), 0);
}

void portionpgsub::Draw(gfxdc& dc, const rect&, controlrenderer*) {
  dc.SetBgColor(m_bOpen ? OPEN_FILL : CLOSED_FILL);
  rect rAll = {0, 0, m_rc.w, m_rc.h};
  dc.FillRect(rAll);
  dc.SetFgColor(0xFF000000);
  for (uint32_t k = 0; k < PORTION_STEPS; ++k)
    bmpfont::DrawText(&dc, STEP_CENTRE_X[k], 312, TEXT_MIDDLE_ROT90, vPhraseTable.GetText(m_apUnit[k]->m_uShortText),
                      vFontMedium);
  DBG_ASSERT(m_uSize<PORTION_SIZES);
  DrawCentred(dc, CUP_IMAGE[m_uSize & 3], 87, 87, m_bDisabled ? 64 : 255);
  if (m_bDisabled) {
    dc.SetFgColor(CROSS_COLOUR);
    dc.Line(37, 37, 137, 137);
    dc.Line(38, 37, 137, 136);
    dc.Line(37, 38, 136, 137);
    dc.Line(37, 137, 137, 37);
    dc.Line(38, 137, 137, 38);
    dc.Line(37, 136, 136, 37);
  }
  for (uint32_t k = 0; k < PORTION_STEPS; ++k) DrawCentred(dc, STEP_IMAGE[k], STEP_CENTRE_X[k], 194, 255);
}

int portionpgsub::OnGesture(gestureevent* pEvent) {
  switch (pEvent->m_iType) {
    case gesturetype::PRESS:
      pEvent->m_uFlags |= gestureflag::TAP;
      return 1;
    case gesturetype::TAP:
      // A tap on a disabled size enables it before it opens.
      if (m_bDisabled) {
        vCfgSetting.SetPortionEnabled(m_uSize, true);
        m_bDisabled = 0;
        // Pour depends on no other step, so it is enabled outright. m_bDisabled has to be 0 by
        // now, as EnableDependentSteps reads it.
        m_apEdit[0]->SetDisabled(false);
        EnableDependentSteps();
        Invalidate();
      }
      // The broadcast goes down from the parent and may reach this panel too, so opening has to
      // come after it.
      CollapseAll();
      SetOpen(true);
      return 0;
    default:
      return 1;
  }
}

int portionpgsub::OnNotify(control*, int iCode, int iArg1, int iArg2) {
  switch (iCode) {
    case notifycode::PORTION_COLLAPSE:
      SetOpen(false);
      return 1;
    case notifycode::CLICK:
      if (iArg1 >= 0 && iArg1 < static_cast<int>(PORTION_STEPS)) {
        if (!m_bOpen) {
          CollapseAll();
          SetOpen(true);
        }
      } else if (iArg1 == static_cast<int>(PORTION_DISABLE_KEY)) {
        vCfgSetting.SetPortionEnabled(m_uSize, false);
        // Set before TellTapped: the page's search ends at this same size and would open it again
        // if it still counted as enabled.
        m_bDisabled = 1;
        for (cmnctl::numedit* p : m_apEdit) p->SetDisabled(true);
        Invalidate();
        TellTapped();
      }
      return 1;
    case notifycode::EDIT_DONE: {
      if (iArg1 < 0 || iArg1 >= static_cast<int>(PORTION_STEPS)) return 1;
      const uint32_t k = static_cast<uint32_t>(iArg1);
      // A quantity too small to count is stored as 0: 0.4 ml becomes 0, while 0.6 ml is kept.
      if (Stored(k) < STEP_MINIMUM[k]) m_apEdit[k]->SetValue(0.0f);
      vCfgSetting.SetPortionValue(m_uSize, k, Stored(k));
      // With any other iArg2 the value is stored all the same, but no further step or size is
      // opened.
      const bool bMoves = iArg2 == 0;
      if (k == 0) {
        // Comes before BeginEdit, since settle may still be disabled from an earlier pour of 0.
        EnableDependentSteps();
        if (bMoves) {
          if (Stored(0) >= STEP_MINIMUM[0])
            m_pScreenMan->BeginEdit(m_apEdit[1]);
          else
            TellTapped();
        }
      } else if (k == 1) {
        m_apEdit[2]->SetDisabled(m_bDisabled || Stored(1) < STEP_MINIMUM[1]);
        if (bMoves) {
          if (Stored(1) >= STEP_MINIMUM[1])
            m_pScreenMan->BeginEdit(m_apEdit[2]);
          else
            TellTapped();
        }
      } else if (bMoves) {
        TellTapped();
      }
      return 1;
    }
    default:
      return 0;
  }
}

// ---- the page ----

portionspg::portionspg(cmnctl::screenman* pMan) : controlstack(nullptr, false, PAGE_RECT), m_pScreenMan(pMan) {
  for (uint32_t i = 0; i < PORTION_SIZES; ++i) {
    m_apSub[i] = new portionpgsub(pMan, this, i);
    m_apSub[i]->SetRect(SubRect(i));
  }
}

portionspg::~portionspg() {
  for (portionpgsub* p : m_apSub) delete p;
}

int portionspg::OnNotify(control*, int iCode, int iArg1, int) {
  switch (iCode) {
    case notifycode::SHOWN: {
      navtrail::SetTitleId(PHRASE_TITLE);
      bool bOpened = false;
      for (portionpgsub* p : m_apSub) {
        // Load sets the disabled state that the next line reads. The first enabled size opens and
        // the others close; if all are disabled, none opens.
        p->Load();
        const bool bOpen = !bOpened && !p->IsDisabled();
        p->SetOpen(bOpen);
        bOpened = bOpened || bOpen;
      }
      return 1;
    }
    case notifycode::BACK:
      navtrail::BackTo(static_cast<uint32_t>(iArg1));
      // Closing a panel also removes its disable key, which would otherwise outlast the page.
      for (portionpgsub* p : m_apSub) p->SetOpen(false);
      return 1;
    case notifycode::PORTION_TAP: {
      if (iArg1 < 0 || iArg1 >= static_cast<int>(PORTION_SIZES)) return 1;
      const uint32_t i = static_cast<uint32_t>(iArg1);
      m_apSub[i]->SetOpen(false);
      // The size itself is tried last: after size 2 come 3, 0, 1 and 2. If it is the only one
      // enabled, it opens again.
      for (uint32_t n = 1; n <= PORTION_SIZES; ++n) {
        portionpgsub* p = m_apSub[(i + n) % PORTION_SIZES];
        if (!p->IsDisabled()) {
          p->SetOpen(true);
          break;
        }
      }
      return 1;
    }
    default:
      return 0;
  }
}
