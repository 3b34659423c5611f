/*
 * Turns an open UI document into one uidefinfo record. The mode is settled first, because the
 * settings are looked up by it; then come the flags and button counts, and last the configurations
 * those counts select. Single settings pass through GetSettingText and ReadSetting, and the
 * combined flags through MakeConsistent. FindConfig takes the first candidate whose conditions
 * hold, and the layouts it names are then searched for their styles. The record is only partly
 * filled when Read returns early.
 */
#include "pages/uidef.h"

#include <stdio.h>

#include <memory>

#include "base/xpath.h"
#include "base/xpathitt.h"

namespace {

const uiword FLAVORS[] = {{L"blend", 0x1}, {L"shot", 0x2}, {L"any", 0x3}, {L"none", 0x0}, {nullptr, 0}};
const uiword FLAVORORDER[] = {{L"brandfirst", 0x10}, {L"any", 0x0}, {nullptr, 0}};
const uiword SHOTACT[] = {{L"controls", 0x0}, {L"self", 0x4}, {nullptr, 0}};
const uiword BRANDACT[] = {{L"controls", 0x0}, {L"self", 0x8}, {nullptr, 0}};
// Any text turns purging on: the one word is the fall-back for every text.
const uiword CANPURGE[] = {{L"", 0x20}, {nullptr, 0}};
// The 0x800 of "pour" lies outside the 0xC0 mask this setting is read with: reading can set that
// bit but not clear it. Read starts from 0x11, where it is still off.
const uiword WATERSEL[] = {
    {L"none", 0x0}, {L"brandwater", 0xC0}, {L"pour", 0x840}, {L"any", 0x40}, {nullptr, 0}};
const uiword WATERDEFAULT[] = {{L"silent", 0x0}, {L"select", 0x300}, {L"ignore", 0x100}, {nullptr, 0}};
const uiword POURCANCEL[] = {{L"combo", 0}, {L"pour_cancel", 1}, {L"cancel_pour", 2}, {nullptr, 0}};
const uiword WATER[] = {{L"none", 0}, {L"separate", 1}, {L"firstbrand", 2}, {L"lastbrand", 3}, {nullptr, 0}};

struct flagsetting {
  const wchar_t* pszKey;
  uint32_t uMask;
  const uiword* pList;
};

// Read in this order; the first word of each list is its fall-back.
const flagsetting FLAGSETTINGS[] = {
    {L"flavors", 0x3, FLAVORS},          {L"flavororder", 0x10, FLAVORORDER}, {L"shotact", 0x4, SHOTACT},
    {L"brandact", 0x8, BRANDACT},        {L"canpurge", 0x20, CANPURGE},       {L"watersel", 0xC0, WATERSEL},
    {L"waterdefault", 0x700, WATERDEFAULT},
};

const wchar_t* const GROUPNAMES[UIGRP_COUNT + 1] = {L"decorations", L"brandlayout", L"waterlayout",
                                                     L"flavorlayout", L"sizelayout", L"watersellayout",
                                                     L"extra"};

// A count condition of a candidate: "<kind>equal", "<kind>min", "<kind>max".
bool CountHolds(const xpathcontext& c, const wchar_t* pszKind, uint32_t uCount) {
  // A condition the candidate lacks counts as met. With brandmin 2 and brandmax 4 a count of 3
  // passes and 5 fails.
  widestr ws;
  if (c.GetText(widestr(pszKind) + L"equal", ws) && uCount != uidef::ReadNumber(ws)) return false;
  if (c.GetText(widestr(pszKind) + L"min", ws) && uCount < uidef::ReadNumber(ws)) return false;
  if (c.GetText(widestr(pszKind) + L"max", ws) && uCount > uidef::ReadNumber(ws)) return false;
  return true;
}

void AddDistinct(std::vector<widestr>& v, const widestr& ws) {
  for (const widestr& w : v)
    if (w == ws) return;
  v.push_back(ws);
}

}  // namespace

namespace uidef {

// Reading stops at the first character that is no digit, so "12px" gives 12 and "-5" gives 0.
uint32_t ReadNumber(const wchar_t* psz) {
  if (psz == nullptr) return 0;
  while (*psz == L' ' || *psz == L'\t' || *psz == L'\n' || *psz == L'\r') psz++;
  if (*psz == L'+') psz++;
  // u is cut back to 32 bits after each digit, so the next times ten plus nine cannot overflow the
  // 64-bit value.
  uint64_t u = 0;
  for (; *psz >= L'0' && *psz <= L'9'; psz++) {
    u = u * 10 + static_cast<uint32_t>(*psz - L'0');
    if (u > 0xFFFFFFFFu) u = 0xFFFFFFFFu;  // saturates instead of wrapping
  }
  return static_cast<uint32_t>(u);
}

bool GetSettingText(const xpathcontext& doc, const wchar_t* pszKey, bool bCrew, widestr& wsText) {
  widestr wsMode = widestr(bCrew ? L"ui/settings/crew/" : L"ui/settings/self/") + pszKey;
  if (doc.GetText(wsMode, wsText)) return true;
  return doc.GetText(widestr(L"ui/settings/") + pszKey, wsText);
}

bool ReadSetting(const xpathcontext& doc, const wchar_t* pszKey, uint32_t* puFlags, uint32_t uMask,
                 const uiword* pList, bool bCrew) {
  widestr ws;
  // An absent setting returns before the mask is cleared, so the caller's start value acts as the
  // default. Unknown text also ends in false, but it has replaced the masked bits with those of
  // the first word.
  if (!GetSettingText(doc, pszKey, bCrew, ws)) return false;
  *puFlags &= ~uMask;
  for (const uiword* p = pList; p->pszWord != nullptr; p++) {
    if (ws == p->pszWord) {
      *puFlags |= p->uBits;
      return true;
    }
  }
  *puFlags |= pList[0].uBits;
  return false;
}

// The order matters, since a later rule acts on what an earlier one cleared. 0xC8 loses 0x40 to
// the third rule because 0x8 and 0x80 are both set; the fourth then drops 0x80, which needs 0x40,
// and 0x08 is left.
uint32_t MakeConsistent(uint32_t f) {
  if ((f & 0xB) != 0x1) f &= ~0x10u;
  if (!(f & 0x2)) f &= ~0x4u;
  if ((f & 0x8) && (f & 0x880)) f &= ~0x40u;
  if (!(f & 0x40)) f &= ~0xF80u;
  if (!(f & 0x80)) f &= ~0x400u;
  if (f & 0x800) f &= ~0x700u;
  return f;
}

xpathitt* FindConfig(const xpathcontext& doc, const wchar_t* pszList, bool bCrew, uint32_t uBrands,
                     uint32_t uFlavors, uint32_t uWater) {
  std::unique_ptr<xpathitt> p(doc.Select(widestr(L"ui/configlist/") + pszList));
  for (; p && p->IsValid(); p->Next()) {
    widestr ws;
    // A candidate with the other mode's mark is passed over; one with neither mark serves both
    // modes.
    if (p->GetText(bCrew ? L"self" : L"crew", ws)) continue;
    if (CountHolds(*p, L"brand", uBrands) && CountHolds(*p, L"flavor", uFlavors) &&
        CountHolds(*p, L"water", uWater))
      return p.release();
  }
  return nullptr;
}

// The pointer leads into d.vGraphics and lasts only while that vector stays unchanged.
const uidefgfx* FindGraphic(const uidefinfo& d, const widestr& wsId) {
  for (const uidefgfx& g : d.vGraphics)
    if (g.wsId == wsId) return &g;
  return nullptr;
}

uidefstatus Read(const xpathcontext& doc, const uidefenv& env, uidefinfo* pOut) {
  uidefinfo& d = *pOut;
  // A fresh record drops the lists of an earlier reading, which the appends below would otherwise
  // extend.
  d = uidefinfo();
  widestr ws;
  bool bCrewOffered = !doc.GetText(L"ui/settings/nocrew", ws);
  bool bSelfOffered = !doc.GetText(L"ui/settings/noself", ws);
  if (!bCrewOffered && !bSelfOffered) {
    printf("UI does not support crew or self-serve\n");
    return uidefstatus::NOMODE;
  }
  uint32_t uLock = bCrewOffered && bSelfOffered ? 0 : bSelfOffered ? 1 : 2;
  uint32_t uMode = env.pfnLockInterface != nullptr ? env.pfnLockInterface(uLock, env.pCtx) : 0;
  d.bCrew = uMode == 1;
  // The document has the last word over the callback's answer, so a mode it does not offer is
  // never entered.
  if (!bSelfOffered) d.bCrew = true;
  if (!bCrewOffered) d.bCrew = false;

  ReadSetting(doc, L"pourcancel", &d.uPourCancel, 0xFF, POURCANCEL, d.bCrew);
  d.bCompactNut = doc.GetText(L"ui/settings/compactnut", ws);

  // These are the bits for absent "flavors" and "flavororder", the same as their first words give.
  // Purging starts off and needs its setting to be present.
  d.uUiFlags = 0x11;
  for (const flagsetting& s : FLAGSETTINGS) ReadSetting(doc, s.pszKey, &d.uUiFlags, s.uMask, s.pList, d.bCrew);
  d.uUiFlags = MakeConsistent(d.uUiFlags);

  // The water buttons either have their own group or join the brands.
  ReadSetting(doc, L"water", &d.uWaterMode, 0x3, WATER, d.bCrew);
  uint32_t uWaters = env.uWaters;
  d.uBrandLayoutCount = env.uBrands;
  d.uFlavorCount = env.uFlavors;
  // Only water buttons in their own group are matched against the water conditions. When they join
  // the brands they count there, and the water conditions see 0.
  uint32_t uMatchWater = 0;
  switch (d.uWaterMode) {
    case 0:
      uWaters = 0;
      break;
    case 1:
      d.uWaterCount = uWaters;
      uMatchWater = uWaters;
      break;
    case 2:
      // With 2 waters and 6 brands the waters get ids 100 and 101, the brands 102 to 107, and the
      // brand layout counts 8. The last case gives brands 100 to 105 and waters 106 and 107.
      d.uBrandBase = 100 + uWaters;
      d.uWaterBase = 100;
      d.uBrandLayoutCount += uWaters;
      break;
    default:
      d.uWaterBase = 100 + env.uBrands;
      d.uBrandLayoutCount += uWaters;
      break;
  }

  d.uWaterButtons = uWaters;

  if (GetSettingText(doc, L"maxflavsel", d.bCrew, ws)) {
    d.uMaxFlavorSel = ReadNumber(ws);
    if (d.uMaxFlavorSel > 2) d.uMaxFlavorSel = 2;
  }

  // Graphics in document order: a file takes the next custom image even
  // without an id, so the indexes of later graphics follow its position.
  std::unique_ptr<xpathitt> pGfx(doc.Select(L"ui/graphics/gfx"));
  for (; pGfx && pGfx->IsValid(); pGfx->Next()) {
    uidefgfx g{widestr(), 0, 0, widestr()};
    widestr wsName;
    if (pGfx->GetText(L"name", wsName) && wsName == L"custom_background") {
      g.uCategory = IMGCAT_CUSTOM;
      // Index 0 is kept for the background; files are numbered from CUSTOM_BASE, so the two never
      // share an image.
      g.uIndex = 0;
      d.bCustomBackground = true;
    } else if (pGfx->GetText(L"src", g.wsSrc)) {
      g.uCategory = IMGCAT_CUSTOM;
      g.uIndex = CUSTOM_BASE + d.uCustomCount;
      d.uCustomCount++;
    }
    if (!pGfx->GetText(L"id", g.wsId)) continue;
    // A repeated id overwrites the earlier record in its old position. The image index the earlier
    // one took is not given back.
    bool bReplaced = false;
    for (uidefgfx& o : d.vGraphics) {
      if (o.wsId == g.wsId) {
        o = g;
        bReplaced = true;
      }
    }
    if (!bReplaced) d.vGraphics.push_back(g);
  }
  pGfx.reset();

  std::unique_ptr<xpathitt> pConfig(
      FindConfig(doc, L"config", d.bCrew, d.uBrandLayoutCount, d.uFlavorCount, uMatchWater));
  if (!pConfig) {
    printf("No matching UI found\n");
    return uidefstatus::NOCONFIG;
  }
  for (uint32_t g = 0; g <= UIGRP_COUNT; g++) pConfig->GetText(GROUPNAMES[g], d.awsConfig[g]);

  uint32_t uNutBrands = d.bCompactNut ? env.uNutBrands : d.uBrandLayoutCount;
  uint32_t uNutFlavors = d.bCompactNut ? env.uNutFlavors : d.uFlavorCount;
  std::unique_ptr<xpathitt> pNut(FindConfig(doc, L"nutconfig", d.bCrew, uNutBrands, uNutFlavors, uMatchWater));
  // The nutrition configuration is optional: without a match the reading goes on and bNutConfig
  // stays false.
  if (pNut) {
    d.bNutConfig = true;
    for (uint32_t g = 0; g < UIGRP_COUNT; g++) pNut->GetText(GROUPNAMES[g], d.awsNutConfig[g]);
  }

  // Both configurations may name the same layout, so the ids are made distinct before any layout
  // is searched.
  std::vector<widestr> vIds;
  for (const widestr& w : d.awsConfig)
    if (w.GetLength() != 0) AddDistinct(vIds, w);
  for (const widestr& w : d.awsNutConfig)
    if (w.GetLength() != 0) AddDistinct(vIds, w);
  for (const widestr& wsId : vIds) {
    widestr wsPath = widestr(L"ui/layouts/layout[@id=") + xpath::QuoteLiteral(wsId) + L"]";
    std::unique_ptr<xpathitt> pLayout(doc.Select(wsPath));
    // A missing layout does not fail the reading. Its id stays in the configuration but is left
    // out of vLayouts.
    if (!pLayout || !pLayout->IsValid()) {
      printf("Could not find layout %ls\n", wsId.c_str());
      continue;
    }
    d.vLayouts.push_back(wsId);
    std::unique_ptr<xpathitt> pStyle(pLayout->Select(L"descendant::style"));
    for (; pStyle && pStyle->IsValid(); pStyle->Next()) {
      widestr wsStyle;
      pStyle->GetText(L"string(.)", wsStyle);
      AddDistinct(d.vStyles, wsStyle);
    }
  }
  return uidefstatus::OK;
}

}  // namespace uidef
