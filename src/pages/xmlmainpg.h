// The customer page: the screen a customer chooses and pours a drink on,
// built from the UI definition "ui.xml" of the custom directory. Its root
// holds the customer buttons (cookie 1), the nutrition overlay (cookie 2,
// shown while the nutrition button is held) and the overlay (cookie 3)
// with the status text, the status icons, the nutrition button, the
// touch-error marker and the passcode keypad. After every event every
// button's look follows the state table; idle time leads to sleep, the
// screen saver or a cleared selection.
//
// Three hidden touch gestures on the buttons' empty ground open the passcode
// keypad for crew and service users. Cells are 146 x 154 pixels of the
// 1024 x 768 control coordinates the touches carry (columns 0 to 6 along x,
// rows 0 to 4 along y); seen on the portrait panel, column 6 is the top
// edge and row 4 the right edge:
// - a finger held 5 s in cell (6, 4): a login of a user with simple entry,
//   or the lock user's passcode, which locks the machine;
// - a drag from cell (6, 4) along column 6 to row 0, held there 1.5 s, then
//   taps in the four corner cells (6, 4), (6, 0), (0, 0), (0, 4) in any
//   order within 10 s: log in;
// - a circle drawn clockwise as seen, its centre 125 pixels above and left
//   of the first touch, through the bottom-left, top-left and top-right
//   quarters and let go while still turning (a flick): log in.
#pragma once

#include <stdint.h>

#include <memory>

#include "controls/msgcenter.h"
#include "controls/security.h"
#include "controls/smallcontrols.h"
#include "pages/page.h"
#include "pages/uibuild.h"
#include "pages/uicustomer.h"
#include "winman/simplecontrols.h"

class myscrnman;

class xmlmainpg : public page {
 public:
  xmlmainpg(cmnctl::screenman* pMan, uint32_t uImageBase, const wchar_t* pszFile);
  ~xmlmainpg() override;

  static page* Make(myscrnman* pMan);

  control* GetControl(uint32_t uScreen) override;
  void Tick(uint32_t uCookie) override;
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  // The last word on every gesture of the three stacks: the corner taps
  // while armed, the touch that hides the keyboard cursor, and the hidden
  // gestures on ground no button took.
  int OnGesture(uint32_t uCookie, int iChildResult, gestureevent* pEvent) override;
  // A touch on the buttons' empty ground: the edge, hold and circle gestures.
  int OnMenuGesture(gestureevent* pEvent);
  // One step of the circle gesture around the centre the press left in the
  // grab fields; writes the angle (0 to 2 pi) into the event's x, so that the
  // release carries the turning speed in radians per second.
  static void TrackCircle(gestureevent* pEvent, uint32_t* puStage);

  // Reads the document again and rebuilds the page.
  void LoadUi();
  // Every button's look from the state.
  void Redraw();
  // The three image versions of a button (set 0: none).
  void GetItemGraphics(uint32_t uCookie, int32_t iId, uint32_t uVersion, uint32_t* puSet, int32_t* piIndex) const;
  bool IsCompatible(uint32_t uIndex) const;

  // The keyboard cursor: one step from the tick, and one key (1 to 6).
  void PollKeys();
  void HandleKey(uint32_t uKey);
  // The select key came up: the held button gets its release.
  void EndSelectHold();
  bool PressCursor(int iCode, int iArg2, bool bCheckState);
  bool CursorToRow(uint32_t uRow);
  void CursorNextRow(uint32_t uRow);
  void UpdateCursor();
  bool IsCursorOn() const { return m_bCursor; }
  uint32_t GetCursorRow() const { return m_uCursorRow; }
  uint32_t GetCursorIndex() const { return m_uCursorIndex; }
  bool IsSelectHeld() const { return m_bSelectHeld; }
  // Drops the selection, the flavours and the water choice as far as the
  // table allows; the cursor goes to the first row with an enabled button.
  void ClearSelections();

  bool IsMenuArmed() const { return m_bMenuArmed; }
  uint32_t GetCircleStage() const { return m_uCircleStage; }
  uint32_t GetGestStage() const { return m_uGestStage; }

  uibuild& GetBuild() { return *m_pBuild; }
  uicustomer& GetCustomer() { return *m_pCust; }
  controlstack& GetRoot() { return m_Root; }
  security& GetKeypad() { return m_Keypad; }
  msgcenter& GetStatusIcons() { return m_Icons; }

  // The grid of the hidden gestures.
  static constexpr int32_t CELL_W = 146;
  static constexpr int32_t CELL_H = 154;
  static constexpr uint32_t HOLD_MS = 5000;      // the hold in cell (6, 4)
  static constexpr uint32_t EDGE_HOLD_MS = 1500;  // the edge drag's rest at row 0
  static constexpr uint32_t ARMED_MS = 10000;    // the corner taps after it

 private:
  void OnShown();
  void SetLook(int32_t iId, int32_t iState);
  void SetRowOrder();
  // The id of a cursor position, -1 for none.
  int32_t CursorId(uint32_t uRow, uint32_t uIndex) const;
  flexibtn* CursorButton(uint32_t uRow, uint32_t uIndex) const;
  bool IsOpen(uint32_t uRow, uint32_t uIndex) const;  // exists in state 0 or 3
  void StepInRow(int iDir);
  int OnCornerGesture(gestureevent* pEvent);
  void OpenKeypad(uint32_t uModes);

  controlstack m_Root;
  controlfill m_Back;  // black below everything, as on every page
  pagestack m_Buttons;
  pagestack m_Nutrition;
  pagestack m_Overlay;
  msgcenter m_Icons;
  errcursor m_TouchError;
  security m_Keypad;
  std::unique_ptr<uibuild> m_pBuild;
  std::unique_ptr<uicustomer> m_pCust;
  widestr m_wsFile;
  bool m_bReload = true;
  bool m_bCursor = false;
  bool m_bSelectHeld = false;
  uint32_t m_uCursorRow = 0;
  uint32_t m_uCursorIndex = 0;
  uint32_t m_auRowOrder[5] = {0, 1, 2, 3, 4};
  bool m_bMenuArmed = false;   // the corner taps are awaited
  uint32_t m_uCircleStage = 0;
  uint32_t m_uGestStage = 0;   // the edge gesture's stage, then the corner mask
  uint32_t m_uGestTime = 0;    // ms of the last stage change
};
