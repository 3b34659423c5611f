// The passcode change page: a new four-digit passcode for one user account,
// typed twice on the numeric keypad into two boxes that show a mark for
// every digit and never the digit, compared and tried with the security
// model, then stored. The security page hands the account over through
// pages::SetCurrentValve; the page leaves by going one level back.
#pragma once

#include <stdint.h>

#include "base/widestr.h"
#include "cmnctl/editmirrorable.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/txtlabel.h"
#include "controls/scaleimg.h"
#include "pages/page.h"

class myscrnman;

// A masked entry box of up to four characters with a blinking cursor.
class chgpwdpgedit : public cmnctl::editmirrorable {
 public:
  enum : uint32_t { DISABLED = 0, IDLE = 1, EDITING = 2 };

  chgpwdpgedit(cmnctl::screenman* pMan, uint32_t uOrient, control* pParent, int32_t iId);

  void Tick() override;
  int OnNotify(control* pSender, int iCode, int iArg1, int iArg2) override;
  void DrawEdit(gfxdc& dc, const rect& rPlace, control* pOwner, cmnctl::screenman* pMan, uint32_t uOrient) override;
  int OnEditGesture(gestureevent* pEvent, control* pOwner, const rect& rOwner, cmnctl::screenman* pMan,
                    uint32_t uOrient) override;

  const widestr& GetText() const { return m_wsText; }
  void SetMaxLength(uint32_t uMax);
  // Disabling first stops the box being the keypad's target.
  void SetEnabled(bool bEnabled);
  void ClearText();
  // Empties the box and opens the keypad on it.
  void BeginEntry();
  uint32_t GetState() const { return m_uState; }
  bool IsCursorOn() const { return m_bCursorOn != 0; }

 private:
  void Typed();

  int32_t m_iId;
  widestr m_wsText;
  uint32_t m_uMaxLength;
  uint32_t m_uState;
  uint32_t m_uBlinkTime;
  uint8_t m_bCursorOn;
};

class chgpwdpg : public page {
 public:
  explicit chgpwdpg(myscrnman* pMan);

  control* GetControl(uint32_t uScreen) override;
  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;

  chgpwdpgedit& GetBox(uint32_t n) { return n ? m_second : m_first; }
  const cmnctl::txtlabel& GetReenter() const { return m_reenter; }
  const cmnctl::txtlabel& GetMessage() const { return m_message; }
  const scaleimg& GetMark() const { return m_mark; }
  cmnctl::menubtn& GetCancel() { return m_cancel; }

 private:
  void OnShown();
  void OnAccepted(int32_t iBox);
  void Reject(uint32_t uPhrase);
  void Leave();

  myscrnman* m_pMan;
  pagestack m_root;
  cmnctl::txtlabel m_enter;
  cmnctl::txtlabel m_reenter;
  chgpwdpgedit m_first;
  chgpwdpgedit m_second;
  scaleimg m_mark;
  cmnctl::txtlabel m_message;
  cmnctl::menubtn m_cancel;
  uint32_t m_uUser;
  // A passcode refused because another account holds it counts as a
  // failed login: no further try before the penalty has passed.
  uint8_t m_bPenalty;
  uint32_t m_uPenaltyTime;
};
