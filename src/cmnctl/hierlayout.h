// Settings rows in levels (heading, sub-heading, row) inside a scroller.
// Every item has a label from the language table and may place controls
// of its own through the item callback, which says how much height they
// took; an item whose callback takes no room (negative) and whose deeper
// items show nothing is hidden with its label, so a page leaves rows out
// without changing its table.
//
//   const hieritem ITEMS[] = {{0, ID_VOLUME, 200}, {1, ID_UNIT, 201}, ...};
//   int32_t mypage::PlaceItem(void* pCtx, uint32_t uOrient, uint32_t uId,
//                             int32_t x, int32_t y, int32_t iWidth) {
//     ... place the row's controls at (x, y), return their height or -1
//   }
//   m_layout.Relayout();   // after building or changing rows, and on
//                          // LAYOUT_CHANGED from the layout
#pragma once

#include <stdint.h>

#include "cmnctl/scroller.h"
#include "cmnctl/scrndesc.h"

struct hieritem {
  uint32_t m_uLevel;   // 0 top; beyond the level table: its last record
  uint32_t m_uId;      // passed to the callback
  uint32_t m_uPhrase;  // label text id; an empty text shows no label
};

// Places the item's controls with their logical top-left at (x, y) and the
// given width; returns the height used, negative for nothing to show.
using hieritemfn = int32_t (*)(void* pContext, uint32_t uOrient, uint32_t uId, int32_t x, int32_t y, int32_t iWidth);

namespace cmnctl {

class txtlabel;

class hierlayout : public scroller {
 public:
  // The items and the level table are the caller's and are not copied; a
  // null level table takes the screen description's default one. A table
  // of no levels ends the process.
  hierlayout(screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId, const rect& r, hieritemfn pfnItem,
             void* pContext, const hieritem* pItems, uint32_t uItemCount, const hierlevel* pLevels,
             uint32_t uLevelCount);
  ~hierlayout() override;

  // Lays out every item and sets the content size.
  void Relayout();
  // One run of items of the level of item *puIndex, from *pPos; moves both
  // past what it laid out. True when anything was shown.
  bool LayoutLevel(int32_t iWidth, uint32_t* puIndex, point* pPos, const point& origin);

  txtlabel* GetLabel(uint32_t uItem) const { return uItem < m_uItemCount ? m_apLabels[uItem] : nullptr; }

 private:
  const hierlevel& Level(uint32_t uLevel) const;

  txtlabel** m_apLabels;
  hieritemfn m_pfnItem;
  void* m_pContext;
  const hieritem* m_pItems;
  uint32_t m_uItemCount;
  const hierlevel* m_pLevels;
  uint32_t m_uLevelCount;
};

}  // namespace cmnctl
