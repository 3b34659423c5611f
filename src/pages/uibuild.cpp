/*
 * Rebuilds the customer screen from one XML document. Load moves the buttons to the default style,
 * frees the old styles, reads the definition, loads styles and custom images, builds the stacks
 * and places the nutrition button. The order matters because buttons point at styles kept in
 * m_Styles. Each early exit goes through ErrorEnding, and m_bLoaded becomes true only at the end
 * of a complete run.
 */
#include "pages/uibuild.h"

#include <stdio.h>

#include <memory>

#include "base/xpath.h"
#include "base/xpathdoc.h"
#include "base/xpathitt.h"
#include "cfgsetting.h"
#include "cfgvalve.h"
#include "images.h"
#include "keystroke.h"
#include "pour.h"

namespace {

constexpr uint32_t PHRASE_READ_ERROR = 120;  // "Error reading UI definition!"
constexpr uint32_t PHRASE_NO_MATCH = 121;    // "No UI definition matches the current configuration!"
constexpr uint32_t STATUS_BACK = 0xFF9E0039;
constexpr uint32_t ROTATE_90 = 4;
constexpr int32_t NUTSWITCH = 58;  // "nutswitch.png", and its active form
constexpr int32_t NUTSWITCH_ACTIVE = 59;

// Handed to uidef::Read inside uidefenv. The mode is read after the lock has been applied, so the
// two calls must stay in this order.
uint32_t LockInterface(uint32_t uLock, void*) {
  vCfgSetting.SetInterfaceLock(uLock);
  return vCfgSetting.GetInterfaceMode();
}

// The water kinds (bit = kind) that brands with a water choice offer.
uint32_t WaterChoiceKinds() {
  uint32_t uMask = 0;
  for (uint32_t b = 0; b < vCfgSetting.GetBrandCount(); b++) {
    int32_t iValve = vCfgSetting.GetBrandValve(b);
    // A brand without a valve, or whose valve has GetXcarb false, adds nothing. If the remaining
    // brands have water valves for kinds 0 and 2, the mask is 1 + 4 = 5.
    if (iValve < 0 || !vCfgSetting.GetValve(static_cast<uint32_t>(iValve)).GetXcarb()) continue;
    for (int32_t k = 0; k < 3; k++)
      if (vCfgSetting.GetWaterValveFor(static_cast<uint32_t>(iValve), k) >= 0) uMask |= 1u << k;
  }
  return uMask;
}

// Bit s stands for portion s: with portions 0 and 3 enabled the mask is 1 + 8 = 9.
uint32_t EnabledPortions() {
  uint32_t uMask = 0;
  for (uint32_t s = 0; s < 4; s++)
    if (vCfgSetting.IsPortionEnabled(s)) uMask |= 1u << s;
  return uMask;
}

}  // namespace

uibuild::uibuild(cmnctl::screenman* pMan, control* pParent, control* pStack1, control* pStack2, const uilayoutpage& page)
    : m_Page(page),
      m_Mtx{},
      m_Stack1(pStack1, 1),
      m_Stack2(pStack2, 2),
      m_NutBtn(pParent, 1, 1),
      m_Status(pMan, 0, pParent) {
  uistyle::GetDefaultStyle(&m_DefaultStyle);
  m_NutBtn.SetStyle(&m_DefaultStyle);
  m_NutBtn.SetImage(0, IMGCAT_MENU, NUTSWITCH);
  m_NutBtn.SetImage(1, IMGCAT_MENU, NUTSWITCH_ACTIVE);
  m_Status.SetRect(rect{0, 0, 1024, 768});
  m_Status.SetTextColour(0xFFFFFFFF);
  m_Status.SetBackColour(STATUS_BACK);
  m_Status.SetRotation(ROTATE_90);
  m_Status.SetWrap(true);
  m_Status.SetPadH(20);
  m_Status.SetVisible(false);
}

// The buttons are removed, and the nutrition button gives up its style, while the style objects
// still exist.
uibuild::~uibuild() {
  m_Stack1.Clear();
  m_Stack2.Clear();
  m_NutBtn.SetStyle(nullptr);
}

void uibuild::ErrorEnding(uint32_t uPhrase, bool bNutritionToo) {
  // With the counts at 0, the customer page's range tests on brand, water and flavour ids match
  // nothing.
  m_uBrands = m_uWaters = m_uFlavors = 0;
  m_bLoaded = false;
  m_bNoFlavor = false;
  // The buttons of the last build wore styles that are gone: they go too.
  m_Stack1.Clear();
  m_Stack2.Clear();
  m_Status.SetPhrase(uPhrase);
  m_Status.SetVisible(true);
  if (bNutritionToo) {
    m_bNutrition = false;
    m_NutBtn.SetStyle(&m_DefaultStyle);
    m_NutBtn.SetState(flexibtnstate::HIDDEN);
  }
}

void uibuild::MarkCustomImages(const xpathcontext& doc, std::vector<uint8_t>& vUsed) const {
  auto mark = [&](uint32_t uSet, uint32_t uIndex) {
    // The lower bound is tested before the subtraction, which is unsigned and would wrap to a huge
    // index for a value below CUSTOM_BASE.
    if (uSet == IMGCAT_CUSTOM && uIndex >= uidef::CUSTOM_BASE && uIndex - uidef::CUSTOM_BASE < vUsed.size())
      vUsed[uIndex - uidef::CUSTOM_BASE] = 1;
  };
  const widestr* apDecor[2] = {&m_Def.awsConfig[UIGRP_DECORATIONS],
                               m_Def.bNutConfig ? &m_Def.awsNutConfig[UIGRP_DECORATIONS] : nullptr};
  for (const widestr* p : apDecor) {
    if (p == nullptr || p->GetLength() == 0) continue;
    // QuoteLiteral turns the layout id into an XPath literal, so a quote character inside it does
    // not end the string early.
    std::unique_ptr<xpathitt> pGfx(
        doc.Select(widestr(L"ui/layouts/layout[@id=") + xpath::QuoteLiteral(*p) + L"]/item/gfx"));
    for (; pGfx && pGfx->IsValid(); pGfx->Next()) {
      widestr ws;
      pGfx->GetText(L"string(.)", ws);
      uint32_t uSet, uIndex;
      uistyle::FindGraphic(m_Def, ws, &uSet, &uIndex);
      mark(uSet, uIndex);
    }
  }
  // Every loaded style counts as in use, whether or not a button wears it.
  for (uint32_t i = 0; i < m_Styles.GetCount(); i++) {
    const flexistyle& s = m_Styles.GetStyle(i);
    mark(s.uTouchSet, s.uTouchIndex);
    mark(s.uDec1Set, s.uDec1Index);
    mark(s.uDec2Set, s.uDec2Index);
  }
}

void uibuild::Load(const wchar_t* pszPath) {
  // No button may go on reading a style this load is about to free.
  m_Stack1.SetAllStyles(&m_DefaultStyle);
  m_Stack2.SetAllStyles(&m_DefaultStyle);
  m_NutBtn.SetStyle(&m_DefaultStyle);
  m_Styles.Clear();
  // A fresh definition keeps values of the previous document from showing through where the new
  // one sets nothing.
  m_Def = uidefinfo();

  std::unique_ptr<xpathdoc> pDoc(xpathdoc::Open(pszPath));
  if (!pDoc) {
    printf("Could not open %ls\n", pszPath);
    ErrorEnding(PHRASE_READ_ERROR, true);
    return;
  }
  uidefenv env{LockInterface, vCfgSetting.GetBrandCount(), vCfgSetting.GetWaterCount(),
               vCfgSetting.GetFlavorCount(), 0, 0, nullptr};
  if (m_Page.pfnItemGraphics != nullptr) {
    // For a compact nutrition overlay, count the items with a nutrition graphic.
    for (uint32_t b = 0; b < env.uBrands + env.uWaters; b++)
      if (m_Page.HasPicture(static_cast<int32_t>(100 + b), 2)) env.uNutBrands++;
    // Item ids run from 100 through the brands and then the waters, and from 300 for flavours.
    // With 6 brands and 2 waters the loop above asks about ids 100 to 107.
    for (uint32_t f = 0; f < env.uFlavors; f++)
      if (m_Page.HasPicture(static_cast<int32_t>(300 + f), 2)) env.uNutFlavors++;
  }
  uidefstatus e = uidef::Read(*pDoc, env, &m_Def);
  // Built before the status is tested, so the table follows the flags in m_Def even when the load
  // ends in an error.
  uistate::BuildStateTable(m_Def.uUiFlags, m_Mtx);
  pour::Release();
  if (e == uidefstatus::NOMODE) {
    ErrorEnding(PHRASE_NO_MATCH, true);
    return;
  }
  // This mark never falls. After a load with 5 custom images, one with 2 still walks slots 0 to 4,
  // so the names left in slots 2 to 4 are cleared.
  if (m_Def.uCustomCount > m_uCustomHigh) m_uCustomHigh = m_Def.uCustomCount;
  vCfgSetting.SetCustBgAvailable(m_Def.bCustomBackground);
  if (e == uidefstatus::NOCONFIG) {
    ErrorEnding(PHRASE_NO_MATCH, true);
    return;
  }

  for (const widestr& ws : m_Def.vStyles) m_Styles.LoadStyle(*pDoc, m_Def, ws);

  // Custom images: the files of the graphics in use, the empty name for
  // every other slot any load has used.
  std::vector<uint8_t> vUsed(m_uCustomHigh, 0);
  MarkCustomImages(*pDoc, vUsed);
  for (uint32_t i = 0; i < m_uCustomHigh; i++) {
    widestr wsFile;
    if (vUsed[i]) {
      // The loop does not stop at a match, so the last graphic with this index wins when several
      // share it.
      for (const uidefgfx& g : m_Def.vGraphics)
        if (g.uCategory == IMGCAT_CUSTOM && g.uIndex == uidef::CUSTOM_BASE + i) wsFile = g.wsSrc;
    }
    images::SetImage(IMGCAT_CUSTOM, uidef::CUSTOM_BASE + i, wsFile);
  }
  images::Reload(IMGCAT_CUSTOM);

  // Each pair gives a group's base id and count. 400 and 500 are also where the customer page's
  // size and water choice ids begin.
  uigrouprange aRanges[UIGRP_COUNT] = {{0, 0},
                                       {m_Def.uBrandBase, m_Def.uBrandLayoutCount},
                                       {m_Def.uWaterBase, m_Def.uWaterCount},
                                       {m_Def.uFlavorBase, m_Def.uFlavorCount},
                                       {400, 0},
                                       {500, 0}};
  uiwanted want = uilayoutsets::Make(m_Def, EnabledPortions(), WaterChoiceKinds());
  uigrouprange aNut[UIGRP_COUNT];
  for (uint32_t g = 0; g < UIGRP_COUNT; g++) aNut[g] = aRanges[g];
  m_Stack1.Build(m_Styles, &m_DefaultStyle, *pDoc, m_Def, m_Def.awsConfig, aRanges, want, false, m_Page);
  if (m_Def.bNutConfig)
    m_Stack2.Build(m_Styles, &m_DefaultStyle, *pDoc, m_Def, m_Def.awsNutConfig, aNut, want, m_Def.bCompactNut,
                   m_Page);
  else
    m_Stack2.Clear();

  // The nutrition button, placed by the extra layout's "nutswitch".
  m_bNutrition = false;
  std::unique_ptr<xpathitt> pSwitch;
  if (m_Def.awsConfig[UIGRP_EXTRA].GetLength() != 0)
    pSwitch.reset(pDoc->Select(widestr(L"ui/layouts/layout[@id=") +
                               xpath::QuoteLiteral(m_Def.awsConfig[UIGRP_EXTRA]) + L"]/nutswitch[1]"));
  // The button is shown only if nutrition is enabled in the settings, some item has a nutrition
  // picture, the document has a nutrition configuration and its extra layout holds a nutswitch.
  // Failing one of these hides it.
  bool bNutGraphics = env.uNutBrands + env.uNutFlavors != 0;
  if (vCfgSetting.GetNutritionEnabled() && bNutGraphics && m_Def.bNutConfig && pSwitch && pSwitch->IsValid()) {
    flexiplace p = uistyle::NewItem();
    uistyle::ReadItem(pSwitch.get(), &p);
    widestr wsStyle;
    const flexistyle* pStyle = nullptr;
    if (pSwitch->GetText(L"style", wsStyle)) pStyle = m_Styles.FindStyle(wsStyle);
    // A missing or unknown style name falls back to the default, so the button is not given a null
    // style.
    m_NutBtn.SetStyle(pStyle != nullptr ? pStyle : &m_DefaultStyle);
    m_NutBtn.Place(p);
    m_NutBtn.SetState(flexibtnstate::READY);
    m_bNutrition = true;
  } else {
    m_NutBtn.SetStyle(&m_DefaultStyle);
    m_NutBtn.SetState(flexibtnstate::HIDDEN);
  }

  // Brands are counted from the settings, waters and flavours from the document. These counts
  // bound the ids and selection numbers the customer page accepts.
  m_uBrands = vCfgSetting.GetBrandCount();
  m_uWaters = m_Def.uWaterButtons;
  m_uFlavors = m_Def.uFlavorCount;
  m_Status.SetVisible(false);
  keystroke::Reset();
  m_bLoaded = true;
  // Needs both the blend flag and a button 308 actually built in the first stack, the one whose
  // click clears the flavours.
  m_bNoFlavor = (m_Def.uUiFlags & UIF_BLEND) && m_Stack1.FindButton(308) != nullptr;
}
