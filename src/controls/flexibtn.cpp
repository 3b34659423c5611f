/*
 * Turns a state number and a style record into the image, position, alpha and visibility of the
 * child images, and filters their presses. SetState does the full job: it picks the main image,
 * decides which parts show and has PlacePart combine the style's records with the button's own
 * placement. SetImage, Place and SetHighlight update just what their value affects; in the hidden
 * state the parts take the new values at the next SetState. Presses climb from the pressable part
 * into OnNotify, where the state decides whether the parent hears of them. m_bHeld marks a hold
 * the parent knows of, which EndHold closes.
 */
#include "controls/flexibtn.h"

#include "base/dbg.h"
#include "controls/scaleimg.h"
#include "images.h"
#include "winman/notifycode.h"

namespace {

// Per state: image version and the alphas of main, touch, cursor, dec1,
// dec2.
struct defaultstate {
  uint32_t uVersion;
  uint8_t auAlpha[FLEXILOC_COUNT];
};
// Rows follow the order of flexibtnstate. Both not-ready rows dim the main part and the
// decorations to 128; the last row dims the decorations alone.
const defaultstate DEFAULT_STATES[flexibtnstate::STYLED_COUNT] = {
    {flexistate::GFX, {255, 255, 255, 255, 255}},     {flexistate::GFX, {128, 255, 255, 128, 128}},
    {flexistate::PRESSGFX, {255, 255, 255, 255, 255}}, {flexistate::GFX, {255, 255, 255, 255, 255}},
    {flexistate::OUTGFX, {255, 255, 255, 255, 255}},  {flexistate::OUTGFX, {128, 255, 255, 128, 128}},
    {flexistate::OUTGFX, {255, 255, 255, 128, 128}},
};
// Per location: z and anchor (the main part's anchor comes from the
// placement).
const int32_t DEFAULT_Z[FLEXILOC_COUNT] = {0, 0, 10, -1, -2};
// Numbered as in scaleimg::Replace, column plus three times row: 4 is the centre, 2 the top right
// corner.
const uint32_t DEFAULT_ANCHOR[FLEXILOC_COUNT] = {0, 4, 2, 4, 4};

flexistyle MakeDefaultStyle() {
  flexistyle s = {};
  for (int32_t i = 0; i < flexibtnstate::STYLED_COUNT; ++i) {
    s.aState[i].uVersion = DEFAULT_STATES[i].uVersion;
    for (int32_t k = 0; k < FLEXILOC_COUNT; ++k)
      s.aState[i].aPlace[k] = flexiplace{0, 0, DEFAULT_Z[k], 1.0f, DEFAULT_STATES[i].auAlpha[k], 0, DEFAULT_ANCHOR[k]};
  }
  return s;
}

// The image sets stay 0 from the empty initialiser, so the built-in style has no touch part,
// cursor or decorations.
const flexistyle DEFAULT_STYLE = MakeDefaultStyle();
const flexiplace DEFAULT_PLACE = {0, 0, 0, 1.0f, 255, 0, 4};

int32_t Round(float f) { return static_cast<int32_t>(f + 0.5f); }

}  // namespace

flexibtn::flexibtn(control* pParent, int32_t iKind, int32_t iId)
    : control(pParent, false),
      m_bHeld(0),
      m_bHighlight(0),
      m_bGrayValid(0),
      m_iKind(iKind),
      m_auSet{0, 0, 0},
      m_auIndex{0, 0, 0},
      m_vpCtls{},
      m_Place(DEFAULT_PLACE),
      m_pStyle(&DEFAULT_STYLE),
      m_iState(flexibtnstate::HIDDEN),
      m_iId(iId) {
  // The kind doubles as the scalebtn mode. The 1 is a dummy id: OnNotify puts the button's own id
  // in its place. The touch part stays null until SetStyle meets a style with a touch set, so
  // loops over the parts must allow for null.
  if (iKind >= 0 && iKind <= 2)
    m_vpCtls[FLEXILOCMAIN] = new scalebtn(this, iKind, 1, true);
  else
    m_vpCtls[FLEXILOCMAIN] = new scaleimg(this, true);
  DBG_ASSERT(m_vpCtls[FLEXILOCMAIN]);
  for (int32_t i = FLEXILOCCURSOR; i < FLEXILOC_COUNT; ++i) {
    m_vpCtls[i] = new scaleimg(this, true);
    DBG_ASSERT(m_vpCtls[i]);
  }
  control::SetPos(m_Place.x, m_Place.y);
  control::SetZ(m_Place.z);
  SetStyle(nullptr);
}

flexibtn::~flexibtn() {
  for (scaleimg*& p : m_vpCtls) {
    delete p;
    p = nullptr;
  }
}

void flexibtn::GetDefaultStyle(flexistyle* pOut) { *pOut = DEFAULT_STYLE; }

bool flexibtn::Forwards() const {
  return m_iState == flexibtnstate::READY || m_iState == flexibtnstate::ACTIVE ||
         m_iState == flexibtnstate::INACTIVE;
}

// Does nothing without a forwarded hold, so callers need not check first.
void flexibtn::EndHold() {
  if (!m_bHeld) return;
  // Sent from the button itself so its own filter passes it on while the
  // old state is still in force; the filter clears the hold.
  if (Forwards()) {
    Notify(this, notifydir::UP, this, notifycode::RELEASE, m_iId, 0);
  } else {
    // In a non-forwarding state the filter would swallow the release, so it goes straight to the
    // parent. The flag is cleared first, so that a parent reacting by hiding or restyling the
    // button cannot cause a second one.
    m_bHeld = 0;
    if (m_pParent) Notify(m_pParent, notifydir::UP, this, notifycode::RELEASE, m_iId, 0);
  }
  m_bHeld = 0;
}

// Offsets grow with the button's scale, and the scales and alphas multiply: offset 10 and scale
// 0.5 in a button scaled 1.5 give offset 15 and scale 0.75; alpha 128 under 128 gives 64. The
// placement and the state are arguments because Place and SetState call this before storing the
// new ones.
void flexibtn::PlacePart(int32_t iLoc, int32_t iState, const flexiplace& p) {
  scaleimg* pPart = m_vpCtls[iLoc];
  if (!pPart) return;
  const flexiplace& r = m_pStyle->aState[iState].aPlace[iLoc];
  const uint32_t uAnchor = iLoc == FLEXILOCMAIN ? p.anchor : r.anchor;
  pPart->Place(static_cast<int32_t>(uAnchor), Round(p.scale * static_cast<float>(r.x)),
               Round(p.scale * static_cast<float>(r.y)), p.scale * r.scale);
  pPart->SetZ(r.z);
  pPart->SetAlpha(static_cast<uint8_t>(r.alpha * p.alpha / 255));
}

void flexibtn::SetState(int32_t iState, bool bForce) {
  if (!bForce && iState == m_iState) return;
  // Must precede the change of m_iState, as the release is filtered by the old state. READY,
  // ACTIVE and INACTIVE all forward presses, so moving among them keeps the hold alive.
  if (m_bHeld && (iState == flexibtnstate::NOTREADY || iState > flexibtnstate::INACTIVE)) EndHold();
  // A number outside 0 to 6 has no style record; it hides every part and is stored as 7.
  if (iState < 0 || iState >= flexibtnstate::STYLED_COUNT) {
    for (scaleimg* p : m_vpCtls)
      if (p) p->SetVisible(false);
    Invalidate();
    m_iState = flexibtnstate::HIDDEN;
    return;
  }
  const flexistatestyle& st = m_pStyle->aState[iState];
  scaleimg* pMain = m_vpCtls[FLEXILOCMAIN];
  bool bHasImage;
  // The gray copy is built on first need and reused until version 0 is changed or reloaded.
  // Whether there is an image to show therefore depends on set 0 too.
  if (st.uVersion == flexistate::GRAY) {
    if (!m_bGrayValid) BuildGray();
    pMain->SetCanvas(&m_Gray);
    bHasImage = m_auSet[0] != 0;
  } else {
    // An unknown version falls back to 0, which also keeps the index inside the three-entry
    // arrays.
    const uint32_t v = st.uVersion < 3 ? st.uVersion : 0;
    pMain->SetImage(m_auSet[v], m_auIndex[v]);
    bHasImage = m_auSet[v] != 0;
  }
  for (int32_t k = 0; k < FLEXILOC_COUNT; ++k) {
    scaleimg* pPart = m_vpCtls[k];
    if (!pPart) continue;
    const flexiplace& r = st.aPlace[k];
    bool bShow;
    bool bPlace = true;
    switch (k) {
      case FLEXILOCMAIN:
        bShow = !r.hidden && bHasImage;
        bPlace = bShow;
        break;
      case FLEXILOCTOUCH:
        // The touch part ignores its own hidden flag and follows the main part's, even when the
        // main part has no image to show.
        bShow = !st.aPlace[FLEXILOCMAIN].hidden;
        bPlace = bShow;
        break;
      case FLEXILOCCURSOR:
        // The cursor is placed even while it stays hidden, because SetHighlight later switches its
        // visibility without placing it.
        bShow = !r.hidden && m_bHighlight && m_pStyle->uCursorSet != 0;
        break;
      default: {
        const uint32_t uSet = k == FLEXILOCDEC1 ? m_pStyle->uDec1Set : m_pStyle->uDec2Set;
        bShow = !r.hidden && uSet != 0;
        bPlace = bShow;
        break;
      }
    }
    pPart->SetVisible(bShow);
    if (bPlace) PlacePart(k, iState, m_Place);
  }
  Invalidate();
  m_iState = iState;
}

// With a touch part, the main part is a plain image and an undrawn scalebtn takes the presses;
// without one, the main part is the scalebtn itself. The new parts have no image or placement yet,
// so the caller must follow with a forced SetState.
void flexibtn::CreatePressParts(bool bTouch) {
  delete m_vpCtls[FLEXILOCMAIN];
  delete m_vpCtls[FLEXILOCTOUCH];
  m_vpCtls[FLEXILOCMAIN] = m_vpCtls[FLEXILOCTOUCH] = nullptr;
  if (bTouch) {
    m_vpCtls[FLEXILOCMAIN] = new scaleimg(this, true);
    DBG_ASSERT(m_vpCtls[FLEXILOCMAIN]);
    m_vpCtls[FLEXILOCTOUCH] = new scalebtn(this, m_iKind, 1, false);
    DBG_ASSERT(m_vpCtls[FLEXILOCTOUCH]);
  } else {
    m_vpCtls[FLEXILOCMAIN] = new scalebtn(this, m_iKind, 1, true);
    DBG_ASSERT(m_vpCtls[FLEXILOCMAIN]);
  }
}

void flexibtn::SetStyle(const flexistyle* pStyle) {
  const flexistyle* pNew = pStyle ? pStyle : &DEFAULT_STYLE;
  if (m_iKind != 3) {
    // Only gaining or losing the touch set rebuilds the parts. Going from one touch set to another
    // just swaps the image and leaves a hold running.
    const bool bOld = m_pStyle->uTouchSet != 0, bNew = pNew->uTouchSet != 0;
    if (bOld != bNew) {
      // The pressable part goes, and its touch with it: a forwarded hold
      // ends here.
      EndHold();
      CreatePressParts(bNew);
    }
    if (bNew && m_vpCtls[FLEXILOCTOUCH])
      m_vpCtls[FLEXILOCTOUCH]->SetImage(pNew->uTouchSet, static_cast<int32_t>(pNew->uTouchIndex));
  }
  if (pNew->uCursorSet)
    m_vpCtls[FLEXILOCCURSOR]->SetImage(pNew->uCursorSet, static_cast<int32_t>(pNew->uCursorIndex));
  m_vpCtls[FLEXILOCDEC1]->SetImage(pNew->uDec1Set, static_cast<int32_t>(pNew->uDec1Index));
  m_vpCtls[FLEXILOCDEC2]->SetImage(pNew->uDec2Set, static_cast<int32_t>(pNew->uDec2Index));
  m_pStyle = pNew;
  // Forced, because the state number is the same while the records behind it and perhaps the parts
  // are new.
  SetState(m_iState, true);
}

void flexibtn::SetImage(uint32_t uVersion, uint32_t uSet, int32_t iIndex) {
  const uint32_t iVer = uVersion;
  DBG_ASSERT(iVer<flexistate::GRAY);
  if (m_auSet[iVer] == uSet && m_auIndex[iVer] == iIndex) return;
  const uint32_t uOldSet = m_auSet[iVer];
  m_auSet[iVer] = uSet;
  m_auIndex[iVer] = iIndex;
  if (iVer == 0) m_bGrayValid = 0;
  // While hidden, storing the image is enough: SetState fetches it when a styled state comes.
  if (m_iState < 0 || m_iState >= flexibtnstate::STYLED_COUNT) return;
  const flexistatestyle& st = m_pStyle->aState[m_iState];
  scaleimg* pMain = m_vpCtls[FLEXILOCMAIN];
  if (st.uVersion == iVer) {
    pMain->SetImage(uSet, iIndex);
  } else if (st.uVersion == flexistate::GRAY && iVer == 0) {
    // The gray canvas is on show and its source has just changed, so it is rebuilt at once.
    // SetCanvas then repaints and adopts a new size.
    if (!m_bGrayValid) BuildGray();
    pMain->SetCanvas(&m_Gray);
  } else {
    return;
  }
  if (st.aPlace[FLEXILOCMAIN].hidden) return;
  // Visibility changes only when the set goes to or from 0. SetState did not place the main part
  // while it had no image, so its first image needs PlacePart as well.
  if (uOldSet && !uSet) {
    pMain->SetVisible(false);
  } else if (!uOldSet && uSet) {
    pMain->SetVisible(true);
    PlacePart(FLEXILOCMAIN, m_iState, m_Place);
  }
}

void flexibtn::Place(flexiplace p) {
  control::SetPos(p.x, p.y);
  control::SetZ(p.z);
  if (m_iState >= 0 && m_iState < flexibtnstate::STYLED_COUNT) {
    // A new scale moves and resizes every part, and PlacePart applies alpha and anchor along with
    // it. Otherwise alpha alone needs no placing, and the anchor concerns only the main part.
    if (p.scale != m_Place.scale) {
      for (int32_t k = 0; k < FLEXILOC_COUNT; ++k) PlacePart(k, m_iState, p);
    } else {
      if (p.alpha != m_Place.alpha)
        for (int32_t k = 0; k < FLEXILOC_COUNT; ++k)
          if (m_vpCtls[k])
            m_vpCtls[k]->SetAlpha(
                static_cast<uint8_t>(m_pStyle->aState[m_iState].aPlace[k].alpha * p.alpha / 255));
      if (p.anchor != m_Place.anchor) PlacePart(FLEXILOCMAIN, m_iState, p);
    }
  }
  // Stored last, since the comparisons above need the old placement.
  m_Place = p;
}

void flexibtn::SetHighlight(bool bOn) {
  if ((m_bHighlight != 0) == bOn) return;
  m_bHighlight = bOn ? 1 : 0;
  scaleimg* pCursor = m_vpCtls[FLEXILOCCURSOR];
  if (!pCursor) return;
  const bool bStyled = m_iState >= 0 && m_iState < flexibtnstate::STYLED_COUNT;
  pCursor->SetVisible(bOn && m_pStyle->uCursorSet != 0 && bStyled &&
                      !m_pStyle->aState[m_iState].aPlace[FLEXILOCCURSOR].hidden);
}

void flexibtn::SetVisible(bool bVisible) {
  if (!bVisible) EndHold();
  control::SetVisible(bVisible);
}

void flexibtn::BuildGray() {
  const gfxdc& src = images::GetImage(m_auSet[0], static_cast<uint32_t>(m_auIndex[0]));
  const rect& rs = src.GetBounds();
  const rect& rg = m_Gray.GetBounds();
  if (rs.x != rg.x || rs.y != rg.y || rs.w != rg.w || rs.h != rg.h)
    m_Gray.Resize(static_cast<int32_t>(rs.w), static_cast<int32_t>(rs.h));
  for (uint32_t y = 0; y < rs.h && y < m_Gray.GetHeight(); ++y)
    for (uint32_t x = 0; x < rs.w && x < m_Gray.GetWidth(); ++x) {
      const uint32_t u = src.GetPixel(rs.x + static_cast<int32_t>(x), rs.y + static_cast<int32_t>(y));
      const uint32_t a = u >> 24, r = (u >> 16) & 0xFF, g = (u >> 8) & 0xFF, b = u & 0xFF;
      // Half the luma plus a quarter of the alpha: never above the alpha,
      // so the pixel stays a valid premultiplied one.
      const uint32_t v = ((77 * r + 150 * g + 29 * b) >> 9) + (a >> 2);
      // The weights add up to 256, so the shift by 9 halves the luma. Opaque white becomes 127 +
      // 63 = 190 and opaque black 63: the copy loses contrast as well as colour.
      m_Gray.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), (a << 24) | (v << 16) | (v << 8) | v);
    }
  m_bGrayValid = 1;
}

int flexibtn::OnNotify(control*, int iCode, int iArg1, int) {
  switch (iCode) {
    case notifycode::IMAGES:
      // Sets are bit masks here. Only the gray copy needs care, as scaleimg::OnNotify fetches
      // library images again itself.
      if (static_cast<uint32_t>(iArg1) & m_auSet[0]) {
        m_bGrayValid = 0;
        if (m_iState >= 0 && m_iState < flexibtnstate::STYLED_COUNT &&
            m_pStyle->aState[m_iState].uVersion == flexistate::GRAY) {
          BuildGray();
          m_vpCtls[FLEXILOCMAIN]->SetCanvas(&m_Gray);
        }
      }
      return 1;
    case notifycode::CLICK:
    case notifycode::HOLD:
    case notifycode::RELEASE:
      if (!Forwards()) return 1;
      if (iCode == static_cast<int>(notifycode::HOLD)) {
        m_bHeld = 1;
      } else if (iCode == static_cast<int>(notifycode::RELEASE)) {
        // Exactly one RELEASE per forwarded HOLD: a release whose hold was
        // ended already (or never forwarded) goes no further.
        if (!m_bHeld) return 1;
        // Cleared before the parent is told, so that a state change made in its handler finds no
        // hold left to end.
        m_bHeld = 0;
      }
      // The parent sees the button as sender, with the button's id. The second argument becomes 0,
      // so a click from a hold looks like one from a tap.
      if (m_pParent) Notify(m_pParent, notifydir::UP, this, iCode, m_iId, 0);
      return 1;
    default:
      return 0;
  }
}
