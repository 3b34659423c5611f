/*
 * Turns button events into moves through a state table and into pour starts and stops. OnButton
 * maps an id to a handler, which looks up a column for the current state; an entry of 0 means the
 * event has no effect there. Size buttons start a portion at once, while holds only set
 * m_bPourRequest and Tick starts the pour when the tracker is idle. The handlers share m_Sel,
 * where selection 0 is nothing, 1 to W are waters and higher numbers are brands. Reset has to
 * follow a new load, since it takes over the new table and flavour limit.
 */
#include "pages/uicustomer.h"

#include <stdio.h>

#include "base/dbg.h"
#include "base/os.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "lighting.h"
#include "pour.h"
#include "so.h"
#include "winman/notifycode.h"

namespace {

// The state table's callbacks are plain functions, so the page travels through them as an untyped
// context pointer.
uicustomer* Owner(void* p) { return static_cast<uicustomer*>(p); }

bool WaterOut(uint32_t s, void*) { return so::IsWaterSoldOut(s - 1); }
bool BrandWOut(uint32_t s, void* p) { return Owner(p)->IsBrandWSoldOut(s); }

const uikindrec* Kind(uint32_t s, void* p) { return Owner(p)->GetKindRecord(s); }
bool FlavorOut(uint32_t f, void*) { return so::IsFlavorSoldOut(f); }
bool WaterSelOut(uint32_t k, void* p) { return Owner(p)->IsWaterSelSoldOut(k); }
void PresetWater(void* p) { Owner(p)->PresetWaterSel(); }

uint32_t Count(uint32_t uMask) { return static_cast<uint32_t>(__builtin_popcount(uMask)); }

// A negative valve counts as not sold out. Callers for whom a missing valve means no supply must
// test the sign themselves.
bool IsSoldOutValve(int32_t iValve) { return iValve >= 0 && so::IsValveSoldOut(static_cast<uint32_t>(iValve)); }

// The water valve serving a brand valve for a water kind, -1 for none.
int32_t WaterValveFor(int32_t iBrandValve, int32_t iKind) {
  if (iBrandValve < 0 || iKind < 0) return -1;
  return vCfgSetting.GetWaterValveFor(static_cast<uint32_t>(iBrandValve), iKind);
}

}  // namespace

uicustomer::uicustomer(uibuild* pBuild) : m_pBuild(pBuild) {
  // The callbacks keep this as their context, so a copied object's callbacks would still reach the
  // original.
  m_Sel = uisel{pBuild->GetStateTable(), {Kind, FlavorOut, WaterSelOut, PresetWater, this}, 1, 0, 0, false, 0, 2};
  Reset();
}

void uicustomer::Reset() {
  m_Sel.m_pMtx = m_pBuild->GetStateTable();
  m_Sel.m_uMaxFlavorSel = m_pBuild->GetDef().uMaxFlavorSel;
  m_Sel.Reset();
  m_uPourKind = POUR_NONE;
  m_bPourRequest = false;
  m_bPurgeStarted = false;
}

// Maps a selection number to its record. With 2 waters, 1 and 2 are waters and 4 is brand 1 (4 - 1
// - 2). The returned records are shared static copies; each call writes the same sold-out
// functions into them, and the page itself comes in through the context argument.
const uikindrec* uicustomer::GetKindRecord(uint32_t s) const {
  static uikindrec water = uistate::KIND_WATER, brand = uistate::KIND_BRAND, brandw = uistate::KIND_BRANDW;
  water.pfnSoldOut = WaterOut;
  brandw.pfnSoldOut = BrandWOut;
  brand.pfnSoldOut = [](uint32_t sel, void* p) {
    return so::IsBrandSoldOut(sel - 1 - Owner(p)->m_pBuild->GetWaterCount());
  };
  uint32_t W = m_pBuild->GetWaterCount();
  if (s == 0) return &uistate::KIND_NONE;
  if (s <= W) return &water;
  // Without the water choice flag, brands are plain whatever their valve. With it, GetXcarb
  // decides, and a brand that has no valve acts as no selection.
  if (!(m_pBuild->GetDef().uUiFlags & UIF_WATERSEL)) return &brand;
  int32_t iValve = vCfgSetting.GetBrandValve(s - 1 - W);
  if (iValve < 0) return &uistate::KIND_NONE;
  return vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetXcarb() ? &brandw : &brand;
}

// The brand's own valve comes first. Once a water is chosen only that water counts; before that,
// one usable water among the choices on screen is enough to keep the brand available.
bool uicustomer::IsBrandWSoldOut(uint32_t s) const {
  int32_t iValve = vCfgSetting.GetBrandValve(s - 1 - m_pBuild->GetWaterCount());
  if (iValve < 0) return false;
  if (IsSoldOutValve(iValve)) return true;
  if (m_Sel.m_uWaterSel != 0)
    return IsSoldOutValve(WaterValveFor(iValve, uistate::WaterKindOfChoice(m_Sel.m_uWaterSel - 1)));
  for (uint32_t k = 0; k < WATERSEL_CNT; k++) {
    if (m_pBuild->GetStack(1).FindButton(static_cast<int32_t>(500 + k)) == nullptr) continue;
    int32_t iWater = WaterValveFor(iValve, uistate::WaterKindOfChoice(k));
    if (iWater >= 0 && !IsSoldOutValve(iWater)) return false;
  }
  // Unless the document says to ignore it, the water set for the brand's valve also counts, even
  // if no choice button offers it.
  if (!(m_pBuild->GetDef().uUiFlags & UIF_WATERIGNORE)) {
    int32_t iWater = WaterValveFor(iValve, vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetWater());
    if (iWater >= 0 && !IsSoldOutValve(iWater)) return false;
  }
  return true;
}

// For a selected brand with a water choice, its own sold-out water valve decides at once.
// Otherwise the choice stays available while one brand on screen has both its valve and this
// water.
bool uicustomer::IsWaterSelSoldOut(uint32_t uWatSel) const {
  DBG_ASSERT(uWatSel<WATERSEL_CNT);
  int32_t iKind = uistate::WaterKindOfChoice(uWatSel);
  uint32_t W = m_pBuild->GetWaterCount();
  const uikindrec* pCur = GetKindRecord(m_Sel.m_uSelection);
  if (pCur->uKind == UISTATE_BRANDW) {
    int32_t iWater = WaterValveFor(vCfgSetting.GetBrandValve(m_Sel.m_uSelection - 1 - W), iKind);
    if (IsSoldOutValve(iWater)) return true;
  }
  bool bAny = false;
  const uidefinfo& d = m_pBuild->GetDef();
  for (uint32_t b = 0; b < m_pBuild->GetBrandCount(); b++) {
    if (m_pBuild->GetStack(1).FindButton(static_cast<int32_t>(d.uBrandBase + b)) == nullptr) continue;
    if (GetKindRecord(W + 1 + b)->uKind != UISTATE_BRANDW) continue;
    int32_t iValve = vCfgSetting.GetBrandValve(b);
    int32_t iWater = WaterValveFor(iValve, iKind);
    if (iWater < 0) continue;
    bAny = true;
    if (!IsSoldOutValve(iWater) && !IsSoldOutValve(iValve)) return false;
  }
  // If no brand on screen uses this water, bAny is still false and the choice is not reported as
  // sold out.
  return bAny;
}

// Here i counts from 0, waters first, so callers pass the selection number less 1. A water already
// chosen must have a valve for the new brand, and the selected flavours must be offered by its
// valve.
bool uicustomer::IsCompatible(uint32_t i) const {
  uint32_t W = m_pBuild->GetWaterCount();
  const uikindrec* pNew = GetKindRecord(i + 1);
  if (m_Sel.m_uWaterSel != 0 && pNew->uKind == UISTATE_BRANDW &&
      WaterValveFor(vCfgSetting.GetBrandValve(i - W), uistate::WaterKindOfChoice(m_Sel.m_uWaterSel - 1)) < 0)
    return false;
  if (m_Sel.m_uFlavorMask == 0) return true;
  if (m_Sel.m_uSelection != 0) {
    // Switching to it drops the flavours.
    uint32_t v = Entry(GetKindRecord(m_Sel.m_uSelection)->uDeselect);
    // The change takes two steps, deselecting the current item and then selecting from the state
    // that leads to; both entries must exist.
    if (v != 0 && m_Sel.Entry(v, pNew->uSelect) != 0 && !(m_Sel.Flags(v) & 0x18)) return true;
  }
  int32_t iValve = i < W ? vCfgSetting.GetWaterValve(i) : vCfgSetting.GetBrandValve(i - W);
  if (iValve < 0) return true;
  const cfgvalve& v = vCfgSetting.GetValve(static_cast<uint32_t>(iValve));
  for (uint32_t f = 0; f < 32; f++) {
    if (!(m_Sel.m_uFlavorMask & (1u << f))) continue;
    // A flavour without a valve does not block the choice. With mask 5, flavours 0 and 2 are
    // checked.
    int32_t iFlavor = vCfgSetting.GetFlavorValve(f);
    if (iFlavor >= 0 && !v.HasFlavorValve(static_cast<uint32_t>(iFlavor))) return false;
  }
  return true;
}

// With nothing selected every flavour is allowed; the base chosen later is checked against the
// mask by IsCompatible.
bool uicustomer::IsFlavorAllowed(uint32_t f) const {
  uint32_t s = m_Sel.m_uSelection, W = m_pBuild->GetWaterCount();
  if (s == 0) return true;
  return s <= W ? vCfgSetting.WaterHasFlavor(s - 1, f) : vCfgSetting.BrandHasFlavor(s - 1 - W, f);
}

// Picks the selected brand's own water, but never over a choice the customer made. The selection
// is written only after all checks have passed, so a failed preset changes nothing.
void uicustomer::PresetWaterSel() {
  if (m_Sel.m_bWaterSelExplicit || !(m_pBuild->GetDef().uUiFlags & UIF_WATERSELECT)) return;
  if (GetKindRecord(m_Sel.m_uSelection)->uKind != UISTATE_BRANDW) return;
  uint32_t v = Entry(UICOL_WSEL_SET);
  // When the present state has no entry for setting a water, the route through the clearing state
  // is tried, which lets a new preset replace an earlier one.
  if (v == 0) v = m_Sel.Entry(Entry(UICOL_WSEL_CLEAR), UICOL_WSEL_SET);
  if (v == 0) return;
  int32_t iValve = vCfgSetting.GetBrandValve(m_Sel.m_uSelection - 1 - m_pBuild->GetWaterCount());
  if (iValve < 0) return;
  int32_t iKind = vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetWater();
  if (IsSoldOutValve(WaterValveFor(iValve, iKind))) return;
  uint32_t k = uistate::ChoiceOfWaterKind(iKind);
  if (k >= WATERSEL_CNT || m_pBuild->GetStack(1).FindButton(static_cast<int32_t>(500 + k)) == nullptr) return;
  // Stored plus one because 0 means no water choice. Leaving the explicit flag false allows a
  // later preset to replace this one.
  m_Sel.m_uWaterSel = k + 1;
  m_Sel.m_bWaterSelExplicit = false;
  m_Sel.m_uState = v;
}

// Returns false after putting an invalid state back to the start. The pour is released too, so
// none goes on behind a screen that shows nothing selected.
bool uicustomer::CheckState() {
  if (m_Sel.IsValidState()) return true;
  printf("Invalid UI state %u\n", m_Sel.m_uState);
  m_Sel.Reset();
  pour::Release();
  m_uPourKind = POUR_NONE;
  m_bPourRequest = false;
  return false;
}

// The 1 returned without a choice is only a filler kind; both callers also pass whether a water
// was chosen.
int32_t uicustomer::WaterKindOfSelection() const {
  return m_Sel.m_uWaterSel != 0 ? uistate::WaterKindOfChoice(m_Sel.m_uWaterSel - 1) : 1;
}

// Converts ids to selection numbers. With 2 waters and a brand base of 100, id 101 becomes 2 + 1 +
// 1 = 4. The result names the row this event completed, or ROW_NONE.
int32_t uicustomer::OnButton(int iCode, int32_t iId, int iArg2) {
  CheckState();
  const uidefinfo& d = m_pBuild->GetDef();
  uint32_t B = m_pBuild->GetBrandCount(), W = m_pBuild->GetWaterCount(), F = m_pBuild->GetFlavorCount();
  uint32_t u = static_cast<uint32_t>(iId);
  if (iId >= 0 && u >= d.uBrandBase && u < d.uBrandBase + B)
    return OnBaseButton(iCode, W + 1 + (u - d.uBrandBase), iArg2);
  if (iId >= 0 && u >= d.uWaterBase && u < d.uWaterBase + W) return OnBaseButton(iCode, 1 + (u - d.uWaterBase), iArg2);
  if (iId >= 300 && u < 300 + F) return OnFlavorButton(iCode, u - 300, iArg2);
  // Flavour ids are tested first, so 308 arrives here only with at most 8 flavours. State and mask
  // change together, and only if the table has an entry.
  if (iId == 308 && iCode == notifycode::CLICK) {
    if (m_Sel.m_uFlavorMask != 0 && Entry(UICOL_FLAVOR_NONE) != 0) {
      m_Sel.m_uState = Entry(UICOL_FLAVOR_NONE);
      m_Sel.m_uFlavorMask = 0;
    }
  } else if (iId >= 400 && iId <= 403)
    OnSizeButton(iCode, u - 399);
  else if (iId == 404)
    OnPourHoldButton(iCode, iArg2);
  else if (iId == 405 || iId == 407)
    OnCancelButton(iCode);
  else if (iId == 406)
    OnPourButton(iCode);
  else if (iId >= 500 && iId <= 502)
    return OnWaterSelButton(iCode, u - 499, iArg2);
  return ROW_NONE;
}

// State 2 is the purge hold. Only the start time is noted here; Tick starts the purge once the
// hold has lasted long enough.
void uicustomer::EnterPurge() {
  m_Sel.m_uState = 2;
  m_uPurgeStart = os::GetTimeMs();
  m_uPourKind = POUR_NONE;
  m_bPurgeStarted = false;
}

int32_t uicustomer::OnBaseButton(int iCode, uint32_t s, int iArg2) {
  const uikindrec* k = GetKindRecord(s);
  bool bSoldOut = k->pfnSoldOut != nullptr && k->pfnSoldOut(s, this);
  if (iCode == notifycode::HOLD) {
    uint32_t v = Entry(k->uHold);
    if (v == 0) return ROW_NONE;
    // The purge comes before the sold-out and compatibility tests, so an item that has run out can
    // still be purged.
    if (v == 2) {
      m_Sel.m_uSelection = s;
      EnterPurge();
      return ROW_NONE;
    }
    if (bSoldOut || !IsCompatible(s - 1)) return ROW_NONE;
    m_Sel.m_uSelection = s;
    m_Sel.m_uState = v;
    m_uPourKind = POUR_HELD_BASE;
    m_bPourRequest = true;
  } else if (iCode == notifycode::RELEASE) {
    uint32_t v = Entry(k->uRelease);
    if (m_Sel.m_uSelection == s && v != 0) {
      // Asked before the selection and state are changed. A short press in the purge hold is then
      // replayed as a click with iArg2 0, so the test for held clicks does not reject it.
      const bool bTap = IsPurgeTap();
      m_Sel.m_uSelection = 0;
      m_bPourRequest = false;
      pour::Release();
      m_Sel.m_uState = v;
      m_uPourKind = POUR_NONE;
      if (bTap) return OnBaseButton(notifycode::CLICK, s, 0);
    }
  } else if (iCode == notifycode::CLICK) {
    // In the purge hold its release decides.
    if (m_Sel.m_uState == 2 || (iArg2 == 1 && Entry(k->uRelease) != 0) || bSoldOut) return ROW_NONE;
    // Pressing the selected item again deselects it and completes no row.
    if (s == m_Sel.m_uSelection) {
      m_Sel.Select(0);
    } else if (IsCompatible(s - 1) && m_Sel.Select(s) && m_Sel.m_uSelection != 0) {
      return ROW_MAIN;
    }
  }
  return ROW_NONE;
}

int32_t uicustomer::OnFlavorButton(int iCode, uint32_t f, int iArg2) {
  bool bSoldOut = so::IsFlavorSoldOut(f);
  if (iCode == notifycode::HOLD) {
    uint32_t v = Entry(UICOL_FLAVOR_HOLD);
    if (v == 0) return ROW_NONE;
    if (v == 2) {
      // A hold replaces the whole mask with this one flavour, dropping the others chosen before.
      m_Sel.m_uFlavorMask = 1u << f;
      EnterPurge();
      return ROW_NONE;
    }
    if (bSoldOut || !IsFlavorAllowed(f)) return ROW_NONE;
    m_bPourRequest = true;
    m_Sel.m_uState = v;
    m_uPourKind = POUR_HELD_FLAVOR;
    m_Sel.m_uFlavorMask = 1u << f;
  } else if (iCode == notifycode::RELEASE) {
    uint32_t v = Entry(UICOL_FLAVOR_REL);
    if (v != 0) {
      // The mask comparison has to come before the mask is cleared, or a tap would never be
      // recognised.
      const bool bTap = IsPurgeTap() && m_Sel.m_uFlavorMask == (1u << f);
      m_Sel.m_uFlavorMask = 0;
      m_bPourRequest = false;
      pour::Release();
      m_Sel.m_uState = v;
      m_uPourKind = POUR_NONE;
      if (bTap) return OnFlavorButton(notifycode::CLICK, f, 0);
    }
  } else if (iCode == notifycode::CLICK) {
    // In the purge hold its release decides.
    if (m_Sel.m_uState == 2 || (iArg2 == 1 && Entry(UICOL_FLAVOR_HOLD) != 0) || bSoldOut) return ROW_NONE;
    uint32_t uBit = 1u << f;
    // With a limit of 1 a new flavour replaces the old one and the same one clears it. Otherwise
    // the bit is toggled: mask 5 becomes 7 for flavour 1, and 1 for flavour 2.
    uint32_t uMask = m_Sel.m_uMaxFlavorSel == 1 ? (m_Sel.m_uFlavorMask == uBit ? 0 : uBit) : m_Sel.m_uFlavorMask ^ uBit;
    // Only a flavour the base's valve offers is added.
    if ((uMask & uBit) && !IsFlavorAllowed(f)) return ROW_NONE;
    // Counted before SetFlavorMask alters it, to tell adding from removing. With a limit of 1,
    // swapping one flavour for another leaves the count at 1 and so does not complete the row.
    const uint32_t uBefore = Count(m_Sel.m_uFlavorMask);
    // The flavour row is done once the last flavour that may be added is in.
    if (m_Sel.SetFlavorMask(uMask) && m_Sel.m_uFlavorMask == uMask && Count(uMask) > uBefore &&
        Count(uMask) == m_Sel.m_uMaxFlavorSel)
      return ROW_FLAVORS;
  }
  return ROW_NONE;
}

// n runs from 1 to 4 and uses portion n - 1. It is also stored as the pour kind, which is how a
// second press of the same size is recognised.
void uicustomer::OnSizeButton(int iCode, uint32_t n) {
  if (iCode != notifycode::CLICK) return;
  if (m_uPourKind == n && Entry(UICOL_POUR_DONE) != 0) {
    // The same size again stops the portion.
    m_bPourRequest = false;
    pour::Release();
    m_uPourKind = POUR_NONE;
    m_Sel.m_uState = Entry(UICOL_POUR_DONE);
    return;
  }
  if (Entry(UICOL_SIZE) == 0) return;
  m_uPourKind = n;
  bool bStarted = false;
  if (pour::IsIdle() && vCfgSetting.IsPortionEnabled(n - 1)) {
    const pourportion* p = &vCfgSetting.GetPortion(n - 1);
    uint32_t W = m_pBuild->GetWaterCount();
    uint32_t s = m_Sel.m_uSelection;
    if (s > W)
      bStarted = pour::StartBrandPour(s - 1 - W, m_Sel.m_uFlavorMask, p, n, m_Sel.m_uWaterSel != 0,
                                      static_cast<uint32_t>(WaterKindOfSelection()));
    else if (s >= 1)
      bStarted = pour::StartWaterPour(s - 1, m_Sel.m_uFlavorMask, p, n);
  }
  // The state moves on only when the pour really started; a refused one leaves the screen where it
  // was.
  if (bStarted) {
    lighting::SetState(1);
    m_Sel.m_uState = Entry(UICOL_SIZE);
  } else {
    m_uPourKind = POUR_NONE;
  }
}

// Holding only files a request that Tick picks up. Release withdraws it as well as stopping the
// pour, so a hold let go before the tracker was idle does not start later.
void uicustomer::OnPourButton(int iCode) {
  if (iCode == notifycode::HOLD) {
    if (Entry(UICOL_POUR_HOLD) == 0) return;
    m_Sel.m_uState = Entry(UICOL_POUR_HOLD);
    m_uPourKind = POUR_HELD_BUTTON;
    m_bPourRequest = true;
  } else if (iCode == notifycode::RELEASE) {
    if (Entry(UICOL_POUR_REL) == 0) return;
    m_bPourRequest = false;
    m_uPourKind = POUR_NONE;
    pour::Release();
    m_Sel.m_uState = Entry(UICOL_POUR_REL);
  }
}

void uicustomer::OnCancelButton(int iCode) {
  if (iCode != notifycode::CLICK || Entry(UICOL_CANCEL) == 0) return;
  m_uPourKind = POUR_NONE;
  m_bPourRequest = false;
  pour::Release();
  m_Sel.m_uState = Entry(UICOL_CANCEL);
}

// One button serves two uses: hold and release pour, a click cancels. A click with iArg2 1 is
// ignored where holding is possible.
void uicustomer::OnPourHoldButton(int iCode, int iArg2) {
  if (iCode != notifycode::CLICK) {
    OnPourButton(iCode);
    return;
  }
  if (iArg2 == 1 && Entry(UICOL_POUR_HOLD) != 0) return;
  OnCancelButton(iCode);
}

int32_t uicustomer::OnWaterSelButton(int iCode, uint32_t c, int iArg2) {
  // A choice that has run out is neither held nor chosen; the release of a
  // held one is always taken, or the page would stay in its pouring state.
  if (iCode != notifycode::RELEASE && IsWaterSelSoldOut(c - 1)) return ROW_NONE;
  if (iCode == notifycode::HOLD) {
    if (Entry(UICOL_WSEL_HOLD) == 0) return ROW_NONE;
    m_Sel.m_uWaterSel = c;
    m_Sel.m_uState = Entry(UICOL_WSEL_HOLD);
    m_uPourKind = POUR_HELD_BASE;
    m_bPourRequest = true;
  } else if (iCode == notifycode::RELEASE) {
    // Only the release of the choice that is held counts; another button's release leaves the pour
    // running.
    if (m_Sel.m_uWaterSel != c || Entry(UICOL_WSEL_REL) == 0) return ROW_NONE;
    m_Sel.m_uWaterSel = 0;
    m_bPourRequest = false;
    pour::Release();
    m_Sel.m_uState = Entry(UICOL_WSEL_REL);
    m_uPourKind = POUR_NONE;
  } else if (iCode == notifycode::CLICK) {
    if (iArg2 == 1 && Entry(UICOL_WSEL_REL) != 0) return ROW_NONE;
    // Replacing a choice goes through the clearing state, while a first choice starts from the
    // present one. Both lookups must succeed before anything is written.
    uint32_t t = m_Sel.m_uWaterSel != 0 ? Entry(UICOL_WSEL_CLEAR) : m_Sel.m_uState;
    if (t == 0) return ROW_NONE;
    uint32_t v = m_Sel.Entry(t, UICOL_WSEL_SET);
    if (v == 0) return ROW_NONE;
    m_Sel.m_uState = v;
    m_Sel.m_uWaterSel = c;
    // Marks the choice as the customer's own, which keeps PresetWaterSel from replacing it.
    m_Sel.m_bWaterSelExplicit = true;
    return ROW_WATERSEL;
  }
  return ROW_NONE;
}

void uicustomer::OnPourDone() {
  CheckState();
  lighting::SetState(0);
  // Portion pours, and a portion a key stopped (kind 0): back by the
  // finished-pour column.
  if (m_uPourKind < POUR_HELD_BUTTON && Entry(UICOL_POUR_DONE) != 0) {
    m_Sel.m_uState = Entry(UICOL_POUR_DONE);
    m_uPourKind = POUR_NONE;
  }
  // If the table cannot move on by itself, the state is checked and reset when invalid.
  if (!m_Sel.Advance()) CheckState();
}

// The table state is left alone here. With the kind at 0, OnPourDone can later take it back
// through the finished-pour column.
void uicustomer::StopPour() {
  m_bPourRequest = false;
  m_uPourKind = POUR_NONE;
  pour::Release();
}

void uicustomer::OnSoldOut() {
  if (!m_Sel.Advance()) CheckState();
}

// A null portion and size 0 mean no set amount, so the pour is ended by a release. Flavours
// without a base go out through the additive purge, and with nothing selected the result is false.
bool uicustomer::StartHeldPour() {
  uint32_t W = m_pBuild->GetWaterCount();
  uint32_t s = m_Sel.m_uSelection;
  if (s > W)
    return pour::StartBrandPour(s - 1 - W, m_Sel.m_uFlavorMask, nullptr, 0, m_Sel.m_uWaterSel != 0,
                                static_cast<uint32_t>(WaterKindOfSelection()));
  if (s >= 1) return pour::StartWaterPour(s - 1, m_Sel.m_uFlavorMask, nullptr, 0);
  if (m_Sel.m_uFlavorMask != 0) return pour::StartAdditivePurge(m_Sel.m_uFlavorMask);
  return false;
}

void uicustomer::Tick() {
  if (!CheckState()) return;
  // Comparing with PURGE_HOLD_MS - 1 makes a hold of exactly PURGE_HOLD_MS count as long enough.
  if (m_Sel.m_uState == 2 && !m_bPurgeStarted && pour::IsIdle() &&
      os::GetTimeMs() - m_uPurgeStart > PURGE_HOLD_MS - 1) {
    // Once per purge hold, whatever the tracker answers.
    m_bPurgeStarted = true;
    uint32_t W = m_pBuild->GetWaterCount();
    bool bOk = false;
    // A selected water matches neither branch, so its hold starts no purge and the lighting stays
    // unchanged.
    if (m_Sel.m_uSelection > W)
      bOk = pour::StartBrandPurge(m_Sel.m_uSelection - 1 - W);
    else if (m_Sel.m_uSelection == 0 && m_Sel.m_uFlavorMask != 0)
      bOk = pour::StartAdditivePurge(m_Sel.m_uFlavorMask);
    if (bOk) lighting::SetState(1);
  }
  if (m_bPourRequest && pour::IsIdle()) {
    // One start per hold: a pour the tracker refused or ended by itself is
    // not started again while the finger stays down.
    m_bPourRequest = false;
    if (StartHeldPour()) lighting::SetState(1);
  }
}
