/*
 * Creates the page's buttons from the layouts a configuration names, one layout per group. Make
 * states the wanted items as bit masks, and Build gives each group a working copy whose bits are
 * crossed off as items are placed. Named elements with a position claim their items first; plain
 * items and columns then take the lowest ones left, so the order of these passes decides which
 * button lands where. Buttons and ids sit in two parallel vectors shared by all groups. Pictures
 * from the page's callback are set last, over those the layout gave.
 */
#include "pages/uilayout.h"

#include <math.h>
#include <stdio.h>

#include <memory>

#include "base/dbg.h"
#include "base/xpath.h"
#include "base/xpathitt.h"
#include "images.h"

namespace {

const wchar_t* const GROUPNAMES[UIGRP_COUNT] = {L"decorations", L"brandlayout", L"waterlayout",
                                                L"flavorlayout", L"sizelayout", L"watersellayout"};

struct named {
  const wchar_t* pszName;
  uint32_t uIndex;
};
const named WATERNAMES[] = {{L"soda", 0}, {L"water", 1}, {nullptr, 0}};
const named FLAVORNAMES[] = {{L"noflavor", 8}, {nullptr, 0}};
// "pour" and "cancel" stand twice because their index depends on the pour-cancel setting. Make
// never wants both indexes of a pair, so one element serves either. Plain items are filled by
// rising index, which puts cancel 5 before pour 6, but cancel 7 after it.
const named SIZENAMES[] = {{L"sm", 0},   {L"md", 1},     {L"lg", 2},   {L"xl", 3},    {L"pour", 4},
                           {L"cancel", 5}, {L"pour", 6}, {L"cancel", 7}, {nullptr, 0}};
const named WATERSELNAMES[] = {{L"water", 0}, {L"midcarb", 1}, {L"soda", 2}, {nullptr, 0}};
const named* const NAMES[UIGRP_COUNT] = {nullptr, nullptr, WATERNAMES, FLAVORNAMES, SIZENAMES, WATERSELNAMES};

// Shifting a 32-bit value by 32 is undefined, hence the full mask from 32 on. Below(5) is 0x1F.
uint32_t Below(uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

int32_t Lerp(int32_t a, int32_t b, double t) { return a + static_cast<int32_t>(0.5 + t * (b - a)); }

}  // namespace

bool uilayoutpage::HasPicture(int32_t iId, uint32_t uCookie) const {
  if (pfnItemGraphics == nullptr) return false;
  uint32_t uSet = 0;
  int32_t iIndex = 0;
  pfnItemGraphics(iId, uCookie, 0, &uSet, &iIndex, pCtx);
  // The preset values count as no picture, so a callback that leaves them alone gives false. An
  // image without width or height counts as missing too.
  if (uSet == 0 || iIndex < 0) return false;
  const gfxdc& pic = images::GetImage(uSet, static_cast<uint32_t>(iIndex));
  return pic.GetWidth() != 0 && pic.GetHeight() != 0;
}

namespace uilayoutsets {

uiwanted Make(const uidefinfo& d, uint32_t uPortionMask, uint32_t uWaterKindMask) {
  // Decorations keep abHasA false: their items are not rationed by a mask and simply take running
  // indexes.
  uiwanted w{};
  w.abHasA[UIGRP_BRAND] = w.abHasA[UIGRP_WATER] = w.abHasA[UIGRP_FLAVOR] = true;
  w.abHasA[UIGRP_SIZE] = w.abHasA[UIGRP_WATERSEL] = true;
  w.auA[UIGRP_BRAND] = Below(d.uBrandLayoutCount);
  w.auA[UIGRP_WATER] = Below(d.uWaterCount);
  w.auA[UIGRP_FLAVOR] = Below(d.uFlavorCount);
  // Bit 8 goes into auX, not auA, so this item is built only from its named element and never uses
  // up a plain item's place.
  w.auX[UIGRP_FLAVOR] = 1u << 8;
  uint32_t uSize = 0;
  if (d.uPourCancel == 1)
    uSize = (1u << 6) | (d.bCrew ? 1u << 7 : 0);
  else if (d.uPourCancel == 2)
    uSize = (1u << 6) | (d.bCrew ? 1u << 5 : 0);
  else
    uSize = 1u << 4;
  // Portion sizes are for crew only. Crew with setting 2 and portion mask 0xF gets 0x6F;
  // self-serve with the same values gets 0x40.
  if (d.bCrew) uSize |= uPortionMask & 0xF;
  w.auA[UIGRP_SIZE] = uSize;
  // water kind 0 plain -> item 0, 2 mid-carbonated -> 1, 1 carbonated -> 2
  w.auA[UIGRP_WATERSEL] = ((uWaterKindMask & 1) ? 1u : 0) | ((uWaterKindMask & 4) ? 2u : 0) |
                          ((uWaterKindMask & 2) ? 4u : 0);
  return w;
}

}  // namespace uilayoutsets

uilayout::uilayout(control* pParent, uint32_t uCookie) : m_pParent(pParent), m_uCookie(uCookie) {
  m_vButtons.reserve(10);
}

uilayout::~uilayout() { Clear(); }

// Pointers handed out by FindButton end here, and so at the start of every Build.
void uilayout::Clear() {
  for (flexibtn* p : m_vButtons) delete p;
  m_vButtons.clear();
  m_vIds.clear();
}

const wchar_t* uilayout::GetGroupName(uint32_t uLayoutGroup) {
  constexpr uint32_t XMLMAINPG_GRP_CNT = UIGRP_COUNT;
  // UIGRP_EXTRA equals UIGRP_COUNT, so the extra layout has no entry in this table and must not be
  // asked for.
  DBG_ASSERT(uLayoutGroup<XMLMAINPG_GRP_CNT);
  return GROUPNAMES[uLayoutGroup];
}

flexibtn* uilayout::FindButton(int32_t iId) const {
  for (size_t i = 0; i < m_vIds.size(); i++)
    if (m_vIds[i] == iId) return m_vButtons[i];
  return nullptr;
}

void uilayout::SetAllStyles(const flexistyle* pStyle) {
  for (flexibtn* p : m_vButtons) p->SetStyle(pStyle);
}

// Only an absent path inherits pElse. A style that is named is returned as the map answers,
// without going back to pElse.
const flexistyle* uilayout::StyleOf(buildctx& c, const xpathcontext& el, const wchar_t* pszPath,
                                    const flexistyle* pElse) {
  widestr ws;
  if (!el.GetText(pszPath, ws)) return pElse;
  return c.pStyles->FindStyle(ws);
}

// Only finds the index; the caller crosses it off after placing the button, or the same one would
// come again. A mask of 0x0C gives 2. The zero test must come first because __builtin_ctz is
// undefined for 0.
bool uilayout::NextIndex(buildctx& c, uint32_t uRunning, uint32_t* puIndex) const {
  if (!c.bHasA) {
    *puIndex = uRunning;
    return uRunning < MAX_BUTTONS;
  }
  if (c.uA == 0) return false;
  *puIndex = static_cast<uint32_t>(__builtin_ctz(c.uA));
  return true;
}

flexibtn* uilayout::AddButton(buildctx& c, const xpathcontext& item, int32_t iId, const flexistyle* pStyle,
                              const flexiplace& place) {
  // The limit holds for all groups together, since they share the vector. Null means no button was
  // made.
  if (m_vButtons.size() >= MAX_BUTTONS) return nullptr;
  flexibtn* p = new flexibtn(m_pParent, c.bDecorations ? 3 : 2, iId);
  m_vButtons.push_back(p);
  m_vIds.push_back(iId);
  p->SetStyle(pStyle);
  p->Place(place);
  widestr ws;
  if (item.GetText(L"gfx", ws)) {
    uint32_t uSet, uIndex;
    uistyle::FindGraphic(*c.pDef, ws, &uSet, &uIndex);
    p->SetImage(0, uSet, static_cast<int32_t>(uIndex));
  }
  p->SetState(flexibtnstate::READY);
  return p;
}

void uilayout::PlaceColumn(buildctx& c, const xpathcontext& col, const flexistyle* pStyle, bool bStagger, uint32_t n,
                           uint32_t* puNext) {
  widestr ws;
  col.GetText(L"itemcount", ws);
  uint32_t N = uidef::ReadNumber(ws);
  if (N > MAX_COLUMN) N = MAX_COLUMN;
  if (n == 0 || N == 0) return;
  const flexistyle* pColStyle = StyleOf(c, col, L"first/style", pStyle);
  flexiplace first = uistyle::NewItem(), last = uistyle::NewItem();
  std::unique_ptr<xpathitt> pFirst(col.Select(L"first[1]"));
  std::unique_ptr<xpathitt> pLast(col.Select(L"last[1]"));
  if (pFirst && pFirst->IsValid()) uistyle::ReadItem(pFirst.get(), &first);
  if (pLast && pLast->IsValid()) uistyle::ReadItem(pLast.get(), &last);
  col.GetText(L"justification", ws);
  // Position t runs from 0 at "first" to 1 at "last" over N slots, of which n are filled. With N 5
  // and n 3 the step is 0.25: "center" gives 0.25, 0.5, 0.75, "last" gives 0.5, 0.75, 1, and other
  // words start at 0.
  double step = N <= 1 ? 1.0 : 1.0 / (N - 1), offset = 0;
  if (ws == L"center") {
    offset = step * (static_cast<double>(N) - n) / 2;
  } else if (ws == L"last") {
    offset = step * (static_cast<double>(N) - n);
  } else if (ws == L"full") {
    // "full" spreads the n buttons over the whole line whatever N is: three stand at 0, 0.5 and 1.
    // Staggered, each sits in the middle of its share, so two stand at 0.25 and 0.75, between the
    // rows of a fuller neighbour.
    if (bStagger) {
      step = 1.0 / n;
      offset = step / 2;
    } else {
      step = n <= 1 ? 1.0 : 1.0 / (n - 1);
    }
  }
  widestr wsGfx;
  bool bGfx = col.GetText(L"first/gfx", wsGfx);
  for (uint32_t k = 0; k < n; k++) {
    uint32_t uIndex;
    if (!NextIndex(c, *puNext, &uIndex)) return;
    double t = offset + k * step;
    flexiplace p = first;
    p.x = Lerp(first.x, last.x, t);
    p.y = Lerp(first.y, last.y, t);
    p.z = Lerp(first.z, last.z, t);
    int32_t a = Lerp(first.alpha, last.alpha, t);
    // Clamped before the cast, which would otherwise wrap a value outside 0 to 255.
    p.alpha = static_cast<uint8_t>(a < 0 ? 0 : a > 255 ? 255 : a);
    p.scale = static_cast<float>(first.scale + t * (last.scale - first.scale));
    flexibtn* pBtn = AddButton(c, col, static_cast<int32_t>(c.uBase + uIndex), pColStyle, p);
    if (pBtn == nullptr) return;
    // AddButton has already applied a "gfx" of the column itself; the one under "first" replaces
    // it.
    if (bGfx) {
      uint32_t uSet, uImg;
      uistyle::FindGraphic(*c.pDef, wsGfx, &uSet, &uImg);
      pBtn->SetImage(0, uSet, static_cast<int32_t>(uImg));
    }
    if (c.bHasA) c.uA &= ~(1u << uIndex);
    *puNext = uIndex + 1;
  }
}

void uilayout::PlaceColumns(buildctx& c, const xpathcontext& coll, const flexistyle* pStyle, uint32_t* puNext) {
  widestr ws;
  coll.GetText(L"sum(column/itemcount)", ws);
  uint32_t T = uidef::ReadNumber(ws);
  coll.GetText(L"mode", ws);
  bool bEven = ws == L"even" || ws == L"evenstag";
  bool bStag = ws == L"evenstag";
  std::unique_ptr<xpathitt> pCols(coll.Select(L"column"));
  if (!pCols || !pCols->IsValid()) return;
  // All counts are gathered before any button is placed, because an even share depends on every
  // column. The iterator is then rewound for the placing walk.
  std::vector<uint32_t> vCount;
  for (; pCols->IsValid(); pCols->Next()) {
    pCols->GetText(L"itemcount", ws);
    uint32_t u = uidef::ReadNumber(ws);
    vCount.push_back(u > MAX_COLUMN ? MAX_COLUMN : u);
  }
  pCols->Rewind();
  if (!bEven) {
    for (size_t i = 0; pCols->IsValid(); pCols->Next(), i++) {
      uint32_t n = vCount[i];
      // Columns fill one after another, and the mask shrinks with each: two columns of 4 with 5
      // items wanted get 4 and 1.
      if (c.bHasA) {
        uint32_t uLeft = static_cast<uint32_t>(__builtin_popcount(c.uA));
        if (uLeft < n) n = uLeft;
      }
      PlaceColumn(c, *pCols, pStyle, false, n, puNext);
    }
    return;
  }
  // Without this test the ratio below would divide by zero.
  if (T == 0) return;
  uint32_t uAvail = c.bHasA ? static_cast<uint32_t>(__builtin_popcount(c.uA)) : T;
  // The cap keeps the ratio at 1 or less. Items beyond the columns' places stay in the mask for
  // later elements of the layout.
  if (uAvail > T) uAvail = T;
  double ratio = static_cast<double>(uAvail) / T;
  std::vector<double> vFrac;
  // Each column first gets the whole part of its share, and iRemaining is what rounding down left
  // over. Two columns of 4 with 5 items have shares of 2.5 each, so 2 and 2 are given and 1
  // remains.
  int64_t iRemaining = uAvail;
  for (uint32_t u : vCount) {
    double share = u * ratio;
    iRemaining -= static_cast<int64_t>(floor(share));
    vFrac.push_back(share - floor(share));
  }
  for (size_t i = 0; pCols->IsValid(); pCols->Next(), i++) {
    uint32_t n = static_cast<uint32_t>(floor(vCount[i] * ratio));
    bool bStagger = false;
    bool bExtra = false;
    if (iRemaining > 0) {
      int64_t iLarger = 0;
      // The leftovers go to the largest fractions, and on a tie to the earlier column. Counts 3
      // and 2 with 4 items have shares 2.4 and 1.6: the first sees one larger fraction behind it
      // and stays at 2, the second rises to 2.
      for (size_t j = i + 1; j < vFrac.size(); j++)
        if (vFrac[j] > vFrac[i]) iLarger++;
      bExtra = iLarger < iRemaining;
    }
    if (bExtra) {
      n++;
      iRemaining--;
    } else {
      // Only a column that was rounded down is staggered. The 0.01 keeps floating-point error in a
      // whole share from counting as a fraction.
      bStagger = bStag && vFrac[i] > 0.01;
    }
    PlaceColumn(c, *pCols, pStyle, bStagger, n, puNext);
  }
}

// False means only that the layout was not found. The count is one past the highest index placed,
// not the number of buttons: 3 flavours with the extra item 8 give 9.
bool uilayout::BuildGroup(buildctx& c, uint32_t uGroup, const widestr& wsId, uint32_t* puCount, uint32_t uX) {
  *puCount = 0;
  std::unique_ptr<xpathitt> pLayout(
      c.pDoc->Select(widestr(L"ui/layouts/layout[@id=") + xpath::QuoteLiteral(wsId) + L"][1]"));
  if (!pLayout || !pLayout->IsValid()) return false;
  const flexistyle* pStyle = StyleOf(c, *pLayout, L"style", c.pDefault);
  uint32_t uCount = 0;
  const named* pNames = NAMES[uGroup];
  if (pNames != nullptr && (c.bHasA || uX != 0)) {
    for (const named* p = pNames; p->pszName != nullptr; p++) {
      uint32_t bit = 1u << p->uIndex;
      if (!((c.bHasA && (c.uA & bit)) || (uX & bit))) continue;
      // A named element without x and y claims nothing here; its item is left to the plain items
      // and columns, and the last pass may restyle it.
      std::unique_ptr<xpathitt> pItem(
          pLayout->Select(widestr(p->pszName) + L"[count(x)>0 or count(y)>0][1]"));
      if (!pItem || !pItem->IsValid()) continue;
      flexiplace place = uistyle::NewItem();
      uistyle::ReadItem(pItem.get(), &place);
      AddButton(c, *pItem, static_cast<int32_t>(c.uBase + p->uIndex), StyleOf(c, *pItem, L"style", pStyle), place);
      if (p->uIndex + 1 > uCount) uCount = p->uIndex + 1;
      // Crossed off so that the plain items below do not build the same index again.
      c.uA &= ~bit;
      uX &= ~bit;
    }
  }
  uint32_t uRunning = 0;
  std::unique_ptr<xpathitt> pKids(pLayout->Select(L"*"));
  for (; pKids && pKids->IsValid(); pKids->Next()) {
    widestr wsName;
    pKids->GetText(L"name(.)", wsName);
    if (wsName == L"item") {
      uint32_t uIndex;
      // Running out of wanted items ends the group, and the layout's remaining elements stay
      // unused.
      if (!NextIndex(c, uRunning, &uIndex)) break;
      flexiplace place = uistyle::NewItem();
      uistyle::ReadItem(pKids.get(), &place);
      if (AddButton(c, *pKids, static_cast<int32_t>(c.uBase + uIndex), StyleOf(c, *pKids, L"style", pStyle),
                    place) == nullptr)
        break;
      if (c.bHasA) c.uA &= ~(1u << uIndex);
      uRunning = uIndex + 1;
    } else if (wsName == L"collimation") {
      PlaceColumns(c, *pKids, pStyle, &uRunning);
    }
  }
  // This pass has to follow the placing, because it looks up finished buttons by id. A named
  // element without a position only lends its style to the button that got its index; an unknown
  // style leaves the button as it was.
  if (c.bHasA && pNames != nullptr) {
    for (const named* p = pNames; p->pszName != nullptr; p++) {
      widestr wsStyle;
      if (!pLayout->GetText(widestr(p->pszName) + L"[(count(x)+count(y))=0]/style", wsStyle)) continue;
      flexibtn* pBtn = FindButton(static_cast<int32_t>(c.uBase + p->uIndex));
      const flexistyle* pNamed = c.pStyles->FindStyle(wsStyle);
      if (pBtn != nullptr && pNamed != nullptr) pBtn->SetStyle(pNamed);
    }
  }
  *puCount = uRunning > uCount ? uRunning : uCount;
  return true;
}

void uilayout::Build(const uistylemap& styles, const flexistyle* pDefault, const xpathcontext& doc,
                     const uidefinfo& d, const widestr awsIds[UIGRP_COUNT], uigrouprange aRanges[UIGRP_COUNT],
                     uiwanted want, bool bCompact, const uilayoutpage& page) {
  Clear();
  for (uint32_t g = 0; g < UIGRP_COUNT; g++) {
    buildctx c{&styles, pDefault, &doc, &d, g == UIGRP_DECORATIONS, aRanges[g].uBase, want.abHasA[g], want.auA[g]};
    // The filter works on auA alone, so the extra item in auX stays even without a picture. It has
    // to run before the group is built, so that the remaining items close up without gaps.
    if (bCompact && g != UIGRP_DECORATIONS && c.bHasA && page.pfnItemGraphics != nullptr) {
      // Wanted items without a nutrition graphic are left out.
      for (uint32_t i = 0; i < 32; i++)
        if ((c.uA & (1u << i)) && !page.HasPicture(static_cast<int32_t>(c.uBase + i), m_uCookie))
          c.uA &= ~(1u << i);
    }
    uint32_t uCount = 0;
    if (awsIds[g].GetLength() != 0 && !BuildGroup(c, g, awsIds[g], &uCount, want.auX[g]))
      printf("Could not find layout %ls\n", awsIds[g].c_str());
    aRanges[g].uCount = uCount;
  }
  if (page.pfnItemGraphics == nullptr) return;
  for (size_t i = 0; i < m_vButtons.size(); i++) {
    // Buttons with ids below 100 keep the image their layout gave them. For the others the
    // callback's three variants replace it, including a "gfx" set in slot 0.
    if (m_vIds[i] < 100) continue;
    for (uint32_t v = 0; v < 3; v++) {
      uint32_t uSet = 0;
      int32_t iIndex = 0;
      page.pfnItemGraphics(m_vIds[i], m_uCookie, v, &uSet, &iIndex, page.pCtx);
      m_vButtons[i]->SetImage(v, uSet, iIndex);
    }
  }
}
