/*
 * Builds, holds and destroys the two screen managers and the numeric keypad that the main one
 * carries. Create fills the fonts into the shared description first, because both managers are
 * built from it, and docks the keypad last. A manager moves its cursor, backdrop and frame itself
 * in AttachTo, while the overlay panels are borrowed pointers that are docked, shown and removed
 * on request but not deleted here.
 */
#include "pages/scrnman.h"

#include "cmnctl/numpad.h"
#include "cmnctl/panel.h"
#include "gfx/bmpfont.h"

namespace {

constexpr uint32_t PORTRAIT = orient::SWAP | orient::MIRRORX;
constexpr uint32_t BACKDROP_GREY = 0xFFB0B0B0;
// The largest signed 32-bit value, so no z can be higher than the cursor's.
constexpr int32_t CURSOR_TOP = 0x7FFFFFFF;

// Label phrases of the numeric keypad's command keys.
constexpr uint32_t PHRASE_BACKSPACE = 31;
constexpr uint32_t PHRASE_ENTER = 29;
constexpr uint32_t PHRASE_CLEAR = 30;

hierlevel vaLevels[3] = {
    {0, 0, 20, -3, 40, 10, 5, nullptr},
    {35, 0, 20, -3, 35, 10, 5, nullptr},
    {60, 0, 20, -3, 27, 10, 5, nullptr},
};

numpad* vpNumpad = nullptr;

// The fonts are records of another unit, so they are put in at run time,
// before any screen manager copies the description.
void FillFonts() {
  // Entry u becomes the font of text style u, so this list must keep the order of the styles in
  // vScrnDesc.
  const bmpfont* const apStyle[txtstyle::COUNT] = {vFontSmall, vFontMedium, vFontSmall, vFontTiny, vFontMedium};
  for (uint32_t u = 0; u < txtstyle::COUNT; ++u) vScrnDesc.m_aStyles[u].m_pFont = apStyle[u];
  vaLevels[0].m_pFont = vFontLarge;
  vaLevels[1].m_pFont = vFontMedium;
  vaLevels[2].m_pFont = vFontSmall;
}

}  // namespace

scrndesc vScrnDesc = {
    {123, 123}, 1024, 768, 50, 50, 1,
    {{nullptr, 5, 5, 22}, {nullptr, 2, 2, 21}, {nullptr, 5, 5, 22}, {nullptr, 5, 5, 19}, {nullptr, 7, 7, 47}},
    vaLevels, 3,
};
myscrnman* vScreenManMain = nullptr;
myscrnman* vScreenManAux = nullptr;

myscrnman::myscrnman(const scrndesc* pDesc, uint32_t uOrient)
    : cmnctl::screenman(pDesc, uOrient),
      m_cursor(nullptr),
      m_backdrop(nullptr, BACKDROP_GREY),
      m_frame(nullptr),
      m_pTop(nullptr),
      m_pBottom(nullptr) {
  m_cursor.SetZ(CURSOR_TOP);
  m_backdrop.SetColour(BACKDROP_GREY, 0);
  // The backdrop lies at -1 and the frame at 1000, both below the cursor, and both stay hidden
  // until ShowServiceFrame shows them.
  m_backdrop.SetZ(-1);
  m_backdrop.SetVisible(false);
  m_frame.SetRect({0, 0, 1024, 768});
  m_frame.SetZ(1000);
  m_frame.SetVisible(false);
}

myscrnman::~myscrnman() {}

void myscrnman::AttachTo(control* pParent) {
  cmnctl::screenman::AttachTo(pParent);
  m_cursor.SetParent(pParent);
  m_backdrop.SetParent(pParent);
  m_frame.SetParent(pParent);
}

void myscrnman::SetOverlayPanels(cmnctl::panel* pTop, cmnctl::panel* pBottom) {
  // The old pair is undocked before the pointers are overwritten, since afterwards nothing here
  // could name those panels to remove them.
  ClearOverlayPanels();
  m_pTop = pTop;
  m_pBottom = pBottom;
  if (pTop) AddPanel(pTop, side::TOP, 0);
  if (pBottom) AddPanel(pBottom, side::BOTTOM, 0);
}

void myscrnman::ClearOverlayPanels() {
  if (m_pTop) RemovePanel(m_pTop);
  if (m_pBottom) RemovePanel(m_pBottom);
  m_pTop = m_pBottom = nullptr;
}

void myscrnman::ShowServiceFrame(bool bShow) {
  m_backdrop.SetVisible(bShow);
  m_frame.SetVisible(bShow);
  if (m_pTop) ShowPanel(m_pTop, bShow);
  if (m_pBottom) ShowPanel(m_pBottom, bShow);
}

namespace scrnman {

void Create() {
  FillFonts();
  vScreenManAux = new myscrnman(&vScrnDesc, PORTRAIT);
  vScreenManMain = new myscrnman(&vScrnDesc, PORTRAIT);
  vpNumpad = new numpad(PHRASE_BACKSPACE, PHRASE_ENTER, PHRASE_CLEAR);
  vScreenManMain->AddKeypad(vpNumpad, side::BOTTOM, 1);
}

void Destroy() {
  // The managers go before the keypad, because the main one was handed that keypad in Create.
  delete vScreenManAux;
  delete vScreenManMain;
  vScreenManAux = vScreenManMain = nullptr;
  delete vpNumpad;
  vpNumpad = nullptr;
}

myscrnman* Get(uint32_t n) { return n == 0 ? vScreenManMain : vScreenManAux; }

}  // namespace scrnman
