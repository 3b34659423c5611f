// The passcode keypad: a full-screen, normally hidden layer with a centred
// panel of 13 keys (7 8 9 / 4 5 6 / 1 2 3 / 0 0 . with Clear and Enter in a
// fourth column), four boxes that show one dot per typed character (never
// the characters) and, in the override phase, a title with a challenge
// number. Opened with mode bits saying what a correct passcode may do, it
// asks the security model on Enter in a fixed order (wake, sleep, relogin,
// login), acts on the first success, logs the outcome to the data logger
// and tells its parent LOGIN_OK before the page changes; a wrong entry
// turns it red for 3 s and then it closes with LOGIN_CANCEL, as does a
// press outside the panel. What it keeps of an entry is cleared whenever
// it closes.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "cmnctl/menubtn.h"
#include "cmnctl/txtlabel.h"
#include "controls/smallcontrols.h"
#include "controls/token.h"
#include "winman/control.h"

namespace cmnctl {
class screenman;
}

// What a correct passcode may do.
namespace secmode {
enum : uint32_t {
  NORM = 0x01,      // log in with normal entry, then the service menu
  SIMPLE = 0x02,    // log in with simple entry, then the service menu
  SLEEP = 0x04,     // the lock user's passcode locks, then the locked screen
  WAKE = 0x08,      // any login passcode unlocks, then the customer page
  RELOG = 0x10,     // another user logs in; no page change
  OVERRIDE = 0x20,  // set by the keypad: the entry answers the challenge
};
}  // namespace secmode

// The keypad's geometry in logical pixels (kept for tests and pages).
struct seclayout {
  int32_t iKeyW, iKeyH;  // one key
  int32_t iDigitH;       // the digit-box row
  int32_t iRowGap;       // G: between the keys and the boxes, and above the title
  int32_t iTitleH;       // T
  int32_t iMarginV, iMarginH;
  int32_t iPanelW, iPanelH;
};

class security : public controlstack {
 public:
  security(cmnctl::screenman* pMan, control* pParent);
  ~security() override;

  // Opens with the modes (0 only clears the mode).
  void Open(uint32_t uModes);
  // Hides without a notification.
  void Close();

  void Tick() override;
  int OnGesture(gestureevent* pEvent) override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;

  uint32_t GetMode() const { return m_uMode; }
  bool IsFailed() const { return m_bFailed != 0; }
  // Number of characters typed so far.
  uint32_t GetEntryLength() const { return static_cast<uint32_t>(wcslen(m_awEntry)); }
  const rect& GetPanel() const { return m_rcPanel; }
  const seclayout& GetLayout() const { return m_layout; }
  cmnctl::menubtn* GetKey(uint32_t i) { return m_apKeys[i]; }
  cmnctl::txtlabel* GetBox(uint32_t i) { return m_apDigitBoxes[i]; }
  token* GetDot(uint32_t i) { return m_apDigitDots[i]; }
  cmnctl::txtlabel& GetTitle() { return m_Title; }
  fillrgn& GetBackground() { return m_Background; }

  static constexpr uint32_t KEY_COUNT = 13;
  static constexpr uint32_t ENTRY_MAX = 4;
  static constexpr uint32_t FAIL_MS = 3000;

 private:
  void Layout(bool bTitle);
  void ComputeSizes(bool bTitle);
  void SetLook(bool bFailed);
  void UpdateDots();
  void Submit();
  void Succeed(const wchar_t* pszEvent, int32_t iPage);
  void Fail();
  void ForgetEntry();
  void Forget();
  void Hide();

  cmnctl::screenman* m_pScreenMan;
  cmnctl::menubtn* m_apKeys[KEY_COUNT];
  cmnctl::txtlabel* m_apDigitBoxes[ENTRY_MAX];
  token* m_apDigitDots[ENTRY_MAX];
  cmnctl::txtlabel m_Title;
  fillrgn m_Background;
  rect m_rcPanel;
  wchar_t m_awEntry[ENTRY_MAX + 1];
  wchar_t m_awSaved[ENTRY_MAX + 1];
  uint32_t m_uMode;
  seclayout m_layout;
  uint8_t m_bFailed;
  uint32_t m_uFailTime;
};
