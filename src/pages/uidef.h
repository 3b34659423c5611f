// The UI definition document "ui.xml" as the customer page reads it: the
// interface modes it offers, the behaviour settings that make the UI flags,
// the id bases of the buttons, the custom graphics, and the configuration
// and nutrition configuration that match the machine's counts, with the
// layouts and styles they name. The document is only read, never written.
// What the page needs of the settings comes in through the environment
// record, so the reader itself touches nothing but the document.
#pragma once

#include <stdint.h>

#include <vector>

#include "base/widestr.h"
#include "base/xpathcontext.h"

class xpathitt;

// One word of a setting and the bits it sets; lists end with a null word.
struct uiword {
  const wchar_t* pszWord;
  uint32_t uBits;
};

// A custom graphic: its name for styles and layouts, the image it stands
// for (category, index), and its file in the custom directory.
struct uidefgfx {
  widestr wsId;
  uint32_t uCategory;
  uint32_t uIndex;
  widestr wsSrc;
};

// The layout groups, in build order, and the configuration's extra layout.
enum : uint32_t {
  UIGRP_DECORATIONS = 0,
  UIGRP_BRAND = 1,
  UIGRP_WATER = 2,
  UIGRP_FLAVOR = 3,
  UIGRP_SIZE = 4,
  UIGRP_WATERSEL = 5,
  UIGRP_COUNT = 6,
  UIGRP_EXTRA = 6,
};

// How the document's reading ended.
enum class uidefstatus {
  OK,
  NOFILE,    // missing or not well-formed
  NOMODE,    // offers neither crew nor self-serve
  NOCONFIG,  // no configuration matches the counts
};

// What the reader asks of the machine.
struct uidefenv {
  // Told which modes the document allows (0 both, 1 only self-serve, 2
  // only crew); answers the interface mode then in force (0 self, 1 crew).
  uint32_t (*pfnLockInterface)(uint32_t uLock, void* pCtx);
  uint32_t uBrands;  // brand, water and flavour buttons of the settings
  uint32_t uWaters;
  uint32_t uFlavors;
  // Brands and flavours that have a nutrition graphic, for "compactnut".
  uint32_t uNutBrands;
  uint32_t uNutFlavors;
  void* pCtx;
};

struct uidefinfo {
  bool bCrew = false;  // the mode the page runs in
  uint32_t uPourCancel = 0;
  bool bCompactNut = false;
  uint32_t uUiFlags = 0x11;
  uint32_t uWaterMode = 0;  // none, separate, firstbrand, lastbrand
  uint32_t uBrandBase = 100;
  uint32_t uWaterBase = 200;
  uint32_t uFlavorBase = 300;
  uint32_t uWaterButtons = 0;      // water buttons the page selects (0 for "none")
  uint32_t uBrandLayoutCount = 0;  // brands, with the water buttons inside
  uint32_t uWaterCount = 0;        // water buttons of their own group
  uint32_t uFlavorCount = 0;
  uint32_t uMaxFlavorSel = 2;
  std::vector<uidefgfx> vGraphics;  // graphics with an id, last one wins
  uint32_t uCustomCount = 0;        // graphics that took a custom image
  bool bCustomBackground = false;
  bool bNutConfig = false;
  widestr awsConfig[UIGRP_COUNT + 1];  // layout id per group, then extra
  widestr awsNutConfig[UIGRP_COUNT];
  std::vector<widestr> vLayouts;  // distinct layout ids that exist
  std::vector<widestr> vStyles;   // distinct style ids those layouts name
};

namespace uidef {

constexpr uint32_t IMGCAT_CUSTOM = 8;
constexpr uint32_t CUSTOM_BASE = 1;

// Base-10 unsigned number at the start of the text, 0 when none.
uint32_t ReadNumber(const wchar_t* psz);
// The setting's text under the mode's own branch, else the common one.
bool GetSettingText(const xpathcontext& doc, const wchar_t* pszKey, bool bCrew, widestr& wsText);
// One behaviour setting into the mask's bits of the flags; true when the
// text was one of the list's words. Absent: the flags keep their value.
bool ReadSetting(const xpathcontext& doc, const wchar_t* pszKey, uint32_t* puFlags, uint32_t uMask,
                 const uiword* pList, bool bCrew);
// The six rules that keep the UI flags from contradicting each other.
uint32_t MakeConsistent(uint32_t uFlags);
// The first "config" or "nutconfig" candidate for the mode and counts,
// positioned on it; null when none. The caller deletes it.
xpathitt* FindConfig(const xpathcontext& doc, const wchar_t* pszList, bool bCrew, uint32_t uBrands,
                     uint32_t uFlavors, uint32_t uWater);
// The graphic of that id among the read ones, null when none.
const uidefgfx* FindGraphic(const uidefinfo& d, const widestr& wsId);

// Reads everything above from an open document.
uidefstatus Read(const xpathcontext& doc, const uidefenv& env, uidefinfo* pOut);

}  // namespace uidef
