// Everything the customer page builds from "ui.xml": the UI flags and the
// state table, the styles, the custom images, the two layout stacks (the
// buttons, and the nutrition overlay), the nutrition button and the status
// text that explains a document that could not be used. A load that ends
// in error never leaves a half-built screen: no button keeps a style of an
// earlier load, the buttons of the last build are removed, the counts are 0
// and the status text says why; a later valid document loads cleanly.
#pragma once

#include <stdint.h>

#include "cmnctl/txtlabel.h"
#include "controls/flexibtn.h"
#include "pages/uidef.h"
#include "pages/uilayout.h"
#include "pages/uistate.h"
#include "pages/uistyle.h"

namespace cmnctl {
class screenman;
}

class uibuild {
 public:
  // The buttons go to the two stack parents, the nutrition button and the
  // status text to the page's own parent.
  uibuild(cmnctl::screenman* pMan, control* pParent, control* pStack1, control* pStack2, const uilayoutpage& page);
  ~uibuild();

  // Reads the document at the path and rebuilds everything.
  void Load(const wchar_t* pszPath);

  bool IsLoaded() const { return m_bLoaded; }
  const uidefinfo& GetDef() const { return m_Def; }
  const uistatemtx& GetStateTable() const { return m_Mtx; }
  const flexistyle* GetDefaultStyle() const { return &m_DefaultStyle; }
  const uistylemap& GetStyles() const { return m_Styles; }
  uilayout& GetStack(uint32_t uCookie) { return uCookie == 2 ? m_Stack2 : m_Stack1; }
  flexibtn& GetNutritionButton() { return m_NutBtn; }
  cmnctl::txtlabel& GetStatusText() { return m_Status; }
  bool IsNutritionAvailable() const { return m_bNutrition; }
  bool HasNoFlavorButton() const { return m_bNoFlavor; }
  // Brands, water buttons and flavours the page routes (0 after an error).
  uint32_t GetBrandCount() const { return m_uBrands; }
  uint32_t GetWaterCount() const { return m_uWaters; }
  uint32_t GetFlavorCount() const { return m_uFlavors; }

 private:
  void ErrorEnding(uint32_t uPhrase, bool bNutritionToo);
  void MarkCustomImages(const xpathcontext& doc, std::vector<uint8_t>& vUsed) const;

  uilayoutpage m_Page;
  uidefinfo m_Def;
  uistatemtx m_Mtx;
  uistylemap m_Styles;
  flexistyle m_DefaultStyle;
  uilayout m_Stack1;
  uilayout m_Stack2;
  flexibtn m_NutBtn;
  cmnctl::txtlabel m_Status;
  bool m_bLoaded = false;
  bool m_bNutrition = false;
  bool m_bNoFlavor = false;
  uint32_t m_uBrands = 0;
  uint32_t m_uWaters = 0;
  uint32_t m_uFlavors = 0;
  uint32_t m_uCustomHigh = 0;  // custom image slots used over all loads
};
