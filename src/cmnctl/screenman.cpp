/*
 * Docks panels around a screen, gives pages the rectangle that remains, and shows the keypad that
 * best fits the current edit. Changes to panels, flags or custom keys end in RequestLayout, which
 * runs Relayout and through it Walk; Walk cuts one strip per panel off the screen rect and leaves
 * the client rect. Keypad choice comes before layout: ChooseAndShow only sets visibility, and the
 * layout that follows gives the chosen keypad its strip. Panels, edits and the layout callback may
 * call back in at nearly every step, so the code guards with a layout depth, an edit nesting count
 * and repeated lookups in the panel list.
 */
#include "cmnctl/screenman.h"

#include "base/dbg.h"
#include "cmnctl/genimg.h"
#include "cmnctl/keypad.h"
#include "cmnctl/panel.h"
#include "winman/notifycode.h"

namespace cmnctl {

namespace {

bool Swapped(uint32_t uOrient) { return (uOrient & orient::SWAP) != 0; }

bool SameRect(const rect& a, const rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Logical extent of r along (length) and across (room) a side.
void SideExtents(uint32_t uOrient, const rect& r, uint32_t uSide, uint32_t& uLength, uint32_t& uRoom) {
  // With swapped axes a 320 x 240 rect is 240 wide and 320 high logically, so its logical left
  // side has length 320 and room 240.
  const uint32_t uLogW = Swapped(uOrient) ? r.h : r.w;
  const uint32_t uLogH = Swapped(uOrient) ? r.w : r.h;
  const bool bVertical = uSide == side::LEFT || uSide == side::RIGHT;
  const int32_t iLen = static_cast<int32_t>(bVertical ? uLogH : uLogW);
  const int32_t iRoom = static_cast<int32_t>(bVertical ? uLogW : uLogH);
  // Read as signed, so an extent that has wrapped below zero counts as 0 and not as a huge length.
  uLength = iLen < 0 ? 0 : static_cast<uint32_t>(iLen);
  uRoom = iRoom < 0 ? 0 : static_cast<uint32_t>(iRoom);
}

}  // namespace

// The client rect starts as the whole screen, so the layout callback first runs when a visible
// panel actually takes room.
screenman::screenman(const scrndesc* pDesc, uint32_t uOrient)
    : m_desc(*pDesc),
      m_uOrient(uOrient),
      m_root(nullptr, false, rect{0, 0, pDesc->m_uWidth, pDesc->m_uHeight}),
      m_pfnLayout(nullptr),
      m_pLayoutContext(nullptr),
      m_pEditTarget(nullptr),
      m_iLayoutDepth(0),
      m_bRelayoutPending(0),
      m_rcClient{0, 0, pDesc->m_uWidth, pDesc->m_uHeight},
      m_pChosen(nullptr),
      m_uBaseFlags(0),
      m_uEditFlags(0),
      m_uKeyFlags(0),
      m_iEditNesting(0) {}

screenman::~screenman() {
  // The panel pointer is read before Undock, which erases the entry holding it. The panel is
  // already detached when it hears of the change, and the list is read afresh each time round.
  while (!m_vPanels.empty()) {
    panel* pPanel = m_vPanels.back().m_pPanel;
    Undock(static_cast<int>(m_vPanels.size()) - 1);
    pPanel->OnScreenChanged(this, nullptr);
  }
  genimg::PurgeStyle(&m_desc);
}

void screenman::GetClientRect(rect* pOut) { *pOut = m_rcClient; }

void screenman::GetScreenRect(rect* pOut) { *pOut = rect{0, 0, m_desc.m_uWidth, m_desc.m_uHeight}; }

void screenman::OnClientRect() {}

void screenman::AttachTo(control* pParent) { m_root.SetParent(pParent); }

void screenman::SetLayoutCallback(layoutcallback pfnCallback, void* pContext) {
  m_pfnLayout = pfnCallback;
  m_pLayoutContext = pContext;
}

// The cell's screen sides trade places under a swapped orientation: a 20 x 30 cell gives 30 here
// and 20 from GetCellY.
uint32_t screenman::GetCellX(uint32_t uOrient) const { return Swapped(uOrient) ? m_desc.m_uCellH : m_desc.m_uCellW; }

uint32_t screenman::GetCellY(uint32_t uOrient) const { return Swapped(uOrient) ? m_desc.m_uCellW : m_desc.m_uCellH; }

// ---- panels ----

int screenman::FindEntry(const panel* pPanel) const {
  for (size_t i = 0; i < m_vPanels.size(); ++i)
    if (m_vPanels[i].m_pPanel == pPanel) return static_cast<int>(i);
  return -1;
}

void screenman::Undock(int iEntry) {
  panel* pPanel = m_vPanels[static_cast<size_t>(iEntry)].m_pPanel;
  m_vPanels.erase(m_vPanels.begin() + iEntry);
  // Clearing the choice keeps m_pChosen from pointing at a panel that is no longer docked. Neither
  // a new choice nor a layout is made here; that is left to the caller.
  if (m_pChosen == pPanel) m_pChosen = nullptr;
  pPanel->SetParent(nullptr);
  pPanel->m_pScreenMan = nullptr;
}

void screenman::AddPanel(panel* vpPanel, uint32_t uSide, uint32_t uOrder) { AddPanelEx(vpPanel, uSide, uOrder, false); }

void screenman::AddKeypad(keypad* vpPanel, uint32_t uSide, uint32_t uOrder) { AddPanelEx(vpPanel, uSide, uOrder, true); }

void screenman::AddPanelEx(panel* vpPanel, uint32_t uSide, uint32_t uOrder, bool bKeypad) {
  DBG_ASSERT(vpPanel);
  // A panel lives in one screen manager's list at a time.
  if (vpPanel->m_pScreenMan) vpPanel->m_pScreenMan->RemovePanel(vpPanel);
  // The entry starts with a stale thickness, so the first layout that meets the panel visible asks
  // for it. List, parent and back pointer are all set before OnScreenChanged, so the panel can use
  // its new manager there.
  m_vPanels.push_back(panelentry{vpPanel, static_cast<uint8_t>(bKeypad ? 1 : 0), 1, 0, uSide, uOrder, 0, 0, 0, 0});
  vpPanel->SetParent(&m_root);
  vpPanel->m_pScreenMan = this;
  // The qualified call runs control's own SetVisible whatever a panel overrides; the one layout
  // needed is requested at the end.
  if (bKeypad) vpPanel->control::SetVisible(false);
  vpPanel->OnScreenChanged(nullptr, this);
  RequestLayout();
}

void screenman::RemovePanel(panel* pPanel) {
  const int i = FindEntry(pPanel);
  if (i < 0) return;
  Undock(i);
  pPanel->OnScreenChanged(this, nullptr);
  RequestLayout();
}

void screenman::ShowPanel(panel* pPanel, bool bVisible) {
  if (!pPanel || pPanel->IsVisible() == bVisible) return;
  pPanel->control::SetVisible(bVisible);
  RequestLayout();
}

void screenman::MarkPanelDirty(panel* pPanel) {
  const int i = FindEntry(pPanel);
  if (i < 0) return;
  m_vPanels[static_cast<size_t>(i)].m_bThicknessStale = 1;
  RequestLayout();
}

// ---- layout ----

void screenman::RequestLayout() {
  // A request made while a layout runs, for instance from a panel's callback, is only noted;
  // Relayout then repeats its loop instead of recursing.
  if (m_iLayoutDepth) {
    m_bRelayoutPending = 1;
    return;
  }
  m_iLayoutDepth = 1;
  Relayout();
  m_iLayoutDepth = 0;
}

// Orders 0, 7, 7 and 1000 come out as 0, 7, 1000, then false. bFirst is needed because 0 is a
// valid order that "above *puOrder" would skip, and bFound because 0 cannot stand for "none yet".
bool screenman::NextOrder(uint32_t uSide, bool bFirst, uint32_t* puOrder) const {
  bool bFound = false;
  uint32_t uNext = 0;
  for (const panelentry& e : m_vPanels) {
    if (e.m_uSide != uSide || (!bFirst && e.m_uOrder <= *puOrder)) continue;
    if (!bFound || e.m_uOrder < uNext) uNext = e.m_uOrder;
    bFound = true;
  }
  if (bFound) *puOrder = uNext;
  return bFound;
}

rect screenman::Walk(bool bPredict, keypad* pOnly, uint32_t uFlags, uint32_t uCustomKeys) {
  rect r;
  GetScreenRect(&r);
  // The screen's left and right edges come first, so side panels span the
  // full height and top and bottom panels lie between them.
  static const uint32_t SIDES_PLAIN[4] = {side::LEFT, side::RIGHT, side::TOP, side::BOTTOM};
  // With swapped axes the logical top and bottom lie on the screen's left and right edges.
  static const uint32_t SIDES_SWAPPED[4] = {side::TOP, side::BOTTOM, side::LEFT, side::RIGHT};
  const uint32_t* puSides = Swapped(m_uOrient) ? SIDES_SWAPPED : SIDES_PLAIN;
  for (int s = 0; s < 4; ++s) {
    const uint32_t uSide = puSides[s];
    // The orders docked on this side, lowest first: each step takes the
    // least order above the one just laid out, so any order, however
    // large, costs one step.
    uint32_t uOrder = 0;
    for (bool bFirst = true; NextOrder(uSide, bFirst, &uOrder); bFirst = false) {
      // A panel's callback may dock or undock panels: the list is read
      // again at every step and a pending layout repeats the walk.
      for (size_t i = 0; i < m_vPanels.size(); ++i) {
        if (m_vPanels[i].m_uSide != uSide || m_vPanels[i].m_uOrder != uOrder) continue;
        panel* pPanel = m_vPanels[i].m_pPanel;
        const bool bKeypad = m_vPanels[i].m_bKeypad != 0;
        if (bPredict) {
          // A prediction counts a keypad by identity, not visibility: pOnly takes room even while
          // hidden, and the keypad now showing takes none unless it is pOnly.
          if (bKeypad ? pPanel != pOnly : !pPanel->IsVisible()) continue;
        } else if (!pPanel->IsVisible()) {
          continue;
        }
        uint32_t uLength, uRoom;
        SideExtents(m_uOrient, r, uSide, uLength, uRoom);
        const panelentry& e = m_vPanels[i];
        // A thickness holds for one side length, and for a keypad also for one key count and flag
        // set. A prediction may use a stored value but never replaces it, so trying other flags
        // leaves the real layout's values intact.
        const bool bCached = !e.m_bThicknessStale && e.m_uLength == uLength &&
                             (!bKeypad || (e.m_uCustomKeys == uCustomKeys && e.m_uFlags == uFlags));
        uint32_t uThick;
        if (bCached) {
          uThick = e.m_uThickness;
          if (!bPredict && bKeypad && e.m_bKeysStale) {
            // Cleared before the call, so a mark set again while the keypad refreshes is not lost.
            m_vPanels[i].m_bKeysStale = 0;
            static_cast<keypad*>(pPanel)->RefreshKeys();
          }
        } else {
          const int32_t iThick = bKeypad ? static_cast<keypad*>(pPanel)->Layout(uSide, uLength, bPredict, uFlags, uCustomKeys)
                                         : pPanel->GetThickness(uSide, uLength, bPredict);
          uThick = iThick < 0 ? 0 : static_cast<uint32_t>(iThick);
          if (!bPredict) {
            // The callee may have changed the list.
            const int j = FindEntry(pPanel);
            if (j >= 0) {
              panelentry& f = m_vPanels[static_cast<size_t>(j)];
              f.m_uThickness = uThick;
              f.m_uLength = uLength;
              f.m_uCustomKeys = uCustomKeys;
              f.m_uFlags = uFlags;
              f.m_bThicknessStale = 0;
              f.m_bKeysStale = 0;
            }
          }
        }
        // The entry keeps the full thickness and only the strip is cut: a panel asking 120 with
        // 100 left gets 100 now, and 120 once there is room again, without being asked.
        const uint32_t t = uThick < uRoom ? uThick : uRoom;
        if (!bPredict) {
          rect rStrip;
          geom::EdgeStrip(&rStrip, m_uOrient, &r, static_cast<int>(uSide), static_cast<int>(t));
          // Done for cached panels too, since a neighbour's change can move a panel whose own
          // thickness stayed the same.
          pPanel->SetRect(rStrip);
        }
        // Shrinks the rect in predictions as well, because the next panel's length and room are
        // taken from what is left.
        geom::GrowSide(&r, m_uOrient, &r, static_cast<int>(uSide), -static_cast<int>(t));
      }
    }
  }
  return r;
}

void screenman::Relayout() {
  do {
    // Reset before the walk, so a request from any callback in this pass brings another pass.
    // Callbacks must stop asking at some point, or the loop does not end.
    m_bRelayoutPending = 0;
    const rect r = Walk(false, nullptr, m_uBaseFlags | m_uEditFlags, GetCustomKeyCount());
    if (!SameRect(r, m_rcClient)) {
      // Stored before the notifications, so a handler that calls GetClientRect gets the new rect.
      m_rcClient = r;
      OnClientRect();
      if (m_pfnLayout) m_pfnLayout(m_pLayoutContext, notifycode::CLIENT_RECT, 0, 0);
    }
  } while (m_bRelayoutPending);
}

void screenman::PredictClientRect(rect* pOut, uint32_t uFlags, uint32_t uCustomKeys) {
  // For no flags and no keys the choice is null, which matches no keypad entry, so only the
  // visible plain panels are subtracted.
  keypad* pKeypad = ChooseKeypad(uFlags, uCustomKeys);
  *pOut = Walk(true, pKeypad, uFlags, uCustomKeys);
}

// ---- keypad choice ----

uint32_t screenman::ScoreKeypad(keypad* pKeypad, uint32_t uFlags, uint32_t uCustomKeys, uint32_t* puMatched,
                                uint32_t* puUnmatched) {
  uint32_t f = uFlags;
  uint32_t c = uCustomKeys;
  *puMatched = 0;
  *puUnmatched = 0;
  // QueryFit gets copies it may overwrite with what the keypad offers, which leaves the request
  // intact for the comparison below.
  pKeypad->QueryFit(&f, &c, puMatched, puUnmatched);
  // Five points for each requested custom key that fits, surplus room counting nothing: 3 wanted
  // and 2 offered give 10, 3 wanted and 8 offered give 15. Flags add their weight only if both
  // requested and offered.
  uint32_t uScore = 5 * (c < uCustomKeys ? c : uCustomKeys);
  for (uint32_t b = 0; b < 32; ++b)
    if (f & uFlags & (1u << b)) uScore += KEYPAD_SCORE_WEIGHTS[b];
  return uScore;
}

keypad* screenman::ChooseKeypad(uint32_t uFlags, uint32_t uCustomKeys) {
  if (!uFlags && !uCustomKeys) return nullptr;
  keypad* pBest = nullptr;
  uint32_t uBest = 0;
  for (size_t i = 0; i < m_vPanels.size(); ++i) {
    if (!m_vPanels[i].m_bKeypad) continue;
    keypad* pKeypad = static_cast<keypad*>(m_vPanels[i].m_pPanel);
    uint32_t uMatched, uUnmatched;
    const uint32_t uScore = ScoreKeypad(pKeypad, uFlags, uCustomKeys, &uMatched, &uUnmatched);
    // An equal score goes to a later keypad only when it matches nothing
    // but offers something, so a keypad is found for every request.
    if (uScore > uBest || (uScore == uBest && uMatched == 0 && uUnmatched != 0)) {
      pBest = pKeypad;
      uBest = uScore;
    }
  }
  return pBest;
}

// Sets visibility only, and only on keypads; callers follow with RequestLayout so that the strips
// change too.
void screenman::ChooseAndShow() {
  m_pChosen = ChooseKeypad(m_uBaseFlags | m_uEditFlags, GetCustomKeyCount());
  for (size_t i = 0; i < m_vPanels.size(); ++i)
    if (m_vPanels[i].m_bKeypad) m_vPanels[i].m_pPanel->control::SetVisible(m_vPanels[i].m_pPanel == m_pChosen);
}

void screenman::ChooseKeypadNow() {
  ChooseAndShow();
  RequestLayout();
}

void screenman::SetBaseKeypadFlags(uint32_t uFlags) {
  m_uBaseFlags = uFlags;
  ChooseAndShow();
  RequestLayout();
}

void screenman::SetEditKeypadFlags(uint32_t uFlags) {
  if (!m_pEditTarget) return;
  m_uEditFlags = uFlags;
  // The key flags start equal to the edit's flags; SetKeyFlags can then change them without
  // affecting which keypad is chosen.
  m_uKeyFlags = uFlags;
  ChooseAndShow();
  RequestLayout();
}

void screenman::MarkKeysStale() {
  for (panelentry& e : m_vPanels)
    if (e.m_bKeypad) e.m_bKeysStale = 1;
}

void screenman::RefreshKeypads() {
  // Walked by index because RefreshKeys runs keypad code that could change the list.
  for (size_t i = 0; i < m_vPanels.size(); ++i) {
    if (!m_vPanels[i].m_bKeypad) continue;
    if (m_vPanels[i].m_pPanel->IsVisible())
      static_cast<keypad*>(m_vPanels[i].m_pPanel)->RefreshKeys();
    else
      m_vPanels[i].m_bKeysStale = 1;
  }
}

void screenman::SetKeyFlags(uint32_t uFlags) {
  if (!m_pEditTarget) return;
  // The exclusive or leaves the bits that differ: going from 6 to 2 changes bit 4, and keypads
  // refresh only if the base or edit flags include that bit. The new value is kept either way.
  const uint32_t uChanged = uFlags ^ m_uKeyFlags;
  m_uKeyFlags = uFlags;
  if (!(uChanged & (m_uBaseFlags | m_uEditFlags))) return;
  RefreshKeypads();
}

// ---- edit target ----

void screenman::ChangeTarget(control* pEdit, bool bEnd) {
  if (!bEnd && pEdit == m_pEditTarget) return;
  // Both notifications can start another edit from inside. If A's close handler begins C while the
  // switch was to B, the inner call installs C and returns at the nesting check, and the outer
  // call skips B and chooses the keypad for C.
  ++m_iEditNesting;
  control* pOld = m_pEditTarget;
  if (pOld) {
    // Cleared before KEYPAD_CLOSE, so the handler sees no target and can begin a new edit, even on
    // the same control.
    m_pEditTarget = nullptr;
    if (m_uKeyFlags) {
      m_uKeyFlags = 0;
      MarkKeysStale();
    }
    // Quiet, because the keypad choice and layout at the end of the outermost call cover the
    // removed keys.
    RemoveCustomKeys(nullptr, true);
    m_uEditFlags = 0;
    control::Notify(pOld, notifydir::SELF, nullptr, notifycode::KEYPAD_CLOSE, 0, 0);
  }
  // A handler of KEYPAD_CLOSE that began another edit wins.
  if (!bEnd && pEdit && !m_pEditTarget) {
    // Set before KEYPAD_OPEN, because SetEditKeypadFlags called from that handler does nothing
    // without a target.
    m_pEditTarget = pEdit;
    control::Notify(pEdit, notifydir::SELF, nullptr, notifycode::KEYPAD_OPEN, 0, 0);
  }
  if (--m_iEditNesting > 0) return;
  ChooseAndShow();
  RequestLayout();
  // Compares with the target at the start of the outermost call, so keypads are not told when
  // nested changes end on the same edit.
  if (m_pEditTarget != pOld)
    for (size_t i = 0; i < m_vPanels.size(); ++i)
      if (m_vPanels[i].m_bKeypad) static_cast<keypad*>(m_vPanels[i].m_pPanel)->OnTargetChanged();
}

void screenman::BeginEdit(control* pEdit) { ChangeTarget(pEdit, false); }

void screenman::SwitchEdit(control* pEdit) { ChangeTarget(pEdit, false); }

void screenman::EndEdit(control* pCtl) {
  if (!pCtl || !m_pEditTarget) return;
  // Climbs from the target to the root, so passing a container ends an edit anywhere inside it,
  // while an unrelated control changes nothing.
  for (control* p = m_pEditTarget; p; p = p->GetParent())
    if (p == pCtl) {
      ChangeTarget(nullptr, true);
      return;
    }
}

void screenman::SendKeyChar(wchar_t c) {
  if (m_pEditTarget) control::Notify(m_pEditTarget, notifydir::UP, nullptr, notifycode::KEY, 0, static_cast<int>(c));
}

void screenman::SendKeyCommand(int iCommand) {
  if (m_pEditTarget) control::Notify(m_pEditTarget, notifydir::UP, nullptr, notifycode::KEY, 1, iCommand);
}

void screenman::SendCustomKey(uint32_t n) {
  if (n >= m_vCustomKeys.size()) return;
  const customkey& k = m_vCustomKeys[n];
  control* pTo = k.m_pOwner ? k.m_pOwner : m_pEditTarget;
  // Target and id are worked out before the call, so the handler may remove the key it was sent
  // for.
  if (pTo) control::Notify(pTo, notifydir::UP, nullptr, notifycode::CLICK, static_cast<int>(k.m_uId), 0);
}

// ---- custom keys ----

void screenman::AddCustomKey(control* pOwner, uint32_t uId, uint32_t uPhrase, bool bEnabled) {
  // Keeps owner and id unique; adding an existing pair replaces the key and moves it to the end.
  RemoveCustomKey(pOwner, uId);
  m_vCustomKeys.push_back(customkey{uPhrase, pOwner, uId, static_cast<uint8_t>(bEnabled ? 1 : 0)});
  RequestLayout();
}

void screenman::RemoveCustomKey(control* pOwner, uint32_t uId) {
  size_t n = 0;
  // Moves the kept keys down in place, preserving their order. If none was dropped, n equals the
  // size and no layout is run.
  for (size_t i = 0; i < m_vCustomKeys.size(); ++i)
    if (m_vCustomKeys[i].m_pOwner != pOwner || m_vCustomKeys[i].m_uId != uId) m_vCustomKeys[n++] = m_vCustomKeys[i];
  if (n == m_vCustomKeys.size()) return;
  m_vCustomKeys.resize(n);
  ChooseAndShow();
  RequestLayout();
}

void screenman::RemoveCustomKeys(control* pOwner, bool bQuiet) {
  size_t n = 0;
  for (size_t i = 0; i < m_vCustomKeys.size(); ++i)
    if (m_vCustomKeys[i].m_pOwner != pOwner) m_vCustomKeys[n++] = m_vCustomKeys[i];
  if (n == m_vCustomKeys.size()) return;
  m_vCustomKeys.resize(n);
  // A quiet caller must choose the keypad and lay out itself, since the key count has already
  // changed.
  if (bQuiet) return;
  ChooseAndShow();
  RequestLayout();
}

void screenman::SetCustomKeyPhrase(control* pOwner, uint32_t uId, uint32_t uPhrase) {
  bool bChanged = false;
  for (customkey& k : m_vCustomKeys)
    if (k.m_pOwner == pOwner && k.m_uId == uId && k.m_uPhrase != uPhrase) {
      k.m_uPhrase = uPhrase;
      bChanged = true;
    }
  // A new label leaves the key count alone, so refreshing the keys is enough and no layout is
  // requested.
  if (bChanged) RefreshKeypads();
}

void screenman::SetCustomKeyEnabled(control* pOwner, uint32_t uId, bool bEnabled) {
  bool bChanged = false;
  for (customkey& k : m_vCustomKeys)
    if (k.m_pOwner == pOwner && k.m_uId == uId && (k.m_bEnabled != 0) != bEnabled) {
      k.m_bEnabled = bEnabled ? 1 : 0;
      bChanged = true;
    }
  if (bChanged) RefreshKeypads();
}

const customkey* screenman::GetCustomKey(uint32_t n) const {
  DBG_ASSERT(n<m_vCustomKeys.size());
  // Points into the vector, so the pointer must not be kept across adding or removing custom keys.
  return &m_vCustomKeys[n];
}

}  // namespace cmnctl
