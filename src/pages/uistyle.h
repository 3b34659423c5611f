// Button looks and placements of the UI definition: the item fields that
// place a button or a part of it, the per-state records of a style, and the
// page's table of styles built from the document, each once per load.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/widestr.h"
#include "base/xpathcontext.h"
#include "controls/flexibtn.h"
#include "pages/uidef.h"

class xpathitt;

namespace uistyle {

// Position values beyond this and scales beyond MAX_SCALE are taken as the
// limit, so no placement overflows when the button scales its parts.
constexpr uint32_t MAX_POS = 32767;
constexpr float MAX_SCALE = 64.0f;

// x 0, y 0, z 0, scale 1, alpha 255, anchor 4 (centre), shown.
flexiplace NewItem();
// Applies an item's children ("y" the horizontal position, "x" the
// vertical one, "z", "s", "a", "hide", "unhide", "anchor"); null: nothing.
void ReadItem(const xpathcontext* pItem, flexiplace* pPlace);
// Applies the first element of the set to one state's record; an empty or
// null set changes nothing.
void ReadStateStyle(xpathitt* pSet, flexistatestyle* pState);
// The built-in button style with the menu cursor image at alpha 220.
void GetDefaultStyle(flexistyle* pOut);
// The graphic of that name, (0, 0) when unknown.
void FindGraphic(const uidefinfo& d, const widestr& wsName, uint32_t* puSet, uint32_t* puIndex);

}  // namespace uistyle

// The styles of one load, by id. Records stay at their address until Clear.
class uistylemap {
 public:
  // Builds the style of that id once; an id without a style element builds
  // nothing.
  void LoadStyle(const xpathcontext& doc, const uidefinfo& d, const widestr& wsId);
  // Null when the id was never built.
  const flexistyle* FindStyle(const widestr& wsId) const;
  // Frees every style; buttons must have been given other styles first.
  void Clear();
  uint32_t GetCount() const { return static_cast<uint32_t>(m_vStyles.size()); }
  const flexistyle& GetStyle(uint32_t i) const { return *m_vStyles[i]; }

 private:
  std::vector<widestr> m_vIds;
  std::vector<std::unique_ptr<flexistyle>> m_vStyles;
};
