// The security page: who is logged in and with which menu gesture, a login
// as somebody else, and the accounts the logged-in user may configure:
// whether an account may log in, may use the simple menu gesture, its
// passcode (on the passcode change page) and its permissions. Who may
// change what is the security model's to say; the page offers only what
// the model allows and never shows or handles a passcode.
#pragma once

#include <stdint.h>

#include "cmnctl/dropradio.h"
#include "cmnctl/menubtn.h"
#include "cmnctl/radio.h"
#include "cmnctl/txtlabel.h"
#include "controls/security.h"
#include "pages/treelayout.h"
#include "secureuser.h"
#include "winman/simplecontrols.h"

constexpr uint32_t SECURITY_PERM_ROWS = 11;

// Ids of the page's controls; permission row i has SECURITY_PERM_ID + i.
namespace securityid {
enum : int32_t { LOGIN = 1, USER = 2, PASSCODE = 3, GESTURE = 4, PERM = 100 };
}  // namespace securityid

// One permission row: its label, the permission and when it is offered.
struct securityperm {
  uint32_t uPhrase;
  uint32_t uPermission;
  uint8_t bNeedsLogin;         // shown only while the account may log in
  uint8_t bNeedsConfigurable;  // shown only while some such row may be changed
};
extern const securityperm SECURITY_PERMS[SECURITY_PERM_ROWS];

class securitypg : public treelayout {
 public:
  explicit securitypg(myscrnman* pMan);
  ~securitypg() override;

  int OnMessage(uint32_t uSource, control* pSender, int iCode, int iArg1, int iArg2) override;
  int32_t BuildRow(uint32_t uOrient, uint32_t uRow, int32_t x, int32_t y, int32_t iWidth) override;

  secureuser* GetConfigured() const { return m_pConfigured; }
  uint32_t GetUserCount() const { return m_uUserCount; }
  uint32_t GetMappedUser(uint32_t n) const { return n < SECURE_USER_CNT ? m_auUserMap[n] : 0; }
  cmnctl::dropradio& GetSelector() { return m_selector; }
  cmnctl::radio& GetOption(uint32_t i) { return *m_apOptions[i]; }
  const cmnctl::txtlabel& GetValue(uint32_t i) const { return *m_apValues[i]; }
  const cmnctl::txtlabel& GetPermLabel(uint32_t i) const { return *m_apLabels[i]; }
  cmnctl::radio& GetGestureOption() { return m_gesture; }
  cmnctl::menubtn& GetPasscodeButton() { return m_passcode; }
  cmnctl::menubtn& GetLoginButton() { return m_login; }
  const cmnctl::txtlabel& GetAccessLabel() const { return m_access; }
  const cmnctl::txtlabel& GetGestureLabel() const { return m_gestureState; }
  security& GetKeypad() { return m_keypad; }

 private:
  void BuildUserList();
  void SelectConfigured();
  void ToChangePasscode();
  bool AnyConfigurable() const;
  int OnChoice(int32_t iId, int iChoice);

  int32_t RowAccess(uint32_t uOrient, int32_t x, int32_t y, int32_t iWidth);
  int32_t RowSelector(uint32_t uOrient, int32_t x, int32_t y, int32_t iWidth);
  int32_t RowOption(uint32_t uOrient, cmnctl::txtlabel& label, cmnctl::radio& option, cmnctl::txtlabel* pValue,
                    bool bChangeable, bool bOn, int32_t x, int32_t y, int32_t iWidth);

  security m_keypad;
  cmnctl::txtlabel m_access;
  cmnctl::txtlabel m_gestureState;
  controlfill m_separator;
  cmnctl::txtlabel m_configure;
  cmnctl::menubtn m_login;
  cmnctl::dropradio m_selector;
  cmnctl::menubtn m_passcode;
  cmnctl::txtlabel m_gestureLabel;
  cmnctl::radio m_gesture;
  cmnctl::txtlabel* m_apLabels[SECURITY_PERM_ROWS];
  cmnctl::txtlabel* m_apValues[SECURITY_PERM_ROWS];
  cmnctl::radio* m_apOptions[SECURITY_PERM_ROWS];
  secureuser* m_pConfigured;
  uint8_t m_bAnyConfigurable;
  uint8_t m_bUsersAvailable;
  uint32_t m_uAccessSeen;
  uint32_t m_uUserCount;
  uint32_t m_auUserMap[SECURE_USER_CNT];
};
