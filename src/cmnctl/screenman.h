// One screen of the common control library. The screen manager keeps a copy
// of the screen description every widget reads its metrics from, owns the
// root stack its panels hang under, docks panels along the four sides of
// the screen and works out the client rect left for pages, keeps the edit
// target (the edit that keypad keys go to), shows the keypad that fits the
// edit, and keeps the custom keypad keys.
//
// A page builds every widget on it:
//   cmnctl::txtlabel m_title(pScreenMan, pScreenMan->GetOrientation(), this);
// An edit, when tapped:
//   pScreenMan->BeginEdit(this);        // the old target gets KEYPAD_CLOSE,
//                                       // this one KEYPAD_OPEN, then it calls
//   pScreenMan->SetEditKeypadFlags(KPF_DIGITS | KPF_SEPARATOR);
// Keypad keys arrive at the target as notifycode::KEY; EndEdit closes.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include <vector>

#include "cmnctl/scrndesc.h"
#include "winman/control.h"

namespace cmnctl {

class panel;
class keypad;

// Called after every change of the client rect as
// (context, notifycode::CLIENT_RECT, 0, 0).
using layoutcallback = void (*)(void* pContext, int iCode, int iArg1, int iArg2);

struct panelentry {
  panel* m_pPanel;
  uint8_t m_bKeypad;
  uint8_t m_bThicknessStale;  // the thickness must be asked again
  uint8_t m_bKeysStale;       // the keypad refreshes its keys at its next layout
  uint32_t m_uSide;           // logical side code (side::TOP ...)
  uint32_t m_uOrder;          // 0 at the screen edge, 1 inside those, ...
  uint32_t m_uLength;         // side length the thickness was asked for
  uint32_t m_uThickness;
  uint32_t m_uCustomKeys;     // keypads: the count and flags it was asked with
  uint32_t m_uFlags;
};

struct customkey {
  uint32_t m_uPhrase;  // label text id
  control* m_pOwner;   // null: whichever edit is being edited
  uint32_t m_uId;      // sent with notifycode::CLICK
  uint8_t m_bEnabled;
};

// Keypad commands sent to the edit target (notifycode::KEY, arg1 1).
namespace keycmd {
enum : int { ACCEPT = 0, CLEAR = 1, BACKSPACE = 2 };
}  // namespace keycmd

class screenman {
 public:
  // Copies the description; the root stack has the screen's size; no
  // panels, callback or edit target; client rect = the screen.
  screenman(const scrndesc* pDesc, uint32_t uOrient);
  screenman(const screenman&) = delete;
  screenman& operator=(const screenman&) = delete;
  // Undocks every panel, last first (each gets OnScreenChanged (this,
  // null)), and drops the generated images made for its description.
  virtual ~screenman();

  virtual void GetClientRect(rect* pOut);
  // The client rect that would remain with the keypad chosen for these
  // flags and count; nothing moves.
  virtual void PredictClientRect(rect* pOut, uint32_t uFlags, uint32_t uCustomKeys);
  // Keypad flags wanted without an edit.
  virtual void SetBaseKeypadFlags(uint32_t uFlags);
  // Keypad flags of the edit target (ignored without one); also its key
  // flags.
  virtual void SetEditKeypadFlags(uint32_t uFlags);
  // Re-parents the root stack (panels and keypads) under parent.
  virtual void AttachTo(control* pParent);
  virtual void GetScreenRect(rect* pOut);
  // After the client rect changed; nothing here.
  virtual void OnClientRect();
  // The best docked keypad for flags and count; null for (0, 0).
  virtual keypad* ChooseKeypad(uint32_t uFlags, uint32_t uCustomKeys);
  // A keypad's choice score for the request, with its fit measures.
  static uint32_t ScoreKeypad(keypad* pKeypad, uint32_t uFlags, uint32_t uCustomKeys, uint32_t* puMatched,
                              uint32_t* puUnmatched);

  void SetLayoutCallback(layoutcallback pfnCallback, void* pContext);

  // Docks the panel at a logical side and order (a panel docked elsewhere
  // is undocked there first). A keypad starts hidden: it shows when chosen.
  // A null panel ends the process.
  void AddPanel(panel* vpPanel, uint32_t uSide, uint32_t uOrder);
  void AddKeypad(keypad* vpPanel, uint32_t uSide, uint32_t uOrder);
  void AddPanelEx(panel* vpPanel, uint32_t uSide, uint32_t uOrder, bool bKeypad);
  void RemovePanel(panel* pPanel);
  void ShowPanel(panel* pPanel, bool bVisible);
  // Its thickness is asked again.
  void MarkPanelDirty(panel* pPanel);

  // The edit becomes the target; the old one gets KEYPAD_CLOSE before the
  // new one gets KEYPAD_OPEN. SwitchEdit (null) closes any edit.
  void BeginEdit(control* pEdit);
  void SwitchEdit(control* pEdit);
  // Ends the edit when c is the target or one of its ancestors.
  void EndEdit(control* pCtl);
  control* GetEditTarget() const { return m_pEditTarget; }
  // Key flags of the target (what keys are enabled), read by keypads.
  void SetKeyFlags(uint32_t uFlags);
  uint32_t GetKeyFlags() const { return m_uKeyFlags; }

  // To the edit target as notifycode::KEY: (0, character) or (1, command).
  void SendKeyChar(wchar_t c);
  void SendKeyCommand(int iCommand);
  // notifycode::CLICK (key id, 0) to the key's owner, else the target.
  void SendCustomKey(uint32_t n);

  // A key without owner belongs to the current edit and goes with it.
  void AddCustomKey(control* pOwner, uint32_t uId, uint32_t uPhrase, bool bEnabled);
  void RemoveCustomKey(control* pOwner, uint32_t uId);
  // Every key of the owner (null: the keys without owner).
  void RemoveCustomKeys(control* pOwner, bool bQuiet);
  void SetCustomKeyPhrase(control* pOwner, uint32_t uId, uint32_t uPhrase);
  void SetCustomKeyEnabled(control* pOwner, uint32_t uId, bool bEnabled);
  uint32_t GetCustomKeyCount() const { return static_cast<uint32_t>(m_vCustomKeys.size()); }
  // n must be below the count.
  const customkey* GetCustomKey(uint32_t n) const;
  // Visible keypads refresh their keys, hidden ones at their next layout.
  void RefreshKeypads();
  // Chooses and shows the keypad, then lays out.
  void ChooseKeypadNow();

  const scrndesc& GetDesc() const { return m_desc; }
  const scrntextstyle& GetStyle(uint32_t uStyle) const { return m_desc.m_aStyles[uStyle % txtstyle::COUNT]; }
  const bmpfont* GetDefaultFont() const { return m_desc.m_aStyles[txtstyle::DEFAULT].m_pFont; }
  // Cell size along the logical axes of an orientation.
  uint32_t GetCellX(uint32_t uOrient) const;
  uint32_t GetCellY(uint32_t uOrient) const;
  uint32_t GetOrientation() const { return m_uOrient; }
  controlstack* GetRoot() { return &m_root; }
  keypad* GetChosenKeypad() const { return m_pChosen; }
  uint32_t GetPanelCount() const { return static_cast<uint32_t>(m_vPanels.size()); }
  const panelentry& GetPanelEntry(uint32_t n) const { return m_vPanels[n]; }

 protected:
  // Runs the layout now, or once more after the one running.
  void RequestLayout();
  void Relayout();

  scrndesc m_desc;
  uint32_t m_uOrient;
  controlstack m_root;
  layoutcallback m_pfnLayout;
  void* m_pLayoutContext;
  control* m_pEditTarget;
  std::vector<panelentry> m_vPanels;
  int32_t m_iLayoutDepth;
  uint8_t m_bRelayoutPending;
  rect m_rcClient;
  std::vector<customkey> m_vCustomKeys;
  keypad* m_pChosen;
  uint32_t m_uBaseFlags;
  uint32_t m_uEditFlags;
  uint32_t m_uKeyFlags;
  int32_t m_iEditNesting;

 private:
  friend class panel;
  int FindEntry(const panel* pPanel) const;
  // Drops the entry and re-parents the panel to null; no OnScreenChanged.
  void Undock(int iEntry);
  void ChooseAndShow();
  void ChangeTarget(control* pEdit, bool bEnd);
  void MarkKeysStale();
  // The lowest order docked on the side (bFirst), or the lowest above
  // *puOrder; false when there is none.
  bool NextOrder(uint32_t uSide, bool bFirst, uint32_t* puOrder) const;
  // Walks the panels as the layout does; with bPredict only the plain
  // visible panels and pOnly, asking with probe and storing nothing.
  rect Walk(bool bPredict, keypad* pOnly, uint32_t uFlags, uint32_t uCustomKeys);
};

}  // namespace cmnctl
