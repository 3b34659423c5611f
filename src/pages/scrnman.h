// The application's two screen managers and what every page shares on them.
// `myscrnman` adds to the toolkit's screen manager a touch cursor, the grey
// backdrop and the screen frame of the service pages, and the two overlay
// panels of the service frame (title bar and bottom bar, owned by the
// navigation trail). The main screen manager carries every page, the
// message box, the navigation trail and the numeric keypad; the auxiliary
// one is handed only to the lighting page. Both show the interface in
// portrait on the landscape framebuffer (orientation 5).
#pragma once

#include <stdint.h>

#include "cmnctl/screenman.h"
#include "controls/smallcontrols.h"
#include "winman/simplecontrols.h"

namespace cmnctl {
class panel;
}

class myscrnman : public cmnctl::screenman {
 public:
  myscrnman(const scrndesc* pDesc, uint32_t uOrient);
  ~myscrnman() override;

  // The root stack (panels and keypads), the cursor, the backdrop and the
  // frame move under parent together; null detaches them all.
  void AttachTo(control* pParent) override;
  // The current overlay panels are removed; top docks at the top edge and
  // bottom at the bottom edge (order 0); either may be null.
  void SetOverlayPanels(cmnctl::panel* pTop, cmnctl::panel* pBottom);
  void ClearOverlayPanels();
  // Backdrop, frame and both overlay panels shown or hidden.
  void ShowServiceFrame(bool bShow);

  cursor& GetCursor() { return m_cursor; }
  controlfill& GetBackdrop() { return m_backdrop; }
  vframe& GetFrame() { return m_frame; }
  cmnctl::panel* GetTopPanel() const { return m_pTop; }
  cmnctl::panel* GetBottomPanel() const { return m_pBottom; }

 private:
  cursor m_cursor;
  controlfill m_backdrop;
  vframe m_frame;
  cmnctl::panel* m_pTop;
  cmnctl::panel* m_pBottom;
};

// The application's screen description (1024 x 768, cells of 50 x 50, gap
// 1, five text styles, three hierarchy levels); its fonts are filled in
// before the first screen manager is built.
extern scrndesc vScrnDesc;
extern myscrnman* vScreenManMain;
extern myscrnman* vScreenManAux;

namespace scrnman {

// The auxiliary screen manager, then the main one with the numeric keypad
// docked inside the bottom bar's place.
void Create();
void Destroy();
// 0: the main screen manager; any other number: the auxiliary one.
myscrnman* Get(uint32_t n);

}  // namespace scrnman
