// The customer page: the screen a customer chooses and pours a drink on,
// built from the UI definition "ui.xml" of the custom directory. Its root
// holds the customer buttons (cookie 1), the nutrition overlay (cookie 2,
// shown while the nutrition button is held) and the overlay (cookie 3)
// with the status text and the nutrition button. After every event every
// button's look follows the state table; idle time leads to sleep, the
// screen saver or a cleared selection.
#pragma once

#include <stdint.h>

#include <memory>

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

  uibuild& GetBuild() { return *m_pBuild; }
  uicustomer& GetCustomer() { return *m_pCust; }
  controlstack& GetRoot() { return m_Root; }

 private:
  void OnShown();
  void SetLook(int32_t iId, int32_t iState);
  void SetRowOrder();
  // The id of a cursor position, -1 for none.
  int32_t CursorId(uint32_t uRow, uint32_t uIndex) const;
  flexibtn* CursorButton(uint32_t uRow, uint32_t uIndex) const;
  bool IsOpen(uint32_t uRow, uint32_t uIndex) const;  // exists in state 0 or 3
  void StepInRow(int iDir);

  controlstack m_Root;
  controlfill m_Back;  // black below everything, as on every page
  pagestack m_Buttons;
  pagestack m_Nutrition;
  pagestack m_Overlay;
  std::unique_ptr<uibuild> m_pBuild;
  std::unique_ptr<uicustomer> m_pCust;
  widestr m_wsFile;
  bool m_bReload = true;
  bool m_bCursor = false;
  bool m_bSelectHeld = false;
  uint32_t m_uCursorRow = 0;
  uint32_t m_uCursorIndex = 0;
  uint32_t m_auRowOrder[5] = {0, 1, 2, 3, 4};
};
