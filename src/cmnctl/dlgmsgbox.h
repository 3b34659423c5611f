// The one modal message box: a text in a grey panel over the shaded page,
// with one or two buttons below it. Any control or page opens it, giving
// itself as owner and an id; the button pressed comes back to the owner as
// notifycode::MSGBOX_DONE (arg1 the id, arg2 0 for the left button, 1 for
// the right one). One box can be open at a time.
//
//   if (!dlgmsgbox::Show(this, 1, msgboxstyle::CANCEL_CONTINUE, vPhraseTable.GetText(226)))
//     ...;  // another box or dialog is open
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/txtlabel.h"
#include "winman/simplecontrols.h"

namespace cmnctl {
class screenman;
}

// Button styles: left button (0), right button (1).
namespace msgboxstyle {
enum : int {
  CONTINUE = 0,         // "Continue" alone, centred (also 4 to 7)
  CANCEL_CONTINUE = 1,  // "Cancel", "Continue"
  CANCEL_ACCEPT = 2,    // "Cancel", "Accept"
  NO_YES = 3,           // "No", "Yes"
};
}  // namespace msgboxstyle

class dlgmsgbox : public controlstack {
 public:
  // Built on the screen manager, the screen's size, without parent. The
  // first box built is the one Show uses.
  explicit dlgmsgbox(cmnctl::screenman* pMan);
  // An open box closes its dialog first.
  ~dlgmsgbox() override;

  // The box on the page framework's dialog screen manager (none while
  // there is no screen manager).
  static void Create();
  static void Destroy();
  // False while a box is open (which stays as it is), or when the page
  // framework refuses the dialog or there is no box; else lays the box out
  // and opens it.
  static bool Show(control* pOwner, int iOwnerId, int iStyle, const widestr& wsText);
  static bool IsOpen();
  static dlgmsgbox* Get();

  // A click of one of its buttons closes the box and tells the owner.
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  const cmnctl::txtlabel& GetLabel() const { return m_text; }
  cmnctl::menubtn& GetButton(int i) { return i ? m_right : m_left; }
  const rect& GetPanelRect() const { return m_panel.GetRect(); }
  int32_t GetTextWidth() const { return m_iTextWidth; }

 private:
  void Layout(control* pOwner, int iOwnerId, int iStyle, const widestr& wsText);

  cmnctl::screenman* m_pMan;
  controlfill m_shade;
  controlfill m_panel;
  cmnctl::txtlabel m_text;
  cmnctl::menubtn m_left;
  cmnctl::menubtn m_right;
  control* m_pOwner;
  int m_iOwnerId;
  int32_t m_iMarginX;
  int32_t m_iMarginY;
  int32_t m_iButtonW;
  int32_t m_iButtonH;
  int32_t m_iTextWidth;
};
