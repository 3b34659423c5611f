// The screen description every common control reads its metrics from: the
// screen's size, the cell that widget sizes are multiples of, the gap
// between neighbouring widgets, five text styles and the default level
// table of hierarchical layouts. Fonts and the level table are typed
// pointers, so one description serves 32-bit and 64-bit builds alike. A
// screen manager keeps its own copy; the font pointers are filled in before
// the first screen manager is built.
#pragma once

#include <stdint.h>

class bmpfont;

// Text style indexes.
namespace txtstyle {
enum : uint32_t {
  DEFAULT = 0,  // default text, labels and buttons
  EDIT = 1,     // text inside edit boxes
  MESSAGE = 2,  // message box text
  SMALL = 3,
  LARGE = 4,    // message box buttons and headings
  COUNT = 5,
};
}  // namespace txtstyle

struct scrntextstyle {
  const bmpfont* m_pFont;
  uint32_t m_uMarginH;
  uint32_t m_uMarginV;
  uint32_t m_uHeight;
};

// One level of a hierarchical layout: indents, spacing and label font.
struct hierlevel {
  uint32_t m_uIndentLeft;
  uint32_t m_uIndentRight;
  uint32_t m_uSpaceBeforeLabel;  // not before the first thing laid out
  int32_t m_iSpaceAfterLabel;    // may pull the item's controls up into the label's cell
  uint32_t m_uLabelHeight;
  uint32_t m_uLabelPad;
  uint32_t m_uSpaceBeforeControls;
  const bmpfont* m_pFont;
};

struct scrndesc {
  uint32_t m_auScale[2];  // scale pair of the generated arrow images
  uint32_t m_uWidth;      // screen size in pixels
  uint32_t m_uHeight;
  uint32_t m_uCellW;      // the unit of widget sizes (a button is 3 x 1 cells)
  uint32_t m_uCellH;
  uint32_t m_uGap;        // between neighbouring widgets
  scrntextstyle m_aStyles[txtstyle::COUNT];
  const hierlevel* m_pLevels;  // default level table
  uint32_t m_uLevelCount;
};
