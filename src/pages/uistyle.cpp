/*
 * Reads button styles and placements from the layout document and keeps the finished styles under
 * their ids. A style starts from built-in defaults, and LoadStyle lays the document's elements
 * over it from general to specific; ReadStateStyle and ReadItem change only what an element names,
 * so the reading order decides which value wins. The map owns the styles, and pointers from
 * FindStyle last until Clear.
 */
#include "pages/uistyle.h"

#include <math.h>
#include <stdio.h>
#include <wchar.h>

#include "base/xpath.h"
#include "base/xpathitt.h"
#include "images.h"

namespace {

constexpr uint32_t MENU_CURSOR = 57;
constexpr uint8_t CURSOR_ALPHA = 220;

// The position in this list is the index into aPlace, so the order must match the FLEXILOC values.
const wchar_t* const PARTNAMES[FLEXILOC_COUNT] = {L"main", L"touch", L"cursor", L"dec1", L"dec2"};
// The index is what gets stored as the anchor; 4 is CC, the value NewItem starts with.
const wchar_t* const ANCHORS[9] = {L"LL", L"CL", L"UL", L"LC", L"CC", L"UC", L"LR", L"CR", L"UR"};
const wchar_t* const VERSIONS[4] = {L"gfx", L"pressgfx", L"outgfx", L"gray"};
// Indexed by state number, with the three sold-out states last and in the order of TWINS.
const wchar_t* const STATEWORDS[flexibtnstate::STYLED_COUNT] = {
    L"ready", L"notready", L"active", L"inactive", L"soldout", L"soldoutnotready", L"soldoutinactive"};

// The non-sold-out state whose look a sold-out state starts from.
const uint32_t TWINS[3] = {flexibtnstate::READY, flexibtnstate::NOTREADY, flexibtnstate::INACTIVE};

int32_t Position(const widestr& ws) {
  uint32_t u = uidef::ReadNumber(ws);
  // The limit is applied while the number is still unsigned, so a huge value cannot turn negative
  // in the cast.
  return static_cast<int32_t>(u > uistyle::MAX_POS ? uistyle::MAX_POS : u);
}

float Decimal(const widestr& ws) {
  // Text that is no number reads as 0, so it gives scale 0 and does not keep the earlier scale.
  float f = wcstof(ws.c_str(), nullptr);
  if (!(f >= 0.0f)) return 0.0f;  // negative and not-a-number
  return f > uistyle::MAX_SCALE ? uistyle::MAX_SCALE : f;
}

// Maps 0 to 1 onto 0 to 255 with rounding: 0.5 gives 127.5 and so 128. Values outside are clamped
// and not-a-number gives 0.
uint8_t Alpha(const widestr& ws) {
  double d = wcstod(ws.c_str(), nullptr);
  if (d >= 1.0) return 255;
  if (!(d > 0.0)) return 0;
  return static_cast<uint8_t>(lround(d * 255.0));
}

// The first element of that name below the context, as an iterator.
std::unique_ptr<xpathitt> First(const xpathcontext& c, const wchar_t* pszName) {
  return std::unique_ptr<xpathitt>(c.Select(widestr(pszName) + L"[1]"));
}

}  // namespace

namespace uistyle {

flexiplace NewItem() { return flexiplace{0, 0, 0, 1.0f, 255, 0, 4}; }

void ReadItem(const xpathcontext* pItem, flexiplace* p) {
  if (pItem == nullptr) return;
  // An iterator that matched nothing is still a context, so it has to be recognised by its type
  // before its children are read.
  if (const xpathitt* pIt = dynamic_cast<const xpathitt*>(pItem); pIt != nullptr && !pIt->IsValid()) return;
  widestr ws;
  if (pItem->GetText(L"y", ws)) p->x = Position(ws);
  if (pItem->GetText(L"x", ws)) p->y = Position(ws);
  if (pItem->GetText(L"z", ws)) p->z = Position(ws);
  if (pItem->GetText(L"s", ws)) p->scale = Decimal(ws);
  if (pItem->GetText(L"a", ws)) p->alpha = Alpha(ws);
  // The mere presence of the element counts, not its text, and hide wins when both are there. With
  // neither, the earlier layer's setting stays.
  if (pItem->GetText(L"hide", ws))
    p->hidden = 1;
  else if (pItem->GetText(L"unhide", ws))
    p->hidden = 0;
  if (pItem->GetText(L"anchor", ws)) {
    // An unknown anchor name leaves the earlier one in place.
    for (uint32_t i = 0; i < 9; i++)
      if (ws == ANCHORS[i]) p->anchor = i;
  }
}

void ReadStateStyle(xpathitt* pSet, flexistatestyle* pState) {
  // Optional elements may be passed unchecked: a null or unmatched one changes nothing.
  if (pSet == nullptr || !pSet->IsValid()) return;
  widestr ws;
  if (pSet->GetText(L"gfx", ws)) {
    for (uint32_t i = 0; i < 4; i++)
      if (ws == VERSIONS[i]) pState->uVersion = i;
  }
  for (uint32_t i = 0; i < FLEXILOC_COUNT; i++) {
    std::unique_ptr<xpathitt> pPart(First(*pSet, PARTNAMES[i]));
    if (pPart && pPart->IsValid()) ReadItem(pPart.get(), &pState->aPlace[i]);
  }
}

void GetDefaultStyle(flexistyle* pOut) {
  // Must come first, since it fills the record that the cursor settings below then adjust.
  flexibtn::GetDefaultStyle(pOut);
  pOut->uCursorSet = IMGCAT_MENU;
  pOut->uCursorIndex = MENU_CURSOR;
  for (flexistatestyle& s : pOut->aState) s.aPlace[FLEXILOCCURSOR].alpha = CURSOR_ALPHA;
}

// An unknown name yields 0 for both values, which in LoadStyle replaces the default cursor and
// does not keep it.
void FindGraphic(const uidefinfo& d, const widestr& wsName, uint32_t* puSet, uint32_t* puIndex) {
  const uidefgfx* p = uidef::FindGraphic(d, wsName);
  *puSet = p != nullptr ? p->uCategory : 0;
  *puIndex = p != nullptr ? p->uIndex : 0;
}

}  // namespace uistyle

void uistylemap::LoadStyle(const xpathcontext& doc, const uidefinfo& d, const widestr& wsId) {
  // The first style loaded under an id stays; loading it again does nothing. An id the document
  // lacks adds no entry, and FindStyle then returns null.
  if (FindStyle(wsId) != nullptr) return;
  std::unique_ptr<xpathitt> pStyle(
      doc.Select(widestr(L"ui/styles/style[@id=") + xpath::QuoteLiteral(wsId) + L"][1]"));
  if (!pStyle || !pStyle->IsValid()) return;
  std::unique_ptr<flexistyle> p(new flexistyle);
  uistyle::GetDefaultStyle(p.get());
  widestr ws;
  if (pStyle->GetText(L"touch", ws)) uistyle::FindGraphic(d, ws, &p->uTouchSet, &p->uTouchIndex);
  if (pStyle->GetText(L"cursor", ws)) uistyle::FindGraphic(d, ws, &p->uCursorSet, &p->uCursorIndex);
  if (pStyle->GetText(L"dec1", ws)) uistyle::FindGraphic(d, ws, &p->uDec1Set, &p->uDec1Index);
  if (pStyle->GetText(L"dec2", ws)) uistyle::FindGraphic(d, ws, &p->uDec2Set, &p->uDec2Index);
  std::unique_ptr<xpathitt> pAll(First(*pStyle, L"all"));
  std::unique_ptr<xpathitt> pSoAll(First(*pStyle, L"soall"));
  bool bSoAll = pSoAll && pSoAll->IsValid();
  // The layers for each state are the defaults, all, for sold-out states the twin and soall, and
  // last the state's own element.
  for (uint32_t s = 0; s < flexibtnstate::STYLED_COUNT; s++) {
    flexistatestyle* pState = &p->aState[s];
    uistyle::ReadStateStyle(pAll.get(), pState);
    // With soall present, soldoutinactive reads inactive, then soall, then its own element.
    // Without soall the twin is not read, so the state builds on all alone.
    if (s >= flexibtnstate::SOLDOUT && bSoAll) {
      std::unique_ptr<xpathitt> pTwin(First(*pStyle, STATEWORDS[TWINS[s - flexibtnstate::SOLDOUT]]));
      uistyle::ReadStateStyle(pTwin.get(), pState);
      uistyle::ReadStateStyle(pSoAll.get(), pState);
    }
    std::unique_ptr<xpathitt> pOwn(First(*pStyle, STATEWORDS[s]));
    uistyle::ReadStateStyle(pOwn.get(), pState);
  }
  // Ids and styles share one index, so both lists must grow and be cleared together. Each style
  // has its own allocation, so its address holds while the lists grow.
  m_vIds.push_back(wsId);
  m_vStyles.push_back(std::move(p));
}

const flexistyle* uistylemap::FindStyle(const widestr& wsId) const {
  for (size_t i = 0; i < m_vIds.size(); i++)
    if (m_vIds[i] == wsId) return m_vStyles[i].get();
  return nullptr;
}

// Frees the styles, so buttons still pointing at one need another style first.
void uistylemap::Clear() {
  m_vIds.clear();
  m_vStyles.clear();
}
