// The customer buttons of one layout stack, built from the layouts that the
// matching configuration names for its six groups: one flexible button per
// item, placed one by one, by named slot or spread along columns, with its
// id (group base plus item index), style, position and images.
#pragma once

#include <stdint.h>

#include <vector>

#include "base/widestr.h"
#include "base/xpathcontext.h"
#include "controls/flexibtn.h"
#include "pages/uidef.h"
#include "pages/uistyle.h"

class xpathitt;

struct uigrouprange {
  uint32_t uBase;
  uint32_t uCount;  // in: what the page offers; out: item indexes used
};

// Per group, the item indexes that should get a button (A) and the named
// items that may get one although not wanted (X); no A: every item.
struct uiwanted {
  bool abHasA[UIGRP_COUNT];
  uint32_t auA[UIGRP_COUNT];
  uint32_t auX[UIGRP_COUNT];
};

// What the stack asks of its page: the image of one version of a button,
// set 0 when the item has no such graphic or it is empty.
struct uilayoutpage {
  void (*pfnItemGraphics)(int32_t iId, uint32_t uCookie, uint32_t uVersion, uint32_t* puSet, int32_t* piIndex,
                          void* pCtx);
  void* pCtx;

  // The item's picture of version 0 for the stack of the cookie is there
  // with a width and a height: an item with a nutrition graphic, as the
  // compact nutrition overlay and the nutrition button count them.
  bool HasPicture(int32_t iId, uint32_t uCookie) const;
};

namespace uilayoutsets {

// The wanted sets: brands and separate water buttons by their counts,
// flavours by F with the no-flavour button as extra, the size bar by the
// pour-and-cancel mode, the interface mode and the enabled portion sizes
// (bit i: size i), the water choices by the water kinds some brand with a
// water choice offers (bit = water kind).
uiwanted Make(const uidefinfo& d, uint32_t uPortionMask, uint32_t uWaterKindMask);

}  // namespace uilayoutsets

class uilayout {
 public:
  // At most this many buttons in one stack, and slots in one column: a
  // document asking for more gets no more.
  static constexpr uint32_t MAX_BUTTONS = 256;
  static constexpr uint32_t MAX_COLUMN = 64;

  uilayout(control* pParent, uint32_t uCookie);
  ~uilayout();

  // Deletes every button and builds the six groups of the layout ids; the
  // counts of the ranges become the item indexes each group used. With
  // bCompact, wanted items without a nutrition graphic are left out.
  void Build(const uistylemap& styles, const flexistyle* pDefault, const xpathcontext& doc, const uidefinfo& d,
             const widestr awsIds[UIGRP_COUNT], uigrouprange aRanges[UIGRP_COUNT], uiwanted want, bool bCompact,
             const uilayoutpage& page);
  void Clear();
  // The first button with that id, null when none.
  flexibtn* FindButton(int32_t iId) const;
  uint32_t GetCount() const { return static_cast<uint32_t>(m_vButtons.size()); }
  flexibtn* GetButton(uint32_t i) const { return m_vButtons[i]; }
  int32_t GetButtonId(uint32_t i) const { return m_vIds[i]; }
  // Gives every button the style (before the styles they use are freed).
  void SetAllStyles(const flexistyle* pStyle);
  static const wchar_t* GetGroupName(uint32_t uGroup);

 private:
  struct buildctx {
    const uistylemap* pStyles;
    const flexistyle* pDefault;
    const xpathcontext* pDoc;
    const uidefinfo* pDef;
    bool bDecorations;
    uint32_t uBase;
    bool bHasA;
    uint32_t uA;
  };
  bool BuildGroup(buildctx& c, uint32_t uGroup, const widestr& wsId, uint32_t* puCount, uint32_t uX);
  flexibtn* AddButton(buildctx& c, const xpathcontext& item, int32_t iId, const flexistyle* pStyle,
                      const flexiplace& place);
  void PlaceColumns(buildctx& c, const xpathcontext& coll, const flexistyle* pStyle, uint32_t* puNext);
  void PlaceColumn(buildctx& c, const xpathcontext& col, const flexistyle* pStyle, bool bStagger, uint32_t n,
                   uint32_t* puNext);
  // The next index to fill: the lowest wanted one, or the running index;
  // false when nothing is wanted any more.
  bool NextIndex(buildctx& c, uint32_t uRunning, uint32_t* puIndex) const;
  const flexistyle* StyleOf(buildctx& c, const xpathcontext& el, const wchar_t* pszPath, const flexistyle* pElse);

  control* m_pParent;
  uint32_t m_uCookie;
  std::vector<flexibtn*> m_vButtons;
  std::vector<int32_t> m_vIds;
};
